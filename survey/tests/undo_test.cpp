#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct RecordingView : GeoView {
    std::vector<std::string> *log;
    explicit RecordingView(std::vector<std::string> *l) : log(l) {}
    void InvalidatePoint(const TGeoPoint *p) override { log->push_back(p ? "point" : "plan"); }
    void UpdateCaption() override { log->push_back("caption"); }
};

struct RecordingTable : PointTableView {
    std::vector<std::string> *log;
    explicit RecordingTable(std::vector<std::string> *l) : log(l) {}
    void EditorOff() override { log->push_back("editor off"); }
    void RefreshBrowser() override { log->push_back("refresh"); }
    void ShowClosure() override { log->push_back("closure"); }
    void CloseTable() override {}
};

class UndoTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    RecordingView view{&log};
    RecordingTable table{&log};

    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Drawing().View = &view;
    }
    void TearDown() override
    {
        if (Drawing().ActiveObj)
            Drawing().ActiveObj->Browser = nullptr;
        Drawing() = DrawingState{};
    }

    static std::vector<double> Xs(const TGeoObj &o)
    {
        std::vector<double> xs;
        for (const TGeoPoint *p : o.Records())
            xs.push_back(p->X);
        return xs;
    }
};

TEST_F(UndoTest, TwoLevelsBackThenNothing)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 1;
    obj->AddPoint()->X = 2;

    SaveUndo(); // before the first edit: {1, 2}
    EXPECT_EQ(d.ObjCounter, 1) << "the undo object takes no number";
    EXPECT_FALSE(d.Contains(d.UndoObj.get()));
    obj->AddPoint()->X = 3;
    obj->DimGeo.insert(obj->DimGeo.begin(), nullptr); // an empty row is not saved
    SaveUndo(); // before the second edit: {1, 2, 3}
    obj->DimGeo.clear();
    obj->AddPoint()->X = 9;

    obj->Browser = &table;
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(obj->Count(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"editor off", "plan", "refresh", "caption"}));
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2}));
    ASSERT_TRUE(d.UndoObj);
    EXPECT_EQ(d.UndoObj->Count(), 0);

    log.clear();
    RestoreUndo(); // nothing left
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2}));
    EXPECT_TRUE(log.empty());
}

TEST_F(UndoTest, MarksSetElsewhereDoNotSplitASnapshot)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    for (int i = 1; i <= 4; ++i) {
        TGeoPoint *p = obj->AddPoint();
        p->X = i;
        p->Mark = (i == 3) ? 1 : 0; // marked in the point table
    }
    SaveUndo();
    obj->DimGeo.clear();
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{1, 2, 3, 4}));
    for (const TGeoPoint *p : obj->Records())
        EXPECT_EQ(p->Mark, 0);
}

TEST_F(UndoTest, NothingToSaveAndRestoreWithoutActiveObject)
{
    DrawingState &d = Drawing();
    SaveUndo();
    EXPECT_FALSE(d.UndoObj);
    TGeoObj *empty = d.NewObject(true);
    d.ActiveObj = empty;
    SaveUndo();
    EXPECT_FALSE(d.UndoObj) << "an object without records pushes nothing";

    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 5;
    SaveUndo();
    d.ActiveObj = nullptr;
    const int before = d.ObjCounter;
    RestoreUndo();
    ASSERT_NE(d.ActiveObj, nullptr);
    EXPECT_NE(d.ActiveObj, obj);
    EXPECT_EQ(d.ActiveObj->Number, before) << "a new object is created for the snapshot";
    EXPECT_EQ(Xs(*d.ActiveObj), (std::vector<double>{5}));
}

TEST_F(UndoTest, FreedUndoObjectStartsAfresh)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    obj->AddPoint()->X = 1;
    SaveUndo();
    obj->AddPoint()->X = 2;
    SaveUndo();
    d.UndoObj.reset(); // finishing the object frees every level
    obj->DimGeo.clear();
    obj->AddPoint()->X = 7;
    SaveUndo();
    obj->AddPoint()->X = 8;
    RestoreUndo();
    EXPECT_EQ(Xs(*obj), (std::vector<double>{7}));
    EXPECT_EQ(d.UndoObj->Count(), 0);
}

// The records of an object byte for byte, empty rows passed over.
using Bytes = std::vector<TGeoPoint>;

Bytes Copy(const TGeoObj &o)
{
    Bytes out;
    for (const TGeoPoint *p : o.Records())
        out.push_back(*p);
    return out;
}

bool Same(const Bytes &a, const Bytes &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TGeoPoint)) == 0);
}

Bytes Unmarked(Bytes b)
{
    for (TGeoPoint &p : b)
        p.Mark = 0;
    return b;
}

