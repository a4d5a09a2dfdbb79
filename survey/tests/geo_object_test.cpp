/*
 * Tests the survey object model: object numbering in the global drawing, outline area and
 * perimeter under the current parameters, automatic point naming, name cutting, screen and ground
 * conversion, table closing on clear, the rules of each form, and the record pool that holds point
 * storage. Drawing() and Params() are process-wide, so the fixture resets both before and after
 * each test. The form tests have no fixture and reset them by hand at start and end. Each table
 * case sets Params() first and then builds a fresh object, so it depends only on its own settings.
 */
#include "platform/geo_error.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // Builds an object in the global drawing, one point per pair with X first. Closed is set after
    // the points, so AddPoint never sees a closed outline.
    static TGeoObj *Make(std::initializer_list<std::pair<double, double>> xy, bool closed = false)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (auto [x, y] : xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        o->Closed = closed;
        return o;
    }
};

TEST_F(ObjectTest, NumberingOfNewReadAndDetachedObjects)
{
    DrawingState &d = Drawing();
    TGeoObj *read = d.NewObject(false);
    EXPECT_EQ(read->Number, 0); // the first object is 0 whether new or read
    auto undo = d.NewDetached();
    EXPECT_EQ(d.ObjCounter, 1); // detached objects take no number
    EXPECT_FALSE(d.Contains(undo.get()));
    TGeoObj *second = d.NewObject(false);
    // Trace of the counter: the first object takes 0 and moves it to 1, and the detached object
    // leaves it at 1. This read object shows -1 but still moves the counter to 2, which the next
    // new object then takes.
    EXPECT_EQ(second->Number, -1);
    TGeoObj *third = d.NewObject(true);
    EXPECT_EQ(third->Number, 2);
    EXPECT_EQ(d.ObjList.size(), 3u);
    d.ToolMode = tmCircles;
    // The kind of a new object follows the drawing's ToolMode at the time it is created.
    EXPECT_EQ(d.NewObject(true)->Kind, okCircle);
}

TEST_F(ObjectTest, DeletingClearsActiveAndHeld)
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.NewObject(true);
    TGeoObj *b = d.NewObject(true);
    d.ActiveObj = a;
    d.HeldObj = a;
    d.DeleteObject(a);
    EXPECT_EQ(d.ActiveObj, nullptr);
    EXPECT_EQ(d.HeldObj, nullptr);
    // The remaining object moves down to index 0, so deletion also removes the entry from ObjList.
    EXPECT_EQ(d.IndexOf(b), 0);
}

TEST_F(ObjectTest, AreaTable)
{
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> xy;
        bool reduction, hectares;
        double area, tol;
    };
    // Worked numbers: the triangle has legs 30 and 40, giving 30*40/2 = 600. In hectares, 10000 m²
    // / 10000 = 1. Going by the case names, Y = 7600000 is zone 7 at 600000, which is 100 km from
    // 500000. That case is the only one where reduction shrinks the area, so Y = 600000 carries no
    // zone.
    const Case cases[] = {
        {"square clockwise", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false, false, 10000, 1e-9},
        {"square counter-clockwise", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false, false, 10000, 1e-9},
        {"hectares", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false, true, 1, 1e-12},
        {"below a zone: no reduction", {{0, 600000}, {100, 600000}, {100, 600100}, {0, 600100}}, true, false, 10000, 1e-6},
        {"zone 7, 100 km east of the axial line",
         {{6000000, 7600000}, {6000100, 7600000}, {6000100, 7600100}, {6000000, 7600100}}, true, false, 9996.605, 0.0005},
        {"same square without reduction",
         {{6000000, 7600000}, {6000100, 7600000}, {6000100, 7600100}, {6000000, 7600100}}, false, false, 10000, 1e-6},
        {"triangle", {{0, 0}, {0, 30}, {40, 0}}, false, false, 600, 1e-9},
    };
    for (const Case &c : cases) {
        Params().AreaReduction = c.reduction;
        Params().AreaInHectares = c.hectares;
        TGeoObj *o = Drawing().NewObject(true);
        for (auto [x, y] : c.xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        // The first check runs with the outline still open, so each case also shows that the
        // closing edge is implied for area.
        EXPECT_NEAR(o->CalcArea(), c.area, c.tol) << c.name;
        o->Closed = true; // open and closed outlines have the same area
        EXPECT_NEAR(o->CalcArea(), c.area, c.tol) << c.name;
    }
}

