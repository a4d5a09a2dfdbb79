#pragma once
// Screen rectangles of objects and points on the plan, and the window caption
// text. Pure functions of the drawing state, so they are tested without a window.
#include "survey/geo_object.h"
#include "survey/plane_points.h"

#include <QString>

namespace geodesy {

// The ground coordinates of a point.
inline GroundXY Ground(const TGeoPoint &p) { return {p.X, p.Y}; }

// Fixed-point text of a number with `decimals` places, "." as separator.
QString Fixed(double v, int decimals);

// Rounds a screen coordinate with halves to the even neighbour; far-off
// ground points are clamped so that they never overflow an int.
int ScreenPx(double v);

// The smallest rectangle enclosing both.
ScreenRect JoinRects(const ScreenRect &a, const ScreenRect &b);

// The rectangle that covers an object's drawing with its labels: empty for an
// object without points; the circle for a circle object; otherwise the
// points' box widened by 3 pixels left and up, 80 right and 15 down (labels).
ScreenRect ObjectScreenRect(const DrawingState &d, const TGeoObj &obj);

// The box of one point with its label: 3 pixels left and up, 77 right, 12 down.
ScreenRect PointBox(const DrawingState &d, const TGeoPoint &p);

// The area around point `p` of `obj` and its two sides: its box joined with
// the box of the previous row (when not empty) and of the next row (its own
// box when that row is empty); for the last row, the cursor pixel when the
// rubber line is on. Without `obj` only the point's box.
ScreenRect PointArea(const DrawingState &d, const TGeoObj *obj, const TGeoPoint &p, bool rubberLineOn,
                     ScreenPoint cursor);

// "Объект <n> Точка <i> (<name>)" with the area and perimeter of a closed
// object, or the perimeter of an open one of several points that is not a
// point set. An object without records shows neither.
QString CaptionText(const TGeoObj &obj, int hitIndex);

} // namespace geodesy
