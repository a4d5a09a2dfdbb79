#include "traverse_variants.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "traverse.h"

#include <cmath>
#include <vector>

namespace {

// Every corrected angle is the measured one.
void TakeMeasuredAngles(const std::vector<TGeoPoint *> &pts)
{
    for (TGeoPoint *p : pts)
        p->IsprUgol = p->Ugol;
}

// The angle at a point between the arriving and the leaving direction.
double AngleBetween(double arriving, double leaving)
{
    double a = Params().RightAngles ? arriving + 180.0 - leaving : leaving + 180.0 - arriving;
    NormAngle(a);
    return a;
}

// An open run whose last point lies on the first is a closed figure: the
// repeated point goes and the object is closed. `tolerance` 0 asks for the
// very same coordinates.
void CloseOnRepeatedPoint(TGeoObj &obj, double tolerance = 0.0)
{
    const std::vector<TGeoPoint *> pts = obj.Records();
    if (pts.size() < 2 || !(std::fabs(pts.back()->X - pts.front()->X) <= tolerance) ||
        !(std::fabs(pts.back()->Y - pts.front()->Y) <= tolerance))
        return;
    for (size_t i = obj.DimGeo.size(); i-- > 0;)
        if (obj.DimGeo[i].get() == pts.back()) {
            obj.DimGeo.erase(obj.DimGeo.begin() + std::ptrdiff_t(i));
            break;
        }
    obj.Closed = true;
}

// The sides laid out from Alfan through the corrected angles, their
// increments rounded and summed.
void LayOut(TGeoObj &obj)
{
    DirectionalAngles(obj);
    Increments(obj);
    RoundIncrements(obj);
    SumIncrements(obj);
}

// Between two known points: the misclosures spread, the points chained.
void CloseOnTheEndPoint(TGeoObj &obj)
{
    OpenTraverseMisclosures(obj);
    DistributeClosures(obj);
}

// Increments copied as corrected ones, coordinates and elevations chained:
// what DistributeClosures does with no misclosures to spread, in one pass.
// (Its shares of nothing are nothing: the increments laid out and rounded
// before are finite, so every share and every rounding of one is 0, and the
// corrected values are the measured ones.)
void ChainWithoutCorrections(TGeoObj &obj)
{
    obj.Fx = 0.0;
    obj.Fy = 0.0;
    obj.Fh = 0.0;
    const TGeoPoint *prev = nullptr;
    double prevDh = 0.0;
    for (const auto &q : obj.DimGeo) {
        if (!q)
            continue;
        TGeoPoint *p = q.get();
        if (p->Line >= MinSideLength) {
            p->IsprDX = p->DX;
            p->IsprDY = p->DY;
        } else {
            // A side cleared since an earlier run contributes nothing.
            p->IsprDX = 0.0;
            p->IsprDY = 0.0;
        }
        const double dh = p->DeltaH;
        if (p->VertUgol != 0.0)
            p->DeltaH = float(dh);
        if (prev) {
            p->X = prev->X + prev->IsprDX;
            p->Y = prev->Y + prev->IsprDY;
            p->Otmetka = float(prev->Otmetka + prevDh);
        }
        prev = p;
        prevDh = dh;
    }
}

} // namespace

void SolveInsertedTraverse(TGeoObj &obj)
{
    ClearSums(obj);
    obj.Alfan = 0.0;
    const std::vector<TGeoPoint *> pts = obj.Records();
    TakeMeasuredAngles(pts);
    // Laid out from direction 0, the sums are the traverse's own end-to-end increments.
    DirectionalAngles(obj);
    Increments(obj);
    SumIncrements(obj);
    double d = DirAngle(pts.back()->X - pts.front()->X, pts.back()->Y - pts.front()->Y) - DirAngle(obj.Fx, obj.Fy);
    if (d < 0.0)
        d += 360.0;
    obj.Alfan = d;
    LayOut(obj);
    CloseOnTheEndPoint(obj);
    FinishTraverse(obj, okIns);
}

void SolveHangingTraverse(TGeoObj &obj)
{
    ClearSums(obj);
    std::vector<TGeoPoint *> pts = obj.Records();
    if (!pts.empty() && pts.back()->Line != 0.0)
        pts.push_back(obj.AddPoint()); // receives the end of the last side
    TakeMeasuredAngles(pts);
    LayOut(obj);
    ChainWithoutCorrections(obj);
    FinishTraverse(obj, okVis);
}

