// The constructions of the construction window on the model, with a GIS that
// answers the transfers as its program does.
#include "construction/builder_constructions.h"
#include "construction/coord_systems.h"
#include "platform/geo_error.h"
#include "survey/gauss_kruger.h"
#include "survey/map_sheet.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <numbers>

using namespace construction;

namespace {

using Nodes = std::vector<std::pair<double, double>>;

// Answers "ApplayGeo" with the object selected on the map and "ApplayMap"
// by taking the nodes; it records every command and every object it built.
struct Gis : BuilderHost {
    // Set by the fixture before any command, since every answer calls back into the model.
    BuilderModel *model = nullptr;
    // Commands in the order Execute got them, including those that get no answer.
    std::vector<std::string> sent;
    // Nodes fed back as the map selection, numbered from 1.
    Nodes selected;
    // One entry per ApplayMap command, holding the nodes the model gave.
    std::vector<Nodes> built;
    bool newObjectAfterMap = false; // the program starts a new object after each one

    std::uint32_t lastId = 0;

    // Answers each command as it arrives, and acknowledges it.
    std::uint32_t Execute(const std::string &command) override
    {
        // Ids start at 1. Each command is acknowledged after its answer, so the model gets its
        // callbacks before the command is acknowledged.
        const std::uint32_t id = ++lastId;
        Answer(command);
        model->Exchange().Acknowledged(id);
        return id;
    }

    void Answer(const std::string &command)
    {
        sent.push_back(command);
        if (command == "ApplayGeo") {
            int point = 0;
            for (auto [x, y] : selected)
                model->ApplayGeo(1, x, y, 1, ++point);
            double x = 0, y = 0;
            // After the selected nodes comes one last call with all-zero arguments.
            model->ApplayGeo(0, x, y, 0, 0);
        } else if (command.rfind("ApplayMap", 0) == 0) {
            Nodes nodes;
            // The count is the text from index 10 on: "ApplayMap25" gives stoi("5"), five nodes,
            // "ApplayMap27" seven and "ApplayMap13" three.
            for (int i = std::stoi(command.substr(10)); i > 0; --i) {
                double x = 0, y = 0;
                int32_t flag = 0;
                model->ApplayMap(x, y, flag);
                nodes.emplace_back(x, y);
            }
            built.push_back(nodes);
            // When this is set, the model starts a new object from inside the answer, which puts a
            // NewObject after each ApplayMap in the sent list.
            if (newObjectAfterMap)
                model->NewObject();
        }
    }
};

class ConstructionTest : public ::testing::Test {
protected:
    Gis gis;
    BuilderModel m{&gis};

    void SetUp() override
    {
        // The model is built with &gis before SetUp runs, so the back pointer is set here. Library
        // is reset so that no state carries over from an earlier test.
        gis.model = &m;
        Library() = LibraryState{};
        m.CreateState();
        // Both systems are set to csPlan, and the tests expect the typed nodes unchanged.
        m.Source = m.Dest = csPlan;
    }
    // FreeState pairs with the CreateState of SetUp.
    void TearDown() override { m.FreeState(); }

    // The current object's slots; NaN in X leaves a slot empty.
    void SetNodes(const Nodes &nodes)
    {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        for (auto [x, y] : nodes) {
            if (std::isnan(x)) {
                // A default record is an empty slot, kept in DimGeo so the gaps the cases need
                // stay in place.
                o.DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o.AddPoint();
            p->X = x;
            p->Y = y;
        }
        // The grid gets one row more than the slots, for input.
        m.RowCount = o.Count() + 1;
    }
    static Nodes NodesOf(const TGeoObj &o)
    {
        Nodes n;
        for (const TGeoPoint *p : o.Records())
            n.emplace_back(p->X, p->Y);
        return n;
    }
    // Gives the GeoError message, or an empty string when nothing was thrown; any other exception
    // leaves the test.
    static std::string ErrorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const plat::GeoError &e) {
            return e.what();
        }
        return {};
    }
};

