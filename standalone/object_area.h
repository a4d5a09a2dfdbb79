#pragma once
// The area shown in the construction program's caption: the first closed
// part of the object gives it, every later closed part (an island or a hole)
// is taken off it, open parts add nothing.
#include "survey/plane_points.h"

#include <span>
#include <string>
#include <vector>

namespace zemlar_program {

// Area in hectares of the polygon through the points in order (X north,
// Y east, metres). Points with a zone number in the millions of Y (Y of
// 100000000 and more) are reduced by the factor k = 1 - b/2 + b/24 of the
// first point's distance from the axial meridian, b = ((Y - zone - 500000)
// / 6367558)^2, applied once to the sum; plane points (smaller Y) are taken
// as they are. An empty list gives 0.
double ObjectArea(std::span<const GroundXY> points);

// One grid row for the area: its part text (the label before the first "-")
// and its point.
struct PartPoint {
    std::string Part;
    GroundXY Point;
};

// The total area of the rows, hectares: rows are grouped into parts while
// their part text is "1", "2", ... in turn (counted, whatever the rows say);
// a part whose last point repeats its first exactly is closed; the first
// closed part counts, later ones are subtracted.
double TotalArea(const std::vector<PartPoint> &rows);

} // namespace zemlar_program
