#include "traverse_fixture.h"

#include "survey/traverse_variants.h"

#include <random>

namespace {

using XY = std::vector<std::pair<double, double>>;

const XY Field = {{1000.00, 2000.00}, {1150.37, 2080.11}, {1260.00, 2255.55}, {1240.12, 2402.98}, {1105.43, 2310.20}};

// The inverse problem gives the sides and angles of a figure; the traverse
// computed from them lays it out again. With left angles every angle is 360
// minus the right one.
TEST_F(TraverseTest, InverseProblemThenTraverseReproducesTheFigure)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        Drawing() = DrawingState{};
        Params().RightAngles = right;
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &[x, y] : Field) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
            p->Ugol = 77; // stale data goes
            p->IsprDX = 5;
        }
        // The last point repeats the first: the object closes without it.
        *o->AddPoint() = *o->Point(0);
        SolveInverseProblem(*o);
        ASSERT_EQ(o->Count(), 5);
        EXPECT_TRUE(o->Closed);
        EXPECT_EQ(o->Kind, okOgz);
        double perimeter = 0, angles = 0;
        for (size_t i = 0; i < Field.size(); ++i) {
            const auto &a = Field[i], &b = Field[(i + 1) % Field.size()];
            const TGeoPoint &p = *o->Point(int(i));
            perimeter += std::hypot(b.first - a.first, b.second - a.second);
            EXPECT_EQ(p.IsprDX, b.first - a.first);
            EXPECT_EQ(p.DX, p.IsprDX);
            EXPECT_NE(p.Ugol, 0);
            EXPECT_EQ(p.IsprUgol, p.Ugol);
            angles += right ? p.Ugol : 360 - p.Ugol;
        }
        EXPECT_NEAR(o->Perimetr, perimeter, 1e-9); // the closing side once
        EXPECT_NEAR(angles, 3 * 180, 1e-9);        // the inner angles of a clockwise pentagon

        o->Alfan = o->Alfak = o->Point(4)->DirUgol;
        for (int i = 1; i < 5; ++i)
            o->Point(i)->X = o->Point(i)->Y = 0;
        SolveTraverse(*o, okPoligon);
        EXPECT_NEAR(o->Fb, 0, 1e-9);
        for (size_t i = 0; i < Field.size(); ++i) {
            EXPECT_NEAR(o->Point(int(i))->X, Field[i].first, 1e-9) << i;
            EXPECT_NEAR(o->Point(int(i))->Y, Field[i].second, 1e-9) << i;
        }
    }

    // An open object: its end points keep angle 0.
    Drawing() = DrawingState{};
    Params().RightAngles = true;
    TGeoObj *open = Through(Field, false, 0, 0);
    SolveInverseProblem(*open);
    EXPECT_FALSE(open->Closed);
    EXPECT_EQ(open->Point(0)->Ugol, 0);
    EXPECT_EQ(open->Point(4)->Ugol, 0);
    EXPECT_EQ(open->Point(4)->Line, 0);
    EXPECT_NEAR(open->Point(2)->Ugol, Through(Field, false, 0, 0)->Point(2)->Ugol, 1e-9);
}

// Measured lengths 1 % too long: the orientation found from the end points is
// exact, the 1 % is the linear misclosure, spread by the side lengths.
TEST_F(TraverseTest, InsertionOrientsOnTheEndPoints)
{
    TGeoObj *o = Through(Field, false, 33.3, 0);
    for (int i = 0; i < o->Count(); ++i)
        o->Point(i)->Line *= 1.01;
    SolveInsertedTraverse(*o);
    EXPECT_EQ(o->Kind, okIns);
    EXPECT_NEAR(o->Alfan, 33.3, 1e-9);
    EXPECT_EQ(o->Fb, 0);
    EXPECT_NEAR(o->Fx, 0.01 * (Field.back().first - Field.front().first), 0.03);
    EXPECT_NEAR(o->Fy, 0.01 * (Field.back().second - Field.front().second), 0.03);
    EXPECT_NEAR(o->Point(4)->X, Field.back().first, 1e-9);
    EXPECT_NEAR(o->Point(4)->Y, Field.back().second, 1e-9);

    // End points on one spot: the end-to-end direction of a zero vector.
    Drawing() = DrawingState{};
    TGeoObj *loop = Make({{0, 10}, {90, 10}, {0, 0}});
    loop->Point(0)->X = loop->Point(2)->X = 5;
    SolveInsertedTraverse(*loop);
    EXPECT_TRUE(std::isfinite(loop->Alfan));
    EXPECT_GE(loop->Alfan, 0);
}

