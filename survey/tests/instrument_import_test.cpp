// Instrument field books: each fixture against its table of records, the
// recovery after bad records, and the frame that enters the import into
// the drawing.
#include "import_test_support.h"

#include "survey/instrument_import.h"
#include "survey/text_lines.h"

#include <cmath>

namespace {

constexpr double Deg123_45_30 = 123.0 + 45.0 / 60.0 + 30.0 / 3600.0;

double CosDeg(double d)
{
    return std::cos(d * M_PI / 180.0);
}

TEST(TextLines, EveryLineEndEndsALine)
{
    const std::vector<std::string_view> want = {"a", "", "b", "c"};
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\nc"), want);
    EXPECT_EQ(SplitLines("a\n\nb\nc\n"), want);
    EXPECT_EQ(SplitLines("a\r\rb\rc\r"), want);
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(CopyText("abcdef", 0, 2), "ab");
    EXPECT_EQ(CopyText("abcdef", 5, 100), "ef");
    EXPECT_EQ(CopyText("abcdef", 7, 1), "");
    EXPECT_EQ(CopyText("abcdef", 2, -3), "");
}

TEST(InstrumentImport, TC600StationAndPointBlocks)
{
    // Each station block puts its orientation point first; a block with a
    // missing orientation value keeps the previous name; a point block that
    // breaks off before "RTD" gives nothing; "RTV 090.0000" is a level sight.
    ExpectRecords(ParseTC600(ReadFixture("tc600.gsi")),
                  {
                      {"OR1"},
                      {"OR1"},
                      {"ST1"},
                      {"P1", Deg123_45_30, 0.0, 100.0},
                      {"P2", 45.0, 10.0, 50.0 * CosDeg(10.0)},
                      {"ST2"},
                  });
}

TEST(InstrumentImport, Ta3MStationModesAndBadRecords)
{
    // Mode 1 keeps the distance as it is and drops a zero distance; a bad
    // record is skipped up to the next mark; mode 2 reduces slope distances
    // and turns directions by the station's orientation (10 degrees here);
    // mode 0 ends the import.
    ExpectRecords(ParseTa3M(ReadFixture("ta3m.txt")),
                  {
                      {"101", 123.75, 1.0 / 60.0, 12.345},
                      {"P5", 35.0, 0.0, 20.0},
                      {"P6", 355.0, 5.0, 10.0 * CosDeg(5.0)},
                  });
}

TEST(InstrumentImport, Ta3MNeverLoopsOnBadInput)
{
    // Station marks as the byte 8B, records that never read, a name running
    // into a station mark, and a stream cut inside a record.
    const struct {
        const char *data;
        size_t points;
    } cases[] = {
        {"\x8B" "1 2 0 0\nNA 1000 0 0 0\nN", 1},
        {"Z1 1 0 0\nN x\nN y\nN z", 0},
        {"Z1 2 0 0\nNabZc 1 2 3 4\n", 0},
        {"Z1 2 0 0\nNq 1000 0", 0},
        {"Z1 x", 0},
        {"no station mark at all N 1 2 3 4 5 6", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseTa3M(c.data).size(), c.points) << c.data;
}

TEST(InstrumentImport, Ta5Forms)
{
    // One station, two points and a point with distance 0 (dropped): the
    // station and orientation names come first.
    ExpectRecords(Parse2Ta5(ReadFixture("2ta5_old.txt"), Ta5Form::Old),
                  {{"1"}, {"2"}, {"3", 123.75, 0, 12.345}, {"5", 90.0, 0, 20.0}});
    // Slope distances reduced by the vertical angle (a file with CR line ends).
    ExpectRecords(Parse2Ta5(ReadFixture("2ta5_new.txt"), Ta5Form::New),
                  {{"10"},
                   {"11"},
                   {"7", 0.0, 1.0, 99.985, 1.745},
                   {"8", 180.0, -1.0, 5.0 * CosDeg(1.0), -5.0 * std::sin(M_PI / 180.0)}});
    // A bad point number abandons that record only.
    ExpectRecords(Parse2Ta5(ReadFixture("2ta5.txt"), Ta5Form::Five),
                  {{"20"}, {"21"}, {"9", 90.0, 0, 100.0}, {"12", 10.0, 0, 2.0}});
}

TEST(InstrumentImport, ThreeTa5FixedWidthLines)
{
    // A measurement goes before the last record; a line that stops reading
    // keeps what it placed.
    ExpectRecords(Parse3Ta5(ReadFixture("3ta5.txt")),
                  {
                      {"ST1"},
                      {"P1", 123.75, 1.0, 100.5, 1.75},
                      {"OR1"},
                      {"P2"},
                      {"P9", 0, 0, 0, 0, 5000.1, 6000.2, 120.5},
                  });
    // A measurement before any record has nothing to go before.
    ExpectRecords(Parse3Ta5(ReadFixture("3ta5_lead.txt")), {{"ST1"}});
    // An elevation beyond a 4-byte real stops its line like any unreadable value.
    ExpectRecords(Parse3Ta5("2111        H1          0           1.5         2.5         1e300"),
                  {{"H1", 0, 0, 0, 0, 1.5, 2.5, 0}});
}

TEST(InstrumentImport, SerselPositionLines)
{
    // A "GLL," line without ",M" is passed over.
    ExpectRecords(ParseSerselKin(ReadFixture("sersel.kin")),
                  {{"", 0, 0, 0, 0, 5543.123, 3712.456, 150.25}, {"", 0, 0, 0, 0, 7.5, 8.5, 9.5}});
    // A value that does not read ends the import; what was read stays.
    EXPECT_EQ(ParseSerselKin("GLL,1,N,2,E,3,M\nGLL,x,N,2,E,3,M\nGLL,1,N,2,E,3,M\n").size(), 1u);
    // Markers out of order read an empty value: an error too.
    EXPECT_TRUE(ParseSerselKin("GLL,,E,1,N,2,M").empty());
}

struct CountingView : GeoView {
    int selects = 0, captions = 0, repaints = 0;
    void ReturnToSelectTool() override { ++selects; }
    void UpdateCaption() override { ++captions; }
    void InvalidatePoint(const TGeoPoint *) override { ++repaints; }
    int ClientWidth() const override { return 800; }
    int ClientHeight() const override { return 600; }
};

TEST(InstrumentImport, FrameKeepsAPointSetOrLeavesNothing)
{
    Drawing() = DrawingState();
    CountingView view;
    Drawing().View = &view;

    TGeoObj *obj = BeginImportObj(Drawing());
    EXPECT_EQ(Drawing().ActiveObj, obj);
    EXPECT_EQ(obj->Kind, okZas);
    EXPECT_LE(obj->Number, 0);
    EXPECT_EQ(view.selects, 1);
    AppendRecords(*obj, Parse2Ta5(ReadFixture("2ta5_old.txt"), Ta5Form::Old));
    EndImportObj(Drawing());
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(obj->Count(), 4);
    EXPECT_EQ(view.repaints, 1);

    // An import that yields no point leaves no object behind.
    BeginImportObj(Drawing());
    EndImportObj(Drawing());
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(Drawing().ActiveObj, nullptr);
    EXPECT_EQ(view.captions, 1);
    Drawing() = DrawingState();
}

} // namespace
