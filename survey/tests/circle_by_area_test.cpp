/*
 * Tests MakeCircleByArea, which builds a closed regular polygon in the shared drawing from the
 * area, radius, vertex count and shape held in Circle(). LiteralLoop replays the growing loop
 * directly: start from the radius of a circle of area S, build a polygon, keep it once its area
 * exceeds S, otherwise delete it and add 0.0001 to the radius. MakeCircleByArea must match that
 * loop exactly in object number, object counter and first vertex. The fixture resets the drawing
 * and parameters around each test, and the table tests call SetUp and TearDown themselves so every
 * case starts from the same state.
 */
#include "platform/geo_error.h"
#include "survey/circle_by_area.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {

class CircleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // A zero radius or vertex count means "not given", as the cases below rely on.
    static void Arm(double S, double r, int n, int shape = 0)
    {
        Circle().CircleArea = S;
        Circle().CircleRadius = r;
        Circle().CirclePoints = n;
        Circle().CircleShape = shape;
    }
};

// The growing loop as it was written: one object per attempt.
struct LoopResult {
    int number;
    int counter;
    double x0, y0;
};
// Every attempt takes a new object number, even those that are deleted, so the kept object's
// number and the counter record how many attempts were made.
LoopResult LiteralLoop(double cX, double cY, double S, int n, double a0)
{
    DrawingState &d = Drawing();
    double r = std::sqrt(S / std::numbers::pi);
    for (;;) {
        TGeoObj *o = d.NewObject(true);
        o->Closed = true;
        FillRegularPolygon(*o, cX, cY, r, n, a0);
        if (o->CalcArea() > S)
            return {o->Number, d.ObjCounter, o->Point(0)->X, o->Point(0)->Y};
        d.DeleteObject(o);
        // The step is added one attempt at a time, so rounding builds up on each addition;
        // GrownRadius has to reproduce exactly this sum.
        r = r + 0.0001;
    }
}

// GrownRadius(r, k) must equal k separate additions of 0.0001 exactly. The cases include radii
// whose double spacing changes several times along the way and one where the step falls exactly on
// a rounding tie.
TEST_F(CircleTest, GrownRadiusIsRepeatedAddition)
{
    const struct {
        double r;
        int64_t k;
    } cases[] = {
        {17.841241161527712, 4200},  // 1000 m2
        {0.5641895835477563, 600000}, // 1 ha in hectares: crosses six binades
        {0.00005, 10},                // binade where the step is a tie
        {0.0, 3},
        {1e6, 1000},
        {0.05641895835477563, 20000000}, // 1000 ha: from 5 cm to 2 km
    };
    for (const auto &c : cases) {
        double r = c.r;
        for (int64_t i = 0; i < c.k; ++i)
            r = r + 0.0001;
        // EXPECT_EQ on doubles compares exactly, with no tolerance.
        EXPECT_EQ(GrownRadius(c.r, c.k), r) << c.r << " after " << c.k;
    }
}

