/*
 * Builds slope hatching from the active object. A detached copy is measured by the inverse
 * problem, then a walk steps along its sides at the spacing. For each stroke the walk appends
 * foot, tip and foot again to a new object, and it adds a marked vertex copy at each side change.
 * The walk keeps the remaining perimeter R, the side index k and the position p along that side.
 */
#include "slope_hatching.h"

#include "angles.h"
#include "geo_object.h"
#include "traverse_variants.h"

#include "platform/geo_error.h"

#include <cmath>

namespace {

// The direction of side k of `line` and the direction of its strokes, both
// in radians; false when the line has no side k.
bool SideDirections(const TGeoObj &line, const std::vector<TGeoPoint *> &pts, size_t k, SlopeSide side,
                    double &along, double &across)
{
    // A closed line counts its closing side, from the last point back to the first; the caller
    // ensures at least two points.
    const size_t sides = line.Closed ? pts.size() : pts.size() - 1;
    if (k >= sides)
        return false;
    const double dir = pts[k]->DirUgol;
    // For example, a side at 300 degrees with left strokes gives 570, reduced to 210.
    double stroke = dir + (side == SlopeSide::Right ? 90.0 : 270.0);
    if (stroke >= 360.0)
        stroke -= 360.0;
    along = dir * DegToRad;
    across = stroke * DegToRad;
    return true;
}

void Append(TGeoObj &obj, double X, double Y)
{
    TGeoPoint *p = obj.AddPoint();
    p->X = X;
    p->Y = Y;
}

} // namespace

void CheckSlopeStrokes(const SlopeStrokes &strokes)
{
    if (!(strokes.spacing > 0.0))
        throw plat::GeoError("Не задан шаг между штрихами");
    if (strokes.longLength == 0.0)
        throw plat::GeoError("Не задана длина большого штриха");
    if (strokes.shortLength == 0.0)
        throw plat::GeoError("Не задана длина малого штриха");
}

TGeoObj *BuildSlopeHatching(const SlopeStrokes &strokes)
{
    DrawingState &d = Drawing();
    const TGeoObj *active = d.ActiveObj;
    if (!active)
        throw plat::GeoError("Нет активного объекта");
    const std::vector<TGeoPoint *> original = active->Records();
    if (original.size() < 2)
        throw plat::GeoError("Недостаточно точек");
    CheckSlopeStrokes(strokes);

    // The sides are measured on a copy: the inverse problem rewrites the
    // measured lengths and directions and the kind of what it solves.
    std::unique_ptr<TGeoObj> line = d.NewDetached();
    line->Closed = active->Closed;
    for (const TGeoPoint *p : original)
        *line->AddPoint() = *p;
    SolveInverseProblem(*line);
    const std::vector<TGeoPoint *> pts = line->Records();

    TGeoObj *H = d.NewObject(true);
    H->Kind = okPlain;
    H->Closed = false;

    const double s = strokes.spacing;
    // R drops one spacing per stroke, so the walk stops once no more than a spacing remains: a 10
    // m perimeter at 2 m spacing gives 4 strokes.
    double R = line->CalcPerimetr();
    size_t k = 0;
    // The first stroke stands one spacing past the first vertex, not on it.
    double p = s;
    double along = 0.0, across = 0.0;
    bool longStroke = true;
    SideDirections(*line, pts, k, strokes.side, along, across);
    while (R > s) {
        const TGeoPoint &V = *pts[k];
        const double fX = V.X + p * std::cos(along), fY = V.Y + p * std::sin(along);
        Append(*H, fX, fY);
        const double length = longStroke ? strokes.longLength : strokes.shortLength;
        longStroke = !longStroke;
        Append(*H, fX + length * std::cos(across), fY + length * std::sin(across));
        Append(*H, fX, fY);
        R -= s;
        p += s;
        // The excess carries over: a 5 m side at 2 m spacing has strokes at 2 and 4, then p = 6
        // moves to the next side at 1.
        if (p > V.Line) {
            ++k;
            p -= V.Line;
            if (!SideDirections(*line, pts, k, strokes.side, along, across))
                break;
            TGeoPoint *corner = H->AddPoint();
            *corner = *original[k];
            corner->Otmetka = 1.0f;
        }
    }
    if (H->Count() == 0) {
        d.DeleteObject(H);
        return nullptr;
    }
    return H;
}
