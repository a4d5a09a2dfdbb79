#include "share_division.h"

#include "angles.h"
#include "geo_object.h"
#include "geometry.h"
#include "params.h"
#include "undo.h"

#include "platform/geo_error.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// How far the reference line lies outside the parcel, metres.
constexpr double ReferenceOffset = 100000.0;
// A parcel within this of the target is the last share, square metres.
constexpr double LastShareTolerance = 1.0;
// The trimmed part's area is this close to the target, square metres.
constexpr double AreaTolerance = 0.001;
// The part and the remainder may differ from the parcel by this share of
// its area (rounding only).
constexpr double AreaBalanceTolerance = 1e-7;
constexpr double FirstStep = 0.001;   // first step of the cut line, metres
constexpr double SmallestStep = 1e-6; // below this the share cannot be fitted

struct Point2 {
    double X = 0.0, Y = 0.0;
};

Point2 At(const TGeoPoint &p) { return {p.X, p.Y}; }

Point2 Along(Point2 p, double dist, double dir) { return {p.X + dist * std::cos(dir), p.Y + dist * std::sin(dir)}; }

// The point where the line a1-a2 crosses the line b1-b2; false when they do
// not cross.
bool Cross(Point2 &out, Point2 a1, Point2 a2, Point2 b1, Point2 b2)
{
    return IntersectLines(out.X, out.Y, false, a1.X, a1.Y, a2.X, a2.Y, b1.X, b1.Y, b2.X, b2.Y, false);
}

// Restores the hectare setting on every way out of a run.
class HectaresOff {
public:
    HectaresOff() : saved_(Params().AreaInHectares) { Params().AreaInHectares = false; }
    ~HectaresOff() { Params().AreaInHectares = saved_; }
    HectaresOff(const HectaresOff &) = delete;
    HectaresOff &operator=(const HectaresOff &) = delete;

private:
    bool saved_;
};

class Division {
public:
    Division(TGeoObj &parcel, double target) : d_(Drawing()), parcel_(parcel), S_(target) {}

    void SetUp();
    void Start();
    // The part around the start vertex whose area first exceeds the target;
    // nullptr when no such part can be built.
    TGeoObj *Grow();
    // Fits the part to the target and cuts it out of the parcel; false when
    // the cut line cannot be fitted.
    bool Trim(TGeoObj &part);

private:
    int n() const { return parcel_.Count(); }
    int Next(int i) const { return i + 1 < n() ? i + 1 : 0; }
    int Prev(int i) const { return i > 0 ? i - 1 : n() - 1; }
    TGeoPoint &Vertex(int i) const { return *parcel_.DimGeo[size_t(i)]; }
    // Distance of a point from the reference line, metres.
    double Distance(Point2 p) const
    {
        const double dx = ref2_.X - ref1_.X, dy = ref2_.Y - ref1_.Y;
        return std::fabs((p.X - ref1_.X) * dy - (p.Y - ref1_.Y) * dx) / std::hypot(dx, dy);
    }
    // The parallel to the chosen side through p, as two points.
    Point2 OnParallel(Point2 p) const { return Along(p, 1000.0, side_); }
    // Moves the cut ends g and h along their boundary lines (through p2 and
    // p1) onto the cut line shifted by `dist` outward (negative: inward).
    void MoveCut(Point2 &g, Point2 &h, Point2 p1, Point2 p2, double dist) const;

    DrawingState &d_;
    TGeoObj &parcel_;
    double S_;
    double side_ = 0.0;   // direction of the chosen side, inward is side_ + pi/2 (radians)
    Point2 ref1_, ref2_;  // the reference line, parallel to the side, outside the parcel
    double extent_ = 0.0; // diagonal of the parcel's bounding box, metres
};

