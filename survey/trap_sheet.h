#pragma once
// The map-sheet window's computation without the window: the sheet of a
// point given as plane coordinates or as latitude and longitude texts, the
// texts of its four corners, the clipboard text and the GIS item of a sheet.
#include <array>
#include <optional>
#include <string>

namespace survey {

// The window's four systems, in the order of its list.
enum TrapSystem : int { tsGK42 = 0, tsDistrictW = 1, tsDistrictV = 2, tsDistrictD = 3 };
inline constexpr int kTrapSystems = 4;

struct TrapPoint {
    int System = tsGK42;  // TrapSystem
    int Scale = 0;        // one of kSheetScales
    bool Geographic = false;
    // Geographic: latitude and longitude as angle texts. Otherwise the plane
    // X (northing) and Y (easting, zone in the millions) as numbers; a text
    // that is not a number reads as its numeric prefix.
    std::string XText, YText;
    // Latitude and longitude in decimal degrees that replace the point (the
    // window's hidden search); each only when it is set.
    std::optional<double> BDeg, LDeg;
};

struct TrapSheet {
    std::string Name;
    // The texts of x1, y1, x2, y2, x3, y3, x4, y4 (corners south-west,
    // north-west, north-east, south-east): plane coordinates "%.3f", all four
    // projected into the zone of corner 1, and latitudes and longitudes as
    // angle texts.
    std::array<std::string, 8> PlaneTexts, AngleTexts;
    // The plane corners, as their texts read back.
    std::array<double, 8> Plane{};
    // The texts of the form the point was given in.
    const std::array<std::string, 8> &Labels(bool geographic) const
    {
        return geographic ? AngleTexts : PlaneTexts;
    }
};

// The sheet of the point. Raises "Недопустимый диапазон" for a point the
// nomenclature refuses (the district grids, points outside the northern
// hemisphere east of Greenwich, coordinates that give no point).
TrapSheet SheetOfTrapPoint(const TrapPoint &point);

// The corners for the clipboard: x1 TAB y1 LF ... x4 TAB y4, no line end at the close.
std::string TrapClipboardText(const std::array<std::string, 8> &labels);

// A coordinate of the GIS item: nine integer digits and five decimals, or a
// minus and eight integer digits ("000000000.00000;-00000000.00000").
std::string TrapNumber(double value);

// "ApplayTrap" + name (blanks trimmed) + ";" + field + ":" + "(y,x)" for the
// corners 1 to 4 (`plane` as in TrapSheet).
std::string ApplayTrapItem(const std::string &name, int field, const std::array<double, 8> &plane);

} // namespace survey
