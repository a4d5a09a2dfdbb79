/*
 * Converts coordinates between the program's eight systems. Every conversion goes through a
 * geodetic point (B, l and the meridian Ref) that FromSource derives from the source pair, and
 * that point is then projected into the destination. ProgramSystems holds the selected source and
 * destination with their zone settings; ToDest and ToSource call the same conversion with the
 * sides swapped. SBDestChange and SBGaussChange set up the destination as the user picks a system
 * and then a zone.
 */
#include "program_systems.h"

#include "program_numbers.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "projection/kvotel.h"
#include "survey/gauss_kruger.h"
#include "survey/zones.h"

#include <cmath>

namespace standalone {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr survey::GaussPrecision kDouble = survey::GaussPrecision::Double;
constexpr kvotel::QxdForm kQxd = kvotel::QxdForm::Program;

// Indexed by ProgramSystem, so the order must follow the enum.
const char *const kCaptions[kProgramSystemCount] = {
    "План - схема",
    "Координаты в проекции QXD",
    "Гаусса - Крюгера (Пулково 1942)",
    "Система 63 г, (6 градусная) район W",
    "Система 63 г, (3 градусная) район W",
    "Система 63 г, (6 градусная) район L",
    "Система 63 г, (3 градусная) район L",
    "Долгота / Широта",
};

bool Valid(int system)
{
    return system >= 0 && system < kProgramSystemCount;
}

// The district of a 1963-system index, in this program's form.
survey::ZoneSystem District(int system)
{
    // Any index other than W, W3 and L gets district L3; every caller here passes a 1963-system
    // index.
    switch (system) {
    case psW:
        return survey::ProgramForm(survey::kZoneW);
    case psW3:
        return survey::ProgramForm(survey::kZoneW3);
    case psL:
        return survey::ProgramForm(survey::kZoneL);
    default:
        return survey::ProgramForm(survey::kZoneL3);
    }
}

void Forward(const survey::ZoneSystem &sys, double &X, double &Y, double Ref, double B, double L)
{
    // The zone found here is discarded; Y already carries it in its millions.
    double zone = 0.0; // always the zone of the point
    survey::GeoToPlane(sys, zone, X, Y, Ref, B, L);
}

// The geodetic point of a source: B, l in radians, l from the meridian Ref
// (degrees).
struct Geodetic {
    double B = 0.0;
    double l = 0.0;
    double Ref = 0.0;
};

// For QXD and latitude/longitude, Ref stays 0, so l is the full longitude. For Gauss-Krueger, the
// false easting and the zone millions come off Y first: Y 13512345.6 with zone 13 and FE 500000
// gives 12345.6, and Ref is the side's L0.
Geodetic FromSource(int from, const ZoneSettings &src, double X, double Y)
{
    Geodetic g;
    switch (from) {
    case psQXD:
        kvotel::cXYre_BL(X, Y, g.B, g.l, kQxd);
        break;
    case psGK:
        survey::GaussXYtoBL(g.B, g.l, X, Y - src.FE - src.Zone * 1000000.0, kDouble);
        g.Ref = src.L0;
        break;
    case psW:
    case psW3:
    case psL:
    case psL3:
        survey::PlaneToGeo(District(from), g.B, g.l, g.Ref, X, Y);
        break;
    case psLatLong:
        g.B = X * kDeg;
        g.l = Y * kDeg;
        break;
    default:
        break;
    }
    return g;
}

// The text up to " зона" (all of it when there is none) followed by `piece`;
// both UTF-8.
std::string WithZonePiece(const std::string &caption, const std::string &piece)
{
    // With no " зона", npos makes substr take the whole caption, so piece is simply appended.
    const size_t at = caption.find(" зона");
    return caption.substr(0, at) + piece;
}

} // namespace

const char *ProgramSystemCaption(int system)
{
    return Valid(system) ? kCaptions[system] : nullptr;
}

void GeoToPlaneW(double &X, double &Y, double Ref, double B, double L)
{
    Forward(District(psW), X, Y, Ref, B, L);
}
void GeoToPlaneW3(double &X, double &Y, double Ref, double B, double L)
{
    Forward(District(psW3), X, Y, Ref, B, L);
}
void GeoToPlaneL(double &X, double &Y, double Ref, double B, double L)
{
    Forward(District(psL), X, Y, Ref, B, L);
}
void GeoToPlaneL3(double &X, double &Y, double Ref, double B, double L)
{
    Forward(District(psL3), X, Y, Ref, B, L);
}
void PlaneToGeoW(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(District(psW), B, l, L0, X, Y);
}
void PlaneToGeoW3(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(District(psW3), B, l, L0, X, Y);
}
void PlaneToGeoL(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(District(psL), B, l, L0, X, Y);
}
void PlaneToGeoL3(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(District(psL3), B, l, L0, X, Y);
}

