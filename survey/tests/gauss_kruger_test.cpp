#include "survey/gauss_kruger.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "proj_reference.h"

namespace {

using survey::GaussBLtoXY;
using survey::GaussXYtoBL;
using survey_test::kDeg;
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
