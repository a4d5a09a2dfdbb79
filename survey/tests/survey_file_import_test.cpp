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

// A line of the second Rec500 layout: names at columns 37-48 and the code 2
// at 73-74; value 2 stays at 54-66 (value 1 would overlap the name in this
// layout).
std::string Layout2Line(int typeCol, const char *type, const char *name, const char *code2)
{
    std::string s(100, ' ');
    s.replace(size_t(typeCol - 1), std::strlen(type), type);
    s.replace(36, std::strlen(name), name);
    s.replace(72, std::strlen(code2), code2);
    s.replace(53, 13, "      45.0000");
    return s;
}

// A Rec500 file of the second layout with one point, A7.
std::string Layout2File()
{
    return "Rec500 For job\r\n" + Layout2Line(22, "POLAR", "", "") + "\r\n" + Layout2Line(1, "", "A7", "Hz") + "\r\n";
}

TEST(TrimbleImport, SecondLayoutTakesNamesFromLaterColumns)
{
    const std::vector<ImportedObject> objs = ParseTrimbleRec500(Layout2File());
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

// The lines of `data` with `blank` put in as a line of its own before each
// line numbered in `at` (the number of lines puts it after the last); every
// line ends with `end`.
std::string WithBlankLines(std::string_view data, const std::vector<size_t> &at, std::string_view blank,
                           std::string_view end)
{
    const std::vector<std::string_view> lines = SplitLines(data);
    std::string out;
    for (size_t i = 0; i <= lines.size(); ++i) {
        for (const size_t a : at)
            if (a == i)
                out.append(blank).append(end);
        if (i < lines.size())
            out.append(lines[i]).append(end);
    }
    return out;
}

// The point sets read from a file of the Topcon user format (one set) and
// of the Rec500 recorder.
std::vector<std::vector<TGeoPoint>> TopconSets(std::string_view data)
{
    return {ParseTopconUser(data)};
}

std::vector<std::vector<TGeoPoint>> Rec500Sets(std::string_view data)
{
    std::vector<std::vector<TGeoPoint>> sets;
    for (ImportedObject &o : ParseTrimbleRec500(data))
        sets.push_back(std::move(o.Points));
    return sets;
}

// Blank lines, wherever they fall and whatever line ends they have, give no
// record and change none: the file reads as it does without them. In the
// Rec500 file they would also have split a point between two of its lines
// and kept the station of a single point that the next station drops.
TEST(FieldFileImport, BlankLinesAreNoMeasurements)
{
    const struct {
        const char *name;
        std::string data;
        std::vector<std::vector<TGeoPoint>> (*read)(std::string_view);
        size_t sets, records; // of the file as it is
    } files[] = {
        {"Topcon", ReadFixture("topcon.txt"), TopconSets, 1, 6},
        {"Rec500", ReadFixture("trimble.dat"), Rec500Sets, 2, 4},
        {"Rec500, second layout", Layout2File(), Rec500Sets, 1, 1},
    };
    const std::string blanks[] = {"", " ", "\t", " \t  ", std::string(100, ' ')};
    const std::string ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const std::vector<std::vector<TGeoPoint>> want = f.read(f.data);
        ASSERT_EQ(want.size(), f.sets);
        size_t records = 0;
        for (const auto &set : want)
            records += set.size();
        ASSERT_EQ(records, f.records);
        const size_t lines = SplitLines(f.data).size();
        std::vector<size_t> everywhere;
        for (size_t i = 0; i <= lines; ++i)
            everywhere.push_back(i);
        // Before the first line, after each line and after the last, alone
        // and in runs, and everywhere at once.
        std::vector<std::vector<size_t>> places;
        for (size_t i = 0; i <= lines; ++i)
            places.push_back({i});
        places.push_back({0, 0, 2, 2, 2, lines, lines});
        places.push_back(everywhere);
        for (const std::string &blank : blanks)
            for (const std::string &end : ends)
                for (const std::vector<size_t> &at : places) {
                    const std::string data = WithBlankLines(f.data, at, blank, end);
                    SCOPED_TRACE(::testing::PrintToString(data));
                    const std::vector<std::vector<TGeoPoint>> got = f.read(data);
                    ASSERT_EQ(got.size(), want.size());
                    for (size_t k = 0; k < want.size(); ++k)
                        ExpectSame(got[k], want[k]);
                }
    }
    // A file of nothing but line ends and blanks gives nothing.
    for (const char *only : {"\r\n", "\r\n\r\n \t\r\r\n\n\r", "   "}) {
        EXPECT_TRUE(ParseTopconUser(only).empty()) << only;
        EXPECT_TRUE(ParseTrimbleRec500(only).empty()) << only;
    }
}

} // namespace