TEST_F(TraverseTest, HangingTraverseAppendsItsEndOnce)
{
    Params().RightAngles = true;
    TGeoObj *o = Make({{0, 100}, {90, 50}});
    o->Alfan = 0; // the first side runs south, the second west
    o->Point(0)->X = 500;
    o->Point(0)->Otmetka = 10;
    o->Point(0)->DeltaH = 1.5f;
    o->Point(1)->VertUgol = 45;
    SolveHangingTraverse(*o);
    ASSERT_EQ(o->Count(), 3);
    EXPECT_TRUE(o->Point(2)->Nomer.empty());
    EXPECT_EQ(o->Kind, okVis);
    EXPECT_EQ(o->Fx, 0);
    EXPECT_NEAR(o->Point(1)->X, 400, 1e-9);
    EXPECT_NEAR(o->Point(2)->X, 400, 1e-9);
    EXPECT_NEAR(o->Point(2)->Y, -50, 1e-9);
    EXPECT_NEAR(o->Point(2)->Otmetka, 10 + 1.5 + 50, 1e-4); // no height correction

    SolveHangingTraverse(*o);
    EXPECT_EQ(o->Count(), 3);
    EXPECT_NEAR(o->Point(2)->Y, -50, 1e-9);
}

// Directional angles as input: the chain comes back onto its first point, so
// the repeated point goes and the object is closed.
TEST_F(TraverseTest, ByAzimuthsClosesOnTheFirstPoint)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        Drawing() = DrawingState{};
        Params().RightAngles = right;
        TGeoObj *o = Make({{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 0}});
        const double dirs[] = {0, 90, 180, 270, 0};
        for (int i = 0; i < 5; ++i) {
            o->Point(i)->DirUgol = dirs[i];
            o->Point(i)->DeltaH = 0.25f;
        }
        o->Point(0)->Ugol = 12; // the first point's angle stays
        SolveByAzimuths(*o);
        EXPECT_TRUE(o->Closed);
        ASSERT_EQ(o->Count(), 4);
        EXPECT_EQ(o->Kind, okVis);
        EXPECT_EQ(o->Point(0)->Ugol, 12);
        EXPECT_EQ(o->Point(1)->Ugol, right ? 90 : 270);
        EXPECT_EQ(o->Point(2)->X, 100);
        EXPECT_EQ(o->Point(2)->Y, 100);
        EXPECT_FLOAT_EQ(o->Point(3)->Otmetka, 0.75f);
    }

    // Without the way back the object stays open.
    Drawing() = DrawingState{};
    TGeoObj *open = Make({{0, 100}, {0, 0}});
    open->Point(0)->DirUgol = 45;
    SolveByAzimuths(*open);
    EXPECT_FALSE(open->Closed);
    EXPECT_EQ(open->Count(), 2);
}

// Loops of whole-centimetre increments at real coordinates: the chained last
// point comes back within a few 1e-9 m of the first, not onto it, yet every
// such loop closes. A loop that misses by one centimetre stays open.
TEST_F(TraverseTest, ByAzimuthsClosesWholeCentimetreLoopsAtRealCoordinates)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> cm(-30000, 30000); // up to 300 m per side
    std::uniform_int_distribution<int> corners(3, 9);
    for (int loop = 0; loop < 40; ++loop) {
        for (int miss : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "loop " << loop << (miss ? ", missing 1 cm" : ""));
            Drawing() = DrawingState{};
            // Corner offsets in centimetres from the first point; the last
            // side returns to the first point (or 1 cm beside it).
            const int n = corners(random);
            std::vector<std::pair<long, long>> at = {{0, 0}};
            for (int i = 1; i < n; ++i)
                at.push_back({at.back().first + cm(random), at.back().second + cm(random)});
            at.push_back({miss, 0});
            TGeoObj *o = Drawing().NewObject(true);
            for (size_t i = 0; i < at.size(); ++i) {
                TGeoPoint *p = o->AddPoint();
                if (i == 0) {
                    p->X = 6012345.67;
                    p->Y = 431234.56;
                }
                if (i + 1 == at.size())
                    break;
                const double dx = double(at[i + 1].first - at[i].first) / 100;
                const double dy = double(at[i + 1].second - at[i].second) / 100;
                p->Line = std::hypot(dx, dy);
                p->DirUgol = DirAngle(dx, dy);
            }
            SolveByAzimuths(*o);
            EXPECT_EQ(o->Closed, miss == 0);
            EXPECT_EQ(o->Count(), miss == 0 ? n : n + 1);
            EXPECT_EQ(o->Point(0)->X, 6012345.67);
        }
    }
}

