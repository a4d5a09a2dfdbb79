/*
 * Converts between latitude and longitude and zone-numbered plane coordinates for a given
 * ZoneSystem, with one wrapper per map-sheet system. ZoneOfLongitude and AxialMeridian pick a zone
 * and its central meridian. GeoToPlane turns the longitude into one counted from that meridian,
 * calls GaussBLtoXY, then adds the zone millions and the false easting and subtracts the northing
 * offset. PlaneToGeo undoes those shifts before GaussXYtoBL. Intermediate sums are done in long
 * double.
 */
#include "survey/zones.h"

#include <cmath>

namespace survey {
namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kDeg = kPi / 180.0L;
constexpr long double kRadToDeg = 180.0L / kPi;
} // namespace

double ZoneOfLongitude(const ZoneSystem &sys, double L)
{
    // d is the longitude east of the system's origin; for kZoneW (origin 57.05), L = 60 gives d =
    // 2.95, and the 6-degree branch gives trunc(0.49) + 1 = zone 1.
    const long double d = static_cast<long double>(L) - sys.origin;
    if (sys.width == 6)
        return static_cast<double>(std::trunc(d / 6.0L) + 1.0L);
    if (sys.rule == ZoneRule::Paired)
        return static_cast<double>(std::trunc(d / 3.0L) + 1.0L);
    // The 1.5 shift makes zone z span O+3z-1.5 to O+3z+1.5; with O = 0 and L = 4.4, trunc(2.9 / 3)
    // + 1 = 1, whose axial meridian is 3.
    return static_cast<double>(std::trunc((d - 1.5L) / 3.0L) + 1.0L);
}

double AxialMeridian(const ZoneSystem &sys, double zone)
{
    const long double o = sys.origin;
    const long double z = zone;
    if (sys.width == 6)
        return static_cast<double>(o + 6.0L * z - 3.0L);
    if (sys.rule == ZoneRule::Paired) {
        // Zones 3 and 4 share one meridian: odd z = 3 gives O+9, and even z = 4 gives O+12-3 =
        // O+9.
        const bool odd = std::fmod(z, 2.0L) != 0.0L;
        return static_cast<double>(odd ? o + 3.0L * z : o + 3.0L * z - 3.0L);
    }
    return static_cast<double>(o + 3.0L * z);
}

void GeoToPlane(const ZoneSystem &sys, double &Zone, double &X, double &Y,
                double Ref, double B, double l)
{
    // l arrives in radians counted from Ref, so L is the absolute longitude in degrees, used only
    // to choose the zone.
    const long double L = static_cast<long double>(l) * kRadToDeg + Ref;
    if (Zone == 0.0)
        Zone = ZoneOfLongitude(sys, static_cast<double>(L));
    const long double axial = AxialMeridian(sys, Zone);
    // The longitude is re-counted from the axial meridian, in radians, because GaussBLtoXY works
    // from the central meridian.
    const double lAxial = static_cast<double>(l + (Ref - axial) * kDeg);
    double x = 0, y = 0;
    GaussBLtoXY(x, y, B, lAxial, sys.precision);
    X = static_cast<double>(static_cast<long double>(x) - sys.northingOffset);
    // With zone 7, y = -12345 and a false easting of 500000, Y = 7000000 - 12345 + 500000 =
    // 7487655.
    Y = static_cast<double>(static_cast<long double>(Zone) * 1000000.0L + y + sys.falseEasting);
}

void PlaneToGeo(const ZoneSystem &sys, double &B, double &l, double &L0,
                double X, double Y)
{
    // Trunc of the millions recovers the zone: Y = 7487655 gives zone 7, and y = 7487655 - 7000000
    // - 500000 = -12345.
    const double zone = std::trunc(Y * 0.000001);
    const double x = static_cast<double>(static_cast<long double>(X) + sys.northingOffset);
    const double y = static_cast<double>(static_cast<long double>(Y) - zone * 1000000.0L - sys.falseEasting);
    GaussXYtoBL(B, l, x, y, sys.precision);
    L0 = AxialMeridian(sys, zone);
}

void GeoToPlaneGK(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    GeoToPlane(kZoneGK, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneW(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    GeoToPlane(kZoneW, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneD(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    GeoToPlane(kZoneD, Zone, X, Y, Ref, B, l);
}
void GeoToPlaneV(double &Zone, double &X, double &Y, double Ref, double B, double l)
{
    GeoToPlane(kZoneV, Zone, X, Y, Ref, B, l);
}
void PlaneToGeoGK(double &B, double &l, double &L0, double X, double Y)
{
    PlaneToGeo(kZoneGK, B, l, L0, X, Y);
}
void PlaneToGeoW(double &B, double &l, double &L0, double X, double Y)
{
    PlaneToGeo(kZoneW, B, l, L0, X, Y);
}
void PlaneToGeoD(double &B, double &l, double &L0, double X, double Y)
{
    PlaneToGeo(kZoneD, B, l, L0, X, Y);
}
void PlaneToGeoV(double &B, double &l, double &L0, double X, double Y)
{
    PlaneToGeo(kZoneV, B, l, L0, X, Y);
}

} // namespace survey