void Division::SetUp()
{
    const int hit = d_.HitIndex;
    const Point2 P = At(Vertex(hit)), Q = At(Vertex(Next(hit)));
    const double dir = DirAngleRad(Q.X - P.X, Q.Y - P.Y);
    ref1_ = Along(P, -ReferenceOffset, dir);
    ref2_ = Along(P, ReferenceOffset, dir);

    Point2 c, lo = At(Vertex(0)), hi = lo;
    for (const auto &v : parcel_.DimGeo) {
        c.X += v->X;
        c.Y += v->Y;
        lo = {std::min(lo.X, v->X), std::min(lo.Y, v->Y)};
        hi = {std::max(hi.X, v->X), std::max(hi.Y, v->Y)};
    }
    c.X /= n();
    c.Y /= n();
    extent_ = std::hypot(hi.X - lo.X, hi.Y - lo.Y);

    Point2 foot = P;
    IntersectLines(foot.X, foot.Y, true, c.X, c.Y, 0.0, 0.0, ref1_.X, ref1_.Y, ref2_.X, ref2_.Y, false);
    const double inward = DirAngleRad(c.X - foot.X, c.Y - foot.Y);
    side_ = inward + 3.0 * Pi / 2.0;
    const double outward = side_ + 3.0 * Pi / 2.0;
    ref1_ = Along(ref1_, ReferenceOffset, outward);
    ref2_ = Along(ref2_, ReferenceOffset, outward);
}

void Division::Start()
{
    double best = 10000000.0;
    int taken = d_.HitIndex;
    for (int i = 0; i < n(); ++i) {
        const double dist = Distance(At(Vertex(i)));
        if (dist <= best) {
            best = dist;
            taken = i;
        }
    }
    parcel_.SelectAll(0);
    Vertex(taken).Selected = 1;
    d_.HitIndex = taken;
}

TGeoObj *Division::Grow()
{
    int l = Prev(d_.HitIndex), r = Next(d_.HitIndex);
    TGeoObj *part = nullptr;
    for (;;) {
        for (const auto &v : parcel_.DimGeo)
            v->Mark = 0;
        if (part)
            d_.DeleteObject(part);
        part = d_.NewObject(true);
        part->Kind = okPlain;
        part->Closed = true;
        // From l forward to r; when they have met, once round the parcel.
        auto append = [part](const TGeoPoint &v) {
            TGeoPoint *p = part->AddPoint();
            p->X = v.X;
            p->Y = v.Y;
        };
        append(Vertex(l));
        for (int i = Next(l);; i = Next(i)) {
            append(Vertex(i));
            if (i == r)
                break;
            Vertex(i).Mark = 1;
        }
        TGeoPoint &first = *part->DimGeo.front();
        TGeoPoint &last = *part->DimGeo.back();
        first.Selected = last.Selected = 1;

        const bool met = l == r;
        if (!met) {
            if (Distance(At(first)) > Distance(At(last))) {
                Point2 x;
                if (Cross(x, At(*part->DimGeo[1]), At(first), At(last), OnParallel(At(last)))) {
                    first.X = x.X;
                    first.Y = x.Y;
                } else {
                    first = last;
                }
                r = Next(r);
            } else {
                Point2 x;
                if (Cross(x, At(*part->DimGeo[size_t(part->Count() - 2)]), At(last), At(first),
                          OnParallel(At(first)))) {
                    last.X = x.X;
                    last.Y = x.Y;
                }
                l = Prev(l);
            }
        }
        if (part->CalcArea() > S_)
            return part;
        if (met) {
            // The whole parcel is not larger than the target: nothing to cut.
            d_.DeleteObject(part);
            return nullptr;
        }
    }
}

void Division::MoveCut(Point2 &g, Point2 &h, Point2 p1, Point2 p2, double dist) const
{
    const double outward = side_ + 3.0 * Pi / 2.0;
    const Point2 g2 = Along(g, dist, outward);
    // Cut ends closer than a millimetre no longer give the cut's direction.
    const Point2 h2 = std::hypot(g.X - h.X, g.Y - h.Y) < 0.001 ? OnParallel(g2) : Along(h, dist, outward);
    Point2 x;
    if (Cross(x, g, p2, g2, h2))
        g = x;
    if (Cross(x, h, p1, g2, h2))
        h = x;
}

