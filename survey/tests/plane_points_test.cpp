#include "survey/angles.h"
#include "survey/plane_points.h"

#include "platform/geo_error.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

TEST(PlanePoints, PolarPointGoesClockwiseFromNorth)
{
    struct Case {
        double direction, X, Y;
    } const cases[] = {{0, 110, 20}, {90, 100, 30}, {180, 90, 20}, {270, 100, 10}, {45, 100 + 5 * M_SQRT2, 20 + 5 * M_SQRT2}};
    for (const Case &c : cases) {
        const GroundXY p = PolarPoint(100, 20, c.direction, 10);
        EXPECT_NEAR(p.X, c.X, 1e-9) << c.direction;
        EXPECT_NEAR(p.Y, c.Y, 1e-9) << c.direction;
    }
}

TEST(PlanePoints, NextSideDirectionLeftAndRightAngles)
{
    // Arriving due east (90): a left angle of 90 leaves due north, a right
    // angle of 90 due south.
    EXPECT_DOUBLE_EQ(NextSideDirection(90, 90, false), 0.0);
    EXPECT_DOUBLE_EQ(NextSideDirection(90, 90, true), 180.0);
    // A straight line either way; two whole turns come off.
    EXPECT_DOUBLE_EQ(NextSideDirection(30, 180, false), 30.0);
    EXPECT_DOUBLE_EQ(NextSideDirection(30, 180, true), 30.0);
    EXPECT_DOUBLE_EQ(NextSideDirection(359, 0, true), 179.0);
}

TEST(PlanePoints, PointSeeingSideSeesItUnderTheAngleAtTheDistance)
{
    const GroundXY prev{0, 0}, next{0, 100};
    for (double angle : {30.0, 60.0, 90.0}) {
        const double dist = 80;
        const GroundXY p = PointSeeingSide(prev, next, angle, dist);
        EXPECT_NEAR(std::hypot(p.X - next.X, p.Y - next.Y), dist, 1e-9) << angle;
        // The angle at the point between its rays to the two ends.
        double seen = DirAngle(prev.X - p.X, prev.Y - p.Y) - DirAngle(next.X - p.X, next.Y - p.Y);
        NormAngle(seen);
        EXPECT_NEAR(std::min(seen, 360 - seen), angle, 1e-9) << angle;
    }
}

TEST(PlanePoints, PointSeeingSideRaisesOnCoincidentEndsAndInfiniteDistance)
{
    const GroundXY same{5, 5};
    EXPECT_THROW(PointSeeingSide(same, same, 60, 10), plat::GeoError);
    EXPECT_THROW(PointSeeingSide({0, 0}, {0, 1}, 60, std::numeric_limits<double>::infinity()), plat::GeoError);
}

TEST(PlanePoints, RotatePointAboutACentre)
{
    const GroundXY p = RotatePoint(110, 20, 100, 20, 90); // north of the centre, a quarter turn
    EXPECT_NEAR(p.X, 100, 1e-9);
    EXPECT_NEAR(p.Y, 30, 1e-9);
    const GroundXY c = RotatePoint(100, 20, 100, 20, 45); // the centre stays
    EXPECT_NEAR(c.X, 100, 1e-12);
    EXPECT_NEAR(c.Y, 20, 1e-12);
    EXPECT_THROW(RotatePoint(1e308, 1e308, -1e308, -1e308, 10), plat::GeoError);
}

} // namespace
