#include "plane_points.h"

#include "angles.h"

#include "platform/geo_error.h"

#include <cmath>
#include <numbers>

GroundXY PolarPoint(double X, double Y, double direction, double dist)
{
    const double a = direction * DegToRad;
    return {X + dist * std::cos(a), Y + dist * std::sin(a)};
}

double NextSideDirection(double previous, double angle, bool rightAngles)
{
    double dir = rightAngles ? previous + 540.0 - angle : previous + 180.0 + angle;
    while (dir >= 360.0)
        dir -= 360.0;
    return dir;
}

GroundXY PointSeeingSide(const GroundXY &previous, const GroundXY &next, double angle, double dist)
{
    const double b = angle * DegToRad;
    const double c = std::hypot(next.X - previous.X, next.Y - previous.Y);
    double s = std::sin(b) * plat::CheckedDiv(dist, c);
    double k = 0;
    if (s > 1) {
        k = std::trunc(s) * std::numbers::pi / 2;
        s -= std::trunc(s);
    }
    const double g = plat::CheckedAsin(s);
    const double t = std::numbers::pi - g - b - k;
    const double dir = std::numbers::pi + DirAngleRad(next.X - previous.X, next.Y - previous.Y) + t;
    return {plat::CheckedFinite(next.X + dist * std::cos(dir)), plat::CheckedFinite(next.Y + dist * std::sin(dir))};
}

GroundXY RotatePoint(double X, double Y, double cX, double cY, double alpha)
{
    const double r = std::hypot(X - cX, Y - cY);
    const double beta = DirAngle(X - cX, Y - cY);
    const GroundXY p = PolarPoint(cX, cY, beta + alpha, r);
    return {plat::CheckedFinite(p.X), plat::CheckedFinite(p.Y)};
}