bool Division::Trim(TGeoObj &part)
{
    const int m = part.Count();
    TGeoPoint &gRec = *part.DimGeo.back();
    TGeoPoint &hRec = *part.DimGeo.front();
    const Point2 p1 = At(*part.DimGeo[1]);
    const Point2 p2 = At(*part.DimGeo[size_t(m - 2)]);
    // The ends coincide when the part went once round the parcel. They are
    // not pulled apart: an end off its boundary line would leave a sliver of
    // the parcel in neither the part nor the remainder. MoveCut lays the cut
    // along the side until they separate.
    Point2 g = At(gRec), h = At(hRec);
    auto store = [&] {
        gRec.X = g.X;
        gRec.Y = g.Y;
        hRec.X = h.X;
        hRec.Y = h.Y;
    };

    // First estimate: the strip the cut must travel to take off F - S is
    // taken as a trapezoid whose width runs linearly from the cut (L1) to the
    // segment p1-p2 (L2) at height u, so that it takes t L1 + (L2 - L1) t² / 2u.
    // For a part of four points this is the part itself; for longer parts it
    // follows the sides next to the cut. The root is written in the form that
    // stays exact when L1 = L2 (a rectangle: t = (F - S) / L1) and never takes
    // the root of a negative number; an estimate that does not bring the area
    // closer to S is not taken.
    double F = part.CalcArea();
    const double L1 = std::hypot(g.X - h.X, g.Y - h.Y);
    const double L2 = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
    if (L2 > 0.0) {
        const double u = std::fabs((g.X - p1.X) * (p2.Y - p1.Y) - (g.Y - p1.Y) * (p2.X - p1.X)) / L2;
        const double A = L2 - L1, B = 2.0 * u * L1, C = -2.0 * u * (F - S_);
        const double D = B * B - 4.0 * A * C;
        if (D >= 0.0 && std::sqrt(D) + B != 0.0) {
            const double t = -2.0 * C / (std::sqrt(D) + B);
            const Point2 savedG = g, savedH = h;
            if (std::isfinite(t)) {
                MoveCut(g, h, p1, p2, t);
                store();
                const double estimated = part.CalcArea();
                if (std::fabs(estimated - S_) < std::fabs(F - S_)) {
                    F = estimated;
                } else {
                    g = savedG;
                    h = savedH;
                    store();
                }
            }
        }
    }

    // Refinement: the cut line walks towards the target in steps of w, each
    // pass turning back with a smaller step once the target is passed.
    double w = FirstStep;
    for (int pass = 0; std::fabs(F - S_) >= AreaTolerance; ++pass) {
        if (pass > 10000)
            return false;
        const bool shrink = F > S_;
        double travelled = 0.0;
        while (std::fabs(F - S_) >= AreaTolerance) {
            const Point2 savedG = g, savedH = h;
            MoveCut(g, h, p1, p2, shrink ? w : -w);
            store();
            const double moved = part.CalcArea();
            if (shrink ? !(moved < F) : !(moved > F)) {
                // The wrong way (or no change at all): back, with half the step.
                g = savedG;
                h = savedH;
                store();
                w /= 2.0;
                if (w < SmallestStep)
                    return false;
                continue;
            }
            F = moved;
            travelled += w;
            if (travelled > 2.0 * extent_ + 1.0)
                return false;
            if (shrink ? F <= S_ : F >= S_)
                break;
        }
        w /= 1.1;
    }

    // Cut out: the cut's ends go in before the part's vertices, which leave.
    auto &dim = parcel_.DimGeo;
    const auto firstMarked = std::find_if(dim.begin(), dim.end(), [](const auto &v) { return v->Mark == 1; });
    if (firstMarked == dim.end())
        return false;
    auto copy = [](const TGeoPoint &src) {
        auto p = std::make_unique<TGeoPoint>(src);
        p->Selected = 1;
        return p;
    };
    const auto at = dim.insert(firstMarked, copy(hRec));
    dim.insert(at + 1, copy(gRec));
    std::erase_if(dim, [](const auto &v) { return v->Mark == 1; });
    return true;
}

