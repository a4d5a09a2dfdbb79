#pragma once
// Zone systems on the Gauss-Krueger projection: the 6-degree and 3-degree
// zones of the 1942 system and the districts of the 1963 system. A plane Y
// carries the zone number in its millions and the false easting; a plane X is
// the projected northing minus the district's northing offset. Latitude B
// and longitudes are radians, meridians and origins degrees.
#include "survey/gauss_kruger.h"

namespace survey {

enum class ZoneRule {
    // 3-degree zones centred on O + 3*zone; a zone from a longitude L is
    // Int((L - O - 1.5) / 3) + 1.
    Centred,
    // The construction program's 3-degree zones: zone Int((L - O) / 3) + 1,
    // and zones 2k-1 and 2k share the axial meridian O + 6k - 3 of the
    // 6-degree zone k (west and east of it).
    Paired,
};

// Constants of one zone system.
struct ZoneSystem {
    int width;              // zone width, 6 or 3 degrees
    double origin;          // O: longitude where zone 1 starts, degrees
    double northingOffset;  // dX: subtracted from the projected northing, metres
    double falseEasting;    // FE, metres
    ZoneRule rule = ZoneRule::Centred;
    GaussPrecision precision = GaussPrecision::Extended;
};

inline constexpr ZoneSystem kZoneGK{6, 0.0, 0.0, 500000.0};
inline constexpr ZoneSystem kZoneGK3{3, 0.0, 0.0, 500000.0};
inline constexpr ZoneSystem kZoneW{6, 57.05, 11057.63, 500000.0};
inline constexpr ZoneSystem kZoneW3{3, 57.05, 11057.63, 500000.0};
inline constexpr ZoneSystem kZoneL{6, 77.48333333333, 16586.442, 500000.0};
inline constexpr ZoneSystem kZoneL3{3, 77.48333333333, 16586.442, 500000.0};
inline constexpr ZoneSystem kZoneD{3, 35.55, 14743.5, 250000.0};
inline constexpr ZoneSystem kZoneV{3, 46.03333333333, 9414.7, 300000.0};

// The same district in the construction program's form: paired 3-degree
// zones and 8-byte intermediate values.
constexpr ZoneSystem ProgramForm(ZoneSystem s)
{
    s.rule = ZoneRule::Paired;
    s.precision = GaussPrecision::Double;
    return s;
}

// Zone of the absolute longitude L (degrees), truncated toward zero: a
// longitude up to one zone west of zone 1 still gives zone 1, further west
// zone 0 or negative zones.
double ZoneOfLongitude(const ZoneSystem &sys, double L);
// Axial meridian of a zone, degrees.
double AxialMeridian(const ZoneSystem &sys, double zone);

// Forward: l is the longitude counted from the meridian Ref (degrees; 0 for an
// absolute longitude). A Zone of exactly 0 asks for the zone of the point and
// receives it; any other value is used as the zone.
void GeoToPlane(const ZoneSystem &sys, double &Zone, double &X, double &Y,
                double Ref, double B, double l);
// Inverse: the zone is Trunc(Y * 0.000001); gives B and l (from the zone's
// axial meridian) in radians and that meridian L0 in degrees.
void PlaneToGeo(const ZoneSystem &sys, double &B, double &l, double &L0,
                double X, double Y);

// The four systems of the map-sheet window.
void GeoToPlaneGK(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneW(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneD(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneV(double &Zone, double &X, double &Y, double Ref, double B, double l);
void PlaneToGeoGK(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoW(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoD(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoV(double &B, double &l, double &L0, double X, double Y);

} // namespace survey
