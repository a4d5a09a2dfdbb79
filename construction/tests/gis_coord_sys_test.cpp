#include "construction/coord_systems.h"
#include "construction/gis_coord_sys.h"

#include <gtest/gtest.h>

using namespace construction;

TEST(GisClause, SystemsZonesAndUnitsFromTheClause)
{
    struct Case {
        const char *clause;
        int system;
        bool trap;
        int unit;
        double zone;
        double l0;
    } cases[] = {
        // Gauss-Krueger 1942 zone 7: the sheet-corner item applies.
        {"Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 (GK зона 7, Пулково 1942)", csGK, true, 1, 7, 39},
        // Kilometres: meridian and zone are still read, the false easting taken to metres.
        {"Earth Projection 8, 1001, \"km\", 39, 0, 1, 7500, 0 (GK зона 7, Пулково 1942)", csGK, true, 1000, 7, 39},
        // District D and V carry their own false easting offsets.
        {"Earth Projection 8, 1001, \"m\", 41.95, 0, 1, 7250000, -9214.69 1963_D3 зона 7", csD, false, 1, 7, 41.95},
        {"Earth Projection 8, 1001, \"m\", 44.95, 0, 1, 2300000, -9214.69 1963_V3 зона 2", csV, false, 1, 2, 44.95},
        {"Earth Projection 8, 1001, \"m\", 39, 0, 1, 13500000, 0 GK 1942_3 зона 13", csGK3, false, 1, 13, 39},
        // The zone is not rounded.
        {"Earth Projection 8, 1001, \"m\", 21, 0, 1, 4400000, 0 1963_W6 зона 4", csW, false, 1, 3.9, 21},
        {"Earth Projection 1, 1001 Долгота / Широта", csLatLong, false, 1, 0, 0},
        // "GK зона" without the datum names no system.
        {"Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 GK зона 7", csPlan, false, 1, 0, 0},
        {"NonEarth Units \"km\"", csPlan, false, 1000, 0, 0},
        // A later test wins over an earlier one.
        {"1963_L3 зона 1963_D3 зона Долгота / Широта", csLatLong, false, 1, 0, 0},
    };
    for (const Case &c : cases) {
        const GisClause r = ParseCoordSys(c.clause);
        EXPECT_EQ(r.System, c.system) << c.clause;
        EXPECT_EQ(r.Trap, c.trap) << c.clause;
        EXPECT_EQ(r.UnitFactor, c.unit) << c.clause;
        EXPECT_NEAR(r.Zone, c.zone, 1e-9) << c.clause;
        EXPECT_NEAR(r.L0, c.l0, 1e-12) << c.clause;
    }
}

TEST(GisClause, ZoneLinesBecomeItemsAndClauses)
{
    auto z = ParseZoneLine("\"GK зона 7\", 8, 1001, 7, 39, 0, 1, 7500000, 0");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->Name, "GK зона 7");
    // Two blanks between "Projection" and "8".
    EXPECT_EQ(z->Clause, "Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0");

    EXPECT_FALSE(ParseZoneLine("\"Долгота / Широта\", 1, 1001"));
    EXPECT_FALSE(ParseZoneLine(""));

    // The clause keeps at most 100 characters of the line.
    const std::string tail(200, '9');
    auto longLine = ParseZoneLine("\"GK зона 8\", 8, 1001, 7, 45, 0, 1, 8500000, " + tail);
    ASSERT_TRUE(longLine);
    EXPECT_EQ(longLine->Clause.size(), std::string("Earth Projection ").size() + 100);
}

TEST(GisClause, ZonePickReadsMeridianAndZone)
{
    struct Case {
        const char *clause;
        double zone, l0;
    } cases[] = {
        {"Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0", 7, 39},
        {"Earth Projection  8, 1001, 7, 41.95, 0, 1, 7250000, -9214.69", 7, 41.95},
        {"Earth Projection  8, 1001, 7, 44.95, 0, 1, 2300000, -9214.69", 2, 44.95},
        {"Earth Projection  8, 1001, 7, 75, 0, 1, 13500000, 0", 13, 75},
        {kNonEarthClause, 0, 0},
        {kEarthClause, 0, 0},
    };
    for (const Case &c : cases) {
        double zone = -1, l0 = -1;
        ZoneOfClause(c.clause, zone, l0);
        EXPECT_EQ(zone, c.zone) << c.clause;
        EXPECT_NEAR(l0, c.l0, 1e-12) << c.clause;
    }
}
