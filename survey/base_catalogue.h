#pragma once
// The base-point catalogue file "Katalog.txt": a short list of known points
// (name, X, Y, elevation) kept in the user's data folder and put into any
// drawing from the catalogue window.
//
// Read form: one point per line in Windows-1251; "," and "." both serve as the
// decimal separator (every "," is read as ".", in names too); TAB and blank
// both separate fields and runs of them count as one; the first four fields
// are name, X, Y, elevation; empty lines are skipped.
// Written form: name TAB X TAB Y TAB elevation TAB CR LF for each row whose X
// cell is not empty, the cells as they stand.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace katalog {

// The four cells of a row (UTF-8): name, X, Y, elevation.
using Row = std::array<std::string, 4>;
enum Column { Name = 0, X = 1, Y = 2, Elevation = 3 };

// The cells of one line of the file (Windows-1251 bytes, no line end).
Row ReadLine(std::string_view line);
// Every non-empty line of the file, in order. Never throws.
std::vector<Row> ReadCatalogue(std::string_view bytes);
// The number of non-empty lines, the rows ReadCatalogue would give.
size_t CatalogueRows(std::string_view bytes);

// The catalogue is a short list of known points: it takes at most
// MaxRows rows. A line of the written form holds a name and three numbers
// with their TABs: a point taken from the drawing takes under 80 bytes (a
// name of 12 characters and three numbers with 3 decimals), and MaxLine
// leaves room for longer names and numbers typed into the grid. A file
// larger than MaxRows such lines, or with more rows, is refused.
inline constexpr size_t MaxRows = 100'000;
inline constexpr size_t MaxLine = 256;
inline constexpr size_t MaxFileBytes = MaxRows * MaxLine;

// The line of a row in the written form, CR LF included (Windows-1251).
// Throws plat::GeoError for a character Windows-1251 lacks.
std::string WriteLine(const Row &row);
// The whole file: the rows whose X cell is not empty, in order.
std::string WriteCatalogue(const std::vector<Row> &rows);

// A row that the reader would give back otherwise than it stands (apart from
// "," read as "."): a blank or TAB inside the name or a number, or an empty
// cell before a filled one shifts the later cells to the left.
bool ReadsBackShifted(const Row &row);

// The catalogue file: "Katalog.txt" in the suite's folder of the user's data
// folder ($XDG_DATA_HOME/geodesy, or ~/.local/share/geodesy without it).
std::string CataloguePath();
// Reads the file, creating the folder and an empty file when missing.
// Throws the input/output error when it cannot be created or read, or is
// larger than the catalogue takes (refused before it is read when its size
// shows it).
std::vector<Row> LoadCatalogue(const std::string &path);
// Replaces the file by the written form of the rows (durable atomic write).
void SaveCatalogue(const std::string &path, const std::vector<Row> &rows);

} // namespace katalog
