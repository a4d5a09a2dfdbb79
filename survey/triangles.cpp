#include "triangles.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "undo.h"

#include <cmath>
#include <functional>

const char *const RightAnglesOnlyText = "Расчета производится по правым углам";
const char *const NotEnoughDataText = "Недостаточно данных";
const char *const CalculationErrorText = "Ошибка в расчетах";

void CloseTriangle(TGeoPoint &p0, TGeoPoint &p1, TGeoPoint &p2, double dir)
{
    const double x1 = plat::CheckedFinite(p0.X + p0.Line * std::cos(dir));
    const double y1 = plat::CheckedFinite(p0.Y + p0.Line * std::sin(dir));
    p1.X = x1;
    p1.Y = y1;
    const double a = p0.Line, b = p1.Line, c = p2.Line;
    if (a == 0.0)
        return;
    const double dx = p1.X - p0.X;
    const double dy = p1.Y - p0.Y;
    const double u = (c * c + a * a - b * b) * 0.5 / a; // foot of p2 along p0 -> p1
    const double h = std::sqrt(std::fabs(c * c - u * u)); // its distance to the right
    const double x2 = plat::CheckedFinite((u * dx - h * dy) / a + p0.X);
    const double y2 = plat::CheckedFinite((u * dy + h * dx) / a + p0.Y);
    p2.X = x2;
    p2.Y = y2;
}

namespace {

// A vertex P with the following point Q and the preceding point R.
struct Corner {
    TGeoPoint *P, *Q, *R;
};

double Checked(double v)
{
    if (!std::isfinite(v))
        throw plat::GeoError(CalculationErrorText);
    return v;
}

// The angle in degrees opposite side `opposite` of a triangle with the other
// sides `s1` and `s2`, by the cosine rule, so that an obtuse angle comes out obtuse.
double AngleOpposite(double opposite, double s1, double s2)
{
    double c = Checked((s1 * s1 + s2 * s2 - opposite * opposite) / (2.0 * s1 * s2));
    c = std::fmax(-1.0, std::fmin(1.0, c)); // a flat triangle may round past the end
    return std::acos(c) * RadToDeg;
}

// The frame of both inaccessible-distance solutions: right angles only, the
// undo snapshot, the first vertex whose data suffice, any failure reported as
// one calculation error, and the point table refreshed after a success.
void SolveInaccessible(TGeoObj &obj, const std::function<bool(const Corner &)> &given,
                       const std::function<void(const Corner &)> &solve)
{
    if (!Params().RightAngles)
        throw plat::GeoError(RightAnglesOnlyText);
    SaveUndo();
    TGeoPoint *a = obj.Point(0), *b = obj.Point(1), *c = obj.Point(2);
    if (!a || !b || !c)
        throw plat::GeoError(CalculationErrorText);
    const Corner corners[] = {{a, b, c}, {b, c, a}, {c, a, b}};
    for (const Corner &k : corners) {
        if (!given(k))
            continue;
        try {
            solve(k);
        } catch (const plat::GeoError &) {
            throw plat::GeoError(CalculationErrorText);
        }
        obj.BrowserEditorOff();
        obj.BrowserRefresh();
        return;
    }
    throw plat::GeoError(NotEnoughDataText);
}

double DirRad(const TGeoPoint &from, const TGeoPoint &to)
{
    return DirAngleRad(to.X - from.X, to.Y - from.Y);
}

} // namespace

void SolveInaccessibleByAngle(TGeoObj &obj)
{
    SolveInaccessible(
        obj,
        // The angle at P with the sides PQ and RP.
        [](const Corner &k) { return k.P->Ugol != 0.0 && k.P->Line != 0.0 && k.R->Line != 0.0; },
        [](const Corner &k) {
            const double pq = k.P->Line, rp = k.R->Line;
            const double angle = k.P->Ugol * DegToRad;
            const double qr = Checked(std::sqrt(pq * pq + rp * rp - 2.0 * pq * rp * std::cos(angle)));
            if (qr == 0.0)
                throw plat::GeoError(CalculationErrorText);
            k.Q->Line = qr;
            k.Q->Ugol = AngleOpposite(rp, pq, qr);
            k.R->Ugol = AngleOpposite(pq, qr, rp);
            CloseTriangle(*k.R, *k.P, *k.Q, DirRad(*k.R, *k.P));
        });
}

void SolveInaccessibleByAngles(TGeoObj &obj)
{
    SolveInaccessible(
        obj,
        // The angles at P and Q with the side PQ.
        [](const Corner &k) { return k.P->Ugol != 0.0 && k.Q->Ugol != 0.0 && k.P->Line != 0.0; },
        [](const Corner &k) {
            if (k.R->Ugol == 0.0)
                k.R->Ugol = 180.0 - k.P->Ugol - k.Q->Ugol;
            const double sinR = std::sin(k.R->Ugol * DegToRad);
            if (sinR == 0.0)
                throw plat::GeoError(CalculationErrorText);
            const double pq = k.P->Line;
            k.Q->Line = Checked(std::fabs(std::sin(k.P->Ugol * DegToRad) * pq / sinR));
            k.R->Line = Checked(std::fabs(std::sin(k.Q->Ugol * DegToRad) * pq / sinR));
            CloseTriangle(*k.P, *k.Q, *k.R, DirRad(*k.P, *k.Q));
        });
}
