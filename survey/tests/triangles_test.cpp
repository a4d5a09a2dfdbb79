#include "traverse_fixture.h"

#include "platform/geo_error.h"
#include "platform/testing/error_text.h"
#include "survey/angles.h"
#include "survey/circle_intersection.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/resection.h"
#include "survey/triangles.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using plat::ErrorText;

double Dist(const TGeoPoint *a, const TGeoPoint *b)
{
    return std::hypot(a->X - b->X, a->Y - b->Y);
}

class TrianglesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Params().RightAngles = true;
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // The active object with these records.
    static TGeoObj *Active(const std::vector<Rec> &recs)
    {
        TGeoObj *o = MakeRecords(recs);
        Drawing().ActiveObj = o;
        return o;
    }
};

TEST_F(TrianglesTest, CloseTriangleRunsClockwise)
{
    TGeoPoint p[3] = {ZeroPoint(), ZeroPoint(), ZeroPoint()};
    p[0].Line = 3;
    p[1].Line = 4;
    p[2].Line = 5;
    CloseTriangle(p[0], p[1], p[2], 0);
    EXPECT_NEAR(p[1].X, 3, 1e-12);
    EXPECT_NEAR(p[1].Y, 0, 1e-12);
    EXPECT_NEAR(p[2].X, 3, 1e-12);
    EXPECT_NEAR(p[2].Y, 4, 1e-12); // east of a side running north: on its right
}

TEST_F(TrianglesTest, InaccessibleByAngleAndTwoSides)
{
    // 90 degrees at A between AB 30 and CA 40; C stays, A goes 40 m from C
    // towards its old place, B 30 m from A to the right of C -> A.
    TGeoObj *o = Active({{90, 30, 10, 0}, {0, 0, 0, 0}, {0, 40, 0, 0}});
    SolveInaccessibleByAngle(*o);
    const TGeoPoint *A = o->Point(0), *B = o->Point(1), *C = o->Point(2);
    EXPECT_NEAR(B->Line, 50, 1e-9);
    EXPECT_NEAR(B->Ugol, 53.130102, 1e-6);
    EXPECT_NEAR(C->Ugol, 36.869898, 1e-6);
    EXPECT_NEAR(A->X, 40, 1e-9);
    EXPECT_NEAR(A->Y, 0, 1e-9);
    EXPECT_NEAR(B->X, 40, 1e-9);
    EXPECT_NEAR(B->Y, 30, 1e-9);
    EXPECT_EQ(C->X, 0);
    ASSERT_TRUE(Drawing().UndoObj);
    EXPECT_EQ(Drawing().UndoObj->Count(), 3);

    // 30 degrees at A between AB 10 and CA 30: the angle at B is obtuse and
    // comes out obtuse; the sides close.
    Drawing() = DrawingState{};
    o = Active({{30, 10, 5, 0}, {0, 0, 0, 0}, {0, 30, 0, 0}});
    SolveInaccessibleByAngle(*o);
    A = o->Point(0), B = o->Point(1), C = o->Point(2);
    EXPECT_NEAR(B->Ugol, 136.8, 0.1);
    EXPECT_NEAR(A->Ugol + B->Ugol + C->Ugol, 180, 1e-9);
    EXPECT_NEAR(Dist(A, B), 10, 1e-9);
    EXPECT_NEAR(Dist(B, C), B->Line, 1e-9);
    EXPECT_NEAR(Dist(C, A), 30, 1e-9);
}

TEST_F(TrianglesTest, InaccessibleBySideAndTwoAngles)
{
    // Angles of 60 at A and B with AB 10: the equilateral triangle, C to the right of A -> B.
    TGeoObj *o = Active({{60, 10, 0, 0}, {60, 0, 3, 0}, {0, 0, 0, 0}});
    SolveInaccessibleByAngles(*o);
    EXPECT_NEAR(o->Point(2)->Ugol, 60, 1e-12);
    EXPECT_NEAR(o->Point(1)->Line, 10, 1e-9);
    EXPECT_NEAR(o->Point(2)->Line, 10, 1e-9);
    EXPECT_NEAR(o->Point(1)->X, 10, 1e-9);
    EXPECT_NEAR(o->Point(2)->X, 5, 1e-9);
    EXPECT_NEAR(o->Point(2)->Y, 5 * std::sqrt(3.0), 1e-9);

    // A third angle typed at C is taken as it is.
    Drawing() = DrawingState{};
    o = Active({{60, 10, 0, 0}, {60, 0, 3, 0}, {70, 0, 0, 0}});
    SolveInaccessibleByAngles(*o);
    EXPECT_EQ(o->Point(2)->Ugol, 70);
    EXPECT_NEAR(o->Point(1)->Line, std::sin(60 * DegToRad) * 10 / std::sin(70 * DegToRad), 1e-9);
}