// NaN marks an empty slot for SetNodes, and only the X value is tested.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

void ExpectNodes(const Nodes &got, const Nodes &want, double tolerance = 1e-9)
{
    // ASSERT, so a size mismatch stops before the indexed loop reads past either list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, tolerance) << "node " << i;
        EXPECT_NEAR(got[i].second, want[i].second, tolerance) << "node " << i;
    }
}

TEST(Rectangle, ThirdCornerMovesOntoTheRightAngleKeepingItsSideAndDistance)
{
    struct Case {
        PlanePoint p0, p1, p2, q2, q3;
    };
    // In the third case the distance from (10, 0) to (12, 5) is sqrt(4 + 25), which the corner
    // keeps along the perpendicular.
    const double r29 = std::sqrt(29.0);
    // First case traced: the side runs (0,0)-(0,10) and p2 (3,14) lies 5 from p1. So q2 lands 5
    // along the perpendicular at (5,10), and q3 is q2 less the side, (5,0).
    const Case cases[] = {
        {{0, 0}, {0, 10}, {3, 14}, {5, 10}, {5, 0}},
        {{0, 0}, {0, 10}, {-3, 14}, {-5, 10}, {-5, 0}},  // the other side
        {{0, 0}, {10, 0}, {12, 5}, {10, r29}, {0, r29}},
        {{0, 0}, {10, 0}, {12, -5}, {10, -r29}, {0, -r29}},
        {{100, 100}, {110, 110}, {100, 120}, {100, 120}, {90, 110}}, // already square
    };
    for (const Case &c : cases) {
        const auto [q2, q3] = CompleteRectangle(c.p0, c.p1, c.p2);
        EXPECT_NEAR(q2.X, c.q2.X, 1e-9);
        EXPECT_NEAR(q2.Y, c.q2.Y, 1e-9);
        EXPECT_NEAR(q3.X, c.q3.X, 1e-9);
        EXPECT_NEAR(q3.Y, c.q3.Y, 1e-9);
    }
    // Sides along the axes stay exactly on them.
    const auto [q2, q3] = CompleteRectangle({0, 0}, {0, 10}, {3, 14});
    EXPECT_EQ(q2.X, 5);
    EXPECT_EQ(q2.Y, 10);
    EXPECT_EQ(q3.X, 5);
    EXPECT_EQ(q3.Y, 0);
}

