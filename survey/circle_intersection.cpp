#include "circle_intersection.h"

#include "angles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Circle {
    TGeoObj *obj;
    double x, y, r;
};

// Whether a point at distances a and b from the centres of circles of radii
// r1 and r2 lies within max(2 cm, 1 % of the smaller radius) of each circle.
bool NearBoth(double r1, double r2, double a, double b)
{
    const double bound = std::max(0.02, 0.01 * std::min(r1, r2));
    return std::fabs(a - r1) <= bound && std::fabs(b - r2) <= bound;
}

} // namespace

bool IntersectCircles(DrawingState &drawing, double &X, double &Y)
{
    std::vector<Circle> circles;
    for (auto &o : drawing.ObjList)
        if (o->Kind == okCircle && o->Count() == 1 && o->Point(0)) {
            const TGeoPoint &c = *o->Point(0);
            circles.push_back({o.get(), c.X, c.Y, std::hypot(o->Fx - c.X, o->Fy - c.Y)});
        }
    const size_t n = circles.size();
    if (n < 2)
        return false;

    double sumX = 0.0, sumY = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Circle &c1 = circles[i], &c2 = circles[(i + 1) % n];
        const double dx = c2.x - c1.x, dy = c2.y - c1.y;
        const double d = std::hypot(dx, dy);
        if (d == 0.0)
            return false;
        const double u = (c1.r * c1.r + d * d - c2.r * c2.r) * 0.5 / d; // along the centre line
        const double h2 = c1.r * c1.r - u * u;
        // Crossing circles give two points, one on each side of the centre
        // line. Circles that fall short of meeting (apart, or one inside the
        // other, as measured distances with small errors do) give their point
        // on the centre line itself, u from this centre: the root of |h2|
        // would put it off the line by about the root of r1 times the gap.
        // That point stands for the circles only while it lies near both;
        // circles that miss each other by more than measuring noise have no
        // common point, and the click leaves them as they are.
        if (h2 < 0.0 && !NearBoth(c1.r, c2.r, std::fabs(u), std::fabs(u - d)))
            return false;
        double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
        // The click to the left of the line from this centre to the next takes the left point.
        double w = DirAngle(X - c1.x, Y - c1.y) + 360.0 - DirAngle(dx, dy);
        while (w >= 360.0)
            w -= 360.0;
        if (w > 180.0)
            h = -h;
        sumX += c1.x + (u * dx - h * dy) / d;
        sumY += c1.y + (u * dy + h * dx) / d;
    }
    const double x = sumX / double(n), y = sumY / double(n);
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    X = x;
    Y = y;
    for (const Circle &c : circles)
        drawing.DeleteObject(c.obj);
    return true;
}
