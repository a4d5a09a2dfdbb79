#include "construction/coord_systems.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/geo_error.h"
#include "projection/kvotel.h"

namespace {

using namespace construction;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The four zone settings a caller keeps between conversions.
struct Settings {
    double fromZone = 0, fromL0 = 0, toZone = 0, toL0 = 0;
};

void Convert(int from, int to, Settings &s, double &X, double &Y)
{
    ConvertBetweenSystems(from, to, s.fromZone, s.fromL0, s.toZone, s.toL0, X, Y);
}

TEST(ConvertBetweenSystems, GaussKruegerBetweenZones)
{
    // 55 N, 41.5 E in zone 7.
    double zone7 = 7, X7 = 0, Y7 = 0;
    survey::GeoToPlaneGK(zone7, X7, Y7, 0, 55 * kDeg, 41.5 * kDeg);

    // The source zone comes from Y; FromZone only decides whether to convert.
    Settings s{6, 0, 8, 0};
    double X = X7, Y = Y7;
    Convert(csGK, csGK, s, X, Y);
    double zone8 = 8, X8 = 0, Y8 = 0;
    survey::GeoToPlaneGK(zone8, X8, Y8, 0, 55 * kDeg, 41.5 * kDeg);
    EXPECT_NEAR(X, X8, 2e-3);
    EXPECT_NEAR(Y, Y8, 1e-3);
    EXPECT_EQ(s.fromL0, 39);
    EXPECT_EQ(s.toZone, 8);

    // Equal zones: the point is not touched at all.
    Settings same{7, 0, 7, 0};
    X = 1234.5678;
    Y = 9876.54321;
    Convert(csGK, csGK, same, X, Y);
    EXPECT_EQ(X, 1234.5678);
    EXPECT_EQ(Y, 9876.54321);
}

TEST(ConvertBetweenSystems, SameSystemWithAnOpenZoneTakesThePointsOwn)
{
    // Source and destination alike with the destination zone 0: each point is
    // left exactly as it is, and the zone of the first becomes the destination's.
    struct Row {
        int system;
        double fromZone;
        double X, Y;
        double zone;
    } const rows[] = {
        {csGK, 7, 6212345.678, 7412345.678, 7},
        {csD, 8, 6600000.25, 8250000.5, 8},
        {csGK3, 0, 5800000.5, 13499999.75, 0}, // both zones open: nothing happens at all
    };
    for (const Row &r : rows) {
        Settings s{r.fromZone, 33, 0, 44};
        for (double dy : {0.0, 350.0}) {
            double X = r.X + dy, Y = r.Y - dy;
            Convert(r.system, r.system, s, X, Y);
            EXPECT_EQ(X, r.X + dy) << r.system;
            EXPECT_EQ(Y, r.Y - dy) << r.system;
            EXPECT_EQ(s.toZone, r.zone) << r.system;
        }
        EXPECT_EQ(s.fromL0, 33) << r.system;
        EXPECT_EQ(s.toL0, 44) << r.system;
    }
}

TEST(ConvertBetweenSystems, FirstPointFixesTheDestinationZone)
{
    Settings s{0, 0, 0, 25};
    double X = 55, Y = 39.5;
    Convert(csLatLong, csGK, s, X, Y);
    EXPECT_EQ(s.toZone, 7);
    EXPECT_EQ(s.toL0, 0);  // a latitude/longitude source counts from Greenwich
    EXPECT_EQ(std::trunc(Y * 1e-6), 7);

    // A later point east of 42 degrees stays in zone 7.
    X = 55;
    Y = 43.0;
    Convert(csLatLong, csGK, s, X, Y);
    EXPECT_EQ(s.toZone, 7);
    double zone = 7, Xe = 0, Ye = 0;
    survey::GeoToPlaneGK(zone, Xe, Ye, 0, 55 * kDeg, 43.0 * kDeg);
    EXPECT_NEAR(X, Xe, 1e-6);
    EXPECT_NEAR(Y, Ye, 1e-6);
}

TEST(ConvertBetweenSystems, ZoneRulesOfTheDistricts)
{
    struct Row {
        int system;
        double b, l;
        double zone, axial;
    } const rows[] = {
        {csGK3, 52, 40.4, 13, 39},
        {csL3, 68, 80.0, 1, 80.48333333333},
        {csW, 62, 56.0, 1, 60.05},
        {csD, 59.9, 57.0, 7, 56.55},
        {csV, 60.1, 64.4, 6, 64.03333333333},
    };
    for (const Row &r : rows) {
        Settings s;
        double X = r.b, Y = r.l;
        Convert(csLatLong, r.system, s, X, Y);
        EXPECT_EQ(s.toZone, r.zone) << r.system;
        // And back, which reports the axial meridian of the point's zone.
        Settings back{s.toZone, 0, 0, 0};
        Convert(r.system, csLatLong, back, X, Y);
        EXPECT_NEAR(back.fromL0, r.axial, 1e-9) << r.system;
        EXPECT_NEAR(X, r.b, 2.5e-8) << r.system;
        EXPECT_NEAR(Y, r.l, 1e-9) << r.system;
    }
}

TEST(ConvertBetweenSystems, DistrictDFalseEasting)
{
    // Easting 8250000: zone 8, on its axial meridian 35.55 + 24.
    Settings s;
    double X = 6600000, Y = 8250000;
    Convert(csD, csLatLong, s, X, Y);
    EXPECT_DOUBLE_EQ(s.fromL0, 59.55);
    EXPECT_NEAR(Y, 59.55, 1e-12);
}

TEST(ConvertBetweenSystems, LocalProjectionThroughGeodetic)
{
    Settings s;
    double X = 61.5, Y = 77.25;
    Convert(csLatLong, csQXD, s, X, Y);
    double Xq = 0, Yq = 0;
    kvotel::cBL_XYre(61.5 * kDeg, 77.25 * kDeg, Xq, Yq, kvotel::QxdForm::Construction);
    EXPECT_EQ(X, Xq);
    EXPECT_EQ(Y, Yq);

    // QXD to a zone system and back to latitude/longitude.
    Settings toGK;
    Convert(csQXD, csGK, toGK, X, Y);
    EXPECT_EQ(toGK.toZone, 13);
    Settings toGeo{13, 0, 0, 0};
    Convert(csGK, csLatLong, toGeo, X, Y);
    EXPECT_NEAR(X, 61.5, 2.5e-8);
    EXPECT_NEAR(Y, 77.25, 2e-9);
}

TEST(ConvertBetweenSystems, NoConversionWithoutTwoSystems)
{
    const int pairs[][2] = {{csPlan, csGK}, {csGK, csPlan}, {-1, csGK}, {csGK, -1},
                            {csQXD, csQXD}, {csLatLong, csLatLong}, {11, csGK}, {csGK, 11}};
    for (const auto &p : pairs) {
        Settings s{1, 2, 3, 4};
        double X = 6500000.25, Y = 7400000.5;
        Convert(p[0], p[1], s, X, Y);
        EXPECT_EQ(X, 6500000.25);
        EXPECT_EQ(Y, 7400000.5);
        EXPECT_EQ(s.fromL0, 2);
        EXPECT_EQ(s.toL0, 4);
    }
}

TEST(ConvertBetweenSystems, NonFiniteResultIsRefusedAndThePointKept)
{
    Settings s;
    double X = NAN, Y = 30;
    EXPECT_THROW(Convert(csLatLong, csGK, s, X, Y), plat::GeoError);
    EXPECT_TRUE(std::isnan(X));
    EXPECT_EQ(Y, 30);
}

TEST(CoordSystems, CaptionsInListOrder)
{
    EXPECT_STREQ(CoordSystemCaption(csPlan), "План - схема");
    EXPECT_STREQ(CoordSystemCaption(csD), "Система 63 г, (3 градусная) район D");
    EXPECT_STREQ(CoordSystemCaption(csLatLong), "Широта / Долгота ");
    EXPECT_EQ(CoordSystemCaption(kCoordSystemCount), nullptr);
    EXPECT_EQ(ZoneSystemOf(csQXD), nullptr);
    EXPECT_EQ(ZoneSystemOf(csL3)->origin, 77.48333333333);
}

} // namespace
