#pragma once
// The coordinate systems of the construction window and the one conversion
// every point takes between them, through geodetic latitude and longitude.
// X is the northing and Y the easting in every plane system; zone systems
// carry the zone in the millions of Y.
#include "survey/zones.h"

namespace construction {

// The ordinal is the item index of the window's two system lists.
enum TCoordSystem : int {
    csPlan,     // plan without georeference, never converted
    csQXD,      // local projection QXD
    csGK,       // 1942 Gauss-Krueger, 6-degree zones
    csGK3,      // 1942 Gauss-Krueger, 3-degree zones
    csW,        // 1963 system, district W, 6-degree zones
    csW3,       // district W, 3-degree zones
    csL,        // district L, 6-degree zones
    csL3,       // district L, 3-degree zones
    csD,        // district D, 3-degree zones
    csV,        // district V, 3-degree zones
    csLatLong,  // X = latitude, Y = longitude, degrees
};
inline constexpr int kCoordSystemCount = 11;

// Caption of a system in the lists (UTF-8); nullptr for an ordinal out of range.
const char *CoordSystemCaption(int system);

// Constants of a zone system (csGK to csV); nullptr for the others.
const survey::ZoneSystem *ZoneSystemOf(int system);

// Zone routines added to those of survey/zones.h, in the same form.
void GeoToPlaneGK3(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneW3(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneL(double &Zone, double &X, double &Y, double Ref, double B, double l);
void GeoToPlaneL3(double &Zone, double &X, double &Y, double Ref, double B, double l);
void PlaneToGeoGK3(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoW3(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoL(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoL3(double &B, double &l, double &L0, double X, double Y);

// X = B in degrees, Y = l in degrees + Ref (B, l in radians).
void GeoToLatLong(double &X, double &Y, double B, double l, double Ref);

// The geodetic point (B radians; l radians from the meridian ToL0) into the
// system ToSystem: QXD and latitude/longitude take l as it is; zone systems
// use ToZone (0 asks for the zone of the point and receives it) with ToL0 as
// their reference meridian. Systems without a conversion leave X, Y alone.
void ConvertFromGeodetic(int ToSystem, double &ToZone, double ToL0, double B, double l,
                         double &X, double &Y);

// Converts X, Y in place from FromSystem to ToSystem (ordinals; -1 or any
// other value outside the list means no system selected and no conversion).
// FromZone/ToZone are zone numbers, FromL0/ToL0 meridians in degrees:
// - a zone source takes its zone from Y and writes its axial meridian into
//   FromL0; it is left untouched when the destination is the same system
//   with ToZone == FromZone, or with ToZone 0, which then receives the
//   point's own zone (so a closed ring stays closed);
// - a QXD source reads FromL0; a latitude/longitude source sets ToL0 to 0;
// - a zone destination with ToZone 0 fixes ToZone from the first point.
// A result that is not a finite number raises the invalid-operation error
// (plat::GeoError) and leaves X, Y as they were.
void ConvertBetweenSystems(int FromSystem, int ToSystem, double &FromZone, double &FromL0,
                           double &ToZone, double &ToL0, double &X, double &Y);

} // namespace construction
