// Points of the GIS's tables handed to the construction window one by one:
// shifted and converted (mode 3) or carried by the key (mode 4); the key grid
// pre-filled from the current object for a recalculation by key.
#include "construction/builder_model.h"
#include "construction/coord_systems.h"
#include "construction/node_key_rows.h"
#include "construction/recalc_key.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>
#include <optional>

using namespace construction;

namespace {

constexpr const char *kGk7 = "Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 (GK зона 7, Пулково 1942)";
constexpr const char *kGk7Km = "Earth Projection 8, 1001, \"km\", 39, 0, 1, 7500, 0 (GK зона 7, Пулково 1942)";
constexpr const char *kPlan = "NonEarth Units \"m\"";
constexpr const char *kPlanKm = "NonEarth Units \"km\"";

// A GIS that takes what it is sent and answers when the test says.
struct TakingHost : BuilderHost {
    std::uint32_t ids = 0;
    std::uint32_t Execute(const std::string &) override { return ++ids; }
};

class TablePointTest : public ::testing::Test {
protected:
    TakingHost host;
    BuilderModel m{&host};
    void SetUp() override { m.CreateState(); }
    void TearDown() override { m.FreeState(); }
};

} // namespace

TEST_F(TablePointTest, ModeThreeShiftsConvertsAndGivesBackInTheGisUnits)
{
    struct Case {
        const char *what;
        const char *clause; // the GIS's system, the source
        int dest;
        double shiftX, shiftY;
        bool swap;
        double x, y;         // as the GIS hands it over
        double outX, outY;   // as it goes back
    };
    const Case cases[] = {
        {"plan to plan", kPlan, csPlan, 10, -5, false, 1000, 2000, 1010, 1995},
        {"kilometres: the shift is in metres", kPlanKm, csPlan, 10, -5, false, 1, 2, 1.01, 1.995},
        {"X and Y exchanged", kPlan, csPlan, 10, -5, true, 1000, 2000, 1995, 1010},
        // The shifted point lies on the axial meridian 39 of zone 7, on the equator.
        {"into latitude and longitude", kGk7, csLatLong, 10, -5, false, -10, 7500005, 0, 39},
        {"the same in kilometres", kGk7Km, csLatLong, 10, -5, false, -0.01, 7500.005, 0, 0.039},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m.Source = -1;
        m.Dest = -1;
        m.SetCoordSys(c.clause);
        m.Dest = c.dest;
        m.DZone = 0;
        m.DL0 = 0;
        m.ShiftX = c.shiftX;
        m.ShiftY = c.shiftY;
        m.ChangeXY = c.swap;
        double x = c.x, y = c.y;
        m.ApplayGeo(3, x, y, 0, 0);
        EXPECT_NEAR(x, c.outX, 1e-9);
        EXPECT_NEAR(y, c.outY, 1e-9);
    }
}

TEST_F(TablePointTest, TablePointsLeaveTheCurrentObjectAlone)
{
    m.SetCoordSys(kPlan);
    m.Fetch();
    m.Exchange().Acknowledged(host.ids); // "GetCoordSys": the nodes follow
    double x = 1, y = 2;
    m.ApplayGeo(1, x, y, 1, 1);
    double zx = 0, zy = 0;
    m.ApplayGeo(0, zx, zy, 0, 0);
    ASSERT_EQ(m.SlotCount(), 1);
    const int row = m.Row;
    for (int i = 0; i < 3; ++i) {
        double px = 5, py = 6;
        m.ApplayGeo(3, px, py, 0, 0);
    }
    EXPECT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.Obj().Point(0)->X, 1);
    EXPECT_EQ(m.Row, row);
}

TEST_F(TablePointTest, ModeFourCarriesThePointByTheKey)
{
    // Old (0,0), (100,100) became (1000,2000), (1000,2141.421356): turned by
    // 45 degrees at scale 1. The GIS works in kilometres.
    const std::vector<KeyRow> rows = {{"1", "0", "0", "1000", "2000"}, {"2", "100", "100", "1000", "2141.421356"}};
    StoreKey(*Drawing().KeyObj, ComputeKey(rows, false).Key, rows);
    m.SetCoordSys(kPlanKm);
    m.ChangeXY = true; // only mode 3 exchanges
    double x = 0.1, y = 0;
    m.ApplayGeo(4, x, y, 0, 0);
    EXPECT_NEAR(x, 1.070711, 1e-6);
    EXPECT_NEAR(y, 2.070711, 1e-6);
}

TEST_F(TablePointTest, ModeFourWithoutAKeyRefusesAndKeepsThePoint)
{
    m.SetCoordSys(kPlan);
    double x = 1000, y = 2000;
    try {
        m.ApplayGeo(4, x, y, 0, 0);
        FAIL() << "no key, no transform";
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Недостаточно ключевых значений координат");
    }
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
}

TEST(NodeKeyRows, NodesInPairsOldThenNew)
{
    struct Case {
        const char *what;
        std::vector<std::optional<std::pair<double, double>>> slots; // nothing: an empty slot
        std::vector<KeyRow> rows;
    };
    using P = std::pair<double, double>;
    const Case cases[] = {
        {"two pairs and the input slot",
         {P{0, 0}, P{1000, 2000}, P{100, 100.0004}, P{1000, 2141.421356}, std::nullopt},
         {{"1", "0.000", "0.000", "1000.000", "2000.000"}, {"2", "100.000", "100.000", "1000.000", "2141.421"}}},
        {"an odd node is its own new point and ends the filling",
         {P{1, 2}, P{3, 4}, P{5, 6}, std::nullopt},
         {{"1", "1.000", "2.000", "3.000", "4.000"}, {"2", "5.000", "6.000", "5.000", "6.000"}}},
        {"an empty first slot of a pair ends it before the row",
         {P{1, 2}, P{3, 4}, std::nullopt, P{7, 8}, P{9, 10}, P{11, 12}},
         {{"1", "1.000", "2.000", "3.000", "4.000"}, {"2", "", "", "", ""}, {}}},
        {"only the input slot", {std::nullopt}, {{"1", "", "", "", ""}}},
        {"no slot at all", {}, {{"1", "", "", "", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<TGeoObj> obj = Drawing().NewDetached();
        for (const auto &s : c.slots) {
            if (!s) {
                obj->DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = obj->AddPoint();
            p->X = s->first;
            p->Y = s->second;
        }
        EXPECT_EQ(NodeKeyRows(*obj), c.rows);
    }
}
