// Files of other survey programs: Кредо points and outlines, Trimble Rec500
// recorder files and the Topcon user format.
#include "import_test_support.h"

#include "survey/survey_file_import.h"

#include <cmath>
#include <cstring>

namespace {

std::vector<std::string> Names(const ImportedObject &o)
{
    std::vector<std::string> n;
    for (const TGeoPoint &p : o.Points)
        n.emplace_back(p.Nomer.bytes());
    return n;
}

TEST(CredoImport, StationsStayOutOfOutlines)
{
    const std::vector<CredoPoint> points = ParseCredoPoints(ReadFixture("credo.top"));
    ASSERT_EQ(points.size(), 3u); // the unreadable line costs its record only
    EXPECT_TRUE(points[2].Station);
    const std::vector<ImportedObject> objs = ParseCredoOutlines(points, ReadFixture("credo.abr"));
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_TRUE(objs[0].Closed);
    EXPECT_EQ(Names(objs[0]), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(objs[0].Points[1].X, 110.0);
    EXPECT_EQ(objs[0].Points[1].Y, 210.0);
}

TEST(CredoImport, SeparatorLinesSplitOutlines)
{
    // "end" ends the first (open) outline, "*Z" closes the second, and the
    // trailing "*Z" leaves no empty object; a negative number counts without its sign.
    const std::vector<ImportedObject> objs =
        ParseCredoOutlines(ParseCredoPoints(ReadFixture("credo2.top")), ReadFixture("credo2.ABR"));
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(Names(objs[0]), (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(objs[0].Closed);
    EXPECT_EQ(Names(objs[1]), (std::vector<std::string>{"4", "1"}));
    EXPECT_TRUE(objs[1].Closed);
    EXPECT_EQ(CredoOutlineName("/data/job.top"), "/data/job.ABR");
}

TEST(TrimbleImport, StationsBecomePointSets)
{
    // The first station keeps its coordinates in its first record and its
    // two points; the second, with one point, is dropped at the next
    // "KN STAT"; the last keeps its one point.
    const std::vector<ImportedObject> objs = ParseTrimbleRec500(ReadFixture("trimble.dat"));
    ASSERT_EQ(objs.size(), 2u);
    ExpectRecords(objs[0].Points, {
                                      {"", 0, 0, 0, 0, 1000.0, 2000.0, 100.0},
                                      {"101", 45.0, 2.5, 50.0},
                                      {"102", 90.0, 0, 30.0, 0, 500.0},
                                  });
    ExpectRecords(objs[1].Points, {{"301", 10.0, 0, 20.0}});
}

TEST(TrimbleImport, SecondLayoutTakesNamesFromLaterColumns)
{
    // Names at columns 37-48 and the code 2 at 73-74; value 2 stays at 54-66
    // (value 1 would overlap the name in this layout).
    auto line = [](int typeCol, const char *type, const char *name, const char *code2) {
        std::string s(100, ' ');
        s.replace(size_t(typeCol - 1), std::strlen(type), type);
        s.replace(36, std::strlen(name), name);
        s.replace(72, std::strlen(code2), code2);
        s.replace(53, 13, "      45.0000");
        return s;
    };
    const std::string data =
        "Rec500 For job\r\n" + line(22, "POLAR", "", "") + "\r\n" + line(1, "", "A7", "Hz") + "\r\n";
    const std::vector<ImportedObject> objs = ParseTrimbleRec500(data);
    ASSERT_EQ(objs.size(), 1u);
    ExpectRecords(objs[0].Points, {{"A7", 45.0}});
    // A file of nothing but a station leaves no object.
    EXPECT_TRUE(ParseTrimbleRec500("        KN STAT\n        POLAR\n").empty());
}

TEST(TopconImport, CommaFieldsAndOrientationLines)
{
    // P2 has three commas: its distance lands in the fifth field and the
    // fourth keeps P1's. The second orientation line gets the Cyrillic "ТО"
    // before it. A line of six commas keeps its tail in the fifth field.
    ExpectRecords(ParseTopconUser(ReadFixture("topcon.txt")),
                  {
                      {"P1", 123.0 + 45.0 / 60 + 30.0 / 3600, 5.0, 100.0 * std::cos(5.0 * M_PI / 180)},
                      {"P2", 10.0, 0.0, 100.0},
                      {"ST2"},
                      {"\xD2\xCE"},
                      {"ST3"},
                      {"P4", 1.0, 0.0, 4.0},
                  });
    TopconFields f;
    SplitCommaFields("a,b,c,d,e,f,g", f, 4);
    EXPECT_EQ(f, (TopconFields{"A", "b", "c", "d", "E,F,G"}));
    SplitCommaFields(" x , y ", f, 4);
    EXPECT_EQ(f, (TopconFields{"X", "b", "c", "d", "Y"}));
}

} // namespace