TEST_F(ConstructionTest, RectangleClosesAndGoesToTheGis)
{
    struct Case {
        Nodes slots;
        bool built;
    };
    // A build happens only for three consecutive filled slots, optionally with one more slot after
    // them, filled or empty. A gap, too few nodes or five filled slots send nothing.
    const Case cases[] = {
        {{{0, 0}, {0, 10}, {3, 14}}, true},
        {{{0, 0}, {0, 10}, {3, 14}, {kEmpty, 0}}, true},
        {{{0, 0}, {0, 10}, {3, 14}, {7, 7}, {kEmpty, 0}}, true}, // the fourth node is replaced
        {{{0, 0}, {0, 10}}, false},
        {{{0, 0}, {0, 10}, {kEmpty, 0}}, false},
        {{{0, 0}, {kEmpty, 0}, {0, 10}, {3, 14}}, false},
        {{{0, 0}, {0, 10}, {3, 14}, {7, 7}, {8, 8}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slots.size());
        SetNodes(c.slots);
        gis.sent.clear();
        gis.built.clear();
        EXPECT_EQ(BuildRectangle(m), c.built);
        if (!c.built) {
            EXPECT_TRUE(gis.sent.empty());
            continue;
        }
        EXPECT_EQ(gis.sent, std::vector<std::string>{"ApplayMap25"});
        ASSERT_EQ(gis.built.size(), 1u);
        // Five nodes with the first repeated to close the ring, matching the count in
        // "ApplayMap25". RowCount becomes five plus the input row.
        ExpectNodes(gis.built[0], {{0, 0}, {0, 10}, {5, 10}, {5, 0}, {0, 0}});
        EXPECT_EQ(m.RowCount, 6);
        EXPECT_EQ(PointNoOf(*m.Obj().Point(4)), 5) << "numbered from the first row";
    }
}

TEST(Plots, EachPlotStartsWhereThePreviousPlotsFirstSideEnded)
{
    // The zero width takes the width of the row above, and the vector is updated in place.
    std::vector<PlotSize> sizes{{10, 20}, {0, 30}};
    const auto right = PlotCorners({0, 0}, {100, 0}, sizes, true);
    ASSERT_EQ(right.size(), 2u);
    // The second plot starts at (10, 0), where the first plot's side along the base line ended.
    const std::array<std::array<double, 8>, 2> want{{{0, 0, 10, 0, 10, 20, 0, 20}, {10, 0, 20, 0, 20, 30, 10, 30}}};
    for (size_t p = 0; p < 2; ++p)
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(right[p][k].X, want[p][2 * k]) << p << "/" << k;
            EXPECT_EQ(right[p][k].Y, want[p][2 * k + 1]) << p << "/" << k;
        }
    // The zero repeated the width above it.
    EXPECT_EQ(sizes[1].Width, 10);
    EXPECT_EQ(sizes[1].Depth, 30);

    // Turning left, and along a base line running east.
    std::vector<PlotSize> one{{10, 20}};
    const auto left = PlotCorners({0, 0}, {100, 0}, one, false);
    EXPECT_EQ(left[0][2].X, 10);
    EXPECT_EQ(left[0][2].Y, -20);
    // The base line runs along +Y, so the width goes along Y to (5, 15). Turning right, the depth
    // of 20 goes toward -X, to (-15, 15).
    const auto east = PlotCorners({5, 5}, {5, 50}, one, true);
    EXPECT_EQ(east[0][1].X, 5);
    EXPECT_EQ(east[0][1].Y, 15);
    EXPECT_EQ(east[0][2].X, -15);
    EXPECT_EQ(east[0][2].Y, 15);
}

TEST_F(ConstructionTest, PlotsGoOneByOneAndTheSizesComeBack)
{
    SetNodes({{10, 20}, {0, 30}, {kEmpty, 0}});
    gis.selected = {{0, 0}, {100, 0}};
    gis.newObjectAfterMap = true;
    BuildPlots(m, true);
    // GetCoordSys and ApplayGeo fetch the base line, then each plot goes out as its own five-node
    // object.
    EXPECT_EQ(gis.sent, (std::vector<std::string>{"GetCoordSys", "ApplayGeo", "NewObject", "ApplayMap25", "NewObject",
                                                  "ApplayMap25", "NewObject"}));
    ASSERT_EQ(gis.built.size(), 2u);
    ExpectNodes(gis.built[0], {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}});
    ExpectNodes(gis.built[1], {{10, 0}, {20, 0}, {20, 30}, {10, 30}, {10, 0}});
    // The size rows are the current object again, with the repeated width filled in.
    ExpectNodes(NodesOf(m.Obj()), {{10, 20}, {10, 30}});
    EXPECT_EQ(m.RowCount, 3);
    EXPECT_EQ(m.Row, 2);
    EXPECT_TRUE(Drawing().HeldObj->DimGeo.empty());
}

TEST_F(ConstructionTest, PlotsWithoutSizesOrWithoutAnObjectOnTheMap)
{
    SetNodes({{kEmpty, 0}});
    // Without sizes the build is refused before any command is sent.
    EXPECT_EQ(ErrorOf([&] { BuildPlots(m, true); }), "Нет данных для построения");
    EXPECT_TRUE(gis.sent.empty());
    EXPECT_EQ(m.SlotCount(), 1) << "the grid keeps its input slot";

    SetNodes({{10, 20}});
    gis.selected.clear();
    EXPECT_EQ(ErrorOf([&] { BuildPlots(m, true); }), "Нет выбранных объектов");
    ExpectNodes(NodesOf(m.Obj()), {{10, 20}});
    EXPECT_TRUE(gis.built.empty());

    // A single point is no base line: the list-index error, the sizes come back.
    gis.selected = {{5, 5}};
    // Any non-empty message is accepted here.
    EXPECT_NE(ErrorOf([&] { BuildPlots(m, true); }), "");
    ExpectNodes(NodesOf(m.Obj()), {{10, 20}});
}