// Readings taken at (1000, 2000) with the circle's zero 37 degrees off north.
double Reading(double x, double y)
{
    double r = DirAngle(x - 1000, y - 2000) - 37;
    NormAngle(r);
    return r;
}

TEST_F(TrianglesTest, ResectionAveragesTheCombinations)
{
    // The occupied point is moved to the head; three known points give two
    // combinations, four give three.
    TGeoObj *o = Active({{334.309932, 0, 1500, 2100}, {34.565051, 0, 1200, 2600}, {0, 0, 0, 0},
                         {106.130102, 0, 600, 2300}});
    SolveResection(*o);
    EXPECT_NEAR(o->Point(0)->X, 1000, 0.01);
    EXPECT_NEAR(o->Point(0)->Y, 2000, 0.01);
    EXPECT_EQ(o->Point(1)->X, 1500);
    EXPECT_EQ(o->Point(3)->X, 600);

    Drawing() = DrawingState{};
    o = Active({{0, 0, 0, 0}, {Reading(1500, 2100), 0, 1500, 2100}, {Reading(1200, 2600), 0, 1200, 2600},
                {Reading(600, 2300), 0, 600, 2300}, {Reading(700, 1800), 0, 700, 1800}});
    SolveResection(*o);
    EXPECT_NEAR(o->Point(0)->X, 1000, 1e-6);
    EXPECT_NEAR(o->Point(0)->Y, 2000, 1e-6);
}