// The records the levels of these states hold: each level its records from
// its first difference with the level below on, the first level all of them.
size_t HeldRecords(const std::vector<Bytes> &states)
{
    size_t held = 0;
    for (size_t level = 0; level < states.size(); ++level) {
        size_t same = 0;
        if (level > 0)
            while (same < states[level].size() && same < states[level - 1].size() &&
                   std::memcmp(&states[level][same], &states[level - 1][same], sizeof(TGeoPoint)) == 0)
                ++same;
        held += states[level].size() - same;
    }
    return held;
}

void Fill(TGeoObj &o, int n)
{
    o.DimGeo.clear();
    for (int i = 0; i < n; ++i) {
        TGeoPoint *p = o.AddPoint();
        p->X = 1000.0 + i;
        p->Y = 2000.0 - 0.5 * i;
        p->Otmetka = float(i % 7);
        p->Nomer.setBytes(std::string(1, char('A' + i % 26)));
    }
}

// A large object edited many times, one change per edit: the levels hold what
// each edit changed, and going back level by level gives every earlier state
// exactly (the restored records have Mark 0).
TEST_F(UndoTest, LevelsHoldOnlyTheChangeAndGoBackExactly)
{
    constexpr int n = 8000;
    struct Edit {
        const char *what;
        std::function<void(TGeoObj &)> apply;
    };
    const std::vector<Edit> edits = {
        {"node appended", [](TGeoObj &o) { o.AddPoint()->X = 7; }},
        {"middle node moved", [](TGeoObj &o) { o.DimGeo[n / 2]->Y += 0.001; }},
        {"node removed near the end", [](TGeoObj &o) { o.DimGeo.erase(o.DimGeo.end() - 3); }},
        {"node inserted near the end", [](TGeoObj &o) { o.InsertPoint(o.Count() - 2)->X = 5; }},
        {"empty rows put in", [](TGeoObj &o) {
             o.DimGeo.emplace_back();
             o.DimGeo.insert(o.DimGeo.begin() + o.Count() - 4, nullptr);
         }},
        {"mark set on the last node", [](TGeoObj &o) { o.DimGeo[size_t(o.Count()) - 2]->Mark = 1; }},
        {"nothing changed", [](TGeoObj &) {}},
        {"last node removed", [](TGeoObj &o) { o.DimGeo.pop_back(); o.DimGeo.pop_back(); }},
        {"first node renamed", [](TGeoObj &o) { o.DimGeo[0]->Nomer.setBytes("Az"); }},
        {"empty rows taken out", [](TGeoObj &o) {
             std::erase_if(o.DimGeo, [](const auto &p) { return !p; });
         }},
    };

    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    Fill(*obj, n);
    std::vector<Bytes> states;
    constexpr int rounds = 10; // 100 levels over 8,000 records
    for (int round = 0; round < rounds; ++round)
        for (const Edit &e : edits) {
            states.push_back(Copy(*obj));
            SaveUndo();
            e.apply(*obj);
        }
    ASSERT_TRUE(d.UndoObj);
    // A level holds the records from its first difference with the level
    // below on (the first level all of them): in all about 56,000 records,
    // where a full copy per level would be 800,000.
    const size_t changed = HeldRecords(states);
    EXPECT_EQ(d.UndoObj->Count(), int(changed)) << "levels hold copies of records that did not change";

    for (size_t level = states.size(); level-- > 0;) {
        RestoreUndo();
        const Bytes restored = Copy(*obj);
        EXPECT_TRUE(Same(restored, Unmarked(states[level])))
            << "level " << level << " (after '" << edits[level % edits.size()].what << "' was undone)";
        EXPECT_EQ(obj->Count(), int(restored.size())) << "no empty rows come back";
    }
    EXPECT_EQ(d.UndoObj->Count(), 0);
    const Bytes first = Copy(*obj);
    RestoreUndo(); // nothing left
    EXPECT_TRUE(Same(Copy(*obj), first));
}

// Records holding only coordinates and heights, as digitising makes them:
// every byte of one record changed in turn, saved, put back and saved again.
// Each change is seen (the level holds the record from there on), and going
// back gives every state exactly.
TEST_F(UndoTest, EveryByteOfACoordinateRecordCounts)
{
    constexpr int n = 40, changedRow = 17;
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    for (int i = 0; i < n; ++i) {
        TGeoPoint *p = obj->AddPoint();
        p->X = 6000.0 + i;
        p->Y = i % 3 ? 7000.25 * i : 0.0;
        p->DeltaH = float(i % 2);
        p->Otmetka = 1.0f + float(i) * 1e-5f;
    }
    std::vector<Bytes> states;
    for (size_t byte = 0; byte < sizeof(TGeoPoint); ++byte)
        for (int pass = 0; pass < 2; ++pass) { // changed, then put back
            states.push_back(Copy(*obj));
            SaveUndo();
            reinterpret_cast<unsigned char *>(obj->DimGeo[changedRow].get())[byte] ^= 0x10;
        }
    EXPECT_EQ(d.UndoObj->Count(), int(HeldRecords(states)));
    for (size_t level = states.size(); level-- > 0;) {
        RestoreUndo();
        EXPECT_TRUE(Same(Copy(*obj), Unmarked(states[level]))) << "byte " << level / 2 << ", level " << level;
    }
}

