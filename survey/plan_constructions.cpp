#include "plan_constructions.h"

#include "angles.h"
#include "geo_object.h"
#include "params.h"
#include "platform/geo_error.h"
#include "triangles.h"
#include "undo.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

const char *const NoActiveObjectText = "Нет активного объекта";
const char *const WrongTriangleCountText = "Неверное количество треугольников";
const char *const TriangleErrorText = "Ошибка в треугольнике";
const char *const NoBaseLineText =
    "Объект для привязки не определен\nВыберите в объекте линию и зафиксируйте ее";
const char *const TooFewToAssembleText = "Недостаточно объектов для сборки";
const char *const AssemblyToleranceText = "Заданная в параметрах погрешность сборки\nне позволяет собрать объект";

namespace {

constexpr uint8_t FixedSegments = 8; // the fixed forms of stSegments and stObject
constexpr uint8_t FixedObject = 12;

TGeoObj &ActiveObject()
{
    TGeoObj *obj = Drawing().ActiveObj;
    if (!obj)
        throw plat::GeoError(NoActiveObjectText);
    return *obj;
}

double Distance(const TGeoPoint &a, const TGeoPoint &b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// A triangle's failure, numbered after the entry where it happened.
struct TriangleFailure {
    size_t entry;
};

TGeoPoint &Entry(std::vector<std::unique_ptr<TGeoPoint>> &e, size_t i)
{
    if (i >= e.size() || !e[i])
        throw TriangleFailure{i};
    return *e[i];
}

// Looks behind the triangle at p for one that shares a side with it (a record
// whose Line equals that side's exactly), lays that triangle's first vertex on
// the side's far end, turns `dir` back along the side and moves the triangle
// to stand right behind. Only the first shared side is taken: a second match
// would replace the direction the first one needs.
void JoinNextTriangle(std::vector<std::unique_ptr<TGeoPoint>> &e, size_t p, double &dir)
{
    for (size_t q = p; q < p + 3; ++q) {
        const size_t after = q + 1 < p + 3 ? q + 1 : p;
        const TGeoPoint &side = Entry(e, q);
        for (size_t k = p + 3; k < e.size(); ++k) {
            if (Entry(e, k).Line != side.Line)
                continue;
            const size_t t = k - k % 3; // the triangle that holds k
            for (size_t i = t; i < t + 3; ++i)
                Entry(e, i);
            std::rotate(e.begin() + std::ptrdiff_t(t), e.begin() + std::ptrdiff_t(k), e.begin() + std::ptrdiff_t(t + 3));
            const TGeoPoint &far = Entry(e, after);
            e[t]->X = far.X;
            e[t]->Y = far.Y;
            dir = DirAngleRad(side.X - far.X, side.Y - far.Y);
            std::rotate(e.begin() + std::ptrdiff_t(p + 3), e.begin() + std::ptrdiff_t(t),
                        e.begin() + std::ptrdiff_t(t + 3));
            return;
        }
    }
}

// An object taking part in an assembly, with its end records.
struct AssemblyPart {
    TGeoObj *obj;
    const TGeoPoint *first, *last;
};

} // namespace

void BuildTriangleChain()
{
    DrawingState &d = Drawing();
    TGeoObj &obj = ActiveObject();
    if (obj.Count() % 3 != 0)
        throw plat::GeoError(WrongTriangleCountText);
    SaveUndo();
    obj.BrowserEditorOff();
    auto &e = obj.DimGeo;
    double dir = obj.Alfan * DegToRad;
    for (size_t p = 0; p < e.size(); p += 3) {
        try {
            CloseTriangle(Entry(e, p), Entry(e, p + 1), Entry(e, p + 2), dir);
            JoinNextTriangle(e, p, dir);
        } catch (const TriangleFailure &f) {
            RestoreUndo();
            throw plat::GeoError(TriangleErrorText + std::to_string(f.entry / 3));
        } catch (const plat::GeoError &) {
            RestoreUndo();
            throw plat::GeoError(TriangleErrorText + std::to_string(p / 3));
        }
    }
    const bool single = obj.Count() == 3;
    obj.Closed = single;
    obj.Kind = single ? okPlain : okZas;
    obj.State = stObject;
    obj.SelectAll(1);
    d.ToolMode = tmSelect;
    obj.BrowserRefresh();
    d.view().InvalidatePoint(nullptr);
}

bool BuildRectangularPlots()
{
    DrawingState &d = Drawing();
    TGeoObj &obj = ActiveObject();
    TGeoObj *base = nullptr;
    int fixed = 0;
    for (auto &o : d.ObjList)
        if (o->State == FixedSegments) {
            base = o.get();
            ++fixed;
        }
    if (fixed != 1)
        throw plat::GeoError(NoBaseLineText);
    const std::vector<TGeoPoint *> line = base->Records();
    const auto a = std::find_if(line.begin(), line.end(), [](const TGeoPoint *p) { return p->Selected != 0; });
    if (a == line.end())
        throw plat::GeoError(NoBaseLineText);
    const TGeoPoint &A = **a;
    const TGeoPoint &B = a + 1 != line.end() ? **(a + 1) : *line.front();
    SaveUndo();
    obj.BrowserEditorOff();

    std::vector<TGeoObj *> plots;
    try {
        const double turn = Params().RightAngles ? std::numbers::pi / 2 : -std::numbers::pi / 2 + 2 * std::numbers::pi;
        double dir = DirAngleRad(B.X - A.X, B.Y - A.Y);
        double x = A.X, y = A.Y;
        double length = 0.0, depth = 0.0;
        for (TGeoPoint *dim : obj.Records()) {
            if (dim->X == 0.0)
                dim->X = length;
            if (dim->Y == 0.0)
                dim->Y = depth;
            length = dim->X;
            depth = dim->Y;
            TGeoObj *plot = d.NewObject(true);
            plots.push_back(plot);
            for (int m = 1; m <= 4; ++m) {
                const double side = m % 2 ? length : depth;
                x = plat::CheckedFinite(x + side * std::cos(dir));
                y = plat::CheckedFinite(y + side * std::sin(dir));
                TGeoPoint *corner = plot->AddPoint();
                corner->X = x;
                corner->Y = y;
                dir += turn;
            }
            plot->Closed = true;
            // The next plot begins at the far end of this one's first side.
            x = plot->Point(0)->X;
            y = plot->Point(0)->Y;
        }
        d.DeleteObject(&obj);
        d.view().ReturnToSelectTool();
    } catch (const plat::GeoError &) {
        RestoreUndo();
        for (TGeoObj *plot : plots)
            d.DeleteObject(plot);
        d.view().InvalidatePoint(nullptr);
        return false;
    }
    d.view().InvalidatePoint(nullptr);
    return true;
}

void SquareRectangle()
{
    TGeoObj &obj = ActiveObject();
    if (obj.State != stEdited)
        return;
    auto &e = obj.DimGeo;
    if (e.size() == 5 && !e[4])
        e.pop_back();
    if (e.size() != 3 && e.size() != 4)
        return;
    if (!e[0] || !e[1] || !e[2])
        return;
    SaveUndo();
    obj.BrowserEditorOff();
    TGeoPoint &A = *e[0], &B = *e[1], &C = *e[2];
    if (e.size() == 3)
        obj.AddPoint();
    else if (!e[3])
        e[3] = std::make_unique<TGeoPoint>(ZeroPoint());
    TGeoPoint &D = *e[3];

    const double s1 = Distance(A, B), s2 = Distance(B, C);
    double back = DirAngle(B.X - A.X, B.Y - A.Y) + 180.0; // from B to A
    while (back >= 360.0)
        back -= 360.0;
    double t = back + 540.0 - DirAngle(C.X - B.X, C.Y - B.Y);
    while (t >= 360.0)
        t -= 360.0;
    const double v = t > 180.0 ? back - 90.0 : back + 90.0; // the perpendicular at B on C's side
    C.X = B.X + s2 * std::cos(v * DegToRad);
    C.Y = B.Y + s2 * std::sin(v * DegToRad);
    D.X = C.X + s1 * std::cos(back * DegToRad);
    D.Y = C.Y + s1 * std::sin(back * DegToRad);
    obj.AppendPoint(A.X, A.Y);
    Drawing().view().InvalidatePoint(nullptr);
}

void AssembleObjects()
{
    DrawingState &d = Drawing();
    // Objects without records have no ends to join and take no part.
    std::vector<AssemblyPart> pending;
    for (auto &o : d.ObjList) {
        const std::vector<TGeoPoint *> recs = o->Records();
        if (o->State != stPassive && !recs.empty())
            pending.push_back({o.get(), recs.front(), recs.back()});
    }
    if (pending.size() < 2)
        throw plat::GeoError(TooFewToAssembleText);

    TGeoObj *g = d.NewObject(true);
    // Built in a deque: joins at the front cost no more than joins at the end.
    std::deque<std::unique_ptr<TGeoPoint>> recs;
    bool lastAtFront = false;
    // Copies o's records from `skip` on, last first when reversed, to the
    // end or (each at the front) to the front of the new object.
    auto take = [&](TGeoObj &o, bool reversed, bool front, size_t skip) {
        const std::vector<TGeoPoint *> from = o.Records();
        const size_t n = from.size();
        for (size_t i = skip; i < n; ++i) {
            auto copy = std::make_unique<TGeoPoint>(*from[reversed ? n - 1 - i : i]);
            if (front)
                recs.push_front(std::move(copy));
            else
                recs.push_back(std::move(copy));
        }
        for (TGeoPoint *p : from)
            p->Selected = 0;
        o.State = stPassive;
        lastAtFront = front;
    };
    take(*pending.front().obj, false, false, 0);
    pending.erase(pending.begin());

    const double tolerance = Params().AssemblyTolerance;
    double tol = tolerance;
    while (!pending.empty()) {
        // Below 10 cm the touching end points are one point and the joined one's is dropped.
        const size_t skip = tol < 0.1 ? 1 : 0;
        bool joined = false;
        for (auto it = pending.begin(); it != pending.end();) {
            TGeoObj &o = *it->obj;
            const TGeoPoint &F = *recs.front(), &L = *recs.back();
            const TGeoPoint &F2 = *it->first, &L2 = *it->last;
            if (Distance(L, F2) < tol)
                take(o, false, false, skip);
            else if (Distance(L, L2) < tol)
                take(o, true, false, skip);
            else if (Distance(F, F2) < tol)
                take(o, false, true, skip);
            else if (Distance(F, L2) < tol)
                take(o, true, true, skip);
            else {
                ++it;
                continue;
            }
            it = pending.erase(it);
            joined = true;
        }
        if (pending.empty())
            break;
        if (joined) {
            tol = tolerance;
            continue;
        }
        if (tolerance != 0.0) {
            d.DeleteObject(g);
            throw plat::GeoError(AssemblyToleranceText);
        }
        // Passes that could join nothing are skipped: the tolerance grows by
        // 1 cm a pass until it passes the nearest pair of ends.
        double nearest = INFINITY;
        const TGeoPoint &F = *recs.front(), &L = *recs.back();
        for (const AssemblyPart &part : pending)
            for (const TGeoPoint *end : {part.first, part.last})
                nearest = std::min({nearest, Distance(L, *end), Distance(F, *end)});
        do
            tol += 0.01;
        while (!(nearest < tol));
    }

    if (recs.size() > 1 && recs.front()->X == recs.back()->X && recs.front()->Y == recs.back()->Y) {
        if (lastAtFront)
            recs.pop_front();
        else
            recs.pop_back();
        g->Closed = true;
    }
    for (auto &p : recs)
        g->DimGeo.push_back(std::move(p));
    g->State = FixedObject;
    d.view().InvalidatePoint(nullptr);
}
