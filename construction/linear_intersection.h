#pragma once
// Linear intersection: a sought point from the distances measured to it from
// known stations, solved for every two consecutive stations (the last with
// the first) and averaged, with the elevation carried from each station.
// This works on the cell texts of the station grid, so the window that shows
// the grid only copies texts in and out.
#include <array>
#include <string>
#include <vector>

namespace construction {

// Columns of the station grid.
enum LZasColumn : int {
    lzName = 0,     // station name; "Среднее" in the mean row
    lzX = 1,        // station X (northing), metres
    lzY = 2,        // station Y (easting), metres
    lzDistance = 3, // slope distance to the sought point, metres
    lzSide = 4,     // "P": the point lies right of the base, "L": left
    lzH = 5,        // station elevation, metres
    lzSlope = 6,    // slope angle, angle text
    lzSight = 7,    // sighting height at the sought point, metres
};
inline constexpr int kLZasColumns = 8;

// The caption of the mean row.
inline constexpr const char *kLZasMean = "Среднее";

// One data row of the station grid (header excluded), its cell texts (UTF-8).
using LZasRow = std::array<std::string, kLZasColumns>;

// The computation's forms: the construction window's, and the construction
// program's, whose station records hold 6-byte reals: positions, distances,
// elevations and every intermediate value are rounded to 6-byte reals, and
// the slope angle is held as whole degrees, minutes and seconds.
enum class LZasForm { Main, Program };

struct LZasOutcome {
    // One solution per station: "%12.3f" texts of X and Y.
    std::vector<std::array<std::string, 2>> Solutions;
    double X = 0, Y = 0, H = 0; // the means
    int MeanRow = -1;           // index in the rows of the "Среднее" row
};

// "Расчет" on the data rows of the grid. `horizon` is the instrument horizon
// added to every station's elevation.
//
// Rows holding "Среднее" in their first cell are emptied first. A row is a
// station when its X or Y cell holds text and its side cell is not empty; each station
// takes its side and sighting height from its own row. Station i and the
// next station j (the last pairs with the first) give the offset from i:
// with the base b from i to j and the horizontal distances d = cos(slope) *
// distance, e = (b^2 + di^2 - dj^2) / 2b along the base and h = sqrt|di^2 - e^2|
// across it, to the right for "P" and to the left for "L". The elevation from
// i is Hi + horizon - (sight - sin(slope) * distance), Hi held in single
// precision as the point records hold it.
//
// The means go into the row after the last station ("Среднее", X, Y and H,
// "%12.3f"); a row is appended when there is none. Raises "Количество точек
// недостаточно для расчeта" for fewer than two stations, the division error
// for two consecutive stations at one place, and the conversion error for a
// number cell that holds no number (an empty cell reads as 0).
LZasOutcome CalcLinearIntersection(std::vector<LZasRow> &rows, double horizon,
                                   LZasForm form = LZasForm::Main);

// A number cell or field as the window reads it: blanks trimmed, empty gives 0.
double LZasNumber(const std::string &text);

} // namespace construction
