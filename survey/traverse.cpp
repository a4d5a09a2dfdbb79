#include "traverse.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>
#include <iterator>
#include <vector>

const char *const NoDistancesText = "Нет расстояний между точками";

namespace {

bool HasSide(const TGeoPoint *p)
{
    return p->Line >= MinSideLength;
}

double Scale()
{
    // Powers of ten are exact doubles up to 1e22: the table gives what pow does.
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    const int n = int(Params().GeoDecimals);
    return n >= 0 && n < int(std::size(Powers)) ? Powers[n] : std::pow(10.0, n);
}

// v rounded to the nearest whole number (halves to even) through 32 bits.
double Rnd(double v)
{
    return double(plat::RoundInt32(v));
}

} // namespace

double RoundingStep()
{
    return 1.0 / Scale();
}

double ReduceAngle(double a)
{
    // Within a turn either side of [0, 360) fmod takes off at most one turn,
    // which one subtraction does exactly (its operands lie within a factor
    // of two of each other) with the same result, signed zeros included.
    if (a >= 0.0 && a < 360.0)
        return a;
    if (a >= 360.0 && a < 720.0)
        return a - 360.0;
    if (a < 0.0 && a > -360.0) {
        a += 360.0;
        return a >= 360.0 ? 0.0 : a;
    }
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a = 0.0;
    return a;
}

double FoldAngle(double degrees)
{
    double a = ReduceAngle(degrees);
    if (a > 180.0)
        a -= 360.0;
    return a;
}

void ClearSums(TGeoObj &obj)
{
    obj.Perimetr = 0.0;
    obj.Fb = 0.0;
    obj.Fx = 0.0;
    obj.Fy = 0.0;
    obj.Fh = 0.0;
}

double AngularMisclosure(const TGeoObj &obj)
{
    const bool right = Params().RightAngles;
    double a = obj.Alfan;
    for (const auto &p : obj.DimGeo) {
        if (!p)
            continue;
        a += right ? 180.0 - p->Ugol : p->Ugol - 180.0;
    }
    NormAngle(a);
    return right ? a - obj.Alfak : obj.Alfak - a;
}

void DistributeAngularMisclosure(TGeoObj &obj)
{
    TGeoPoint *last = nullptr;
    for (const auto &p : obj.DimGeo)
        if (p) {
            p->IsprUgol = p->Ugol;
            last = p.get();
        }
    if (obj.Fb == 0.0 || !last)
        return;

    // Weight of an angle: the two sides meeting at it (0 without an angle).
    // Walked twice, for the total and for the corrections, without a copy.
    auto weights = [&obj, last](auto &&use) {
        const TGeoPoint *prev = nullptr;
        for (const auto &p : obj.DimGeo) {
            if (!p)
                continue;
            if (p->Ugol != 0.0)
                use(*p, p->Line + (prev ? prev->Line : obj.Closed ? last->Line : 0.0));
            prev = p.get();
        }
    };
    double total = 0.0;
    weights([&total](TGeoPoint &, double w) { total += w; });
    if (total == 0.0)
        throw plat::GeoError(NoDistancesText);

    const double k = obj.Fb / total;
    double spread = 0.0;
    weights([k, &spread](TGeoPoint &p, double w) {
        if (w == 0.0)
            return;
        const double c = k * w;
        p.IsprUgol = ReduceAngle(p.IsprUgol + c);
        spread += c;
    });
    // What the real arithmetic left over goes to the last angle.
    last->IsprUgol = ReduceAngle(last->IsprUgol + (obj.Fb - spread));
}

void DirectionalAngles(TGeoObj &obj)
{
    const bool right = Params().RightAngles;
    double d = obj.Alfan;
    for (const auto &p : obj.DimGeo) {
        if (!p)
            continue;
        d = ReduceAngle(right ? d + 180.0 - p->IsprUgol : d - 180.0 + p->IsprUgol);
        p->DirUgol = d;
    }
}

void Increments(TGeoObj &obj)
{
    for (const auto &p : obj.DimGeo) {
        if (!p)
            continue;
        p->DX = 0.0;
        p->DY = 0.0;
        if (HasSide(p.get())) {
            const double r = p->DirUgol * DegToRad;
            p->DX = plat::CheckedFinite(p->Line * std::cos(r));
            p->DY = plat::CheckedFinite(p->Line * std::sin(r));
        }
    }
}

void RoundIncrements(TGeoObj &obj)
{
    const double m = Scale();
    for (const auto &p : obj.DimGeo) {
        if (!p || !HasSide(p.get()))
            continue;
        p->DX = Rnd(m * p->DX) / m;
        p->DY = Rnd(m * p->DY) / m;
    }
}

