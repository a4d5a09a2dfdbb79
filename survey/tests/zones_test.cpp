#include "survey/zones.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "proj_reference.h"

namespace {

using survey_test::kDeg;
using survey_test::TransverseMercator;

TEST(Zones, DistrictDFindsItsZone)
{
    double zone = 0, X = 0, Y = 0;
    survey::GeoToPlaneD(zone, X, Y, 0, 59.9 * kDeg, 57.0 * kDeg);
    EXPECT_EQ(zone, 7);
    EXPECT_NEAR(X, 6628389.830, 0.0006);
    // Exact artanh; the polynomial stand-in gave 1.5 mm more (7275186.032).
    EXPECT_NEAR(Y, 7275186.0305, 0.0006);

    double B = 0, l = 0, L0 = 0;
    survey::PlaneToGeoD(B, l, L0, X, Y);
    EXPECT_DOUBLE_EQ(L0, 56.55);
    EXPECT_NEAR(l / kDeg, 0.45, 1e-9);
    EXPECT_NEAR(B / kDeg, 59.9, 2.5e-8);
}

TEST(Zones, ReferenceMeridianAndForcedZone)
{
    // l counted from Ref = 40: the same point as the absolute 41.5.
    double zone = 0, X = 0, Y = 0, zoneAbs = 0, Xa = 0, Ya = 0;
    survey::GeoToPlaneGK(zone, X, Y, 40, 55 * kDeg, 1.5 * kDeg);
    survey::GeoToPlaneGK(zoneAbs, Xa, Ya, 0, 55 * kDeg, 41.5 * kDeg);
    EXPECT_EQ(zone, 7);
    EXPECT_NEAR(X, Xa, 1e-6);
    EXPECT_NEAR(Y, Ya, 1e-6);

    // A non-zero zone is used as given, even outside the point's own zone.
    double forced = 8;
    survey::GeoToPlaneGK(forced, X, Y, 0, 55 * kDeg, 41.5 * kDeg);
    EXPECT_EQ(forced, 8);
    EXPECT_EQ(std::trunc(Y * 1e-6), 8);
    EXPECT_LT(Y, 8500000);
}

// Every zone system against the transverse Mercator built from its constants.
TEST(Zones, EverySystemAgreesWithTransverseMercator)
{
    struct Row {
        const char *name;
        survey::ZoneSystem sys;
        double b, l;  // a point inside the system's area, degrees
    } const rows[] = {
        {"GK", survey::kZoneGK, 55.7517, 37.6178},   {"GK3", survey::kZoneGK3, 52.3, 40.4},
        {"W", survey::kZoneW, 62.0, 73.9},           {"W3", survey::kZoneW3, 61.2, 66.1},
        {"L", survey::kZoneL, 66.5, 85.2},           {"L3", survey::kZoneL3, 68.0, 80.0},
        {"D", survey::kZoneD, 59.9, 57.0},           {"V", survey::kZoneV, 60.1, 64.4},
    };
    for (const Row &r : rows) {
        double zone = 0, X = 0, Y = 0;
        survey::GeoToPlane(r.sys, zone, X, Y, 0, r.b * kDeg, r.l * kDeg);
        const double axial = survey::AxialMeridian(r.sys, zone);
        EXPECT_LE(std::fabs(r.l - axial), r.sys.width / 2.0 + 1e-9) << r.name;
        TransverseMercator tm(axial, zone * 1e6 + r.sys.falseEasting, -r.sys.northingOffset);
        ASSERT_TRUE(tm.ok());
        double refX = 0, refY = 0;
        tm.Forward(r.b, r.l, refX, refY);
        EXPECT_NEAR(X, refX, 0.001) << r.name;
        EXPECT_NEAR(Y, refY, 0.001) << r.name;

        double B = 0, l = 0, L0 = 0;
        survey::PlaneToGeo(r.sys, B, l, L0, X, Y);
        EXPECT_DOUBLE_EQ(L0, axial) << r.name;
        EXPECT_NEAR(B / kDeg, r.b, 2.5e-8) << r.name;
        EXPECT_NEAR(l / kDeg + L0, r.l, 1e-9) << r.name;
    }
}

TEST(Zones, ZoneAndAxialMeridianRules)
{
    struct Row {
        survey::ZoneSystem sys;
        double L, zone, axial;
    } const rows[] = {
        {survey::kZoneGK, 39.5, 7, 39},
        {survey::kZoneGK3, 40.4, 13, 39},
        {survey::kZoneL3, 80.0, 1, 80.48333333333},
        {survey::kZoneD, 57.0, 7, 56.55},
        // A longitude less than one zone west of zone 1 truncates into zone 1.
        {survey::kZoneW, 56.0, 1, 60.05},
        // The construction program's 3-degree zones pair up on the 6-degree meridian.
        {survey::ProgramForm(survey::kZoneW3), 58.05, 1, 60.05},
        {survey::ProgramForm(survey::kZoneW3), 61.05, 2, 60.05},
        {survey::ProgramForm(survey::kZoneW3), 64.05, 3, 66.05},
    };
    for (const Row &r : rows) {
        const double zone = survey::ZoneOfLongitude(r.sys, r.L);
        EXPECT_EQ(zone, r.zone) << r.L;
        EXPECT_NEAR(survey::AxialMeridian(r.sys, zone), r.axial, 1e-12) << r.L;
    }
}

} // namespace
