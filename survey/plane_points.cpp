/*
 * Locates plan points from a start point, a direction and a distance. PolarPoint is the base step:
 * the other functions work out a direction, usually with DirAngle on coordinate differences, and
 * then call it. PointSeeingSide and RotatePoint pass each coordinate through plat::CheckedFinite,
 * so they throw before the caller stores anything.
 */
#include "plane_points.h"

#include "angles.h"

#include "platform/geo_error.h"

#include <cmath>
#include <numbers>

GroundXY PolarPoint(double X, double Y, double direction, double dist)
{
    // X takes the cosine and Y the sine because X points north and Y east, so PolarPoint(0, 0, 90,
    // 10) gives about (0, 10).
    const double a = direction * DegToRad;
    return {X + dist * std::cos(a), Y + dist * std::sin(a)};
}

double NextSideDirection(double previous, double angle, bool rightAngles)
{
    // Example: arriving at 30 with an angle of 90 gives 30 + 540 - 90 = 480, which becomes 120
    // when measured to the right, and 30 + 180 + 90 = 300 when measured to the left.
    double dir = rightAngles ? previous + 540.0 - angle : previous + 180.0 + angle;
    while (dir >= 360.0)
        dir -= 360.0;
    return dir;
}

GroundXY PointSeeingSide(const GroundXY &previous, const GroundXY &next, double angle, double dist)
{
    const double b = angle * DegToRad;
    const double c = std::hypot(next.X - previous.X, next.Y - previous.Y);
    // Law of sines: the sine of the angle at the new point is sin(angle) x dist / |side|;
    // CheckedDiv throws if the side has zero length.
    double s = std::sin(b) * plat::CheckedDiv(dist, c);
    double k = 0;
    if (s > 1) {
        // Example: s = 1.3 gives k = pi/2 and leaves s = 0.3 for the arcsine.
        k = std::trunc(s) * std::numbers::pi / 2;
        s -= std::trunc(s);
    }
    const double g = plat::CheckedAsin(s);
    // t is the triangle's third angle; adding it to the back direction of the side (pi + its
    // direction) turns the ray from `next` towards the new point.
    const double t = std::numbers::pi - g - b - k;
    const double dir = std::numbers::pi + DirAngleRad(next.X - previous.X, next.Y - previous.Y) + t;
    return {plat::CheckedFinite(next.X + dist * std::cos(dir)), plat::CheckedFinite(next.Y + dist * std::sin(dir))};
}

GroundXY RotatePoint(double X, double Y, double cX, double cY, double alpha)
{
    const double r = std::hypot(X - cX, Y - cY);
    const double beta = DirAngle(X - cX, Y - cY);
    // The point keeps its distance r from the centre, and its direction from the centre grows by
    // alpha.
    const GroundXY p = PolarPoint(cX, cY, beta + alpha, r);
    return {plat::CheckedFinite(p.X), plat::CheckedFinite(p.Y)};
}

GroundXY PolarEntryPoint(const GroundXY *previous, const GroundXY &last, double angle, double dist,
                         bool rightAngles)
{
    // A null `previous` marks the object's first side, where `angle` is taken as the direction
    // itself.
    const double dir =
        previous ? NextSideDirection(DirAngle(last.X - previous->X, last.Y - previous->Y), angle, rightAngles) : angle;
    return PolarPoint(last.X, last.Y, dir, dist);
}

GroundXY PointOnLine(const GroundXY &from, const GroundXY &towards, double dist)
{
    return PolarPoint(from.X, from.Y, DirAngle(towards.X - from.X, towards.Y - from.Y), dist);
}

GroundXY ParallelMove(const GroundXY &A, const GroundXY &other, const GroundXY &click, double dist)
{
    const double toClick = DirAngle(click.X - A.X, click.Y - A.Y);
    const double side = DirAngle(A.X - other.X, A.Y - other.Y);
    // Example: other (0,0), A (10,0), click (5,5) gives side 0 and toClick 135, so t = 405 - 360 =
    // 45, and A moves to the east side, where the click is.
    double t = side + 540.0 - toClick;
    while (t >= 360.0)
        t -= 360.0;
    return PolarPoint(A.X, A.Y, t < 180.0 ? side + 90.0 : side + 270.0, dist);
}

GroundXY AlongSideMove(const GroundXY &A, const GroundXY &previous, const GroundXY &next, const GroundXY &click,
                       double dist)
{
    const double toA = std::hypot(A.X - click.X, A.Y - click.Y);
    // Both sums add toA, so the choice depends only on which neighbour is nearer the click.
    const double s1 = std::hypot(previous.X - click.X, previous.Y - click.Y) + toA;
    const double s2 = std::hypot(next.X - click.X, next.Y - click.Y) + toA;
    return PointOnLine(A, s2 > s1 ? previous : next, dist);
}

GroundXY AwayFromPointMove(const GroundXY &A, const GroundXY &N, double dist)
{
    return PolarPoint(A.X, A.Y, DirAngle(A.X - N.X, A.Y - N.Y), dist);
}

double TurnOntoRay(const GroundXY &centre, const GroundXY &nearest, const GroundXY &click)
{
    // Both directions point back towards the centre, so each is off by 180 degrees and the
    // difference equals that of the outward rays.
    return DirAngle(centre.X - click.X, centre.Y - click.Y) - DirAngle(centre.X - nearest.X, centre.Y - nearest.Y);
}
