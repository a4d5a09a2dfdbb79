/*
 * Checks the plane-point routines on ground coordinates where X points north, Y points east, and
 * directions run clockwise from north in degrees. Each test builds a small hand-checked geometry
 * and compares the result to 1e-9, so every expected value can be traced by hand. PointSeeingSide
 * results are checked back through DirAngle and NormAngle. TurnOntoRay results are checked by
 * feeding the returned angle to RotatePoint. Failing inputs are expected to raise plat::GeoError.
 */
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
        // Centre (100, 20) and distance 10: X gains 10·cos(direction) and Y gains
        // 10·sin(direction), so direction 90 lands at (100, 30) and 45 adds 5√2 to both.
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
    // A right angle of 0 arriving at 359 gives 359 + 540 - 0 = 899, and taking off 720 leaves 179.
    EXPECT_DOUBLE_EQ(NextSideDirection(359, 0, true), 179.0);
}

TEST(PlanePoints, PointSeeingSideSeesItUnderTheAngleAtTheDistance)
{
    const GroundXY prev{0, 0}, next{0, 100};
    for (double angle : {30.0, 60.0, 90.0}) {
        const double dist = 80;
        const GroundXY p = PointSeeingSide(prev, next, angle, dist);
        // The required distance is measured from next, not from prev.
        EXPECT_NEAR(std::hypot(p.X - next.X, p.Y - next.Y), dist, 1e-9) << angle;
        // The angle at the point between its rays to the two ends.
        double seen = DirAngle(prev.X - p.X, prev.Y - p.Y) - DirAngle(next.X - p.X, next.Y - p.Y);
        NormAngle(seen);
        // The test does not fix which side of the segment the point falls on, so the angle is
        // accepted either way round.
        EXPECT_NEAR(std::min(seen, 360 - seen), angle, 1e-9) << angle;
    }
}

TEST(PlanePoints, PointSeeingSideRaisesOnCoincidentEndsAndInfiniteDistance)
{
    const GroundXY same{5, 5};
    EXPECT_THROW(PointSeeingSide(same, same, 60, 10), plat::GeoError);
    // Both calls must raise GeoError: equal ends leave no side to see, and an infinite distance
    // gives no finite point.
    EXPECT_THROW(PointSeeingSide({0, 0}, {0, 1}, 60, std::numeric_limits<double>::infinity()), plat::GeoError);
}

TEST(PlanePoints, RotatePointAboutACentre)
{
    // A positive angle turns clockwise here, taking a point due north of the centre to due east of
    // it.
    const GroundXY p = RotatePoint(110, 20, 100, 20, 90); // north of the centre, a quarter turn
    EXPECT_NEAR(p.X, 100, 1e-9);
    EXPECT_NEAR(p.Y, 30, 1e-9);
    const GroundXY c = RotatePoint(100, 20, 100, 20, 45); // the centre stays
    EXPECT_NEAR(c.X, 100, 1e-12);
    EXPECT_NEAR(c.Y, 20, 1e-12);
    // Both coordinate differences reach 2e308, beyond the range of double, and the call must raise
    // GeoError instead of returning a point.
    EXPECT_THROW(RotatePoint(1e308, 1e308, -1e308, -1e308, 10), plat::GeoError);
}

// Ground points compared to a millimetre's millionth.
void ExpectAt(const GroundXY &p, double X, double Y, const char *what)
{
    EXPECT_NEAR(p.X, X, 1e-9) << what;
    EXPECT_NEAR(p.Y, Y, 1e-9) << what;
}

TEST(PlanePoints, PolarEntryTakesTheAngleFromTheArrivingSide)
{
    // Arriving due north from (90, 20) at (100, 20).
    const GroundXY prev{90, 20}, last{100, 20};
    const struct Case {
        const GroundXY *previous;
        double angle;
        bool right;
        double X, Y;
        const char *what;
    } cases[] = {
        {nullptr, 90, true, 100, 30, "first side: the angle is the direction (east)"},
        {nullptr, 180, false, 90, 20, "first side, south"},
        {&prev, 90, true, 100, 30, "right angle 90: 0 + 540 - 90 = 90, east"},
        {&prev, 90, false, 100, 10, "left angle 90: 0 + 180 + 90 = 270, west"},
        {&prev, 180, true, 110, 20, "straight on either way: north"},
        {&prev, 180, false, 110, 20, "straight on, left angles"},
    };
    for (const Case &c : cases)
        ExpectAt(PolarEntryPoint(c.previous, last, c.angle, 10, c.right), c.X, c.Y, c.what);
}

