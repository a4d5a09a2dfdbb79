/*
 * Maps each system ordinal to its list caption and zone constants, and converts a point between
 * two systems by way of geodetic latitude and longitude. ConvertBetweenSystems first turns the
 * source point into B and l: QXD through the kvotel inverse, latitude/longitude by scaling
 * degrees, and zone systems through survey::PlaneToGeo. It then moves l onto the destination
 * meridian and hands the point to ConvertFromGeodetic. The zone wrappers bind one zone system's
 * constants to the shared survey routines. Zones and meridians are passed by reference, so the
 * caller keeps what a conversion settled.
 */
#include "construction/coord_systems.h"

#include "platform/geo_error.h"
#include "projection/kvotel.h"

#include <cmath>

namespace construction {
namespace {

// Kept in long double so degree and radian scaling carries extra precision before the results are
// cast back to double.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kDeg = kPi / 180.0L;

struct SystemRow {
    const char *caption;
    const survey::ZoneSystem *zones;
};

// Indexed by the TCoordSystem ordinal, so the rows must stay in enum order; a null zones entry
// makes ZoneSystemOf return null for that system.
const SystemRow kSystems[kCoordSystemCount] = {
    {"План - схема", nullptr},
    {"Координаты в проекции QXD", nullptr},
    {"Гаусса - Крюгера (6 градусная)", &survey::kZoneGK},
    {"Гаусса - Крюгера (3 градусная)", &survey::kZoneGK3},
    {"Система 63 г, (6 градусная) район W", &survey::kZoneW},
    {"Система 63 г, (3 градусная) район W", &survey::kZoneW3},
    {"Система 63 г, (6 градусная) район L", &survey::kZoneL},
    {"Система 63 г, (3 градусная) район L", &survey::kZoneL3},
    {"Система 63 г, (3 градусная) район D", &survey::kZoneD},
    {"Система 63 г, (3 градусная) район V", &survey::kZoneV},
    {"Широта / Долгота ", nullptr},
};

bool Valid(int system) { return system >= 0 && system < kCoordSystemCount; }

} // namespace

const char *CoordSystemCaption(int system)
{
    return Valid(system) ? kSystems[system].caption : nullptr;
}

const survey::ZoneSystem *ZoneSystemOf(int system)
{
    return Valid(system) ? kSystems[system].zones : nullptr;
}

void GeoToPlaneGK3(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    survey::GeoToPlane(survey::kZoneGK3, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneW3(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    survey::GeoToPlane(survey::kZoneW3, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneL(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    survey::GeoToPlane(survey::kZoneL, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneL3(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    survey::GeoToPlane(survey::kZoneL3, Zone, X, Y, Ref, B, l);
}
void PlaneToGeoGK3(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(survey::kZoneGK3, B, l, L0, X, Y);
}
void PlaneToGeoW3(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(survey::kZoneW3, B, l, L0, X, Y);
}
void PlaneToGeoL(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(survey::kZoneL, B, l, L0, X, Y);
}
void PlaneToGeoL3(double &B, double &l, double &L0, double X, double Y)
{
    survey::PlaneToGeo(survey::kZoneL3, B, l, L0, X, Y);
}

void GeoToLatLong(double &X, double &Y, double B, double l, double Ref)
{
    // Ref is added in degrees to the longitude; for example, B = pi/4 gives X = 45.
    X = static_cast<double>(B / kDeg);
    Y = static_cast<double>(l / kDeg + Ref);
}

void ConvertFromGeodetic(int ToSystem, double &ToZone, double ToL0, double B, double l,
                         double &X, double &Y)
{
    if (ToSystem == csQXD) {
        kvotel::cBL_XYre(B, l, X, Y, kvotel::QxdForm::Construction);
    } else if (ToSystem == csLatLong) {
        GeoToLatLong(X, Y, B, l, 0.0);
    } else if (const survey::ZoneSystem *zones = ZoneSystemOf(ToSystem)) {
        survey::GeoToPlane(*zones, ToZone, X, Y, ToL0, B, l);
    }
}

void ConvertBetweenSystems(int FromSystem, int ToSystem, double &FromZone, double &FromL0,
                           double &ToZone, double &ToL0, double &X, double &Y)
{
    // Plan, -1 or any out-of-range ordinal on either side returns with X, Y and every zone and
    // meridian untouched.
    if (!Valid(ToSystem) || ToSystem == csPlan || !Valid(FromSystem) || FromSystem == csPlan)
        return;

    double B = 0, l = 0;
    if (FromSystem == csQXD) {
        if (ToSystem == csQXD)
            return;
        double L = 0;
        kvotel::cXYre_BL(X, Y, B, L, kvotel::QxdForm::Construction);
        // The QXD longitude is moved from the FromL0 meridian to ToL0; FromL0 30 and ToL0 27 add 3
        // degrees, in radians.
        l = static_cast<double>(L + (static_cast<long double>(FromL0) - ToL0) * kDeg);
    } else if (FromSystem == csLatLong) {
        if (ToSystem == csLatLong)
            return;
        B = static_cast<double>(X * kDeg);
        l = static_cast<double>(Y * kDeg);
        // l here is the full longitude, so the destination meridian is reset to 0 to match it.
        ToL0 = 0.0;
    } else {
        if (ToSystem == FromSystem) {
            if (ToZone == FromZone)
                return;
            // A destination zone still open takes the point's own zone (the
            // inverse routine's, from Y): the point is already in it, and
            // carrying it through latitude and longitude would only add the
            // series' millimetres, and to the first point alone, which would
            // open a closed ring. A point that is no number is left to the
            // conversion, which refuses it.
            const double own = std::trunc(Y * 0.000001);
            if (ToZone == 0.0 && std::isfinite(own)) {
                ToZone = own;
                return;
            }
        }
        double L0 = 0;
        // ZoneSystemOf cannot be null here, since Plan, QXD and latitude/longitude were all
        // handled above.
        survey::PlaneToGeo(*ZoneSystemOf(FromSystem), B, l, L0, X, Y);
        FromL0 = L0;
        // PlaneToGeo gives l from the axial meridian L0; adding L0 and taking away ToL0 makes it
        // relative to the destination meridian.
        l = static_cast<double>(l + FromL0 * kDeg - ToL0 * kDeg);
    }

    // The conversion works on copies, so a refused result leaves the caller's X, Y unchanged.
    double nx = X, ny = Y;
    ConvertFromGeodetic(ToSystem, ToZone, ToL0, B, l, nx, ny);
    // The run time would raise on such a point; never hand it on.
    plat::CheckedFinite(nx);
    plat::CheckedFinite(ny);
    X = nx;
    Y = ny;
}

} // namespace construction