TEST_F(ObjectTest, EmptyRowsArePassedOver)
{
    Params().AreaReduction = false;
    TGeoObj *o = Make({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    // A null row at index 2 sits among the four corners. Both sums skip it, leaving four sides of
    // 100 for a perimeter of 400.
    o->DimGeo.insert(o->DimGeo.begin() + 2, nullptr);
    EXPECT_DOUBLE_EQ(o->CalcArea(), 10000);
    EXPECT_DOUBLE_EQ(o->CalcPerimetr(), 400);
}

TEST_F(ObjectTest, AreaWithoutRecordsIsTheListIndexError)
{
    TGeoObj *o = Drawing().NewObject(true);
    EXPECT_THROW(o->CalcArea(), plat::GeoError);
    o->DimGeo.push_back(nullptr);
    // An empty list and a list holding only a null row both throw, so at least one real record is
    // required.
    EXPECT_THROW(o->CalcArea(), plat::GeoError);
}

TEST_F(ObjectTest, PerimeterPrefersStoredLines)
{
    TGeoObj *o = Make({{0, 0}, {100, 0}, {100, 100}});
    // Open path: 100 + 100 = 200 with no closing edge. A stored Line on a point replaces the
    // computed length of the side that starts there.
    EXPECT_DOUBLE_EQ(o->CalcPerimetr(), 200);
    o->Point(0)->Line = 100.02;
    EXPECT_DOUBLE_EQ(o->CalcPerimetr(), 200.02);
    o->Closed = true;
    // Closing adds the side from point 2 back to point 0, sqrt(100² + 100²) ≈ 141.42, unless point
    // 2 stores its own Line.
    EXPECT_NEAR(o->CalcPerimetr(), 200.02 + std::sqrt(20000.0), 1e-9);
    o->Point(2)->Line = 141.5;
    EXPECT_DOUBLE_EQ(o->CalcPerimetr(), 200.02 + 141.5);

    TGeoObj *one = Make({{5, 5}});
    EXPECT_EQ(one->CalcPerimetr(), 0);
    one->Point(0)->Line = 3;
    one->Closed = true;
    // A single point has no side to measure, so the total is only its stored Line, and only once
    // closed.
    EXPECT_EQ(one->CalcPerimetr(), 3);
}

TEST_F(ObjectTest, AutoIncTable)
{
    struct Case {
        bool autoNumber, replace;
        const char *mask;
        int start;
        std::vector<std::string> expected;
    };
    // Names are the mask followed by the running number from StartNumber. Without ReplaceNumbers
    // the existing "7" is kept but still uses up its number, giving A1, 7, A3. With AutoNumber
    // off, empty names stay empty. 9999 grows to five digits, and a negative start passes through
    // zero.
    const Case cases[] = {
        {true, false, "A", 1, {"A1", "7", "A3"}},
        {true, true, "A", 1, {"A1", "A2", "A3"}},
        {true, true, "", -1, {"-1", "0", "1"}},
        {false, true, "A", 1, {"", "7", ""}},
        {true, true, "Т", 9999, {"Т9999", "Т10000", "Т10001"}},
    };
    for (const Case &c : cases) {
        Params().AutoNumber = c.autoNumber;
        Params().ReplaceNumbers = c.replace;
        Params().NumberMask = c.mask;
        Params().StartNumber = c.start;
        TGeoObj *o = Make({{0, 0}, {1, 1}, {2, 2}});
        // Only the middle point has a name beforehand, so each case shows both named and unnamed
        // points.
        o->Point(1)->Nomer.setUtf8("7");
        o->AutoInc();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(o->Point(i)->Nomer.utf8(), c.expected[size_t(i)]) << c.mask << " " << i;
    }
}

TEST_F(ObjectTest, NamesAreCutTo12Characters)
{
    Params().NumberMask = "ABC";
    // The mask and start number set here do not affect setUtf8, which cuts the name no matter what
    // they hold.
    Params().StartNumber = -10000;
    TNomer n{};
    n.setUtf8("Пункт_номер_123456");
    EXPECT_EQ(n.utf8(), "Пункт_номер_");
    // Len is 12 for 12 kept characters, even though the ten Cyrillic ones take two bytes each in
    // UTF-8.
    EXPECT_EQ(n.Len, 12);
}

TEST_F(ObjectTest, ScreenTransformRoundsHalvesToEven)
{
    DrawingState &d = Drawing();
    d.ViewTop = 100;
    d.ViewLeft = 0;
    d.ViewScale = 2;
    // The first argument is ground X and maps to screen y as (ViewTop - X) / scale. The second is
    // ground Y and maps to screen x as (Y - ViewLeft) / scale.
    EXPECT_EQ(d.ToScreen(100, 1), (ScreenPoint{0, 0}));   // 0.5 -> 0
    EXPECT_EQ(d.ToScreen(100, 3), (ScreenPoint{2, 0}));   // 1.5 -> 2
    EXPECT_EQ(d.ToScreen(95, 5), (ScreenPoint{2, 2}));    // 2.5 -> 2
    double X, Y;
    // The inverse: X = ViewTop - 20*2 = 60 and Y = ViewLeft + 10*2 = 20.
    d.ToGround(10, 20, X, Y);
    EXPECT_DOUBLE_EQ(X, 60);
    EXPECT_DOUBLE_EQ(Y, 20);
    // (100 + 1e300) / 2 is far beyond int range, and the result is clamped to 1000000000.
    EXPECT_EQ(d.ToScreen(-1e300, 0).y, 1000000000); // far away, no overflow
}

// Records a CloseTable call through the bool it points to. The other view callbacks do nothing.
struct FakeTable : PointTableView {
    bool *closed;
    explicit FakeTable(bool *c) : closed(c) {}
    void EditorOff() override {}
    void RefreshBrowser() override {}
    void ShowClosure() override {}
    void CloseTable() override { *closed = true; }
};

TEST_F(ObjectTest, DestroyingAnObjectClosesItsPointTable)
{
    bool closed = false;
    FakeTable table(&closed);
    TGeoObj *o = Drawing().NewObject(true);
    o->Browser = &table;
    // Clear destroys every object, and destroying an object with a Browser calls CloseTable on it.
    Drawing().Clear();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Drawing().ObjList.empty());
}

} // namespace