TEST_F(CircleTest, SameResultAndNumbersAsTheGrowingLoop)
{
    struct Case {
        const char *name;
        double S, r;
        int n, shape;
        bool hectares, reduction;
        double cX, cY;
        int expectedVertices;
    };
    // With no count given, 12 vertices are expected; the hectares case runs with
    // Params().AreaInHectares set.
    const Case cases[] = {
        {"1000 m2, radius and count empty", 1000, 0, 0, 0, false, true, 500, 300, 12},
        {"radius given but no count", 2000, 5, 0, 0, false, true, 0, 0, 12},
        {"pentagon", 123.4, 0, 5, 0, false, true, 10, 10, 5},
        {"hectares", 0.01, 0, 0, 0, true, true, 0, 0, 12},
        {"zone reduction", 1000, 0, 12, 0, false, true, 6000000, 7600000, 12},
        {"square by area", 100, 0, 4, 1, false, true, 0, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Params().AreaInHectares = c.hectares;
        Params().AreaReduction = c.reduction;
        Drawing().ObjCounter = 7;
        // A square of shape 1 starts at 45 degrees, which puts its sides along the axes.
        const double a0 = (c.n == 4 && c.shape == 1) ? 45.0 : 0.0;
        const LoopResult want = LiteralLoop(c.cX, c.cY, c.S, c.expectedVertices, a0);
        // The drawing is reset and given the same starting counter of 7, so both runs number their
        // objects from the same point.
        Drawing() = DrawingState{};
        Drawing().ObjCounter = 7;
        Arm(c.S, c.r, c.n, c.shape);
        TGeoObj *obj = MakeCircleByArea(c.cX, c.cY);
        EXPECT_EQ(obj->Number, want.number);
        EXPECT_EQ(Drawing().ObjCounter, want.counter);
        // Only the kept polygon remains: every failed attempt has been removed from the list.
        EXPECT_EQ(Drawing().ObjList.size(), 1u);
        EXPECT_TRUE(obj->Closed);
        EXPECT_EQ(obj->Count(), c.expectedVertices);
        EXPECT_EQ(obj->Point(0)->X, want.x0);
        EXPECT_EQ(obj->Point(0)->Y, want.y0);
        EXPECT_GT(obj->CalcArea(), c.S);
        TearDown();
    }
}

TEST_F(CircleTest, TwelveGonWhoseAreaFirstExceedsTheTarget)
{
    Arm(1000, 0, 0);
    TGeoObj *obj = MakeCircleByArea(0, 0);
    ASSERT_EQ(obj->Count(), 12);
    const double r = std::hypot(obj->Point(0)->X, obj->Point(0)->Y);
    EXPECT_GT(obj->CalcArea(), 1000.0);
    // one step less would not have been enough
    FillRegularPolygon(*obj, 0, 0, r - 0.0001, 12, 0);
    EXPECT_LE(obj->CalcArea(), 1000.0);
    // 12-gon area 3 r^2: r = sqrt(1000 / 3) = 18.2574, about 4160 attempts from sqrt(1000 / pi)
    EXPECT_NEAR(r, 18.2574, 0.0002);
    // SetUp leaves the counter at 0 and each attempt takes one number, so the kept object's number
    // equals the attempts before it.
    EXPECT_EQ(obj->Number, Drawing().ObjCounter - 1);
    EXPECT_NEAR(obj->Number, (r - std::sqrt(1000 / std::numbers::pi)) / 0.0001, 1.0);
}

TEST_F(CircleTest, SquareByAreaMeetsTheAreaWithSidesAlongTheAxes)
{
    Arm(100, 0, 4, 1);
    TGeoObj *obj = MakeCircleByArea(50, 50);
    ASSERT_EQ(obj->Count(), 4);
    EXPECT_GT(obj->CalcArea(), 100.0);
    EXPECT_LT(obj->CalcArea(), 100.01);
    EXPECT_NEAR(obj->Point(0)->Y, obj->Point(1)->Y, 1e-9); // first side runs along X
    EXPECT_NEAR(obj->Point(1)->X, obj->Point(2)->X, 1e-9);
    // An area of 100 gives a side of 10, so two neighbouring vertices are 10 apart in X.
    EXPECT_NEAR(obj->Point(0)->X - obj->Point(1)->X, 10.0, 0.001);
}

TEST_F(CircleTest, GivenRadiusAndCountBuildOnePolygon)
{
    // With radius 10 and 6 vertices given, no growing happens: one hexagon is built at that
    // radius, its first vertex on +X from the centre.
    Arm(0, 10, 6);
    Drawing().ObjCounter = 3;
    TGeoObj *obj = MakeCircleByArea(100, 200);
    EXPECT_EQ(obj->Number, 3);
    // One object takes one number: 3 for the polygon, and the counter moves to 4.
    EXPECT_EQ(Drawing().ObjCounter, 4);
    ASSERT_EQ(obj->Count(), 6);
    EXPECT_NEAR(obj->Point(0)->X, 110, 1e-9);
    EXPECT_NEAR(obj->Point(0)->Y, 200, 1e-9);
    EXPECT_NEAR(obj->Point(1)->X, 105, 1e-9); // 60 degrees towards Y
    EXPECT_NEAR(obj->Point(1)->Y, 200 + 10 * std::sqrt(3.0) / 2, 1e-9);
}

TEST_F(CircleTest, Refusals)
{
    struct Case {
        const char *name;
        double S, r;
        int n;
        const char *message;
    };
    const Case cases[] = {
        {"no vertices, no area", 0, 10, 0, plat::DivByZeroText},
        {"no vertices, negative radius", 100, -5, 0, plat::DivByZeroText},
        {"two vertices", 0, 10, 2, plat::InvalidOpText},
        {"negative count", 0, 10, -6, plat::InvalidOpText},
        {"two vertices from the area", 100, 0, 2, plat::InvalidOpText},
        {"area the radius cannot reach", 1e30, 0, 0, plat::OverflowText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Arm(c.S, c.r, c.n);
        try {
            MakeCircleByArea(0, 0);
            ADD_FAILURE() << "not refused";
        } catch (const plat::GeoError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused call leaves nothing behind: no object in the list and the counter still at 0.
        EXPECT_TRUE(Drawing().ObjList.empty());
        EXPECT_EQ(Drawing().ObjCounter, 0);
    }
}

} // namespace
