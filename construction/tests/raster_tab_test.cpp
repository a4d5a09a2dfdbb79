/*
 * Tests for the raster table code: reading and writing control-point pairs, re-registering one
 * table into a copy with moved corners and a new CoordSys clause, and reconciling the corners that
 * the tables of a folder share. Helpers create a temporary folder, write tables with four corners
 * as CRLF text, and read files back byte for byte, so every test compares exact file contents.
 * ReRegisterRaster never changes its source table and writes its result to the copy that
 * RasterCopyName names. The ReconcileRasters cases check, per mode, which corners change and which
 * tables are left alone.
 */
#include "construction/raster_tab.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace construction;
namespace fs = std::filesystem;

namespace {

// Gives each test, or each loop case, its own folder, so copies left by one case cannot be seen by
// the next; the destructor removes the folder with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/raster-tab-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string &name) const { return path_ + "/" + name; }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

void Write(const std::string &path, const std::string &bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any later call reads it; binary mode keeps the CRLF line ends as written.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // Copies the whole file unchanged, so the CR characters take part in every comparison.
    s << in.rdbuf();
    return s.str();
}

// A raster table with its four corners (x,y) and the lines after CoordSys.
std::string Table(const std::string &image, const double (&corners)[4][2])
{
    // Builds a table of the form the tests expect; for kPlan the first control line is "
    // (1000,2000) (0,0) Label \"Pt 1\",".
    std::string t = "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n  File \"" + image +
                    "\"\r\n  Type \"RASTER\"\r\n";
    const char *pixels[] = {"(0,0)", "(100,0)", "(100,100)", "(0,100)"};
    for (int i = 0; i < 4; ++i) {
        std::ostringstream l;
        l << "  (" << corners[i][0] << "," << corners[i][1] << ") " << pixels[i] << " Label \"Pt " << i + 1 << "\""
          << (i < 3 ? "," : "") << "\r\n";
        t += l.str();
    }
    // The NonEarth clause and the Units line after it are the parts that re-registration replaces
    // or drops.
    return t + "  CoordSys NonEarth Units \"m\"\r\n  Units \"m\"\r\n";
}

// A square of 100 by 100 units, listed in the same order as the pixel corners (0,0), (100,0),
// (100,100), (0,100).
const double kPlan[4][2] = {{1000, 2000}, {1100, 2000}, {1100, 1900}, {1000, 1900}};

// The expected outputs show the transform receiving each pair's second number as X and its first
// as Y: (1000,2000) gives X=2000, Y=1000, then X=2010, Y=995, and the pair is written back as
// (995,2010).
void Shift(double &X, double &Y)
{
    X += 10;
    Y += -5;
}

std::string GkClause()
{
    // Returned text is written straight after "CoordSys " in the copy.
    return "Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0";
}

} // namespace

TEST(RasterTab, ControlLines)
{
    struct Case {
        const char *line;
        bool reads;
        double x, y;
        const char *tail;
    };
    const Case cases[] = {
        {"  (1000,2000) (0,0) Label \"Pt 1\",", true, 1000, 2000, " (0,0) Label \"Pt 1\","},
        {"( 1.5 , -2e3 )x", true, 1.5, -2000, "x"},
        {"(7,8)", true, 7, 8, ""},
        {"  (1000 2000) (0,0)", false, 0, 0, ""},
        {"  (a,2000)", false, 0, 0, ""},
        {"  (1000,)", false, 0, 0, ""},
        {"  (1000,2000", false, 0, 0, ""},
        {"  File \"plan.TIF\"", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Leading spaces are skipped; the tail is everything after the closing parenthesis.
        const auto p = ParseTabPair(c.line);
        ASSERT_EQ(p.has_value(), c.reads);
        if (!c.reads)
            continue;
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->y, c.y);
        EXPECT_EQ(p->tail, c.tail);
    }
    // The numbers are looked for in the first 100 characters after "(", and
    // the tail keeps at most 100.
    EXPECT_FALSE(ParseTabPair("(" + std::string(99, ' ') + "1,2)"));
    const auto longTail = ParseTabPair("(1,2)" + std::string(150, 'z'));
    ASSERT_TRUE(longTail);
    // The window is counted from after "(": "1,2)" takes 4 of its 100 characters, leaving 96 for
    // the tail.
    EXPECT_EQ(longTail->tail, std::string(100 - 4, 'z'));

    // Pairs are written with two leading spaces and ten decimals, and one space is placed before
    // the tail, which here brings its own space.
    EXPECT_EQ(FormatTabPair(995, 2010, " (0,0) Label"), "  (995.0000000000,2010.0000000000)  (0,0) Label");
    // An underscore goes before the last four characters; "ab" is shorter than four, so the
    // underscore goes first.
    EXPECT_EQ(RasterCopyName("/maps/plan.TAB"), "/maps/plan_.TAB");
    EXPECT_EQ(RasterCopyName("ab"), "_ab");
}