namespace {

// The construction form: plane areas from the first CalcArea on, and no
// automatic renaming; the main form is untouched once switched back.
TEST(ObjectModelFormTest, ConstructionFormGivesPlaneAreasAndNoRenaming)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    // Y = 7400000 would be a zone point under reduction, so an area of exactly 10000 proves that
    // the plane formula was used.
    Drawing().Form = ObjectModelForm::Construction;
    TGeoObj *o = Drawing().NewObject(true);
    for (auto [x, y] : {std::pair{0.0, 7400000.0}, {100.0, 7400000.0}, {100.0, 7400100.0}, {0.0, 7400100.0}}) {
        TGeoPoint *p = o->AddPoint();
        p->X = x;
        p->Y = y;
    }
    EXPECT_TRUE(Params().AreaReduction);
    EXPECT_DOUBLE_EQ(o->CalcArea(), 10000.0);
    // The first CalcArea in this form turns AreaReduction off in the shared Params, which is why
    // the test resets them at the end.
    EXPECT_FALSE(Params().AreaReduction);
    o->AutoInc();
    EXPECT_TRUE(o->Point(0)->Nomer.empty());

    Drawing().Form = ObjectModelForm::Main;
    o->AutoInc();
    // With the default parameters and the main form, the first point is named "1".
    EXPECT_EQ(o->Point(0)->Nomer.bytes(), "1");
    Drawing() = DrawingState{};
    SetDefaultParams();
}

// The program form: numbers never negative, no automatic renaming.
TEST(ObjectModelFormTest, ProgramFormNumbersNeverNegative)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Drawing().Form = ObjectModelForm::Program;
    Drawing().ObjCounter = 4;
    // In the program form a read object takes the counter value instead of -1, and detached
    // objects are numbered too: 4, then 5.
    EXPECT_EQ(Drawing().NewObject(false)->Number, 4);
    EXPECT_EQ(Drawing().NewDetached(false)->Number, 5);
    TGeoObj *o = Drawing().NewObject(true);
    o->AddPoint();
    o->AutoInc();
    EXPECT_TRUE(o->Point(0)->Nomer.empty());
    Drawing() = DrawingState{};
    SetDefaultParams();
}

} // namespace

namespace {

TEST(RecordPoolTest, HandsOutDistinctRecordsAndReusesFreedOnes)
{
    RecordPool pool;
    EXPECT_EQ(pool.HeldBytes(), 0u);
    // The pool grows in blocks, and 70000 records need more than two of them, so allocation is
    // checked across block boundaries.
    constexpr int kRecords = 70000; // more than two blocks
    // Enough records for several blocks: every record is its own, aligned,
    // and keeps what is written into it.
    std::vector<TGeoPoint *> records;
    for (int i = 0; i < kRecords; ++i) {
        auto *p = static_cast<TGeoPoint *>(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(TGeoPoint), 0u);
        *p = ZeroPoint();
        p->X = i;
        p->Nomer.setBytes(std::to_string(i));
        records.push_back(p);
    }
    std::vector<TGeoPoint *> sorted = records;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(reinterpret_cast<char *>(sorted[i]) - reinterpret_cast<char *>(sorted[i - 1]),
                  ptrdiff_t(sizeof(TGeoPoint)));
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_EQ(records[size_t(i)]->X, i);
        ASSERT_EQ(records[size_t(i)]->Nomer.bytes(), std::to_string(i));
    }
    const size_t held = pool.HeldBytes();
    EXPECT_GE(held, kRecords * sizeof(TGeoPoint));
    // Block overhead stays below the payload: held bytes are at least the records' size and under
    // twice that.
    EXPECT_LT(held, 2 * kRecords * sizeof(TGeoPoint));

