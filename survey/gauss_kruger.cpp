#include "survey/gauss_kruger.h"

#include <cmath>

#include "projection/elementary.h"

namespace survey {
namespace {

using geomath::SinCos;

// Rectifying radius: metres per radian of the isometric coordinates.
constexpr long double kRz = 6367558.4968L;
constexpr long double kRzInv = 1.0L / kRz;

// Sines and cosines of 2a, 4a and 6a from those of 2a; hyperbolic likewise.
template <class R>
struct Multiples {
    R s2, c2, s4, c4, s6, c6;
    static Multiples Circular(R s2, R c2)
    {
        const R s4 = R(2) * s2 * c2;
        const R c4 = R(1) - R(2) * s2 * s2;
        return {s2, c2, s4, c4, s2 * c4 + s4 * c2, c2 * c4 - s2 * s4};
    }
    static Multiples Hyperbolic(R sh2, R ch2)
    {
        const R sh4 = R(2) * sh2 * ch2;
        const R ch4 = R(1) + R(2) * sh2 * sh2;
        return {sh2, ch2, sh4, ch4, sh2 * ch4 + sh4 * ch2, ch2 * ch4 + sh2 * sh4};
    }
};

// Where extended precision is kept: the elementary functions are evaluated
// in double (projection/elementary.h), so a value that only feeds one of them,
// or a correction far smaller than the result, is computed in double as well;
// that loses nothing the function itself does not. The sums that make the
// results (the rectifying arc plus the Krueger terms, the conformal latitude
// plus its series) are taken in R.
template <class R>
void BLtoXY(R B, R l, R &x, R &y)
{
    double s, c;
    SinCos(static_cast<double>(B), s, c);
    const double s2 = s * s;
    // Conformal latitude phi = B - d (d below 0.0034 rad); sin and cos of phi
    // from those of B and the series of d, without another elementary function.
    const double d = s * c * (66934216 + 372834 * s2 + 2624 * s2 * s2) * 0.00001 * 0.00001;
    const double d2 = d * d;
    const double sd = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
    const double cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
    const double sphi = s * cd - c * sd;
    const double cphi = c * cd + s * sd;
    double sl, cl;
    SinCos(static_cast<double>(l), sl, cl);
    // Transverse Mercator of the conformal sphere: xi = atan(t), eta = artanh(q).
    const double t = sphi / (cphi * cl);
    const double q = cphi * sl;
    const double xi = geomath::Atan(t);
    const double eta = geomath::Atanh(q);
    // exp(2 eta) = (1 + q) / (1 - q) and tan xi = t give the functions of the
    // double angles without further elementary functions.
    const double invOneMinusQ2 = 1.0 / ((1.0 - q) * (1.0 + q));
    const auto h = Multiples<double>::Hyperbolic(2.0 * q * invOneMinusQ2, (1.0 + q * q) * invOneMinusQ2);
    const double invOnePlusT2 = 1.0 / (1.0 + t * t);
    const auto a = Multiples<double>::Circular(2.0 * t * invOnePlusT2, (1.0 - t * t) * invOnePlusT2);
    // Krueger series.
    x = R(kRz) * R(xi) + R(5333.5419 * a.s2 * h.c2 + 4.84339 * a.s4 * h.c4 + 0.007622 * a.s6 * h.c6);
    y = R(kRz) * R(eta) + R(5333.5419 * a.c2 * h.s2 + 4.84339 * a.c4 * h.s4 + 0.007622 * a.c6 * h.s6);
}

template <class R>
void XYtoBL(R X, R Y, R &B, R &l)
{
    const R xi = X * R(kRzInv);
    const R eta = Y * R(kRzInv);
    double s2x, c2x;
    SinCos(2.0 * static_cast<double>(xi), s2x, c2x);
    const auto a = Multiples<double>::Circular(s2x, c2x);
    const double e2 = geomath::Exp(2.0 * static_cast<double>(eta));
    const double e2inv = 1.0 / e2;
    const auto h = Multiples<double>::Hyperbolic((e2 - e2inv) * 0.5, (e2 + e2inv) * 0.5);
    // Back to the conformal sphere (inverse Krueger series).
    const R xi1 = xi - R((8376121 * a.s2 * h.c2 + 590.42 * a.s4 * h.c4 + 1.68 * a.s6 * h.c6) * 1e-10);
    const R eta1 = eta - R((8376121 * a.c2 * h.s2 + 590.42 * a.c4 * h.s4 + 1.68 * a.c6 * h.s6) * 1e-10);
    const double e1 = geomath::Exp(static_cast<double>(eta1));
    const double e1inv = 1.0 / e1;
    const double sh = (e1 - e1inv) * 0.5;
    const double ch = (e1 + e1inv) * 0.5;
    double sxi, cxi;
    SinCos(static_cast<double>(xi1), sxi, cxi);
    // Sine of the conformal latitude, then the geodetic latitude.
    const double s = sxi / ch;
    l = R(geomath::Atan(sh / cxi));
    const double cs = std::sqrt(1.0 - s * s);
    const double phi = geomath::Atan(s / cs);
    B = R(phi) + R(s * cs * (67385254 - 531245 * s * s + 5645 * s * s * s * s) * 1e-10);
}

} // namespace

void GaussBLtoXY(double &X, double &Y, double B, double l, GaussPrecision precision)
{
    if (precision == GaussPrecision::Double) {
        double x, y;
        BLtoXY<double>(B, l, x, y);
        X = x;
        Y = y;
    } else {
        long double x, y;
        BLtoXY<long double>(B, l, x, y);
        X = static_cast<double>(x);
        Y = static_cast<double>(y);
    }
}

void GaussXYtoBL(double &B, double &l, double X, double Y, GaussPrecision precision)
{
    if (precision == GaussPrecision::Double) {
        double b, ll;
        XYtoBL<double>(X, Y, b, ll);
        B = b;
        l = ll;
    } else {
        long double b, ll;
        XYtoBL<long double>(X, Y, b, ll);
        B = static_cast<double>(b);
        l = static_cast<double>(ll);
    }
}

void RecalcZoneToZone(int SrcZone, int DstZone, double X, double Y,
                      double SrcX0, double SrcY0, double DstX0, double DstY0,
                      double SrcL0, double DstL0, double &NewX, double &NewY)
{
    const long double x = static_cast<long double>(X) - SrcX0;
    const long double y = static_cast<long double>(Y) - SrcY0 - SrcZone * 1000000.0L;
    double B = 0, l = 0;
    GaussXYtoBL(B, l, static_cast<double>(x), static_cast<double>(y));
    l = static_cast<double>(static_cast<long double>(l) + SrcL0 - DstL0);
    double nx = 0, ny = 0;
    GaussBLtoXY(nx, ny, B, l);
    NewX = static_cast<double>(static_cast<long double>(nx) + DstX0);
    NewY = static_cast<double>(static_cast<long double>(ny) + DstY0 + DstZone * 1000000.0L);
}

} // namespace survey
