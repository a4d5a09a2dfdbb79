/*
 * Draws one plan object through a PlanPainter. For each non-empty row it draws the side to the
 * next row (wrapping to row 0 when Closed) unless both ends lie past one clip edge, then the
 * marker and the label from column Params().LabelField. Colours follow the object's State and bit
 * 0 of each point's Selected. A circle object adds an outline round the last point handed to the
 * marker step.
 */
#include "geo_draw.h"

#include "fields.h"
#include "params.h"

#include <cmath>

namespace {

bool IsSelected(const TGeoPoint &p)
{
    return (p.Selected & 1) != 0;
}

// Pen colour of a point or a segment in the selection states 1 to 254.
Rgb SelectionColor(uint8_t state, bool selected)
{
    if (selected && state >= 1 && state <= 3)
        return ActiveColor;
    if (selected && state >= 4 && state <= 12)
        return MarkColor;
    return PassiveColor;
}

} // namespace

std::string LabelText(const TGeoPoint &point, int field)
{
    if (field < 0 || field >= FieldCount)
        return {};
    return Columns().Field(field).DataToString(&point, field);
}

void TGeoObj::Draw(PlanPainter *canvas) const
{
    if (!canvas || Kind == okHidden)
        return;
    const DrawingState &d = Drawing();
    const PenStyle style = Kind == okRuler ? PenStyle::Dotted : PenStyle::Solid;
    // Passive and edited objects draw in one colour. Every other state colours each marker by its
    // own point, and each side as selected only when both its ends are selected.
    const bool perSegment = State != stPassive && State != stEdited;
    const Rgb objectColor = State == stEdited ? ActiveColor : PassiveColor;
    const bool marks = Kind != okNoMarks;
    const int field = Params().LabelField;
    const int n = Count();

    const TGeoPoint *centre = nullptr;
    auto marker = [&](const TGeoPoint &p, ScreenPoint at) {
        centre = &p;
        if (!marks)
            return;
        canvas->Marker(at, perSegment ? SelectionColor(State, IsSelected(p)) : objectColor);
        canvas->Label({at.x + 4, at.y}, LabelText(p, field));
    };

    for (int i = 0; i < n; ++i) {
        const TGeoPoint *p = DimGeo[size_t(i)].get();
        if (!p)
            continue;
        const ScreenPoint ps = d.ToScreen(p->X, p->Y);
        const int next = i + 1 < n ? i + 1 : (Closed ? 0 : -1);
        const TGeoPoint *q = next >= 0 ? DimGeo[size_t(next)].get() : nullptr;
        if (!q) {
            marker(*p, ps); // the end of an open line, or before an empty row: no clip test
            continue;
        }
        // Both ends beyond the same edge of the clip window, or a side of no length.
        if ((p->X > d.ClipXMax && q->X > d.ClipXMax) || (p->X < d.ClipXMin && q->X < d.ClipXMin) ||
            (p->Y > d.ClipYMax && q->Y > d.ClipYMax) || (p->Y < d.ClipYMin && q->Y < d.ClipYMin) ||
            (p->X == q->X && p->Y == q->Y))
            continue;
        // okZas objects draw no sides, only their markers.
        if (Kind != okZas) {
            const Rgb color = perSegment ? SelectionColor(State, IsSelected(*p) && IsSelected(*q)) : objectColor;
            canvas->Line(ps, d.ToScreen(q->X, q->Y), color, style);
        }
        // A clipped or zero-length side also skips the marker of p, because the continue above
        // comes first.
        marker(*p, ps);
    }

    if (Kind == okCircle && centre) {
        // Radius in pixels is the ground distance from the centre to (Fx, Fy) divided by ViewScale
        // (ground units per pixel). For example, 50 at scale 0.5 gives 100.
        const double r = std::hypot(Fx - centre->X, Fy - centre->Y) / d.ViewScale;
        const double rounded = std::nearbyint(r);
        // Keeps the int conversion in range; a NaN radius fails this test as well.
        if (rounded < 1e9) {
            const Rgb color = perSegment ? SelectionColor(State, IsSelected(*centre)) : objectColor;
            canvas->Circle(d.ToScreen(centre->X, centre->Y), int(rounded), color, style);
        }
    }
}