void ConvertBetweenSystems(int from, int to, ZoneSettings &fromZone, ZoneSettings &toZone,
                           std::string &X, std::string &Y, int decimals)
{
    if (!Valid(to))
        return;
    const double x = ReadProgramNumber(X);
    const double y = ReadProgramNumber(Y);
    auto reformat = [&] {
        X = FormatNumber(x, decimals);
        Y = FormatNumber(y, decimals);
    };
    // A source outside 0..7 is treated as plan: the texts are only rewritten with the new
    // decimals.
    const bool plan = !Valid(from) || from == psPlan;
    double nx = x, ny = y;
    switch (to) {
    case psPlan:
        reformat();
        return;
    case psQXD: {
        if (plan || from == psQXD) {
            reformat();
            return;
        }
        const Geodetic g = FromSource(from, fromZone, x, y);
        kvotel::cBL_XYre(g.B, g.l + g.Ref * kDeg, nx, ny, kQxd);
        break;
    }
    case psGK: {
        // Gauss-Krueger sides with equal zone numbers are only rewritten; different zones are
        // reprojected on the destination's meridian.
        if (plan || (from == psGK && fromZone.Zone == toZone.Zone)) {
            reformat();
            return;
        }
        double B, l;
        if (from == psLatLong) {
            // The zone comes from the longitude: 75.5 gives trunc(81.5 / 6) = 13 and L0 = 75. This
            // writes toZone, so during ToDest it changes D.
            const double zone = std::trunc((y + 6.0) / 6.0);
            plat::CheckedFinite(zone);
            toZone.Zone = zone;
            toZone.L0 = 6.0 * zone - 3.0;
            B = x * kDeg;
            l = (y - toZone.L0) * kDeg;
        } else {
            const Geodetic g = FromSource(from, fromZone, x, y);
            B = g.B;
            l = g.l + (g.Ref - toZone.L0) * kDeg;
        }
        double gx = 0, gy = 0;
        survey::GaussBLtoXY(gx, gy, B, l, kDouble);
        nx = gx;
        // The destination zone goes into the millions of Y above the false easting, the inverse of
        // the Gauss-Krueger case in FromSource.
        ny = gy + toZone.FE + toZone.Zone * 1000000.0;
        break;
    }
    case psW:
    case psW3:
    case psL:
    case psL3: {
        if (plan || from == to) {
            reformat();
            return;
        }
        const Geodetic g = FromSource(from, fromZone, x, y);
        Forward(District(to), nx, ny, g.Ref, g.B, g.l);
        break;
    }
    case psLatLong: {
        if (plan || from == psLatLong) {
            reformat();
            return;
        }
        const Geodetic g = FromSource(from, fromZone, x, y);
        nx = g.B / kDeg;
        ny = g.l / kDeg + g.Ref;
        break;
    }
    }
    // Both are checked before either text changes.
    plat::CheckedFinite(nx);
    plat::CheckedFinite(ny);
    X = FormatNumber(nx, decimals);
    Y = FormatNumber(ny, decimals);
}

ProgramSystems::ProgramSystems()
{
    for (int i = 0; i < kProgramSystemCount; ++i)
        SourceCaptions[size_t(i)] = DestCaptions[size_t(i)] = kCaptions[i];
}

void ProgramSystems::ToDest(std::string &X, std::string &Y)
{
    ConvertBetweenSystems(Source, Dest, S, D, X, Y, CoordDecimals);
}

void ProgramSystems::ToSource(std::string &X, std::string &Y)
{
    ConvertBetweenSystems(Dest, Source, D, S, X, Y, CoordDecimals);
}

DestChangeStep SBDestChange(ProgramSystems &s, int dest)
{
    s.Dest = dest;
    // Only the decimals change here; the destination's zone settings stay until SBGaussChange
    // resets them.
    s.CoordDecimals = dest == psLatLong ? 6 : 3;
    if (dest >= psGK && dest <= psL3)
        return DestChangeStep::ChooseZone;
    return DestChangeStep::Import;
}

void SBGaussChange(ProgramSystems &s, int zoneIndex)
{
    // D is reset before the index is checked, so an out-of-range index or a name without a zone
    // leaves zeros for later conversions.
    s.D = ZoneSettings{};
    s.ZoneIndex = zoneIndex;
    if (zoneIndex < 0 || zoneIndex >= int(s.ZoneNames.size()))
        return;
    // Positions count Windows-1251 characters, as the names are read.
    const std::string name = plat::Utf8ToCp1251(s.ZoneNames[size_t(zoneIndex)]);
    const std::string mark = plat::Utf8ToCp1251(" зона");
    const size_t at = name.find(mark);
    if (at == std::string::npos)
        return;
    // The piece is " зона" (five Windows-1251 bytes) plus up to three more characters, whose
    // digits form the zone: " зона 7 " gives 7 and " зона12" gives 12.
    const std::string piece = name.substr(at, 8);
    double zone = 0.0;
    for (size_t i = 5; i < 8 && i < piece.size(); ++i)
        if (piece[i] >= '0' && piece[i] <= '9')
            zone = zone * 10.0 + (piece[i] - '0');
    s.D.Zone = zone;
    if (zone == 0.0)
        return;
    s.D.FE = 500000.0;
    // A 3-degree zone n has its meridian at 3n, a 6-degree zone at 6n - 3; zone 13 gives 75.
    s.D.L0 = (s.Dest == psW3 || s.Dest == psL3) ? 3.0 * zone : 6.0 * zone - 3.0;
    if (Valid(s.Dest))
        s.DestCaptions[size_t(s.Dest)] = WithZonePiece(s.DestCaptions[size_t(s.Dest)], plat::Cp1251ToUtf8(piece));
}

const std::string &RecalcClause(const ProgramSystems &s)
{
    long long index;
    // Follows the ClauseList layout: plan clause at 0, zone i at i + 1, "Earth" last. An empty
    // list gives -1 for latitude/longitude, which raises.
    if (s.Dest == psPlan || s.Dest == psQXD)
        index = 0;
    else if (s.Dest == psLatLong)
        index = (long long)s.ClauseList.size() - 1;
    else
        index = (long long)s.ZoneIndex + 1;
    if (index < 0 || index >= (long long)s.ClauseList.size())
        plat::ThrowListIndex(index);
    return s.ClauseList[size_t(index)];
}

} // namespace standalone