// Digitising: every click adds a node or moves the last one. The levels
// grow by the nodes the clicks touched, not by the object's size per click.
TEST_F(UndoTest, DigitisingClicksKeepOnlyTheNodesTheyTouch)
{
    constexpr int n = 5000, clicks = 200;
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    Fill(*obj, n);
    obj->DimGeo.emplace_back(); // the input row
    const Bytes before = Copy(*obj);
    std::vector<size_t> sizes;
    for (int click = 0; click < clicks; ++click) {
        sizes.push_back(obj->DimGeo.size() - 1); // the input row is empty
        SaveUndo();
        if (click % 3 == 2) {
            obj->DimGeo[obj->DimGeo.size() - 2]->X += 1;
        } else {
            obj->DimGeo.back() = std::make_unique<TGeoPoint>(*obj->DimGeo[obj->DimGeo.size() - 2]);
            obj->DimGeo.back()->Y += 1;
            obj->DimGeo.emplace_back();
        }
    }
    EXPECT_LE(d.UndoObj->Count(), n + 2 * clicks) << "a click copies the whole object";
    for (int click = clicks; click-- > 0;) {
        RestoreUndo();
        ASSERT_EQ(size_t(obj->Count()), sizes[size_t(click)]) << "click " << click;
    }
    EXPECT_TRUE(Same(Copy(*obj), before));
    EXPECT_EQ(d.UndoObj->Count(), 0);
}

// Saves and restores interleaved, as a user who undoes and edits again, and
// the levels freed or replaced from outside between saves.
TEST_F(UndoTest, UndoThenEditAgainAndLevelsChangedElsewhere)
{
    constexpr int n = 5000;
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    d.ActiveObj = obj;
    Fill(*obj, n);
    std::vector<Bytes> states; // what each level must give back
    auto save = [&] {
        states.push_back(Copy(*obj));
        SaveUndo();
    };
    auto restore = [&](const char *where) {
        ASSERT_FALSE(states.empty()) << where;
        RestoreUndo();
        EXPECT_TRUE(Same(Copy(*obj), Unmarked(states.back()))) << where << ", level " << states.size() - 1;
        states.pop_back();
    };

    for (int i = 0; i < 5; ++i) {
        save();
        obj->AddPoint()->X = i;
    }
    restore("after five appends");
    restore("after five appends");
    save(); // an edit after undoing: shares with the level now on top
    obj->DimGeo[size_t(n) - 10]->X = -1;
    save();
    obj->DimGeo.pop_back();
    EXPECT_LT(d.UndoObj->Count(), n + 30);
    restore("after the edits over the undone levels");
    restore("after the edits over the undone levels");
    restore("after the edits over the undone levels");

    // Finishing the object frees every level; the next save starts afresh.
    d.UndoObj.reset();
    states.clear();
    const int size = obj->Count();
    save();
    obj->DimGeo[3]->Y = 1;
    save();
    obj->DimGeo[4]->Y = 1;
    EXPECT_EQ(d.UndoObj->Count(), size + (size - 3)) << "the second level shares the first three records";
    restore("after a reset");

    // UndoObj replaced by another object without the start list being told:
    // everything it holds is one level.
    d.UndoObj = d.NewDetached();
    states.clear();
    save();
    obj->AddPoint()->X = 1;
    save();
    obj->DimGeo[0]->X = 2;
    restore("after a replacement");
    restore("after a replacement");
    EXPECT_EQ(d.UndoObj->Count(), 0);

    // Records put into UndoObj elsewhere join the last level, which is then
    // taken whole; the level below is still given back exactly.
    Fill(*obj, 10);
    states.clear();
    save();
    obj->DimGeo[9]->X = 3;
    save();
    d.UndoObj->AddPoint()->X = 42;
    d.UndoObj->DimGeo.emplace_back(); // and an empty row
    RestoreUndo();
    ASSERT_EQ(obj->Count(), 11);
    EXPECT_EQ(obj->Point(9)->X, 3);
    EXPECT_EQ(obj->Point(10)->X, 42);
    states.pop_back();
    restore("after records were added elsewhere");
    EXPECT_EQ(d.UndoObj->Count(), 0);
}

} // namespace
