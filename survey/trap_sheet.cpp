/*
 * Finds the map sheet containing a point and formats what a window shows for it. The point's
 * system indexes a routine table; the point becomes latitude and longitude in radians, and
 * SheetOfPoint gives the sheet name and corner angles in degrees. Each corner is then projected
 * back to the plane and formatted. The remaining functions build the clipboard text and the GIS
 * item from those corner values.
 */
#include "survey/trap_sheet.h"

#include "survey/angles.h"
#include "survey/map_sheet.h"
#include "survey/zones.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>

namespace survey {
namespace {

using Inverse = void (*)(double &B, double &l, double &L0, double X, double Y);
using Forward = void (*)(double &Zone, double &X, double &Y, double Ref, double B, double l);

struct SystemRoutines {
    char letter;
    Inverse toGeo;
    Forward toPlane;
};

// Indexed by TrapPoint::System, so the entries must stay in TrapSystem order; the letter is what
// SheetOfPoint receives for the system.
constexpr SystemRoutines kSystems[kTrapSystems] = {
    {' ', PlaneToGeoGK, GeoToPlaneGK},
    {'W', PlaneToGeoW, GeoToPlaneW},
    {'V', PlaneToGeoV, GeoToPlaneV},
    {'D', PlaneToGeoD, GeoToPlaneD},
};

} // namespace

TrapSheet SheetOfTrapPoint(const TrapPoint &point)
{
    // Checked before indexing kSystems, so an out-of-range system raises instead of reading past
    // the table.
    if (point.System < 0 || point.System >= kTrapSystems)
        throw plat::GeoError("Недопустимый диапазон");
    const SystemRoutines &sys = kSystems[point.System];

    double B = 0, L = 0; // radians
    if (point.Geographic) {
        B = StrToAngle(point.XText) * DegToRad;
        L = StrToAngle(point.YText) * DegToRad;
    } else {
        double l = 0, L0 = 0;
        sys.toGeo(B, l, L0, plat::ReadNumber(point.XText).value, plat::ReadNumber(point.YText).value);
        // L0 comes back in degrees and is converted to radians before being added to l.
        L = l + L0 * DegToRad;
    }
    // A set BDeg or LDeg replaces the value read from the texts.
    if (point.BDeg)
        B = *point.BDeg * DegToRad;
    if (point.LDeg)
        L = *point.LDeg * DegToRad;

    std::array<double, 4> bc{}, lc{};
    TrapSheet sheet;
    SheetOfPoint(sys.letter, point.Scale, B, L, bc, lc, sheet.Name);

    // Declared outside the loop, so whatever the first projection leaves in zone is passed to the
    // later corners.
    double zone = 0;
    for (int k = 0; k < 4; ++k) {
        double X = 0, Y = 0;
        sys.toPlane(zone, X, Y, 0, bc[k] * DegToRad, lc[k] * DegToRad);
        sheet.PlaneTexts[2 * k] = plat::FormatFixed(plat::CheckedFinite(X), 3);
        sheet.PlaneTexts[2 * k + 1] = plat::FormatFixed(plat::CheckedFinite(Y), 3);
        // Read back from the "%.3f" text so Plane holds exactly the rounded values shown.
        sheet.Plane[2 * k] = plat::ReadNumber(sheet.PlaneTexts[2 * k]).value;
        sheet.Plane[2 * k + 1] = plat::ReadNumber(sheet.PlaneTexts[2 * k + 1]).value;
        sheet.AngleTexts[2 * k] = AngleToStr(bc[k]);
        sheet.AngleTexts[2 * k + 1] = AngleToStr(lc[k]);
    }
    return sheet;
}

std::string TrapClipboardText(const std::array<std::string, 8> &labels)
{
    std::string text;
    for (int k = 0; k < 4; ++k) {
        if (k)
            text += '\n';
        text += labels[2 * k] + '\t' + labels[2 * k + 1];
    }
    return text;
}

std::string TrapNumber(double value)
{
    std::string s = plat::FormatFixed(value, 5);
    const bool negative = s[0] == '-';
    if (negative)
        s.erase(0, 1);
    const size_t digits = s.find('.');
    const size_t width = negative ? 8 : 9;
    // Pads the integer part: 12.5 gives "000000012.50000"; -3.1 gives "-00000003.10000". Longer
    // integer parts stay unpadded.
    if (digits < width)
        s.insert(0, width - digits, '0');
    return negative ? "-" + s : s;
}

std::string ApplayTrapItem(const std::string &name, int field, const std::array<double, 8> &plane)
{
    // Only spaces are trimmed; an all-space name gives an empty name.
    const size_t first = name.find_first_not_of(' ');
    const std::string trimmed =
        first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    std::string item = "ApplayTrap" + trimmed + ";" + std::to_string(field) + ":";
    // Appended piece by piece: "(" + string trips GCC 12's false -Wrestrict
    // warning in optimised builds.
    for (int k = 0; k < 4; ++k)
        item.append("(").append(TrapNumber(plane[2 * k + 1])).append(",").append(TrapNumber(plane[2 * k])).append(")");
    return item;
}

} // namespace survey
