#include "survey/gauss_kruger.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "proj_reference.h"

namespace {

using survey_test::kDeg;

// The conversions written out step by step, every value and
// every elementary function in extended precision, with the exact artanh.
void StepwiseBLtoXY(long double B, long double l, long double &x, long double &y)
{
    const long double s = sinl(B), c = cosl(B), s2 = s * s;
    const long double phi = B - s * c * (66934216 + 372834 * s2 + 2624 * s2 * s2) * 0.00001L * 0.00001L;
    const long double xi = atanl(sinl(phi) / cosl(phi) / cosl(l));
    const long double eta = atanhl(cosl(phi) * sinl(l));
    const long double ep = expl(2 * eta), em = expl(-2 * eta);
    const long double sh2 = (ep - em) / 2, ch2 = (ep + em) / 2;
    const long double sh4 = 2 * sh2 * ch2, ch4 = 1 + 2 * sh2 * sh2;
    const long double sh6 = sh2 * ch4 + sh4 * ch2, ch6 = ch2 * ch4 + sh2 * sh4;
    const long double s2x = sinl(2 * xi), c2x = cosl(2 * xi);
    const long double s4x = 2 * s2x * c2x, c4x = 1 - 2 * s2x * s2x;
    const long double s6x = s2x * c4x + s4x * c2x, c6x = c2x * c4x - s2x * s4x;
    x = 6367558.4968L * xi + 5333.5419L * s2x * ch2 + 4.84339L * s4x * ch4 + 0.007622L * s6x * ch6;
    y = 6367558.4968L * eta + 5333.5419L * c2x * sh2 + 4.84339L * c4x * sh4 + 0.007622L * c6x * sh6;
}

void StepwiseXYtoBL(long double X, long double Y, long double &B, long double &l)
{
    const long double inv = 1 / 6367558.4968L, xi = X * inv, eta = Y * inv;
    const long double s2x = sinl(2 * xi), c2x = cosl(2 * xi);
    const long double s4x = 2 * s2x * c2x, c4x = 1 - 2 * s2x * s2x;
    const long double s6x = s2x * c4x + s4x * c2x, c6x = c2x * c4x - s2x * s4x;
    const long double sh2 = (expl(2 * eta) - expl(-2 * eta)) / 2, ch2 = sqrtl(1 + sh2 * sh2);
    const long double sh4 = 2 * sh2 * ch2, ch4 = 1 + 2 * sh2 * sh2;
    const long double sh6 = sh2 * ch4 + sh4 * ch2, ch6 = ch2 * ch4 + sh2 * sh4;
    const long double xi1 = xi - (8376121 * s2x * ch2 + 590.42L * s4x * ch4 + 1.68L * s6x * ch6) * 1e-10L;
    const long double eta1 = eta - (8376121 * c2x * sh2 + 590.42L * c4x * sh4 + 1.68L * c6x * sh6) * 1e-10L;
    const long double sh = (expl(eta1) - expl(-eta1)) / 2, ch = (expl(eta1) + expl(-eta1)) / 2;
    const long double s = sinl(xi1) / ch;
    l = atanl(sh / cosl(xi1));
    const long double cs = sqrtl(1 - s * s);
    B = atanl(s / cs) + s * cs * (67385254 - 531245 * s * s + 5645 * s * s * s * s) * 1e-10L;
}

// The routines reorder the computation for speed; they must not move a
// result by more than a few units in its last place (a few nanometres).
TEST(GaussKruger, MatchesTheStepwiseComputation)
{
    double worstPlane = 0, worstAngle = 0;
    for (double b = -75; b <= 75; b += 2.5)
        for (double l = -9; l <= 9; l += 0.75) {
            double X = 0, Y = 0;
            survey::GaussBLtoXY(X, Y, b * kDeg, l * kDeg);
            long double x = 0, y = 0;
            StepwiseBLtoXY(b * kDeg, l * kDeg, x, y);
            worstPlane = std::max({worstPlane, std::fabs(double(X - x)), std::fabs(double(Y - y))});
            double B = 0, L = 0;
            survey::GaussXYtoBL(B, L, X, Y);
            long double rb = 0, rl = 0;
            StepwiseXYtoBL(X, Y, rb, rl);
            worstAngle = std::max({worstAngle, std::fabs(double(B - rb)), std::fabs(double(L - rl))});
        }
    EXPECT_LT(worstPlane, 5e-9);   // metres
    EXPECT_LT(worstAngle, 1.5e-15);  // radians: 10 nm on the ground
}

using survey::GaussBLtoXY;
using survey::GaussXYtoBL;
using survey_test::TransverseMercator;

TEST(GaussKruger, KnownPoints)
{
    struct Row {
        double b, l, X, Y;
    } const rows[] = {
        {55, 3, 6101455.312, 191955.601},
        // Exact artanh; the polynomial stand-in put this easting 2.3 mm further east.
        {45, 3, 4989413.221, 236544.591},
        {55, 0, 6097337.192, 0.0},
        // West of the axial meridian (the stand-in was 10 cm off here: -139480.088).
        {60, -2.5, 6656825.024, -139480.191},
    };
    for (const Row &r : rows) {
        double X = 0, Y = 0;
        GaussBLtoXY(X, Y, r.b * kDeg, r.l * kDeg);
        EXPECT_NEAR(X, r.X, 0.0006) << r.b << " " << r.l;
        EXPECT_NEAR(Y, r.Y, 0.0006) << r.b << " " << r.l;
    }
}

TEST(GaussKruger, SymmetricAboutTheAxialMeridian)
{
    // West of the axial meridian the easting is the mirror of the east side.
    for (double b : {40.0, 60.0, 72.0})
        for (double l : {0.5, 2.5, 4.0}) {
            double Xe = 0, Ye = 0, Xw = 0, Yw = 0;
            GaussBLtoXY(Xe, Ye, b * kDeg, l * kDeg);
            GaussBLtoXY(Xw, Yw, b * kDeg, -l * kDeg);
            EXPECT_NEAR(Xw, Xe, 1e-6);
            EXPECT_NEAR(Yw, -Ye, 1e-6);
            double B = 0, L = 0;
            GaussXYtoBL(B, L, Xw, Yw);
            EXPECT_NEAR(L / kDeg, -l, 1e-9);
        }
}

// Against an exact transverse Mercator, and back, over the zones' latitudes
// and up to 4 degrees either side of the axial meridian. The latitude series
// of the inverse leaves up to 2e-8 degree (about 2 mm) in B; the longitude
// comes back within 1e-9 degree.
TEST(GaussKruger, AgreesWithTransverseMercatorAndInvertsItself)
{
    TransverseMercator tm(39, 7500000, 0);
    ASSERT_TRUE(tm.ok());
    double worstPlane = 0, worstB = 0, worstL = 0;
    for (double b = 30; b <= 75.001; b += 1.5)
        for (double l = -4; l <= 4.001; l += 0.5) {
            double X = 0, Y = 0;
            GaussBLtoXY(X, Y, b * kDeg, l * kDeg);
            double refX = 0, refY = 0;
            tm.Forward(b, 39 + l, refX, refY);
            worstPlane = std::max({worstPlane, std::fabs(X - refX), std::fabs(Y + 7500000 - refY)});
            double B = 0, L = 0;
            GaussXYtoBL(B, L, X, Y);
            worstB = std::max(worstB, std::fabs(B / kDeg - b));
            worstL = std::max(worstL, std::fabs(L / kDeg - l));
        }
    EXPECT_LT(worstPlane, 0.001);
    EXPECT_LT(worstB, 2.5e-8);
    EXPECT_LT(worstL, 1e-9);
}

TEST(GaussKruger, EightByteFormStaysWithinAMillimetre)
{
    for (double l : {-3.0, 0.0, 2.0}) {
        double X = 0, Y = 0, Xd = 0, Yd = 0;
        GaussBLtoXY(X, Y, 58 * kDeg, l * kDeg);
        GaussBLtoXY(Xd, Yd, 58 * kDeg, l * kDeg, survey::GaussPrecision::Double);
        EXPECT_NEAR(Xd, X, 1e-6);
        EXPECT_NEAR(Yd, Y, 1e-6);
        double B = 0, L = 0;
        GaussXYtoBL(B, L, Xd, Yd, survey::GaussPrecision::Double);
        EXPECT_NEAR(B / kDeg, 58, 2.5e-8);
        EXPECT_NEAR(L / kDeg, l, 1e-9);
    }
}

TEST(RecalcZoneToZone, SameZoneLeavesThePointInPlace)
{
    // Both sides of the axial meridian alike, out to 140 km: the easting stays,
    // the northing moves by the inverse latitude series' 1.1 mm at most.
    for (double y : {-140000.0, -60000.0, 0.0, 60000.0, 140000.0}) {
        const double X = 6650000, Y = 7000000 + 500000 + y;
        double NX = 0, NY = 0;
        survey::RecalcZoneToZone(7, 7, X, Y, 0, 500000, 0, 500000, 39 * kDeg, 39 * kDeg, NX, NY);
        EXPECT_NEAR(NX, X, 0.0015) << y;
        EXPECT_NEAR(NY, Y, 1e-4) << y;
    }
}

TEST(RecalcZoneToZone, CarriesThePointIntoTheNeighbouringZone)
{
    // 55 N, 41.5 E: near the east edge of zone 7, west of zone 8's meridian.
    TransverseMercator zone7(39, 7500000, 0), zone8(45, 8500000, 0);
    double X7 = 0, Y7 = 0, X8 = 0, Y8 = 0;
    zone7.Forward(55, 41.5, X7, Y7);
    zone8.Forward(55, 41.5, X8, Y8);
    // A conditional origin on each side.
    const double srcX0 = 120, srcY0 = 500000, dstX0 = -35, dstY0 = 300000;
    double NX = 0, NY = 0;
    survey::RecalcZoneToZone(7, 8, X7 + srcX0, Y7, srcX0, srcY0, dstX0, dstY0,
                             39 * kDeg, 45 * kDeg, NX, NY);
    EXPECT_NEAR(NX, X8 + dstX0, 0.002);
    EXPECT_NEAR(NY, Y8 - 500000 + dstY0, 0.001);
}

} // namespace
