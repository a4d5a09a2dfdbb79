#include "projection/kvotel.h"

#include <cmath>

namespace kvotel {
namespace {

// One computation for every form: R is the real type the form keeps its
// intermediate values in (long double for extended, double for 8-byte).
template <class R>
struct Qxd {
    QxdForm form;

    R ArcFactor() const { return form == QxdForm::Program ? R(RzProgram) : R(Rz); }

    R RVertikal(R B) const
    {
        const R s = std::sin(B);
        const R s2 = s * s;
        return ((R(0.605L) * s2 + R(107.155L)) * s2 + R(21346.142L)) * s2 + R(aP);
    }

    R Duga_Mer(R B) const
    {
        const R s = std::sin(B);
        const R c = std::cos(B);
        const R s2 = s * s;
        return ArcFactor() * B - s * c * (R(32005.7801L) + R(133.9213L) * s2 + R(0.7032L) * s2 * s2);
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
        const R s = std::sin(b);
        const R c = std::cos(b);
        const R s2 = s * s;
        const R series = s * c * (R(50517738) - s2 * (R(298373) - R(2382) * s2));
        if (form == QxdForm::Construction)
            return b + series * R(0.00001L) * R(0.00001L);
        return b + series / R(100000) / R(100000);
    }

    R Duga_PardL(R B, R dL) const { return dL * std::cos(B) * RVertikal(B); }

    R Duga_PardY(R B, R dY) const { return dY / (std::cos(B) * RVertikal(B)); }

    R K() const
    {
        if (form == QxdForm::Library)
            return R(Re0) + R(X612);
        return R(Re0) + Duga_Mer(R(B0QXD));
    }

    void Forward(double B, double L, double &X, double &Y) const
    {
        const R k = K();
        const R rho = k - Duga_Mer(R(B));
        const R a = Duga_PardL(R(B), R(L) - R(Rad80));
        const R gamma = a / rho;
        X = static_cast<double>(k - rho * std::cos(gamma));
        Y = static_cast<double>(rho * std::sin(gamma) + R(QxdFalseEasting));
    }

    void Inverse(double Xre, double Yre, double &B, double &L) const
    {
        const R k = K();
        const R dy = R(Yre) - R(QxdFalseEasting);
        const R dx = k - R(Xre);
        const R gamma = std::atan2(dy, dx);
        const R rho = std::sqrt(dx * dx + dy * dy);
        const double arc = static_cast<double>(rho * gamma);
        const double meridian = static_cast<double>(k - rho);
        B = static_cast<double>(X_B(R(meridian)));
        L = static_cast<double>(Duga_PardY(R(B), R(arc)) + R(Rad80));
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