TEST(RasterTab, ReRegisterShiftsEveryControlPointAndTakesTheNewClause)
{
    TempDir dir;
    const std::string tab = dir.File("plan.TAB");
    const std::string original = Table("plan.TIF", kPlan);
    Write(tab, original);
    // Mode 1 returns 2 on success, and the source file must still hold the original bytes.
    EXPECT_EQ(ReRegisterRaster(tab, 1, Shift, GkClause), 2);
    EXPECT_EQ(Read(tab), original);
    const std::string expected =
        "!table\r\n!version 300\r\n!charset WindowsCyrillic\r\n\r\nDefinition Table\r\n  File \"plan.TIF\"\r\n"
        "  Type \"RASTER\"\r\n"
        "  (995.0000000000,2010.0000000000)  (0,0) Label \"Pt 1\",\r\n"
        "  (1095.0000000000,2010.0000000000)  (100,0) Label \"Pt 2\",\r\n"
        "  (1095.0000000000,1910.0000000000)  (100,100) Label \"Pt 3\",\r\n"
        "  (995.0000000000,1910.0000000000)  (0,100) Label \"Pt 4\"\r\n"
        "  CoordSys Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0\r\n";
    EXPECT_EQ(Read(dir.File("plan_.TAB")), expected);
}

// The lines after CoordSys are the table's display settings and stay, but
// not its "Units" line: the old system's units would contradict the new
// clause, such as the degrees of a latitude/longitude system.
TEST(RasterTab, ReRegisterKeepsTheDisplaySettingsButNotTheOldUnits)
{
    const std::string table = "Definition Table\r\n  Type \"RASTER\"\r\n"
                              "  (430000,6000000) (0,0) Label \"Pt 1\"\r\n"
                              "  CoordSys Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0\r\n"
                              "  Units \"m\"\r\n"
                              "  RasterStyle 4 1\r\n"
                              "units \"m\"\r\n"
                              "  RasterStyle 7 16777215\r\n";
    auto toDegrees = [](double &X, double &Y) {
        X = 54.25;
        Y = 38.5;
    };
    auto latLong = [] { return std::string("Earth"); };
    // ReRegisterText does the same work on text held in memory and returns both the result code
    // and the new table text.
    const RasterCopy copy = ReRegisterText(table, 1, toDegrees, latLong);
    // Lowercase "units" at the start of a line is dropped as well, while both RasterStyle lines
    // stay in their order.
    EXPECT_EQ(copy.Result, 2);
    EXPECT_EQ(copy.Text, "Definition Table\r\n  Type \"RASTER\"\r\n"
                         "  (38.5000000000,54.2500000000)  (0,0) Label \"Pt 1\"\r\n"
                         "  CoordSys Earth\r\n"
                         "  RasterStyle 4 1\r\n"
                         "  RasterStyle 7 16777215\r\n");
}