TEST(PlanePoints, PointOnLineAndAwayFromAPoint)
{
    // A 3-4-5 triangle: 10 m along (3, 4) is (6, 8).
    ExpectAt(PointOnLine({0, 0}, {3, 4}, 10), 6, 8, "towards (3, 4)");
    // The direction (-3, -4) has length 5, so 10 m along it adds (-6, -8) to (1, 1).
    ExpectAt(PointOnLine({1, 1}, {-2, -3}, 10), -5, -7, "towards (-2, -3) from (1, 1)");
    ExpectAt(PointOnLine({1, 1}, {4, 5}, 0), 1, 1, "no distance");
    // Away from N is along the line from N through A.
    ExpectAt(AwayFromPointMove({0, 0}, {0, -5}, 2), 0, 2, "N to the west: moves east");
    // The unit vector from N towards A is (-0.6, -0.8); moving 2 along it gives the expected
    // point.
    ExpectAt(AwayFromPointMove({0, 0}, {3, 4}, 2), -1.2, -1.6, "N at (3, 4): moves to (-1.2, -1.6)");
}

TEST(PlanePoints, ParallelMoveGoesSquareOffTheSideTowardsTheClick)
{
    const struct Case {
        GroundXY other, click;
        double X, Y;
        const char *what;
    } cases[] = {
        // The side arrives at A = (0, 0) heading north.
        {{-10, 0}, {5, 5}, 0, 2, "click east of a northward side"},
        {{-10, 0}, {5, -5}, 0, -2, "click west of it"},
        {{-10, 0}, {-5, 3}, 0, 2, "click east, behind A"},
        // Heading east.
        {{0, -10}, {3, 1}, 2, 0, "click north of an eastward side"},
        {{0, -10}, {-3, 1}, -2, 0, "click south of it"},
    };
    // The shift is always 2 m square to the side, towards whichever side of the line the click
    // lies on; where the click sits along the side does not matter, as the "behind A" case shows.
    for (const Case &c : cases)
        ExpectAt(ParallelMove({0, 0}, c.other, c.click, 2), c.X, c.Y, c.what);
}

TEST(PlanePoints, AlongSideMoveGoesTowardsTheNeighbourNearerTheClick)
{
    const GroundXY A{0, 0}, previous{10, 0}, next{0, 10};
    ExpectAt(AlongSideMove(A, previous, next, {1, 8}, 3), 0, 3, "click near next");
    ExpectAt(AlongSideMove(A, previous, next, {8, 1}, 3), 3, 0, "click near previous");
    ExpectAt(AlongSideMove(A, previous, next, {5, 5}, 3), 0, 3, "as far from both: towards next");
}

TEST(PlanePoints, TurnOntoRayBringsTheNearestPointOntoTheClicksRay)
{
    const struct Case {
        GroundXY centre, nearest, click;
        double alpha, X, Y;
    } cases[] = {
        {{0, 0}, {10, 0}, {0, 10}, 90, 0, 10},
        {{0, 0}, {10, 0}, {0, -5}, -90, 0, -10},
        {{100, 20}, {100, 30}, {90, 20}, -270, 90, 20}, // a quarter turn, as -270
    };
    for (const Case &c : cases) {
        const double alpha = TurnOntoRay(c.centre, c.nearest, c.click);
        // The third case expects exactly -270, so the returned angle is not folded into a half
        // turn; RotatePoint still takes it to the same place as +90.
        EXPECT_NEAR(alpha, c.alpha, 1e-12);
        const GroundXY turned = RotatePoint(c.nearest.X, c.nearest.Y, c.centre.X, c.centre.Y, alpha);
        ExpectAt(turned, c.X, c.Y, "turned onto the ray");
    }
}

} // namespace
