/*
 * Reads and writes the base-point catalogue file. Bytes are cut into non-empty lines at CR, LF or
 * CR LF, each line is split into four fields at blanks and TABs, and the cells are converted from
 * Windows-1251 to UTF-8; writing converts back and ends each cell with a TAB. LoadCatalogue links
 * the path, folder creation, size limits and parsing, and SaveCatalogue replaces the file
 * atomically. ReadsBackShifted runs a row through the same splitter, so a caller can tell which
 * rows would not survive a save and reload.
 */
#include "base_catalogue.h"

#include "platform/atomic_file.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace katalog {

namespace {

const char *const SuiteFolder = "geodesy";
const char *const FileName = "Katalog.txt";

// The four fields of a line in any ASCII-compatible encoding: every ","
// becomes "." and every TAB a blank; each field is the text up to the next
// blank, the blanks after it are skipped.
Row SplitFields(std::string_view line)
{
    std::string text(line);
    std::replace(text.begin(), text.end(), ',', '.');
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::string_view rest(text);
    Row row;
    // Fewer than four fields leave the later cells empty, and text after the fourth field is
    // dropped; "A  1,5\t2" gives "A", "1.5", "2", "".
    for (std::string &field : row) {
        const size_t blank = rest.find(' ');
        // With no blank left the rest is the last field, and each later pass finds an empty rest
        // and assigns an empty cell.
        if (blank == std::string_view::npos) {
            field.assign(rest);
            rest = {};
            continue;
        }
        field.assign(rest.substr(0, blank));
        // Skipping the whole run makes several separators count as one, but only blanks after a
        // field are skipped, so a leading blank gives an empty name.
        rest.remove_prefix(blank + 1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
    return row;
}

// Uses $HOME when set and non-empty, then the current user's password entry, and last the current
// folder.
std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

} // namespace

Row ReadLine(std::string_view line)
{
    // Splitting before conversion works because ",", TAB and blank are single ASCII bytes in
    // Windows-1251 and never occur inside another character.
    Row row = SplitFields(line);
    for (std::string &cell : row)
        cell = plat::Cp1251ToUtf8(cell);
    return row;
}

namespace {

// Calls `f` for every non-empty line.
template <class F>
void ForEachNonEmptyLine(std::string_view bytes, F &&f)
{
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        if (!line.empty())
            f(line);
        if (end == std::string_view::npos)
            break;
        // CR LF, a lone LF and a lone CR all end a line.
        bytes.remove_prefix(end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
}

} // namespace

std::vector<Row> ReadCatalogue(std::string_view bytes)
{
    std::vector<Row> rows;
    ForEachNonEmptyLine(bytes, [&rows](std::string_view line) { rows.push_back(ReadLine(line)); });
    return rows;
}

size_t CatalogueRows(std::string_view bytes)
{
    size_t rows = 0;
    // Walks the lines exactly as ReadCatalogue does, so the count matches its rows, but no cell is
    // split or converted.
    ForEachNonEmptyLine(bytes, [&rows](std::string_view) { ++rows; });
    return rows;
}

std::string WriteLine(const Row &row)
{
    std::string line;
    for (const std::string &cell : row) {
        line += plat::Utf8ToCp1251(cell);
        // Each cell, the last one too, gets a TAB. An empty cell gives two TABs in a row, which
        // the reader merges.
        line += '\t';
    }
    line += "\r\n";
    return line;
}

std::string WriteCatalogue(const std::vector<Row> &rows)
{
    std::string bytes;
    for (const Row &row : rows)
        if (!row[X].empty())
            bytes += WriteLine(row);
    return bytes;
}

bool ReadsBackShifted(const Row &row)
{
    std::string line;
    for (const std::string &cell : row) {
        // A CR or LF inside a cell would end the line on reading, so such a row counts as shifted
        // without splitting.
        if (cell.find_first_of("\r\n") != std::string::npos)
            return true;
        line += cell;
        line += '\t';
    }
    Row expected = row;
    // The reader turns every "," into ".", so the expected row does the same, and a comma alone
    // does not count as a shift.
    for (std::string &cell : expected)
        std::replace(cell.begin(), cell.end(), ',', '.');
    // The separators are ASCII, so the UTF-8 cells split as their Windows-1251 bytes would.
    return SplitFields(line) != expected;
}

std::string CataloguePath()
{
    std::string base;
    // A relative XDG_DATA_HOME is to be ignored.
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else
        base = HomeFolder() + "/.local/share";
    return base + "/" + SuiteFolder + "/" + FileName;
}

std::vector<Row> LoadCatalogue(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name has no folder to create, and create_directories sets no error when the
    // folder already exists.
    if (!folder.empty())
        fs::create_directories(folder, ec);
    if (ec)
        plat::ThrowInOut(path);
    plat::RegularFile file(path);
    // A missing file is created empty and gives no rows.
    if (file.OpenError() == ENOENT) {
        plat::WriteFileAtomically(path, {});
        return {};
    }
    std::string bytes;
    // MaxFileBytes is 100,000 × 256 = 25,600,000 bytes; the row limit is checked on the raw bytes
    // before any cell is converted.
    if (!file.ReadAll(bytes, MaxFileBytes) || CatalogueRows(bytes) > MaxRows)
        plat::ThrowInOut(path);
    return ReadCatalogue(bytes);
}

void SaveCatalogue(const std::string &path, const std::vector<Row> &rows)
{
    plat::WriteFileAtomically(path, WriteCatalogue(rows));
}

} // namespace katalog
