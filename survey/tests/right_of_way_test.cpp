#include "outline_fixture.h"
#include "survey/geo_file.h"
#include "survey/geo_object.h"
#include "survey/right_of_way.h"

#include "platform/geo_error.h"
#include "platform/testing/error_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {


StripRow Row(std::string picket, std::string left = "", std::string right = "", std::string mark = "",
             std::string design = "")
{
    return {std::move(picket), std::move(left), std::move(right), std::move(mark), std::move(design)};
}

StripTable Table(std::vector<StripRow> rows, StripEdits edits = {"", "", "", "100", ""})
{
    return {std::move(edits), std::move(rows)};
}

class RightOfWayTest : public ::testing::Test {
protected:
    void SetUp() override { Drawing() = DrawingState{}; }
    void TearDown() override { Drawing() = DrawingState{}; }

    // The active object: a line through the points (X north, Y east).
    static TGeoObj *Line(const std::vector<XY> &xy, bool closed = false)
    {
        DrawingState &d = Drawing();
        TGeoObj *obj = d.NewObject(true);
        for (const auto &[x, y] : xy) {
            TGeoPoint *p = obj->AddPoint();
            p->X = x;
            p->Y = y;
        }
        obj->Closed = closed;
        d.ActiveObj = obj;
        return obj;
    }

    static TGeoObj *Build(const StripTable &t, StripResult r, bool removeCollinear = true,
                          const StripEcho &echo = {})
    {
        return BuildRightOfWay(Drawing(), t, r, removeCollinear, echo);
    }

    static std::vector<std::string> Names(const TGeoObj &o)
    {
        std::vector<std::string> names;
        for (const TGeoPoint *p : o.Records())
            names.push_back(p->Nomer.utf8());
        return names;
    }
};

