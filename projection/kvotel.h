#pragma once
// The local plane projection QXD on the Krassovsky ellipsoid: the images of
// the parallels are concentric circles, the central meridian (80 degrees east,
// easting 500000 m) keeps the meridian arc from the equator, and each parallel
// keeps its own arc length. Angles are radians, lengths metres; X is the
// northing, Y the easting.
//
// Three deliverables carry this projection and differ only in how they
// compute it; `QxdForm` selects the form, so there is one implementation.
namespace kvotel {

enum class QxdForm {
    // The projection library itself: extended reals throughout, the arc to
    // the origin parallel taken as the stored constant X612.
    Library,
    // The construction library: the footpoint series multiplies by the stored
    // reciprocal of Rz (and twice by 0.00001), and the arc to the origin
    // parallel is computed at every call.
    Construction,
    // The construction program: every value is an 8-byte real, the meridian
    // arc uses the factor 6367558.4969 (the footpoint series still divides by
    // 6367558.4968) and the arc to the origin parallel is computed each call.
    Program,
};

// Factor of the latitude in the meridian-arc series, metres per radian.
inline constexpr long double Rz = 6367558.4968L;
// The meridian-arc factor of the construction program's form.
inline constexpr long double RzProgram = 6367558.4969L;
// Semi-major axis of the Krassovsky ellipsoid, metres.
inline constexpr long double aP = 6378245.0L;
// Radius of the image of the origin parallel, metres.
inline constexpr long double Re0 = 3496263.5733L;
// Latitude of the origin parallel (61 degrees 20 minutes), radians.
inline constexpr long double B0QXD = 1.0704686078898555L;
// Longitude of the central meridian, 4*pi/9 radians (80 degrees).
inline constexpr long double Rad80 = 1.396263401595463661538952614791L;
// Meridian arc from the equator to B0QXD, metres, rounded to eight decimals.
inline constexpr long double X612 = 6802756.27514585L;
// Easting of the central meridian, metres.
inline constexpr long double QxdFalseEasting = 500000.0L;

// Radius of curvature in the prime vertical N(B), metres.
long double RVertikal(long double B, QxdForm form = QxdForm::Library);
// Meridian arc from the equator to latitude B, metres.
long double Duga_Mer(long double B, QxdForm form = QxdForm::Library);
// Footpoint latitude: the latitude whose meridian arc is X, radians. The
// series is not the exact inverse of Duga_Mer (about 1e-9 degree apart).
long double X_B(long double X, QxdForm form = QxdForm::Library);
// Length of the arc of parallel B spanning the longitude difference dL.
long double Duga_PardL(long double B, long double dL, QxdForm form = QxdForm::Library);
// Longitude difference spanned by an arc of length dY on parallel B.
long double Duga_PardY(long double B, long double dY, QxdForm form = QxdForm::Library);

// Northing K of the centre of the circles (its easting is 500000).
long double CentreNorthing(QxdForm form = QxdForm::Library);

// Latitude B and absolute longitude L (radians) to the QXD northing X and
// easting Y (metres). No argument is checked; a point at or beyond the pole
// gives results that are not finite.
void cBL_XYre(double B, double L, double &X, double &Y, QxdForm form = QxdForm::Library);

// QXD northing Xre and easting Yre to latitude B and absolute longitude L,
// radians. The angle at the centre of the circles is taken with atan2, so a
// point north of the centre keeps its half-plane and the centre itself gives
// the central meridian instead of a division by zero. Undoes cBL_XYre to
// within 2e-9 degree between 45 and 70 degrees north.
void cXYre_BL(double Xre, double Yre, double &B, double &L, QxdForm form = QxdForm::Library);

} // namespace kvotel