TEST(RasterTab, ReRegisterResults)
{
    // A table with LF-only line ends; the expected copy below shows that the copy is written with
    // CRLF.
    const std::string withoutCoordSys = "Definition Table\n  Type \"RASTER\"\n  (1000,2000) (0,0) Label \"Pt 1\"\n";
    const std::string badPair = "Definition Table\n  (1000;2000) (0,0)\n  CoordSys NonEarth Units \"m\"\n";
    auto failingClause = []() -> std::string { throw plat::GeoError("нет"); };
    auto failingTransform = [](double &, double &) { plat::ThrowInvalidOp(); };
    auto nanTransform = [](double &X, double &) { X = std::nan(""); };
    struct Case {
        const char *what;
        std::string table; // empty: no file at all
        int mode;
        RasterTransform transform;
        RasterClause clause;
        int result;
        const char *copy; // nullptr: no copy is left
    };
    // Mode 0 returns 1 and mode 3 returns 4, both removing the earlier copy or leaving a copy
    // whose content is not checked; every failure returns 0; a missing CoordSys still produces a
    // copy, while a missing table keeps the earlier copy.
    const Case cases[] = {
        {"tables not to be changed", Table("plan.TIF", kPlan), 0, Shift, GkClause, 1, nullptr},
        {"summary modes", Table("plan.TIF", kPlan), 3, Shift, GkClause, 4, ""},
        {"no CoordSys line", withoutCoordSys, 1, Shift, GkClause, 0,
         "Definition Table\r\n  Type \"RASTER\"\r\n  (995.0000000000,2010.0000000000)  (0,0) Label \"Pt 1\"\r\n"},
        {"a pair that does not read", badPair, 1, Shift, GkClause, 0, nullptr},
        {"no destination clause", Table("plan.TIF", kPlan), 1, Shift, failingClause, 0, nullptr},
        {"a point that cannot be converted", Table("plan.TIF", kPlan), 1, failingTransform, GkClause, 0, nullptr},
        {"a conversion giving no number", Table("plan.TIF", kPlan), 1, nanTransform, GkClause, 0, nullptr},
        {"no table: an earlier copy stays", "", 1, Shift, GkClause, 0, "an earlier copy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string tab = dir.File("plan.TAB");
        if (!c.table.empty())
            Write(tab, c.table);
        // An earlier copy is planted in every case, so each case shows whether the function
        // removes, replaces or keeps it.
        Write(dir.File("plan_.TAB"), "an earlier copy");
        EXPECT_EQ(ReRegisterRaster(tab, c.mode, c.transform, c.clause), c.result);
        EXPECT_EQ(fs::exists(dir.File("plan_.TAB")), c.copy != nullptr);
        if (c.copy && *c.copy) {
            EXPECT_EQ(Read(dir.File("plan_.TAB")), c.copy);
        }
        if (!c.table.empty()) {
            EXPECT_EQ(Read(tab), c.table);
        }
    }
}

TEST(RasterTab, ReconcileAveragesTheCornersNeighboursShare)
{
    // West and east sheets share their edge 1.5 units apart; a third sheet
    // north of both meets them at (1100,2000)/(1100,2001.5)/(1101,2000.5).
    const double west[4][2] = {{1000, 2000}, {1100, 2000}, {1100, 1900}, {1000, 1900}};
    const double east[4][2] = {{1100, 2001.5}, {1200, 2001.5}, {1200, 1901.5}, {1100, 1901.5}};
    // Worked mean for the shared corner in mode 2: x = (1100 + 1100 + 1101) / 3 = 1100.3333, y =
    // (2000 + 2001.5 + 2000.5) / 3 = 2000.6667; the lower shared corner averages 1900 and 1901.5
    // to 1900.75.
    const double north[4][2] = {{1101, 2000.5}, {1101, 2100}, {1300, 2100}, {1300, 2200}};
    struct Case {
        int mode;
        const char *westFirst, *eastFirst, *eastFourth, *northFirst;
    };
    // Mode 1 leaves every table unchanged; in mode 3 the shared corners take the west sheet's
    // values.
    const Case cases[] = {
        {1, nullptr, nullptr, nullptr, nullptr},
        {2, "(1000.0000000000,2000.0000000000)", "(1100.3333333333,2000.6666666667)",
         "(1100.0000000000,1900.7500000000)", "(1100.3333333333,2000.6666666667)"},
        {3, "(1000.0000000000,2000.0000000000)", "(1100.0000000000,2000.0000000000)",
         "(1100.0000000000,1900.0000000000)", "(1100.0000000000,2000.0000000000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        Write(dir.File("a_west.TAB"), Table("a_west.TIF", west));
        Write(dir.File("a_west.TIF"), "");
        Write(dir.File("b_east.TAB"), Table("b_east.TIF", east));
        // The lowercase extension of this image still makes its table a raster of the folder.
        Write(dir.File("b_east.tif"), "");
        Write(dir.File("c_north.TAB"), Table("c_north.TIF", north));
        Write(dir.File("c_north.TIF"), "");
        // Without its image a table is no raster of the folder.
        const std::string lonely = Table("d.TIF", {{1100, 2000}, {0, 0}, {5, 5}, {9, 9}});
        Write(dir.File("d.TAB"), lonely);
        // The working directory is saved here so the test can check that ReconcileRasters restores
        // it afterwards.
        const fs::path cwd = fs::current_path();
        ReconcileRasters(dir.Path() + "/", c.mode);
        EXPECT_EQ(fs::current_path(), cwd);
        EXPECT_EQ(Read(dir.File("d.TAB")), lonely);
        // Returns the corner-th line after the Type line, cut at '\n', so the trailing '\r' stays
        // in the result.
        auto line = [&](const char *file, int corner) {
            const std::string t = Read(dir.File(file));
            size_t at = t.find("Type \"RASTER\"");
            for (int k = 0; k <= corner; ++k)
                at = t.find('\n', at) + 1;
            return t.substr(at, t.find('\n', at) - at);
        };
        if (c.mode < 2) {
            EXPECT_EQ(Read(dir.File("a_west.TAB")), Table("a_west.TIF", west));
            EXPECT_EQ(Read(dir.File("b_east.TAB")), Table("b_east.TIF", east));
            continue;
        }
        EXPECT_NE(line("a_west.TAB", 0).find(c.westFirst), std::string::npos) << line("a_west.TAB", 0);
        EXPECT_NE(line("a_west.TAB", 1).find(c.eastFirst), std::string::npos) << line("a_west.TAB", 1);
        EXPECT_NE(line("b_east.TAB", 0).find(c.eastFirst), std::string::npos) << line("b_east.TAB", 0);
        EXPECT_NE(line("b_east.TAB", 3).find(c.eastFourth), std::string::npos) << line("b_east.TAB", 3);
        EXPECT_NE(line("a_west.TAB", 2).find(c.eastFourth), std::string::npos) << line("a_west.TAB", 2);
        EXPECT_NE(line("c_north.TAB", 0).find(c.northFirst), std::string::npos) << line("c_north.TAB", 0);
        // The whole line is compared, to show that the rewritten pair uses FormatTabPair's form
        // and that the label is kept.
        EXPECT_EQ(line("b_east.TAB", 0), "  " + std::string(c.eastFirst) + "  (0,0) Label \"Pt 1\",\r");
    }
}

TEST(RasterTab, ReconcileLeavesTablesItCannotReadAlone)
{
    TempDir dir;
    // One table has too few control lines and another has a second corner that does not read; both
    // must keep their bytes.
    const std::string shortTable = "Definition Table\r\n  Type \"RASTER\"\r\n  (1000,2000) (0,0)\r\n";
    const std::string badCorner =
        "Definition Table\r\n  Type \"RASTER\"\r\n  (1000,2000) (0,0)\r\n  (x,1) (1,1)\r\n  (1,1)\r\n  (2,2)\r\n";
    Write(dir.File("a.TAB"), shortTable);
    Write(dir.File("a.TIF"), "");
    Write(dir.File("b.TAB"), badCorner);
    Write(dir.File("b.TIF"), "");
    Write(dir.File("c.TAB"), Table("c.TIF", kPlan));
    Write(dir.File("c.TIF"), "");
    // The folder is given here without a trailing slash, and above with one; both forms are
    // accepted.
    ReconcileRasters(dir.Path(), 2);
    EXPECT_EQ(Read(dir.File("a.TAB")), shortTable);
    EXPECT_EQ(Read(dir.File("b.TAB")), badCorner);
    // A sheet alone keeps its corners, written in the table's number form.
    EXPECT_NE(Read(dir.File("c.TAB")).find("  (1000.0000000000,2000.0000000000)  (0,0)"), std::string::npos);
    ReconcileRasters(dir.File("missing"), 2); // no folder: nothing to do
}

TEST(RasterTab, ReconcileCannotReadAPointTooFarOutToJoin)
{
    // The 2 m square of such a point, or its neighbour, does not fit a 64-bit
    // integer; the largest point that does is still joined.
    const std::string farOut[] = {"(1,1e30)", "(1e30,1)", "(-1e30,1)", "(1,1.8446744073709552e19)"};
    const std::string sheet = Table("b.TIF", kPlan);
    for (const std::string &point : farOut) {
        SCOPED_TRACE(point);
        const std::string table = "Definition Table\r\n  Type \"RASTER\"\r\n  " + point +
                                  " (0,0)\r\n  (1,1) (1,0)\r\n  (2,2) (1,1)\r\n  (3,3) (0,1)\r\n";
        // ReconcileTexts returns one optional text per input table and leaves it empty when that
        // table cannot take part.
        const auto texts = ReconcileTexts({table, sheet}, false);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_FALSE(texts[0]);
        EXPECT_TRUE(texts[1]);
    }
    // Both first corners share x = 1.8e19 and lie one unit apart in y, so they are joined and each
    // takes y = 1.5.
    const double edge[4][2] = {{1.8e19, 1}, {10, 10}, {20, 20}, {30, 30}};
    const double near[4][2] = {{1.8e19, 2}, {50, 50}, {60, 60}, {70, 70}};
    const auto texts = ReconcileTexts({Table("a.TIF", edge), Table("c.TIF", near)}, false);
    ASSERT_TRUE(texts[0] && texts[1]);
    EXPECT_NE(texts[0]->find("(18000000000000000000.0000000000,1.5000000000)"), std::string::npos) << *texts[0];
}