// The measured angles are kept; only the linear and height misclosures are spread.
TEST_F(TraverseTest, CoordinateTieSpreadsOnlyTheLinearMisclosure)
{
    TGeoObj *o = Through(Field, false, 33.3, 0);
    o->Point(1)->Ugol += 60 * Sec;
    o->Point(4)->Otmetka = 0.1f;
    o->Point(1)->DeltaH = 0.3f;
    SolveCoordinateTie(*o);
    EXPECT_EQ(o->Kind, okKoor);
    EXPECT_EQ(o->Fb, 0);
    for (int i = 0; i < o->Count(); ++i)
        EXPECT_EQ(o->Point(i)->IsprUgol, o->Point(i)->Ugol);
    EXPECT_GT(std::hypot(o->Fx, o->Fy), 0.05); // the angle error shows in the end point
    EXPECT_NEAR(o->Fh, 0.2, 1e-6);
    EXPECT_NEAR(o->Point(4)->X, Field.back().first, 1e-9);
    EXPECT_NEAR(o->Point(4)->Y, Field.back().second, 1e-9);
    EXPECT_FLOAT_EQ(o->Point(4)->Otmetka, 0.1f);
}

// Station, polar points, orientation point; then points of no group until the
// next station. Alfan is the circle reading on the orientation point.
TEST_F(TraverseTest, PolarPointsInGroups)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        Drawing() = DrawingState{};
        Params().RightAngles = right;
        auto reading = [&](double r) { return right ? 360 - r : r; };
        const std::vector<Rec> pts = {
            {0, 0, 100, 100},              // station
            {reading(30), 100.0, 0, 0},    // the orientation point's own reading
            {reading(120), 50, 0, 0},      // 90 degrees clockwise of it: east
            {reading(10), 20, 0, 0},       // 20 degrees anticlockwise: 340
            {0, 0, 200, 100},              // orientation point, north of the station
            {reading(50), 30, 7, 7},       // no station before it: untouched
            {0, 0, 0, 0},                  // second station
            {reading(30 + 180), 10, 0, 0}, // straight away from its orientation
            {0, 0, 0, 10},                 // its orientation point, east
        };
        TGeoObj *o = MakeRecords(pts);
        o->Alfan = 30;
        o->Point(0)->Otmetka = 50;
        o->Point(1)->DeltaH = 2;
        o->Point(2)->VertUgol = 45;
        o->Fx = 9;
        SolvePolarIntersection(*o);
        EXPECT_EQ(o->Kind, okZas);
        EXPECT_EQ(o->Fx, 0);
        EXPECT_NEAR(o->Point(1)->X, 200, 1e-9);
        EXPECT_NEAR(o->Point(1)->Y, 100, 1e-9);
        EXPECT_NEAR(o->Point(2)->X, 100, 1e-9);
        EXPECT_NEAR(o->Point(2)->Y, 150, 1e-9);
        EXPECT_NEAR(o->Point(3)->DirUgol, 340, 1e-9);
        EXPECT_FLOAT_EQ(o->Point(1)->Otmetka, 52);
        EXPECT_FLOAT_EQ(o->Point(2)->Otmetka, 100);
        EXPECT_EQ(o->Point(2)->DeltaH, 0);
        EXPECT_EQ(o->Point(5)->X, 7);
        EXPECT_NEAR(o->Point(7)->X, 0, 1e-9);
        EXPECT_NEAR(o->Point(7)->Y, -10, 1e-9);
        EXPECT_EQ(o->Point(7)->IsprDY, o->Point(7)->DY);
    }
}

// A polar point's angle counts from the circle's zero, Alfan before the
// orientation point: with right angles clockwise from the point to the zero,
// with left angles clockwise from the zero to the point.
TEST_F(TraverseTest, PolarAnglesCountFromTheCirclesZero)
{
    struct Case {
        bool right;
        double alfan, ugol, direction;
    };
    // The orientation point lies due north of the station.
    const Case cases[] = {
        {true, 0, 90, 270},  {true, 30, 90, 240},  {true, 30, 300, 30},
        {false, 0, 90, 90},  {false, 30, 90, 60},  {false, 30, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.right ? "right " : "left ") << c.alfan << " " << c.ugol);
        Drawing() = DrawingState{};
        Params().RightAngles = c.right;
        TGeoObj *o = MakeRecords({{0, 0, 1000, 500}, {c.ugol, 100, 0, 0}, {0, 0, 1100, 500}});
        o->Alfan = c.alfan;
        SolvePolarIntersection(*o);
        EXPECT_NEAR(o->Point(1)->DirUgol, c.direction, 1e-9);
        EXPECT_NEAR(o->Point(1)->X, 1000 + 100 * std::cos(c.direction * DegToRad), 1e-9);
        EXPECT_NEAR(o->Point(1)->Y, 500 + 100 * std::sin(c.direction * DegToRad), 1e-9);
    }
}

} // namespace