TEST_F(ConstructionTest, OutlineAroundAnAxis)
{
    SetNodes({{0, 0}, {100, 0}, {100, 50}, {kEmpty, 0}});
    // With distance 10 the strip lies 10 on each side of the axis. Its corners stand at 90 and 110
    // where the axis turns, and seven nodes close the ring.
    PrepareAxisStrip(m, 10);
    BuildAxisStrip(m, 10);
    EXPECT_EQ(gis.sent, (std::vector<std::string>{"NewObject", "ApplayMap27"}));
    ExpectNodes(NodesOf(m.Obj()), {{0, 10}, {90, 10}, {90, 50}, {110, 50}, {110, -10}, {0, -10}, {0, 10}});
    // The axis stays in HeldObj.
    ExpectNodes(NodesOf(*Drawing().HeldObj), {{0, 0}, {100, 0}, {100, 50}});
    // Seven nodes plus the input row.
    EXPECT_EQ(m.RowCount, 8);

    // A closed flag left by an earlier construction does not join the line's ends.
    SetNodes({{1000, 2000}, {1100, 2000}});
    m.Obj().Closed = true;
    PrepareAxisStrip(m, 5);
    BuildAxisStrip(m, 5);
    // A two-node axis gives a rectangle of four corners plus the closing node.
    ExpectNodes(NodesOf(m.Obj()), {{1000, 2005}, {1100, 2005}, {1100, 1995}, {1000, 1995}, {1000, 2005}});
}

TEST_F(ConstructionTest, RefusalsOfTheOffsetConstructions)
{
    struct Case {
        Nodes slots;
        double distance;
        const char *axis;   // what the axis strip says
        const char *offset; // what the offset line says before its dialog
    };
    // Distance 0 is refused only by the axis strip; the offset line checks its distance later,
    // through CheckOffsetDistance.
    const Case cases[] = {
        {{{0, 0}, {10, 0}}, 0, "Не задано расстояние переноса", ""},
        {{{0, 0}, {kEmpty, 0}}, 5, "Недостаточно точек для построения", "Недостаточно точек для построения"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 5, "Объект не линейный", ""},
        {{{0, 0}, {10, 0}, {0, 0}}, 5, "", ""}, // three nodes are still a line
    };
    for (const Case &c : cases) {
        SetNodes(c.slots);
        EXPECT_EQ(ErrorOf([&] { PrepareAxisStrip(m, c.distance); }), c.axis);
        SetNodes(c.slots);
        EXPECT_EQ(ErrorOf([&] { PrepareOffsetLine(m); }), c.offset);
    }
    EXPECT_EQ(ErrorOf([] { CheckOffsetDistance(0); }), "Расстояние переноса задано неверно");
    EXPECT_TRUE(gis.sent.empty());
}