void SolveByAzimuths(TGeoObj &obj)
{
    ClearSums(obj);
    const std::vector<TGeoPoint *> pts = obj.Records();
    for (size_t i = 1; i < pts.size(); ++i) {
        pts[i]->IsprUgol = AngleBetween(pts[i - 1]->DirUgol, pts[i]->DirUgol);
        pts[i]->Ugol = pts[i]->IsprUgol;
    }
    Increments(obj);
    RoundIncrements(obj);
    SumIncrements(obj);
    ChainWithoutCorrections(obj);
    // The loop closes when its rounded increments sum to zero. Chained at
    // real coordinates (X about 6,000,000) such a loop comes back within a
    // few 1e-9 m of the first point rather than onto it, so the last point is
    // compared with the first within half the rounding step of the
    // increments: every increment is a whole number of steps, so the points
    // either coincide or lie at least one step apart.
    CloseOnRepeatedPoint(obj, 0.5 * RoundingStep());
    FinishTraverse(obj, okVis);
}

void SolveCoordinateTie(TGeoObj &obj)
{
    ClearSums(obj);
    TakeMeasuredAngles(obj.Records());
    LayOut(obj);
    CloseOnTheEndPoint(obj);
    FinishTraverse(obj, okKoor);
}

void SolveInverseProblem(TGeoObj &obj)
{
    ClearSums(obj);
    if (!obj.Closed)
        CloseOnRepeatedPoint(obj);
    const std::vector<TGeoPoint *> pts = obj.Records();
    for (TGeoPoint *p : pts) {
        p->Ugol = p->IsprUgol = p->DirUgol = p->Line = 0.0;
        p->DX = p->DY = p->IsprDX = p->IsprDY = 0.0;
    }
    const size_t n = pts.size();
    const size_t sides = obj.Closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t i = 0; i < sides; ++i) {
        TGeoPoint *p = pts[i];
        const TGeoPoint *next = pts[(i + 1) % n];
        p->DX = p->IsprDX = next->X - p->X;
        p->DY = p->IsprDY = next->Y - p->Y;
        p->Line = std::hypot(p->DX, p->DY);
        p->DirUgol = DirAngle(p->DX, p->DY);
        obj.Perimetr += p->Line;
    }
    // An angle where a side arrives and one leaves.
    for (size_t i = obj.Closed ? 0 : 1; i < sides; ++i) {
        TGeoPoint *p = pts[i];
        const TGeoPoint *prev = pts[(i + n - 1) % n];
        p->IsprUgol = AngleBetween(prev->DirUgol, p->DirUgol);
        p->Ugol = p->IsprUgol;
    }
    FinishTraverse(obj, okOgz);
}

void SolvePolarIntersection(TGeoObj &obj)
{
    ClearSums(obj);
    const bool right = Params().RightAngles;
    const std::vector<TGeoPoint *> pts = obj.Records();
    auto nextStation = [&pts](size_t from) {
        while (from < pts.size() && pts[from]->Line > 0.0)
            ++from;
        return from;
    };
    for (size_t s = nextStation(0); s < pts.size();) {
        const size_t b = nextStation(s + 1);
        if (b >= pts.size())
            break;
        const TGeoPoint &station = *pts[s];
        const TGeoPoint &orient = *pts[b];
        // The direction of the circle's zero: Alfan is the reading on the orientation point.
        const double o = DirAngle(orient.X - station.X, orient.Y - station.Y) - obj.Alfan;
        for (size_t i = s + 1; i < b; ++i) {
            TGeoPoint &p = *pts[i];
            const double d = ReduceAngle(right ? o + 360.0 - p.Ugol : o + p.Ugol);
            const double dx = plat::CheckedFinite(p.Line * std::cos(d * DegToRad));
            const double dy = plat::CheckedFinite(p.Line * std::sin(d * DegToRad));
            const double dh = p.DeltaH != 0.0f ? double(p.DeltaH) : double(Tan(p.VertUgol * DegToRad)) * p.Line;
            const double h = plat::CheckedFinite(double(station.Otmetka) + dh);
            p.DirUgol = d;
            p.IsprUgol = p.Ugol;
            p.DX = p.IsprDX = dx;
            p.DY = p.IsprDY = dy;
            p.X = station.X + dx;
            p.Y = station.Y + dy;
            p.Otmetka = float(h);
        }
        s = nextStation(b + 1);
    }
    FinishTraverse(obj, okZas);
}