    // Freed records come back before the pool grows; freeing touches no record.
    for (int i = 0; i < kRecords; i += 2)
        pool.Free(records[size_t(i)]);
    // Freeing a null pointer is ignored and does not add to the free count.
    pool.Free(nullptr);
    EXPECT_EQ(pool.FreeRecords(), kRecords / 2);
    for (int i = 1; i < kRecords; i += 2)
        ASSERT_EQ(records[size_t(i)]->X, i);
    std::vector<void *> again;
    for (int i = 0; i < kRecords / 2; ++i)
        again.push_back(pool.Allocate());
    // The 35000 new records come only from the freed ones, and the pool does not grow.
    EXPECT_EQ(pool.HeldBytes(), held);
    std::sort(again.begin(), again.end());
    std::vector<void *> even;
    for (int i = 0; i < kRecords; i += 2)
        even.push_back(records[size_t(i)]);
    std::sort(even.begin(), even.end());
    EXPECT_EQ(again, even);

    // A record freed into another pool is taken by that pool.
    RecordPool other;
    other.Free(again.front());
    EXPECT_EQ(other.FreeRecords(), 1u);
    EXPECT_EQ(other.Allocate(), again.front());
    // Another pool accepts the record and hands it out again, but HeldBytes counts only blocks
    // that pool allocated itself.
    EXPECT_EQ(other.HeldBytes(), 0u);
}

TEST(RecordPoolTest, RunsLieInARowAndComeBackWhole)
{
    RecordPool pool;
    auto at = [](void *p, size_t i) { return static_cast<char *>(p) + i * sizeof(TGeoPoint); };

    // New room: runs follow each other in the newest block, and a run takes
    // no more than the block has left.
    size_t got = 0;
    std::vector<std::pair<void *, size_t>> runs;
    // AllocateRun returns the start of contiguous records and reports how many it gave through
    // got.
    void *p = pool.AllocateRun(1000, got);
    const size_t block = pool.HeldBytes();
    runs.push_back({p, got});
    // Runs are requested until the pool has to allocate a second block. The last run is then the
    // first one in the new block.
    while (pool.HeldBytes() == block) {
        p = pool.AllocateRun(1000, got);
        ASSERT_GE(got, 1u);
        runs.push_back({p, got});
    }
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs.front().second, 1000u);
    EXPECT_EQ(runs.back().second, 1000u);
    size_t inFirst = 0;
    for (size_t r = 0; r + 1 < runs.size(); ++r) {
        inFirst += runs[r].second;
        if (r > 0) {
            EXPECT_EQ(runs[r].first, at(runs[r - 1].first, runs[r - 1].second)) << r;
        }
    }
    EXPECT_LE(inFirst * sizeof(TGeoPoint), block);
    // No further record fits in the first block once room for one pointer and alignment padding is
    // taken out, so runs fill the block closely.
    EXPECT_GT((inFirst + 1) * sizeof(TGeoPoint), block - sizeof(void *) - alignof(TGeoPoint));

    // A run freed in order comes back as one run, taken before new room.
    const auto [second, count] = runs[1];
    for (size_t i = 0; i < count; ++i)
        pool.Free(at(second, i));
    EXPECT_EQ(pool.FreeRecords(), count);
    // A free run comes back before new room and is capped at its own length, count, even when more
    // records are asked for.
    EXPECT_EQ(pool.AllocateRun(count + 50, got), second);
    EXPECT_EQ(got, count);
    void *one = pool.AllocateRun(0, got); // at least one
    EXPECT_EQ(got, 1u);
    // The free list is empty by now, so this single record follows the last run in the newest
    // block.
    EXPECT_EQ(one, at(runs.back().first, runs.back().second));

    // Two runs freed apart, every other record, come back as one long run,
    // without the pool growing.
    const size_t held = pool.HeldBytes();
    // The even records of both runs are freed first, then the odd ones. Because the runs are
    // adjacent, the pool still returns them as one run from runs[0].
    for (size_t step : {0, 1})
        for (size_t r = 0; r < 2; ++r)
            for (size_t i = step; i < runs[r].second; i += 2)
                pool.Free(at(runs[r].first, i));
    const size_t both = runs[0].second + runs[1].second;
    EXPECT_EQ(pool.FreeRecords(), both);
    EXPECT_EQ(pool.AllocateRun(100000, got), runs[0].first);
    EXPECT_EQ(got, both);
    EXPECT_EQ(pool.FreeRecords(), 0u);
    EXPECT_EQ(pool.HeldBytes(), held);
}

} // namespace