TEST_F(RightOfWayTest, StraightLinesGivePicketsAndARectangle)
{
    struct Case {
        double length;
        std::string absStart, firstRow;
        std::vector<std::string> names;
        std::vector<XY> pickets;
    };
    const Case cases[] = {
        {250, "", "пк0", {"пк0", "пк1", "пк2", "пк2+50.0"}, {{0, 0}, {100, 0}, {200, 0}, {250, 0}}},
        // Exactly one interval: the end is the vertex, the strip has no inner picket.
        {100, "", "пк0", {"пк0", "пк1"}, {{0, 0}, {100, 0}}},
        // Names count from the absolute chainage of the line's start; the
        // row's widths carry on from before the line.
        {250, "1000", "пк0", {"пк10", "пк11", "пк12", "пк12+50.0"}, {{0, 0}, {100, 0}, {200, 0}, {250, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // The line runs due north from the origin: its side's direction is 0.
        Line({{0, 0}, {c.length, 0}});
        const StripTable t = Table({Row(c.firstRow, "10", "15")}, {"0", "0", "", "100", c.absStart});
        TGeoObj *pickets = Build(t, StripResult::Pickets);
        EXPECT_EQ(Names(*pickets), c.names);
        ExpectPoints(*pickets, c.pickets);
        EXPECT_FALSE(pickets->Closed);
        EXPECT_GT(pickets->Number, 0) << "a new object";

        TGeoObj *strip = Build(t, StripResult::Outline);
        EXPECT_TRUE(strip->Closed);
        ExpectPoints(*strip, {{0, -10}, {c.length, -10}, {c.length, 15}, {0, 15}});
        // Without the removal the inner pickets stay on both sides.
        TGeoObj *full = Build(t, StripResult::Outline, false);
        EXPECT_EQ(full->Count(), 2 * int(c.pickets.size()));
        Drawing() = DrawingState{};
    }
}

TEST_F(RightOfWayTest, WidthChangeStepsUnlessMarked)
{
    Line({{0, 0}, {200, 0}});
    struct Case {
        std::string mark;
        std::vector<XY> outline;
    };
    const Case cases[] = {
        {"", {{0, -10}, {100, -10}, {100, -20}, {200, -20}, {200, 30}, {100, 30}, {100, 15}, {0, 15}}},
        {"*", {{0, -10}, {100, -20}, {200, -20}, {200, 30}, {100, 30}, {0, 15}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mark);
        TGeoObj *strip = Build(Table({Row("пк0", "10", "15"), Row("пк1", "20", "30", c.mark)}), StripResult::Outline);
        ExpectPoints(*strip, c.outline);
    }
}

TEST_F(RightOfWayTest, BendsKeepTheWidthAndLaterSidesCarryTheirPickets)
{
    // North 150 m, then east 100 m: the corner lies on the bisector.
    Line({{0, 0}, {150, 0}, {150, 100}});
    TGeoObj *pickets = Build(Table({Row("пк0", "10", "10")}), StripResult::Pickets);
    EXPECT_EQ(Names(*pickets), (std::vector<std::string>{"пк0", "пк1", "пк1+50.0", "пк2", "пк2+50.0"}));
    ExpectPoints(*pickets, {{0, 0}, {100, 0}, {150, 0}, {150, 50}, {150, 100}});

    TGeoObj *strip = Build(Table({Row("пк0", "10", "10")}), StripResult::Outline);
    ExpectPoints(*strip, {{0, -10}, {160, -10}, {160, 100}, {140, 100}, {140, 10}, {0, 10}});
}

TEST_F(RightOfWayTest, AVertexAtTheOriginAndASideDueNorthKeepTheirOwnData)
{
    // East 100 m to the origin, then due north: the vertex at (0, 0) starts
    // a side of direction 0, which must not be taken for "none".
    Line({{0, -100}, {0, 0}, {150, 0}});
    TGeoObj *pickets = Build(Table({Row("пк0", "5", "5")}), StripResult::Pickets);
    EXPECT_EQ(Names(*pickets), (std::vector<std::string>{"пк0", "пк1", "пк2", "пк2+50.0"}));
    ExpectPoints(*pickets, {{0, -100}, {0, 0}, {100, 0}, {150, 0}});
}

// A width change on a vertex of the line steps at the bend: the table row
// merges into the vertex's picket with its widths and its "*" mark, whether
// it lies exactly on the vertex or just before or after it.
TEST_F(RightOfWayTest, AWidthChangeAtABendStepsThere)
{
    struct Case {
        std::string picket, mark;
        std::vector<XY> outline;
    };
    // North 100 m, then east 100 m; 10 m on both sides, 20 m from the bend on.
    const std::vector<XY> stepped = {{0, -10}, {110, -10}, {120, -20}, {120, 100},
                                     {80, 100}, {80, 20},   {90, 10},   {0, 10}};
    const Case cases[] = {
        {"пк1", "", stepped},
        {"пк0+99.95", "", stepped},
        {"пк1+0.05", "", stepped},
        {"пк1", "*", {{0, -10}, {120, -20}, {120, 100}, {80, 100}, {80, 20}, {0, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picket + c.mark);
        Drawing() = DrawingState{};
        Line({{0, 0}, {100, 0}, {100, 100}});
        TGeoObj *strip = Build(Table({Row("пк0", "10", "10"), Row(c.picket, "20", "20", c.mark)}),
                               StripResult::Outline);
        ExpectPoints(*strip, c.outline);
    }
}

// Between rows without a design chainage the regular pickets stand at every
// whole picket of the route (AbsStart + relative chainage), whatever the
// rows; next to a row with a design chainage they follow it.
TEST_F(RightOfWayTest, RegularPicketsStandOnTheRoutesWholePickets)
{
    struct Case {
        const char *what;
        double length;
        std::string absStart;
        std::vector<StripRow> rows;
        std::vector<std::string> names;
        std::vector<double> chainages; // along the line, which runs due north
    };
    const Case cases[] = {
        {"a row between pickets", 500, "", {Row("пк2+70", "10", "10"), Row("пк4+30", "20", "20")},
         {"пк2+70.0", "пк3", "пк4", "пк4+30.0", "пк5"}, {270, 300, 400, 430, 500}},
        {"a start between pickets", 300, "1234.5", {Row("пк12+34.5", "10", "10")},
         {"пк12+34.5", "пк13", "пк14", "пк15", "пк15+34.5"}, {0, 65.5, 165.5, 265.5, 300}},
        // Rows on whole pickets and a whole AbsStart: as the rows counted them.
        {"rows on pickets", 450, "1000", {Row("пк10", "10", "10"), Row("пк12", "20", "20")},
         {"пк10", "пк11", "пк12", "пк13", "пк14", "пк14+50.0"}, {0, 100, 200, 300, 400, 450}},
        // A row a hair below a picket merges with it: one пк3, at its place.
        {"a row on a picket but for rounding", 400, "", {Row("пк0", "10", "10"), Row("пк2+99.9999999", "20", "20")},
         {"пк0", "пк1", "пк2", "пк3", "пк4"}, {0, 100, 200, 300, 400}},
        // A design chainage: the pickets up to the next row follow it.
        {"a design chainage", 300, "", {Row("пк0", "10", "10", "", "50"), Row("пк2", "20", "20")},
         {"пк0", "пк1+0.2", "пк2", "пк2+0.5", "пк3"}, {0, 100.25, 200, 200.5, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        Line({{0, 0}, {c.length, 0}});
        TGeoObj *pickets = Build(Table(c.rows, {"0", "0", "", "100", c.absStart}), StripResult::Pickets);
        EXPECT_EQ(Names(*pickets), c.names);
        std::vector<XY> at;
        for (double x : c.chainages)
            at.emplace_back(x, 0.0);
        ExpectPoints(*pickets, at);
    }
}

// With AbsStart above 0 the table's rows, From and To may be absolute
// chainages, as the strip names its pickets; To may also stay the line's own.
TEST_F(RightOfWayTest, AbsoluteRowsAndIntervalsBuild)
{
    struct Case {
        const char *what;
        StripEdits edits;
        std::string firstRow;
        std::vector<std::string> names;
        std::string shownTo; // "": To not shown
    };
    const Case cases[] = {
        {"absolute row", {"0", "0", "", "100", "1000"}, "пк10", {"пк10", "пк11", "пк12", "пк12+50.0"}, "1250.0"},
        {"absolute row, the line's own To", {"0", "250", "", "100", "1000"}, "пк10",
         {"пк10", "пк11", "пк12", "пк12+50.0"}, ""},
        {"absolute From and To", {"1000", "1250", "", "100", "1000"}, "пк10",
         {"пк10", "пк11", "пк12", "пк12+50.0"}, ""},
        {"absolute inner interval", {"1050", "1200", "", "100", "1000"}, "пк10",
         {"пк10+50.0", "пк11", "пк12"}, ""},
        {"absolute To beyond the line", {"1000", "1300", "", "100", "1000"}, "пк10",
         {"пк10", "пк11", "пк12", "пк12+50.0"}, ""},
        {"relative row", {"0", "0", "", "100", "1000"}, "пк0", {"пк10", "пк11", "пк12", "пк12+50.0"}, "250.0"},
        {"absolute row on a line longer than AbsStart", {"0", "0", "", "100", "100"}, "пк1",
         {"пк1", "пк2", "пк3", "пк3+50.0"}, "350.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        Line({{0, 0}, {250, 0}});
        std::string to;
        const StripEcho echo{[&](const std::string &t) { to = t; }, {}};
        const StripTable t = Table({Row(c.firstRow, "10", "15")}, c.edits);
        TGeoObj *pickets = nullptr;
        EXPECT_EQ(plat::ErrorText([&] { pickets = Build(t, StripResult::Pickets, true, echo); }), "");
        ASSERT_NE(pickets, nullptr);
        EXPECT_EQ(Names(*pickets), c.names);
        EXPECT_EQ(to, c.shownTo);
        // The To shown builds the same pickets again.
        if (!to.empty()) {
            StripTable again = t;
            again.Edits.To = to;
            EXPECT_EQ(Names(*Build(again, StripResult::Pickets)), c.names);
        }
    }
}

// The pickets' own names typed into the table, the table written to a file,
// read back and built: the same strip.
TEST_F(RightOfWayTest, ATableOfThePicketsNamesWrittenAndReadBackBuildsTheSameStrip)
{
    // North 150 m, then east 100 m, starting at chainage 1000.
    Line({{0, 0}, {150, 0}, {150, 100}});
    const StripEdits edits = {"", "", "", "100", "1000"};
    const std::vector<std::string> names = Names(*Build(Table({Row("пк0", "10", "10")}, edits), StripResult::Pickets));
    ASSERT_EQ(names, (std::vector<std::string>{"пк10", "пк11", "пк11+50.0", "пк12", "пк12+50.0"}));

    // Widths changing at пк11, at the bend (пк11+50.0) and, marked, at пк12.
    const std::vector<StripRow> rows = {Row(names[0], "10", "10"), Row(names[1], "12", "10"),
                                        Row(names[2], "15", "20"), Row(names[3], "15", "25", "*")};
    StripTable table = Table(rows, edits);
    std::string to;
    const StripEcho echo{[&](const std::string &t) { to = t; }, {}};
    const TGeoObj *first = Build(table, StripResult::Outline, true, echo);
    table.Edits.To = to; // what the window shows when it writes

    StripTable back;
    ASSERT_TRUE(DecodeStripTable(EncodeStripTable(table, 112), 112, "t.GEO", back));
    EXPECT_EQ(back.Edits.To, "1250.0");
    const TGeoObj *again = Build(back, StripResult::Outline);
    ASSERT_EQ(again->Count(), first->Count());
    for (int i = 0; i < first->Count(); ++i) {
        EXPECT_NEAR(again->Point(i)->X, first->Point(i)->X, 1e-9) << i;
        EXPECT_NEAR(again->Point(i)->Y, first->Point(i)->Y, 1e-9) << i;
    }
    EXPECT_EQ(Names(*Build(back, StripResult::Pickets)), names);
}

TEST_F(RightOfWayTest, RefusalsNameTheFault)
{
    const std::string badDistance = "Ошибка в задани расстояния в строке ";
    struct Case {
        const char *what;
        StripTable table;
        StripResult result;
        std::string message;
    };
    const Case cases[] = {
        {"no step, no count", Table({Row("пк0", "10", "15")}, {"", "", "0", "0", ""}), StripResult::Pickets,
         "Межпикетное расстояние не определено"},
        {"step beyond the interval", Table({Row("пк0", "10", "15")}, {"", "", "", "300", ""}), StripResult::Pickets,
         "Большое межпикетное расстояние"},
        {"distance not a number", Table({Row("пк0", "10", "15"), Row("пк1+abc")}), StripResult::Pickets,
         badDistance + "2"},
        {"distance missing", Table({Row("пк1+")}), StripResult::Pickets, badDistance + "1"},
        {"from beyond to", Table({Row("пк0", "10", "15")}, {"200", "100", "", "100", ""}), StripResult::Pickets,
         "Неверно задан интервал"},
        {"negative from", Table({}, {"-5", "", "", "100", ""}), StripResult::Pickets,
         "Неверно задан интервал"},
        {"from at the end", Table({Row("пк0", "10", "15")}, {"250", "300", "", "100", ""}), StripResult::Pickets,
         "Неверно задан интервал"},
        {"one picket left", Table({Row("пк0", "10", "15")}, {"100", "100.05", "", "0.01", ""}),
         StripResult::Pickets, "Неверно задан интервал"},
        {"more pickets than a line can hold", Table({Row("пк0", "10", "15")}, {"", "", "200000", "", ""}),
         StripResult::Pickets, plat::OverflowText},
        {"no left width", Table({Row("пк0", "", "15")}), StripResult::Outline,
         "Не определено расстояние слева от пикета"},
        {"no right width", Table({Row("пк0", "10")}), StripResult::Outline,
         "Не определено расстояние справа от пикета"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        Line({{0, 0}, {250, 0}});
        EXPECT_EQ(plat::ErrorText([&] { Build(c.table, c.result); }), c.message);
        EXPECT_EQ(Drawing().ObjList.size(), 1u) << "nothing added";
    }
}

TEST_F(RightOfWayTest, EditsDerivedFromTheLineAndTheCountAreShown)
{
    Line({{0, 0}, {250, 0}});
    std::string to, step;
    StripEcho echo{[&](const std::string &t) { to = t; }, [&](const std::string &t) { step = t; }};
    TGeoObj *pickets = Build(Table({Row("пк0", "10", "15")}, {"", "", "5", "", ""}), StripResult::Pickets, true, echo);
    EXPECT_EQ(to, "250.0");
    EXPECT_EQ(step, "50.0");
    EXPECT_EQ(Names(*pickets), (std::vector<std::string>{"пк0", "пк1", "пк2", "пк3", "пк4", "пк5"}));
}

TEST_F(RightOfWayTest, TheLineGetsItsMissingDirectionsAndLengthsButKeepsAMeasuredClosingSide)
{
    for (bool closed : {false, true}) {
        TGeoObj *line = Line({{0, 0}, {0, 30}, {40, 30}}, closed);
        line->Point(1)->Line = 29.5; // measured
        line->Point(2)->Line = 50.0; // the closing side of a traverse
        const std::vector<double> chainages = PrepareCentreLine(*line);
        EXPECT_EQ(chainages, (std::vector<double>{0, 30, 59.5}));
        EXPECT_DOUBLE_EQ(line->Point(0)->DirUgol, 90);
        EXPECT_DOUBLE_EQ(line->Point(0)->Line, 30);
        EXPECT_DOUBLE_EQ(line->Point(1)->DirUgol, 0);
        EXPECT_DOUBLE_EQ(line->Point(2)->Line, closed ? 50.0 : 0.0);
    }
}

// ---------------------------------------------------------------- files

TEST(RightOfWayFileTest, RecordsHoldTheEditsAndTheRowsAtTheirOffsets)
{
    const StripTable t = Table({Row("пк0", "10", "15"), Row("пк1+50", "20", "30", "*", "160")},
                               {"0", "250.5", "3", "100", "1000"});
    for (int size : {112, 111}) {
        SCOPED_TRACE(size);
        const std::string bytes = EncodeStripTable(t, size);
        ASSERT_EQ(bytes.size(), 3u * size);
        auto real = [&](size_t record, size_t offset) {
            double v;
            std::memcpy(&v, bytes.data() + record * size + offset, 8);
            return v;
        };
        EXPECT_EQ(real(0, 0), 0.0);
        EXPECT_EQ(real(0, 8), 250.5);
        EXPECT_EQ(real(0, 16), 3.0);
        EXPECT_EQ(real(0, 24), 100.0);
        EXPECT_EQ(real(0, 48), 1000.0);
        EXPECT_EQ(real(2, 64), 20.0);
        EXPECT_EQ(real(2, 72), 30.0);
        EXPECT_EQ(real(2, 24), 1.0) << "the mark";
        EXPECT_EQ(real(1, 24), 0.0);
        EXPECT_EQ(real(2, 0), 160.0);
        EXPECT_EQ(bytes.substr(2 * size + 98, 7), std::string("\x06\xef\xea" "1+50", 7)) << "the name in cp1251";

        StripTable back;
        ASSERT_TRUE(DecodeStripTable(bytes, size, "t.GEO", back));
        EXPECT_EQ(back.Edits, (StripEdits{"0.0", "250.5", "3", "100.0", "1000.0"}));
        EXPECT_EQ(back.Rows, (std::vector<StripRow>{Row("пк0", "10.0", "15.0"),
                                                    Row("пк1+50", "20.0", "30.0", "*", "160.0")}));
    }
}

TEST(RightOfWayFileTest, BadFilesEndTheReadingAndAnEmptyOneChangesNothing)
{
    const std::string good = EncodeStripTable(Table({Row("пк0", "10", "15")}), 112);
    StripTable t = Table({Row("пк7")});
    EXPECT_FALSE(DecodeStripTable("", 112, "t.GEO", t));
    EXPECT_EQ(t.Rows, std::vector<StripRow>{Row("пк7")});

    std::string nan = good;
    const double bad = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nan.data() + 112 + 64, &bad, 8);
    // A mark written by another program as any number is still a mark.
    std::string half = good;
    const double mark = 0.5;
    std::memcpy(half.data() + 112 + 24, &mark, 8);
    ASSERT_TRUE(DecodeStripTable(half, 112, "t.GEO", t));
    EXPECT_EQ(t.Rows[0].Mark, "*");

    for (const std::string &bytes : {good.substr(0, 112), good.substr(0, 200), nan}) {
        EXPECT_EQ(plat::ErrorText([&] { DecodeStripTable(bytes, 112, "t.GEO", t); }),
                  plat::InOutErrorText("t.GEO"));
    }
    // The same bytes as records of 111 do not divide evenly.
    EXPECT_EQ(plat::ErrorText([&] { DecodeStripTable(good, 111, "t.GEO", t); }),
              plat::InOutErrorText("t.GEO"));
}

TEST(RightOfWayFileTest, FilesAreWrittenAndReadBack)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "right_of_way_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "STRIP.GEO").string();
    const StripTable t = Table({Row("пк0", "10.0", "15.0"), Row("пк2", "12.5", "15.0", "*")},
                               {"0.0", "250.0", "0", "100.0", "0.0"});
    WriteStripTable(path, t, 111);
    EXPECT_EQ(std::filesystem::file_size(path), 3u * 111);
    StripTable back;
    ASSERT_TRUE(ReadStripTable(path, 111, back));
    EXPECT_EQ(back, t);
    EXPECT_EQ(plat::ErrorText([&] { ReadStripTable((dir / "none.GEO").string(), 111, back); }),
              plat::InOutErrorText((dir / "none.GEO").string()));
    std::filesystem::remove_all(dir);
}

// A table of as many rows as the strip takes pickets reads; one row more is
// refused, and the table given to the reader stays as it was.
TEST(RightOfWayFileTest, AtMostATableOfMaxPicketsRowsIsRead)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "right_of_way_limit_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "LONG.GEO").string();
    StripTable t = Table({}, {"0.0", "0.0", "0", "100.0", "0.0"});
    t.Rows.assign(MaxPickets, Row("пк1", "10.0", "15.0"));
    for (int size : {112, 111}) {
        SCOPED_TRACE(size);
        t.Rows.resize(MaxPickets);
        WriteStripTable(path, t, size);
        StripTable back;
        ASSERT_TRUE(ReadStripTable(path, size, back));
        EXPECT_EQ(back.Rows.size(), MaxPickets);
        t.Rows.push_back(Row("пк2"));
        WriteStripTable(path, t, size);
        StripTable kept = Table({Row("пк7")});
        EXPECT_EQ(plat::ErrorText([&] { ReadStripTable(path, size, kept); }), plat::InOutErrorText(path));
        EXPECT_EQ(kept, Table({Row("пк7")}));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
