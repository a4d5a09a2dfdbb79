/*
 * Converts ground coordinates of objects and points to screen rectangles for repainting, and
 * builds an object's caption text. Screen x comes from ground Y and screen y from ground X, as x =
 * (Y - ViewLeft) / ViewScale and y = (ViewTop - X) / ViewScale, so X grows upward on screen. Every
 * pixel value goes through ScreenPx so that it fits an int.
 */
#include "plan_geometry.h"

#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace geodesy {

QString Fixed(double v, int decimals)
{
    return plat::Q(plat::FormatFixed(v, decimals));
}

int ScreenPx(double v)
{
    // nearbyint follows the current rounding mode, which rounds halves to even by default: 2.5
    // gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // Written as a negated comparison so that NaN, for which every comparison is false, lands in
    // the low clamp.
    if (!(r > -1e9)) // also NaN
        return -1000000000;
    if (r > 1e9)
        return 1000000000;
    return int(r);
}

ScreenRect JoinRects(const ScreenRect &a, const ScreenRect &b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

ScreenRect ObjectScreenRect(const DrawingState &d, const TGeoObj &obj)
{
    const std::vector<TGeoPoint *> pts = obj.Records();
    if (pts.empty())
        return {};
    if (obj.Kind == okCircle) {
        const TGeoPoint *c = pts.front();
        // The radius is the distance from the centre (the first record) to Fx, Fy, in pixels plus
        // one of margin; a 10 m radius at ViewScale 2 gives 6 px.
        const double r = std::hypot(obj.Fx - c->X, obj.Fy - c->Y) / d.ViewScale + 1.0;
        const double cx = (c->Y - d.ViewLeft) / d.ViewScale;
        const double cy = (d.ViewTop - c->X) / d.ViewScale;
        ScreenRect rc;
        rc.Left = ScreenPx(cx - r);
        rc.Top = ScreenPx(cy - r);
        // Right and bottom come from the rounded diameter added to the rounded left and top, not
        // from rounding each far edge on its own.
        rc.Right = rc.Left + ScreenPx(2.0 * r);
        rc.Bottom = rc.Top + ScreenPx(2.0 * r);
        return rc;
    }
    double minX = pts.front()->X, maxX = minX, minY = pts.front()->Y, maxY = minY;
    for (const TGeoPoint *p : pts) {
        minX = std::min(minX, p->X);
        maxX = std::max(maxX, p->X);
        minY = std::min(minY, p->Y);
        maxY = std::max(maxY, p->Y);
    }
    // Left uses the smallest Y and top uses the largest X because of the axis swap.
    return {ScreenPx((minY - d.ViewLeft) / d.ViewScale) - 3, ScreenPx((d.ViewTop - maxX) / d.ViewScale) - 3,
            ScreenPx((maxY - d.ViewLeft) / d.ViewScale) + 80, ScreenPx((d.ViewTop - minX) / d.ViewScale) + 15};
}

ScreenRect PointBox(const DrawingState &d, const TGeoPoint &p)
{
    const ScreenPoint s = d.ToScreen(p.X, p.Y);
    return {s.x - 3, s.y - 3, s.x + 77, s.y + 12};
}

ScreenRect PointArea(const DrawingState &d, const TGeoObj *obj, const TGeoPoint &p, bool rubberLineOn,
                     ScreenPoint cursor)
{
    ScreenRect r = PointBox(d, p);
    if (!obj)
        return r;
    int i = 0;
    // Finds p's row by pointer; when p is no row of obj, only its own box is returned.
    while (i < obj->Count() && obj->DimGeo[size_t(i)].get() != &p)
        ++i;
    if (i == obj->Count())
        return r;
    if (i > 0)
        if (const TGeoPoint *prev = obj->Point(i - 1))
            r = JoinRects(r, PointBox(d, *prev));
    if (i + 1 < obj->Count()) {
        const TGeoPoint *next = obj->Point(i + 1);
        r = JoinRects(r, PointBox(d, next ? *next : p));
    } else if (rubberLineOn) {
        // The one-pixel cursor rectangle keeps the rubber line from the last point to the cursor
        // inside the area.
        r = JoinRects(r, {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1});
    }
    return r;
}

QString CaptionText(const TGeoObj &obj, int hitIndex)
{
    QString number, name;
    // With no point at hitIndex, the number and name stay empty and the caption ends at " Точка ".
    if (const TGeoPoint *p = obj.Point(hitIndex)) {
        number = QString::number(hitIndex + 1);
        name = QStringLiteral(" (") + plat::Q(p->Nomer.utf8()) + QStringLiteral(")");
    }
    QString caption = QStringLiteral("Объект ") + QString::number(std::llabs(static_cast<long long>(obj.Number))) +
                      QStringLiteral(" Точка ") + number + name;
    const std::vector<TGeoPoint *> pts = obj.Records();
    if (pts.empty())
        return caption; // nothing to measure
    if (obj.Closed) {
        caption += QStringLiteral(" Площадь ") + Fixed(obj.CalcArea(), 4);
        caption += QStringLiteral(" Периметр ") + Fixed(obj.CalcPerimetr(), 4);
    } else if (pts.size() > 1 && obj.Kind != okZas) {
        caption += QStringLiteral(" Периметр ") + Fixed(obj.CalcPerimetr(), 4);
    }
    return caption;
}

} // namespace geodesy