// Refusals and failures of the three solvers store no coordinates.
TEST_F(TrianglesTest, FailuresStoreNothing)
{
    using Solver = void (*)(TGeoObj &);
    const Solver byAngle = SolveInaccessibleByAngle, byAngles = SolveInaccessibleByAngles, resection = SolveResection;
    struct Case {
        const char *name;
        bool right;
        Solver solve;
        std::vector<Rec> recs;
        std::string message;
    } cases[] = {
        {"left angles", false, byAngle, {{90, 30, 0, 0}, {0, 0, 0, 0}, {0, 40, 0, 0}},
         "Расчета производится по правым углам"},
        {"sides only", true, byAngle, {{0, 30, 0, 0}, {0, 40, 0, 0}, {0, 50, 0, 0}}, "Недостаточно данных"},
        {"one angle", true, byAngles, {{60, 10, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, "Недостаточно данных"},
        {"two points", true, byAngle, {{90, 30, 0, 0}, {0, 40, 0, 0}}, "Ошибка в расчетах"},
        {"angles summing to 180", true, byAngles, {{90, 10, 0, 0}, {90, 0, 0, 0}, {0, 0, 0, 0}},
         "Ошибка в расчетах"},
        {"resection, left angles", false, resection, {{0, 0, 0, 0}, {10, 0, 1, 1}, {20, 0, 2, 1}, {30, 0, 1, 2}},
         "Расчета производится по правым углам"},
        {"no point read at 0", true, resection, {{10, 0, 1, 1}, {20, 0, 2, 1}, {30, 0, 1, 2}},
         "Нет определяемой точки"},
        {"one known point", true, resection, {{0, 0, 0, 0}, {10, 0, 1, 1}}, plat::InvalidOpText},
        {"two known points", true, resection, {{0, 0, 0, 0}, {10, 0, 1, 1}, {20, 0, 2, 1}}, "Ошибка в расчетах"},
        {"two readings alike", true, resection, {{0, 0, 0, 0}, {10, 0, 1, 1}, {10, 0, 2, 1}, {30, 0, 1, 2}},
         "Ошибка в расчетах"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        Params().RightAngles = c.right;
        TGeoObj *o = Active(c.recs);
        EXPECT_EQ(ErrorText([&] { c.solve(*o); }), c.message);
        for (size_t i = 0; i < c.recs.size(); ++i) {
            EXPECT_EQ(o->Point(int(i))->X, c.recs[i].x) << i;
            EXPECT_EQ(o->Point(int(i))->Y, c.recs[i].y) << i;
        }
    }
}

class CirclesTest : public TrianglesTest {
protected:
    static TGeoObj *Circle(double x, double y, double onX, double onY)
    {
        TGeoObj *o = Drawing().NewObject(true);
        o->Kind = okCircle;
        TGeoPoint *c = o->AddPoint();
        c->X = x;
        c->Y = y;
        o->Fx = onX;
        o->Fy = onY;
        return o;
    }
    static int Circles()
    {
        int n = 0;
        for (auto &o : Drawing().ObjList)
            n += o->Kind == okCircle;
        return n;
    }
};

TEST_F(CirclesTest, IntersectionOnTheSideOfTheClick)
{
    struct Case {
        double clickX, clickY, x, y;
    } cases[] = {{4, 10, 4, 3}, {4, -10, 4, -3}};
    for (const Case &c : cases) {
        Drawing() = DrawingState{};
        Circle(0, 0, 5, 0);
        Circle(8, 0, 8, 5);
        TGeoObj *other = Drawing().NewObject(true);
        other->AddPoint();
        double x = c.clickX, y = c.clickY;
        ASSERT_TRUE(IntersectCircles(Drawing(), x, y));
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        EXPECT_EQ(Circles(), 0);
        EXPECT_EQ(Drawing().ObjList.size(), 1u);
    }

    // Three circles through one point: the mean of the three pairs.
    Drawing() = DrawingState{};
    Circle(0, 0, 3, 4);
    Circle(10, 0, 3, 4);
    Circle(0, 10, 3, 4);
    double x = 4, y = 4; // on the side of (3, 4) for every pair
    ASSERT_TRUE(IntersectCircles(Drawing(), x, y));
    EXPECT_NEAR(x, 3, 1e-9);
    EXPECT_NEAR(y, 4, 1e-9);
}

TEST_F(CirclesTest, NoPointWithoutAnIntersection)
{
    struct Case {
        const char *name;
        std::vector<std::vector<double>> circles; // centre and a point on the circle
    } cases[] = {
        {"one circle", {{0, 0, 5, 0}}},
        {"one centre", {{0, 0, 5, 0}, {0, 0, 3, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        for (const auto &k : c.circles)
            Circle(k[0], k[1], k[2], k[3]);
        double x = 4, y = 10;
        EXPECT_FALSE(IntersectCircles(Drawing(), x, y));
        EXPECT_EQ(x, 4);
        EXPECT_EQ(y, 10);
        EXPECT_EQ(Circles(), int(c.circles.size()));
    }
}

// Circles that do not meet give the point on the line of their centres, u
// from the first centre, whichever side the click is on, when that point
// lies within max(2 cm, 1 % of the smaller radius) of both circles; pairs
// that miss each other by more give nothing and stay. The points and their
// distances from the circles are worked by hand: for centres d apart,
// u = (r1² + d² − r2²) / 2d.
TEST_F(CirclesTest, CirclesThatDoNotMeetGiveAPointOnlyNearBoth)
{
    struct Disc {
        double x, y, r;
    };
    struct Case {
        const char *name;
        Disc c1, c2;
        bool kept;
        double x, y;       // the point on the line of the centres (kept or not)
        double off1, off2; // its distances from the two circles
    };
    const Case cases[] = {
        // Apart.
        {"radii 50, 1 cm short", {0, 0, 50}, {0, 100.01, 50}, true, 0, 50.005, 0.005, 0.005},
        {"radii 2 and 0.5, 1 cm short", {0, 0, 2}, {0, 2.51, 0.5}, true, 0, 2.0020119521912, 0.0020119521912,
         0.0079880478088},
        {"radii 1, 3.9 cm short", {0, 0, 1}, {0, 2.039, 1}, true, 0, 1.0195, 0.0195, 0.0195},
        {"radii 1, 4.1 cm short", {0, 0, 1}, {0, 2.041, 1}, false, 0, 1.0205, 0.0205, 0.0205},
        {"radii 10, 19 cm short", {0, 0, 10}, {0, 20.19, 10}, true, 0, 10.095, 0.095, 0.095},
        {"radii 10, 21 cm short", {0, 0, 10}, {0, 20.21, 10}, false, 0, 10.105, 0.105, 0.105},
        // One inside the other.
        {"radii 70 and 19.99, 1 cm short", {0, 0, 70}, {0, 50, 19.99}, true, 0, 70.003999, 0.003999, 0.013999},
        {"the same, the inner circle first", {0, 50, 19.99}, {0, 0, 70}, true, 0, 70.003999, 0.013999, 0.003999},
        {"radii 10 and 5, 2 cm short", {0, 0, 10}, {0, 4.98, 5}, true, 0, 10.0201204819277, 0.0201204819277,
         0.0401204819277},
        {"radii 10 and 5, 4 cm short", {0, 0, 10}, {0, 4.96, 5}, false, 0, 10.0404838709677, 0.0404838709677,
         0.0804838709677},
        {"radii 10 and 1, a metre apart", {1000, 1000, 10}, {1001, 1000, 1}, false, 1050, 1000, 40, 48},
        // Nearly on one centre.
        {"radii 100 and 99, 0.995 m apart", {0, 0, 100}, {0, 0.995, 99}, true, 0, 100.4975, 0.4975, 0.5025},
        {"radii 100 and 99, 0.9 m apart", {0, 0, 100}, {0, 0.9, 99}, false, 0, 111.0055555556, 11.0055555556,
         11.1055555556},
        {"radii 10 and 20, 1 mm apart", {0, 0, 10}, {0, 0.001, 20}, false, 0, -149999.9995, 149989.9995,
         149980.0005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hand-worked figures hold: the point lies on the line of the
        // centres, at the distances given, on the side of the bound given.
        const double off1 = std::fabs(std::hypot(c.x - c.c1.x, c.y - c.c1.y) - c.c1.r);
        const double off2 = std::fabs(std::hypot(c.x - c.c2.x, c.y - c.c2.y) - c.c2.r);
        ASSERT_NEAR(off1, c.off1, 1e-6);
        ASSERT_NEAR(off2, c.off2, 1e-6);
        const double bound = std::max(0.02, 0.01 * std::min(c.c1.r, c.c2.r));
        ASSERT_EQ(std::max(off1, off2) <= bound, c.kept);
        ASSERT_NEAR((c.x - c.c1.x) * (c.c2.y - c.c1.y) - (c.y - c.c1.y) * (c.c2.x - c.c1.x), 0, 1e-9);

        for (double clickY : {10.0, -10.0}) {
            Drawing() = DrawingState{};
            for (const Disc &k : {c.c1, c.c2})
                Circle(k.x, k.y, k.x, k.y + k.r);
            const double clickX = c.c1.x + 4;
            double x = clickX, y = clickY;
            EXPECT_EQ(IntersectCircles(Drawing(), x, y), c.kept);
            if (c.kept) {
                EXPECT_NEAR(x, c.x, 1e-9);
                EXPECT_NEAR(y, c.y, 1e-9);
                EXPECT_EQ(Circles(), 0);
            } else {
                EXPECT_EQ(x, clickX);
                EXPECT_EQ(y, clickY);
                EXPECT_EQ(Circles(), 2);
                ASSERT_EQ(Drawing().ObjList.size(), 2u);
                EXPECT_EQ(Drawing().ObjList[0]->Point(0)->X, c.c1.x);
                EXPECT_EQ(Drawing().ObjList[1]->Point(0)->Y, c.c2.y);
            }
        }
    }

    // Of three circles, two crossing and one far from both: nothing.
    Drawing() = DrawingState{};
    Circle(0, 0, 3, 4);
    Circle(0, 10, 3, 4);
    Circle(100, 0, 100, 1);
    double x = 4, y = 4;
    EXPECT_FALSE(IntersectCircles(Drawing(), x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(Circles(), 3);
}

} // namespace
