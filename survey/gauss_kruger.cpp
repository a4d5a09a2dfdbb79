#include "survey/gauss_kruger.h"

#include <cmath>

namespace survey {
namespace {

// Rectifying radius: metres per radian of the isometric coordinates.
constexpr long double kRz = 6367558.4968L;
constexpr long double kRzInv = 1.0L / kRz;

template <class R>
void BLtoXY(R B, R l, R &x, R &y)
{
    const R s = std::sin(B);
    const R c = std::cos(B);
    const R s2 = s * s;
    // Conformal latitude.
    const R phi = B - s * c * (R(66934216) + R(372834) * s2 + R(2624) * s2 * s2) * R(0.00001L) * R(0.00001L);
    const R sphi = std::sin(phi);
    const R cphi = std::cos(phi);
    // Transverse Mercator of the conformal sphere.
    const R xi = std::atan(sphi / cphi / std::cos(l));
    const R eta = std::atanh(cphi * std::sin(l));
    // Hyperbolic functions of 2, 4 and 6 eta, circular ones of 2, 4 and 6 xi.
    const R ep = std::exp(R(2) * eta);
    const R em = std::exp(R(-2) * eta);
    const R sh2 = (ep - em) / R(2);
    const R ch2 = (ep + em) / R(2);
    const R sh4 = R(2) * sh2 * ch2;
    const R ch4 = R(1) + R(2) * sh2 * sh2;
    const R sh6 = sh2 * ch4 + sh4 * ch2;
    const R ch6 = ch2 * ch4 + sh2 * sh4;
    const R s2x = std::sin(R(2) * xi);
    const R c2x = std::cos(R(2) * xi);
    const R s4x = R(2) * s2x * c2x;
    const R c4x = R(1) - R(2) * s2x * s2x;
    const R s6x = s2x * c4x + s4x * c2x;
    const R c6x = c2x * c4x - s2x * s4x;
    // Krueger series.
    x = R(kRz) * xi + R(5333.5419L) * s2x * ch2 + R(4.84339L) * s4x * ch4 + R(0.007622L) * s6x * ch6;
    y = R(kRz) * eta + R(5333.5419L) * c2x * sh2 + R(4.84339L) * c4x * sh4 + R(0.007622L) * c6x * sh6;
}

template <class R>
void XYtoBL(R X, R Y, R &B, R &l)
{
    const R xi = X * R(kRzInv);
    const R eta = Y * R(kRzInv);
    const R s2x = std::sin(R(2) * xi);
    const R c2x = std::cos(R(2) * xi);
    const R s4x = R(2) * s2x * c2x;
    const R c4x = R(1) - R(2) * s2x * s2x;
    const R s6x = s2x * c4x + s4x * c2x;
    const R c6x = c2x * c4x - s2x * s4x;
    const R sh2 = (std::exp(R(2) * eta) - std::exp(R(-2) * eta)) / R(2);
    const R ch2 = std::sqrt(R(1) + sh2 * sh2);
    const R sh4 = R(2) * sh2 * ch2;
    const R ch4 = R(1) + R(2) * sh2 * sh2;
    const R sh6 = sh2 * ch4 + sh4 * ch2;
    const R ch6 = ch2 * ch4 + sh2 * sh4;
    // Back to the conformal sphere (inverse Krueger series).
    const R xi1 = xi - (R(8376121) * s2x * ch2 + R(590.42L) * s4x * ch4 + R(1.68L) * s6x * ch6) * R(1e-10L);
    const R eta1 = eta - (R(8376121) * c2x * sh2 + R(590.42L) * c4x * sh4 + R(1.68L) * c6x * sh6) * R(1e-10L);
    const R ep = std::exp(eta1);
    const R em = std::exp(-eta1);
    const R sh = (ep - em) / R(2);
    const R ch = (ep + em) / R(2);
    // Sine of the conformal latitude.
    const R s = std::sin(xi1) / ch;
    l = std::atan(sh / std::cos(xi1));
    const R cs = std::sqrt(R(1) - s * s);
    const R phi = std::atan(s / cs);
    B = phi + s * cs * (R(67385254) - R(531245) * s * s + R(5645) * s * s * s * s) * R(1e-10L);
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
