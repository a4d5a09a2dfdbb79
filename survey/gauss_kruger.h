#pragma once
// Gauss-Krueger projection of the Krassovsky ellipsoid, the bare projection:
// x is the northing from the equator, y the easting from the axial meridian,
// metres, without false easting and without the zone in the millions; B and
// l are radians, l counted from the axial meridian, positive to the east.
// Zones, offsets and false eastings belong to the callers (survey/zones.h).
//
// Conformal latitude, then the Krueger series of the third order. Agrees
// with an exact transverse Mercator (scale 1 on the axial meridian) within a
// millimetre up to 4 degrees from the axial meridian between 30 and 75
// degrees of latitude. The inverse returns l within 1e-9 degree and B within
// 2e-8 degree (its conformal-to-geodetic latitude series is good to about
// 1.2e-8 degree, some 1.3 mm northward).
// Neither routine tests its arguments: the forward divides by cos l (defined
// for |l| < 90 degrees), the inverse takes sqrt(1 - sin^2) (0 at the poles).
namespace survey {

// The construction program keeps every intermediate value in an 8-byte real;
// everything else computes in extended reals.
enum class GaussPrecision { Extended, Double };

// Geodetic latitude B and longitude l from the axial meridian (radians) to
// the plane x (into X) and y (into Y), metres.
void GaussBLtoXY(double &X, double &Y, double B, double l,
                 GaussPrecision precision = GaussPrecision::Extended);

// Plane x, y (metres) to latitude B and longitude l from the axial meridian,
// radians.
void GaussXYtoBL(double &B, double &l, double X, double Y,
                 GaussPrecision precision = GaussPrecision::Extended);

// One point from one Gauss-Krueger zone into another through latitude and
// longitude. X, Y are the point in the source zone (zone in the millions of
// Y); (SrcX0, SrcY0) and (DstX0, DstY0) are the conditional origins of the two
// zones (X0 = 0, Y0 = 500000 for an ordinary zone); SrcL0 and DstL0 their
// axial meridians in radians. NewX, NewY receive the point in the
// destination zone. With equal zones, origins and meridians the easting comes
// back unchanged and the northing within 1.5 mm (the inverse latitude series).
void RecalcZoneToZone(int SrcZone, int DstZone, double X, double Y,
                      double SrcX0, double SrcY0, double DstX0, double DstY0,
                      double SrcL0, double DstL0, double &NewX, double &NewY);

} // namespace survey
