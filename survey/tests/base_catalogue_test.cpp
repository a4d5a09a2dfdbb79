/*
 * Tests the base catalogue: one CP1251 line or a whole text read into four-cell UTF-8 rows, rows
 * written back as tab-terminated CP1251 lines, the check for rows that would not read back as
 * written, and the catalogue file (its path, creation on first load, byte and row limits). Cp
 * turns UTF-8 literals into the CP1251 bytes the reader takes and the writer gives. The
 * BaseCatalogueFile fixture points XDG_DATA_HOME at a fresh temporary folder for each test, so the
 * file tests never touch the user's own catalogue.
 */
#include "survey/base_catalogue.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using katalog::Row;

namespace {

// Lets input lines and expected output be written as readable UTF-8 literals while the catalogue
// functions see CP1251 bytes.
std::string Cp(std::string_view utf8)
{
    return plat::Utf8ToCp1251(utf8);
}

// Binary mode keeps every \r byte, so line-end handling is left entirely to the reader.
std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(BaseCatalogue, ReadsTheFixtureByTheReadRule)
{
    // SURVEY_TEST_DATA is joined to the file name by literal concatenation, so it must end with a
    // path separator.
    const std::vector<Row> rows = katalog::ReadCatalogue(FileBytes(SURVEY_TEST_DATA "katalog.txt"));
    const std::vector<Row> expected = {
        {"П1", "1000.5", "2000.25", "150"},
        {"П125", "1200.000", "2300.000", "151.250"},
        // Runs of separators count as one; a field beyond the fourth is dropped.
        {"Rp", "7", "3.5", "4"},
    };
    // Comparing the whole vectors also checks that no extra or missing row was produced.
    EXPECT_EQ(rows, expected);
}

TEST(BaseCatalogue, LineCases)
{
    struct Case {
        const char *line;
        Row cells;
    };
    // Blanks and tabs both separate fields, missing fields become empty strings, a trailing
    // separator adds nothing, and a comma becomes a point.
    const Case cases[] = {
        {"A 1 2", {"A", "1", "2", ""}},
        {"A", {"A", "", "", ""}},
        {"A 1 2 3 ", {"A", "1", "2", "3"}},
        // A leading blank gives an empty name: the line is read as it stands.
        {" A 1 2 3", {"", "A", "1", "2"}},
        {"Пункт,1\t5", {"Пункт.1", "5", "", ""}},
        {"\t\t", {"", "", "", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(katalog::ReadLine(Cp(c.line)), c.cells) << c.line;
}

TEST(BaseCatalogue, LineEndsOfEveryKind)
{
    // A lone \r, a lone \n and \r\n each end a line; the two blank lines before d give no rows, so
    // four rows result, and empty input gives none.
    const std::vector<Row> rows = katalog::ReadCatalogue("a 1 2 3\rb 4 5 6\nc 7 8 9\r\n\n\nd 1 1 1");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "b");
    EXPECT_EQ(rows[3][3], "1");
    EXPECT_TRUE(katalog::ReadCatalogue("").empty());
}

TEST(BaseCatalogue, WritesRowsWithXAndATabAfterEveryField)
{
    const std::vector<Row> rows = {
        {"П1", "1000.500", "2000.250", "150.000"},
        {"", "", "", ""},
        {"gone", "", "5", "6"},
        {"Т2", "1", "2", ""},
    };
    // The all-empty row and the row whose empty X cell is followed by values are not written; each
    // written field, even an empty last one, is followed by a tab.
    EXPECT_EQ(katalog::WriteCatalogue(rows),
              Cp("П1\t1000.500\t2000.250\t150.000\t\r\nТ2\t1\t2\t\t\r\n"));
    // Reading the written text gives back exactly the rows that were kept, in order.
    EXPECT_EQ(katalog::ReadCatalogue(katalog::WriteCatalogue(rows)),
              (std::vector<Row>{rows[0], rows[3]}));
    // A character with no CP1251 code makes the writer throw GeoError.
    EXPECT_THROW(katalog::WriteCatalogue({{"名", "1", "2", "3"}}), plat::GeoError);
}

TEST(BaseCatalogue, RowsThatWouldReadBackShifted)
{
    struct Case {
        Row row;
        bool shifted;
    };
    // A row is shifted when a cell would split on reading (a blank inside or before a name or
    // number) or an empty cell comes before a filled one; an empty name or an empty last cell
    // still reads back in place.
    const Case cases[] = {
        {{"П1", "1", "2", "3"}, false},
        {{"П1", "1,5", "2", "3"}, false}, // the comma reads as a point, nothing moves
        {{"", "1", "2", "3"}, false},
        {{"П1", "1", "2", ""}, false},
        {{"П 1", "1", "2", "3"}, true},
        {{"П1", "1", "", "3"}, true},
        {{"П1", "1 5", "2", "3"}, true},
        {{" П1", "1", "2", "3"}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(katalog::ReadsBackShifted(c.row), c.shifted) << c.row[0] << "|" << c.row[1] << "|" << c.row[2];
}

class BaseCatalogueFile : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        // The pid and test name keep concurrent runs and separate tests in separate folders;
        // remove_all first clears anything left by an earlier run that crashed.
        dir = std::filesystem::temp_directory_path() /
              ("katalog-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The last argument 1 overwrites any XDG_DATA_HOME already set for the process.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        // Unsetting it keeps the temporary folder from leaking into tests outside this fixture.
        unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(BaseCatalogueFile, LivesInTheSuitesDataFolderAndIsCreatedEmpty)
{
    const std::string path = katalog::CataloguePath();
    EXPECT_EQ(path, (dir / "geodesy" / "Katalog.txt").string());
    // Loading a catalogue that does not exist yet gives no rows and creates an empty file, along
    // with its geodesy folder.
    EXPECT_TRUE(katalog::LoadCatalogue(path).empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    const std::vector<Row> rows = {{"П1", "1.000", "2.000", "3.000"}, {"П2", "4", "5", "6"}};
    katalog::SaveCatalogue(path, rows);
    EXPECT_EQ(katalog::LoadCatalogue(path), rows);
}

TEST_F(BaseCatalogueFile, ARelativeDataFolderIsIgnored)
{
    const char *home = std::getenv("HOME");
    // HOME is process-wide, so its old value is copied before the test replaces it and is put back
    // at the end.
    const std::string oldHome = home ? home : "";
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", dir.c_str(), 1);
    // A relative XDG_DATA_HOME is ignored and the path falls back to HOME/.local/share.
    EXPECT_EQ(katalog::CataloguePath(), (dir / ".local/share/geodesy/Katalog.txt").string());
    if (home)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(BaseCatalogueFile, AFileThatCannotBeReadIsAnInputOutputError)
{
    const std::string path = katalog::CataloguePath();
    // A directory at the catalogue path makes the read fail, and the message must be exactly
    // InOutErrorText for that path.
    std::filesystem::create_directories(path); // a folder where the file should be
    try {
        katalog::LoadCatalogue(path);
        FAIL();
    } catch (const plat::GeoError &e) {
        EXPECT_EQ(e.what(), plat::InOutErrorText(path));
    }
}

// A catalogue of MaxRows points of the longest lines reads; a file larger
// than that, or holding more rows in fewer bytes, is an input/output error.
TEST_F(BaseCatalogueFile, AtMostMaxRowsAreRead)
{
    const std::string path = katalog::CataloguePath();
    std::filesystem::create_directories(dir / "geodesy");
    auto write = [&path](const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    auto message = [&path]() -> std::string {
        try {
            katalog::LoadCatalogue(path);
            return "read";
        } catch (const plat::GeoError &e) {
            return e.what();
        }
    };
    // A line one byte short of the longest: a long name, three numbers.
    const std::string numbers = "\t6012345.678\t7512345.678\t123.456\t\r\n";
    // "П" is one CP1251 byte, so the length is 1 + (MaxLine - 2 - numbers.size()) + numbers.size()
    // = MaxLine - 1, as the assertion checks.
    const std::string line = Cp("П") + std::string(katalog::MaxLine - 2 - numbers.size(), 'x') + numbers;
    ASSERT_EQ(line.size(), katalog::MaxLine - 1);
    std::string full;
    for (size_t r = 0; r < katalog::MaxRows; ++r)
        full += line;
    write(full);
    EXPECT_EQ(katalog::LoadCatalogue(path).size(), katalog::MaxRows);

    // The padding makes the file MaxFileBytes + 1 bytes; newlines alone add no rows, so only the
    // byte limit can cause the error.
    write(full + std::string(katalog::MaxFileBytes - full.size() + 1, '\n'));
    EXPECT_EQ(message(), plat::InOutErrorText(path)) << "larger than the catalogue takes";
    std::string many;
    // The loop writes MaxRows + 1 short lines, one row past the limit while staying far below the
    // byte limit.
    for (size_t r = 0; r <= katalog::MaxRows; ++r)
        many += "П1 1 2 3\n";
    write(many);
    EXPECT_EQ(message(), plat::InOutErrorText(path)) << "more rows than the catalogue takes";
}