void SumIncrements(TGeoObj &obj)
{
    obj.Perimetr = 0.0;
    obj.Fx = 0.0;
    obj.Fy = 0.0;
    obj.Fh = 0.0;
    for (const auto &p : obj.DimGeo) {
        if (!p || !HasSide(p.get()))
            continue;
        obj.Fx += p->DX;
        obj.Fy += p->DY;
        obj.Perimetr += p->Line;
        if (p->VertUgol != 0.0)
            p->DeltaH = float(plat::CheckedFinite(double(Tan(p->VertUgol * DegToRad)) * p->Line));
        obj.Fh += p->DeltaH;
    }
    if (obj.Perimetr == 0.0)
        throw plat::GeoError(NoDistancesText);
}

void DistributeClosures(TGeoObj &obj)
{
    const std::vector<TGeoPoint *> pts = obj.Records();
    if (pts.empty())
        return;
    const double m = Scale();
    obj.Fx = Rnd(m * obj.Fx) / m;
    obj.Fy = Rnd(m * obj.Fy) / m;

    double kx = 1.0, ky = 1.0, kh = 1.0;
    if (obj.Perimetr != 0.0) {
        kx = obj.Fx / obj.Perimetr;
        ky = obj.Fy / obj.Perimetr;
        kh = obj.Fh / obj.Perimetr;
        if (!std::isfinite(kx) || !std::isfinite(ky) || !std::isfinite(kh))
            kx = ky = kh = 1.0;
    }

    // The longest side takes the rounding residue; among equal ones the
    // first, unless the last point's side is one of them.
    TGeoPoint *longest = pts.back();
    for (TGeoPoint *p : pts)
        if (p->Line > longest->Line)
            longest = p;

    // Corrected height differences. A side with a vertical angle stores its
    // corrected value, since the measured one comes back from the angle on the
    // next run; a typed difference is the measurement itself and is kept, so
    // that running the computation again finds the same misclosure.
    std::vector<double> dh(pts.size(), 0.0);
    size_t longestAt = 0;
    double sx = 0.0, sy = 0.0, sh = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        TGeoPoint *p = pts[i];
        if (p == longest)
            longestAt = i;
        dh[i] = p->DeltaH;
        if (!HasSide(p)) {
            // A side cleared since an earlier run contributes nothing.
            p->IsprDX = 0.0;
            p->IsprDY = 0.0;
            continue;
        }
        const double vx = Rnd(kx * p->Line * m) / m;
        const double vy = Rnd(ky * p->Line * m) / m;
        const double vh = Rnd(kh * p->Line * 100.0) * 0.01;
        p->IsprDX = p->DX - vx;
        p->IsprDY = p->DY - vy;
        dh[i] = float(dh[i] - vh);
        sx += vx;
        sy += vy;
        sh += vh;
    }
    if (sx != obj.Fx)
        longest->IsprDX -= obj.Fx - sx;
    if (sy != obj.Fy)
        longest->IsprDY -= obj.Fy - sy;
    if (sh != obj.Fh)
        dh[longestAt] = float(dh[longestAt] - (obj.Fh - sh));

    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i]->VertUgol != 0.0)
            pts[i]->DeltaH = float(dh[i]);
    for (size_t i = 1; i < pts.size(); ++i) {
        pts[i]->X = pts[i - 1]->X + pts[i - 1]->IsprDX;
        pts[i]->Y = pts[i - 1]->Y + pts[i - 1]->IsprDY;
        pts[i]->Otmetka = float(pts[i - 1]->Otmetka + dh[i - 1]);
    }
}

void OpenTraverseMisclosures(TGeoObj &obj)
{
    const std::vector<TGeoPoint *> pts = obj.Records();
    if (pts.empty())
        return;
    obj.Fx -= pts.back()->X - pts.front()->X;
    obj.Fy -= pts.back()->Y - pts.front()->Y;
    obj.Fh -= double(pts.back()->Otmetka) - double(pts.front()->Otmetka);
}

void FinishTraverse(TGeoObj &obj, uint8_t kind)
{
    obj.Kind = kind;
    if (obj.Browser)
        obj.Browser->ShowClosure();
}

void SolveTraverse(TGeoObj &obj, uint8_t kind)
{
    ClearSums(obj);
    // The plain difference of two directions may be almost a whole turn away
    // from the misclosure it stands for; fold it back.
    obj.Fb = FoldAngle(AngularMisclosure(obj));
    DistributeAngularMisclosure(obj);
    DirectionalAngles(obj);
    Increments(obj);
    RoundIncrements(obj);
    SumIncrements(obj);
    if (!obj.Closed)
        OpenTraverseMisclosures(obj);
    DistributeClosures(obj);
    FinishTraverse(obj, kind);
}
