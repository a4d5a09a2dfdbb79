/*
 * Builds an offset copy of the selected sides of the active object and appends it to the held
 * object. Each offset side adds two new points to the held object. `Join` then cuts consecutive
 * offset sides at their lines' intersection and marks each cut side's start with `Otmetka` -1. A
 * final pass erases the marked rows, looking only at rows added by this call.
 */
#include "offset_line.h"

#include "angles.h"
#include "geo_object.h"
#include "geometry.h"
#include "old_formats.h"

#include <cmath>

namespace {

// The two points of one offset side, both held by HeldObj.
struct Side {
    TGeoPoint *start;
    TGeoPoint *end;
};

// The construction program keeps the records' coordinates in 6-byte reals
// and uses its older geometry routines.
struct OffsetRules {
    bool program;
    double keep(double v) const { return program ? RoundToReal48(v) : v; }
    GeometryForm geometry() const { return program ? GeometryForm::Program : GeometryForm::Main; }
    long double slopeTolerance() const { return program ? 0.000001L : 0.0001L; }
};

// Cuts side `a` and side `b` at the intersection of their lines: a's end moves
// there and b's start is marked for removal.
void Join(const Side &a, const Side &b, const OffsetRules &rules)
{
    double x = 0.0, y = 0.0;
    if (IntersectLines(x, y, false, a.start->X, a.start->Y, a.end->X, a.end->Y,
                       b.start->X, b.start->Y, b.end->X, b.end->Y, false,
                       rules.slopeTolerance())) {
        a.end->X = rules.keep(x);
        a.end->Y = rules.keep(y);
        // The start is only marked here, not erased, because the next `Join` still reads it as
        // `a.start`.
        b.start->Otmetka = -1.0f;
    }
}

} // namespace

void BuildOffsetLine(int direction, double placement, double distance)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.ActiveObj;
    TGeoObj *held = d.HeldObj;
    if (!obj || !held || obj == held)
        return;
    if (obj->State == 8)
        obj->State = stSegments;
    else if (obj->State == 12)
        obj->State = stObject;
    const bool whole = obj->State == stObject && obj->Closed;
    const OffsetRules rules{d.Form == ObjectModelForm::Program};

    std::vector<const TGeoPoint *> pts;
    for (const TGeoPoint *p : obj->Records())
        pts.push_back(p);
    if (pts.size() < 2)
        return;
    // The closing side takes part through a copy of the first record.
    TGeoPoint firstCopy = *pts.front();
    if (whole)
        pts.push_back(&firstCopy);

    // Rows from this index on are the new ones, so the removal pass leaves earlier rows untouched.
    const int firstNew = held->Count();
    std::vector<Side> sides;
    auto offsetSide = [&](const TGeoPoint &p, const TGeoPoint &q) {
        // A side with an unselected end adds nothing. The sides on either side of that gap are
        // still neighbours in `sides`, so they are joined.
        if (!p.Selected || !q.Selected)
            return;
        const double a = DirAngle(q.X - p.X, q.Y - p.Y, rules.geometry());
        // For example, a = 30 with placement 180 gives b = 210. With a = 300 it gives 570, which
        // wraps to 210.
        double b = a + 90.0 + placement;
        while (b >= 360.0)
            b -= 360.0;
        const double len = std::hypot(q.X - p.X, q.Y - p.Y);
        TGeoPoint *p1 = held->AddPoint();
        p1->X = rules.keep(p.X + distance * std::cos(b * DegToRad));
        p1->Y = rules.keep(p.Y + distance * std::sin(b * DegToRad));
        TGeoPoint *p2 = held->AddPoint();
        // p2 is p1 moved by the side's length along a, so p1->p2 keeps the direction of p->q.
        p2->X = rules.keep(p1->X + len * std::cos(a * DegToRad));
        p2->Y = rules.keep(p1->Y + len * std::sin(a * DegToRad));
        sides.push_back({p1, p2});
    };
    const int n = int(pts.size());
    if (direction >= 0)
        for (int i = 0; i + 1 < n; ++i)
            offsetSide(*pts[size_t(i)], *pts[size_t(i) + 1]);
    else
        for (int i = n - 1; i > 0; --i)
            offsetSide(*pts[size_t(i)], *pts[size_t(i) - 1]);

    if (sides.size() <= 1)
        return;
    for (size_t k = 0; k + 1 < sides.size(); ++k)
        Join(sides[k], sides[k + 1], rules);
    if (whole)
        Join(sides.back(), sides.front(), rules);

    auto &rows = held->DimGeo;
    // Walks backwards so each erase leaves the rows still to be checked in place.
    for (int i = int(rows.size()) - 1; i >= firstNew; --i)
        if (rows[size_t(i)] && rows[size_t(i)]->Otmetka != 0.0f)
            rows.erase(rows.begin() + i);
    held->AutoInc();
}