TEST_F(ConstructionTest, OffsetLineSidesAndDirections)
{
    // For a line running north the right side is +Y. Backwards gives the left offset's nodes in
    // reverse order, since reversing the line swaps its sides.
    struct Case {
        bool left, backwards;
        Nodes want;
    };
    // The line runs north, then east.
    const Case cases[] = {
        {false, false, {{0, 10}, {90, 10}, {90, 50}}},
        {true, false, {{0, -10}, {110, -10}, {110, 50}}},
        {false, true, {{110, 50}, {110, -10}, {0, -10}}},
    };
    for (const Case &c : cases) {
        SetNodes({{0, 0}, {100, 0}, {100, 50}, {kEmpty, 0}});
        PrepareOffsetLine(m);
        gis.sent.clear();
        BuildOffsetObject(m, 10, c.left, c.backwards);
        EXPECT_EQ(gis.sent, (std::vector<std::string>{"NewObject", "ApplayMap13"}));
        ExpectNodes(NodesOf(m.Obj()), c.want);
        ExpectNodes(NodesOf(*Drawing().HeldObj), {{0, 0}, {100, 0}, {100, 50}});
    }

    // A closed square gives a closed square inside it.
    SetNodes({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    PrepareOffsetLine(m);
    gis.sent.clear();
    BuildOffsetObject(m, 10, false, false);
    EXPECT_EQ(gis.sent, (std::vector<std::string>{"NewObject", "ApplayMap25"}));
    ExpectNodes(NodesOf(m.Obj()), {{90, 10}, {90, 90}, {10, 90}, {10, 10}, {90, 10}});
    EXPECT_TRUE(m.Obj().Closed);
}

TEST_F(ConstructionTest, SheetNameOfTheFirstNodeInTheGisSystem)
{
    // A 1942 point of zone 7 (axial meridian 39), shown in the grid as
    // latitude and longitude: the sheet is named from its plane coordinates.
    const double b = 55.7512 * std::numbers::pi / 180, l = 37.6184 * std::numbers::pi / 180;
    double x = 0, y = 0;
    survey::GaussBLtoXY(x, y, b, l - 39 * std::numbers::pi / 180);
    y += 7500000;
    m.Source = csGK;
    m.SZone = 7;
    m.SL0 = 39;
    m.Dest = csLatLong;
    // The first slot is empty, so SheetNode takes the first filled node, typed as latitude and
    // longitude.
    SetNodes({{kEmpty, 0}, {55.7512, 37.6184}});
    PlanePoint node;
    ASSERT_TRUE(SheetNode(m, node));
    EXPECT_NEAR(node.X, x, 0.01);
    EXPECT_NEAR(node.Y, y, 0.01);
    EXPECT_EQ(m.SZone, 7) << "naming changes no system";

    // Each scale's name must match the one survey::SheetNomenclature gives for the geographic
    // point.
    for (int scale : survey::kSheetScales) {
        std::string want;
        survey::SheetNomenclature(scale, want, b, l);
        EXPECT_EQ(SheetNameOfNode({x, y}, scale, 7, 39), want) << scale;
    }
    EXPECT_EQ(SheetNameOfNode({x, y}, 1000000, 7, 39), "N-37");

    SetNodes({{kEmpty, 0}});
    // With no filled node there is nothing to name.
    EXPECT_FALSE(SheetNode(m, node));
}

TEST(Grid, CommandAndFieldTexts)
{
    // The step is right-aligned in 10 characters after "Setka".
    EXPECT_EQ(GridCommand(1000), "Setka      1000");
    EXPECT_EQ(GridCommand(-25), "Setka       -25");
    // Only a point separates decimals. Blanks are trimmed and an empty field reads 0, while
    // FieldInteger refuses empty text and any fraction.
    EXPECT_EQ(FieldNumber("12.5"), 12.5);
    EXPECT_THROW(FieldNumber("12,5"), plat::GeoError);
    EXPECT_EQ(FieldNumber(" 10 "), 10);
    EXPECT_EQ(FieldNumber(""), 0);
    EXPECT_EQ(FieldInteger(" 500 "), 500);
    for (const char *bad : {"1.5", "", "abc", "12x"})
        EXPECT_THROW(FieldInteger(bad), plat::GeoError) << bad;
    EXPECT_THROW(FieldNumber("1..2"), plat::GeoError);
}

TEST_F(ConstructionTest, GridStepZeroSendsNothing)
{
    // Step 0 sends no command at all.
    SendGrid(m, 0);
    EXPECT_TRUE(gis.sent.empty());
    SendGrid(m, 1000);
    EXPECT_EQ(gis.sent, std::vector<std::string>{"Setka      1000"});
}

} // namespace
