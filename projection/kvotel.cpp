#include "projection/kvotel.h"

#include <cmath>

#include "projection/elementary.h"

namespace kvotel {
namespace {

using geomath::SinCos;

// One computation for every form: R is the real type the form keeps its
// intermediate values in (long double for extended, double for 8-byte).
// The series take sin B and cos B, computed once per latitude.
template <class R>
struct Qxd {
    QxdForm form;

    R ArcFactor() const { return form == QxdForm::Program ? R(RzProgram) : R(Rz); }

    static R RVertikalSC(R s)
    {
        const R s2 = s * s;
        return ((R(0.605L) * s2 + R(107.155L)) * s2 + R(21346.142L)) * s2 + R(aP);
    }

    R Duga_MerSC(R B, R s, R c) const
    {
        const R s2 = s * s;
        return ArcFactor() * B - s * c * (R(32005.7801L) + R(133.9213L) * s2 + R(0.7032L) * s2 * s2);
    }

    R RVertikal(R B) const
    {
        R s, c;
        SinCos(B, s, c);
        return RVertikalSC(s);
    }

    R Duga_Mer(R B) const
    {
        R s, c;
        SinCos(B, s, c);
        return Duga_MerSC(B, s, c);
    }

    R X_B(R X) const
    {
        R b;
        if (form == QxdForm::Construction) {
            static constexpr long double kRzInv = 1.0L / Rz;
            b = X * R(kRzInv);
        } else {
            b = X / R(Rz);
        }
        R s, c;
        SinCos(b, s, c);
        return b + FootpointCorrection(s, c);
    }

    // The footpoint series' term, from sin b and cos b.
    R FootpointCorrection(R s, R c) const
    {
        const R s2 = s * s;
        const R series = s * c * (R(50517738) - s2 * (R(298373) - R(2382) * s2));
        if (form == QxdForm::Construction)
            return series * R(0.00001L) * R(0.00001L);
        return series / R(100000) / R(100000);
    }

    R Duga_PardL(R B, R dL) const
    {
        R s, c;
        SinCos(B, s, c);
        return dL * c * RVertikalSC(s);
    }

    R Duga_PardY(R B, R dY) const
    {
        R s, c;
        SinCos(B, s, c);
        return dY / (c * RVertikalSC(s));
    }

    // The library uses the stored arc X612; the other forms compute it from
    // their own series (the same value every call, so it is kept).
    R K() const
    {
        if (form == QxdForm::Library)
            return R(Re0) + R(X612);
        // Construction computes in long double, Program in double: each
        // instantiation serves exactly one of the two forms.
        static const R computed = R(Re0) + Qxd<R>{form}.Duga_Mer(R(B0QXD));
        return computed;
    }

    void Forward(double B, double L, double &X, double &Y) const
    {
        const R k = K();
        R s, c;
        SinCos(R(B), s, c);
        // Radius of the image of parallel B, and the arc of that parallel
        // from the central meridian.
        const R rho = k - Duga_MerSC(R(B), s, c);
        const R a = (R(L) - R(Rad80)) * c * RVertikalSC(s);
        R sg, cg;
        SinCos(a / rho, sg, cg);
        X = static_cast<double>(k - rho * cg);
        Y = static_cast<double>(rho * sg + R(QxdFalseEasting));
    }

    void Inverse(double Xre, double Yre, double &B, double &L) const
    {
        const R k = K();
        const R dy = R(Yre) - R(QxdFalseEasting);
        const R dx = k - R(Xre);
        // Angle at the centre: the plain arctangent south of the centre, the
        // two-argument one at and north of it.
        const R gamma = dx > R(0) ? geomath::Atan(dy / dx) : geomath::Atan2(dy, dx);
        const R rho = std::sqrt(dx * dx + dy * dy);
        const double arc = static_cast<double>(rho * gamma);
        const double meridian = static_cast<double>(k - rho);
        // Footpoint latitude b plus the series' correction (below 0.003 rad).
        R b;
        if (form == QxdForm::Construction) {
            static constexpr long double kRzInv = 1.0L / Rz;
            b = R(meridian) * R(kRzInv);
        } else {
            b = R(meridian) / R(Rz);
        }
        // The correction and what only feeds the last division are taken in
        // double: their error stays below an extended ulp of the sums.
        double sb, cb;
        SinCos(static_cast<double>(b), sb, cb);
        B = static_cast<double>(b + R(Qxd<double>{form}.FootpointCorrection(sb, cb)));
        // sin and cos of B as stored, from those of b and the small difference.
        const double d = static_cast<double>(R(B) - b);
        const double d2 = d * d;
        const double sd = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
        const double cd = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
        const double sB = sb * cd + cb * sd;
        const double cB = cb * cd - sb * sd;
        L = static_cast<double>(R(arc / (cB * Qxd<double>::RVertikalSC(sB))) + R(Rad80));
    }
};

} // namespace

long double RVertikal(long double B, QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.RVertikal(static_cast<double>(B));
    return Qxd<long double>{form}.RVertikal(B);
}

long double Duga_Mer(long double B, QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.Duga_Mer(static_cast<double>(B));
    return Qxd<long double>{form}.Duga_Mer(B);
}

long double X_B(long double X, QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.X_B(static_cast<double>(X));
    return Qxd<long double>{form}.X_B(X);
}

long double Duga_PardL(long double B, long double dL, QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.Duga_PardL(static_cast<double>(B), static_cast<double>(dL));
    return Qxd<long double>{form}.Duga_PardL(B, dL);
}

long double Duga_PardY(long double B, long double dY, QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.Duga_PardY(static_cast<double>(B), static_cast<double>(dY));
    return Qxd<long double>{form}.Duga_PardY(B, dY);
}

long double CentreNorthing(QxdForm form)
{
    if (form == QxdForm::Program)
        return Qxd<double>{form}.K();
    return Qxd<long double>{form}.K();
}

void cBL_XYre(double B, double L, double &X, double &Y, QxdForm form)
{
    if (form == QxdForm::Program)
        Qxd<double>{form}.Forward(B, L, X, Y);
    else
        Qxd<long double>{form}.Forward(B, L, X, Y);
}

void cXYre_BL(double Xre, double Yre, double &B, double &L, QxdForm form)
{
    if (form == QxdForm::Program)
        Qxd<double>{form}.Inverse(Xre, Yre, B, L);
    else
        Qxd<long double>{form}.Inverse(Xre, Yre, B, L);
}

} // namespace kvotel