// Drops the empty rows of the parcel, keeping HitIndex on the same record.
void DropEmptyRows(TGeoObj &parcel)
{
    DrawingState &d = Drawing();
    int hit = 0;
    for (int i = 0; i < d.HitIndex; ++i)
        hit += parcel.DimGeo[size_t(i)] ? 1 : 0;
    std::erase_if(parcel.DimGeo, [](const auto &v) { return !v; });
    d.HitIndex = hit;
}

} // namespace

TGeoObj &DivisionParcel()
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.ActiveObj;
    if (!obj)
        throw plat::GeoError("Нет активного объекта");
    if (!obj->Closed)
        throw plat::GeoError("Активный объект не замкнут");
    if (obj->State != stSegments || !obj->Point(d.HitIndex))
        throw plat::GeoError("В объекте для привязки должна быть выбрана линия");
    return *obj;
}

ShareTarget DivisionTarget(const TGeoObj &parcel, double area, double count, double cutOff)
{
    ShareTarget t;
    if (cutOff != 0.0) {
        t.area = cutOff;
        t.single = true;
    } else {
        t.area = area;
        if (t.area == 0.0 && count != 0.0 && count == std::trunc(count))
            t.area = parcel.CalcArea() / count;
    }
    if (Params().AreaInHectares)
        t.area *= 10000.0;
    if (!(t.area > 0.0) || !std::isfinite(t.area))
        throw plat::GeoError("Ошибка в задании площади");
    return t;
}

DivisionEnd DivideParcel(const ShareTarget &target, const std::function<bool(int part)> &partMade)
{
    DrawingState &d = Drawing();
    TGeoObj &parcel = DivisionParcel();
    const HectaresOff hectaresOff;
    const size_t objectsBefore = d.ObjList.size();
    parcel.BrowserEditorOff();
    SaveUndo();
    // The snapshot holds no empty rows either, so HitIndex is kept as an
    // index without them.
    DropEmptyRows(parcel);
    const int32_t savedHit = d.HitIndex;
    for (const auto &v : parcel.DimGeo)
        v->Mark = 0;

    auto undo = [&] {
        while (d.ObjList.size() > objectsBefore)
            d.DeleteObject(d.ObjList.back().get());
        RestoreUndo();
        d.HitIndex = savedHit;
    };
    DivisionEnd end = DivisionEnd::Done;
    try {
        Division division(parcel, target.area);
        division.SetUp();
        for (int k = 1;; ++k) {
            const double A = parcel.CalcArea();
            if (std::fabs(A - target.area) < LastShareTolerance || A < target.area)
                break;
            division.Start();
            TGeoObj *part = division.Grow();
            // A cut line that crosses the parcel's boundary more than twice
            // (a concave parcel) can leave a part and a remainder that
            // overlap or hold more than the parcel did: such a cut is not
            // kept.
            if (!part || !division.Trim(*part) ||
                std::fabs(A - part->CalcArea() - parcel.CalcArea()) > AreaBalanceTolerance * (1.0 + A)) {
                end = DivisionEnd::Failed;
                break;
            }
            parcel.BrowserRefresh();
            if (!partMade(k)) {
                end = DivisionEnd::Aborted;
                break;
            }
            if (target.single)
                break;
        }
    } catch (...) {
        undo();
        throw;
    }
    if (end != DivisionEnd::Done)
        undo();
    return end;
}
