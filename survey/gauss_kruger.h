#pragma once
// Gauss-Krueger projection of the Krassovsky ellipsoid, the bare projection:
// x is the northing from the equator, y the easting from the axial meridian,
// metres, without false easting and without the zone in the millions; B and
// l are radians, l counted from the axial meridian, positive to the east.
// Zones, offsets and false eastings belong to the callers (survey/zones.h).
//
// Conformal latitude, then the Krueger series of the third order. Measured
// against an exact transverse Mercator (PROJ tmerc, Krassovsky, scale 1 on
// the axial meridian) from 30 to 75 degrees of latitude and up to 4 degrees
// either side of the axial meridian: the forward agrees within 0.76 mm. The
// inverse of an exact point returns l within 3e-10 degree and B within
// 1.34e-8 degree, 1.5 mm along the meridian (its conformal-to-geodetic
// latitude series; largest near 35 degrees, below 0.8e-8 degree from 50 to
// 75); forward and back, B comes back within 2.1e-8 degree.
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
// destination zone. With equal zones, origins and meridians the point is not
// returned exactly: over the range above the northing moves by up to 2.2 mm
// (largest near 36 degrees of latitude; the inverse latitude series and the
// forward's own error add up) and the easting by under 0.1 mm.
void RecalcZoneToZone(int SrcZone, int DstZone, double X, double Y,
                      double SrcX0, double SrcY0, double DstX0, double DstY0,
                      double SrcL0, double DstL0, double &NewX, double &NewY);

} // namespace survey
