#pragma once
// Map-sheet (trapezium) nomenclature: the name of the sheet of a given scale
// that contains a point, and the sheet's corners, in the 1942 sheet system
// and in the 1:100000 sheet grids of the 1963 districts W, V and D.
#include <array>
#include <string>

namespace survey {

// The eleven scales, 1:1000000 to 1:500.
inline constexpr std::array<int, 11> kSheetScales{1000000, 500000, 200000, 100000, 50000,
                                                   25000, 10000, 5000, 2000, 1000, 500};

// Letter: ' ' for the 1942 system, 'W', 'V' or 'D' for a 1963 district.
// Scale: one of kSheetScales. B, L: latitude and longitude in radians.
// Fills Name (UTF-8, e.g. "N-37-016-В-б-4") and the corners in degrees:
// 1 (south, west), 2 (north, west), 3 (north, east), 4 (south, east), as
// latitudes in BCorners and longitudes in LCorners. Returns true.
// Throws plat::GeoError "Недопустимый диапазон" for a point south of the
// equator, west of Greenwich, beyond the pole or not finite, for a district
// point at 1:100000 and larger scales that does not lie at least one
// 1:100000 sheet south and west of the district origin, and for a scale or a
// letter that is not one of the above.
bool SheetOfPoint(char Letter, int Scale, double B, double L,
                  std::array<double, 4> &BCorners, std::array<double, 4> &LCorners,
                  std::string &Name);

// The 1942 sheet name alone (the construction tools' form of the above).
void SheetNomenclature(int Scale, std::string &Name, double B, double L);

} // namespace survey
