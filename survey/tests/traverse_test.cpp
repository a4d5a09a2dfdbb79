/*
 * Exercises the traverse solution and its reports. SolveTraverse computes the angular misclosure
 * Fb, the coordinate misclosures Fx and Fy, the height misclosure Fh and the perimeter, then
 * writes corrected angles, increments, coordinates and elevations into the object's records, for
 * closed polygons (okPoligon) and open traverses (okHod). The Increments, RoundIncrements,
 * DistributeClosures, AngularMisclosure and FoldAngle helpers are also checked on their own, as
 * are TraverseReport and ClosureCaption for each object kind, and ReduceAngle against fmod. Loops
 * over cases reset the drawing at each pass, so every case builds its object afresh through the
 * fixture's Make, Square and Through.
 */
#include "traverse_fixture.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/traverse_report.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

TEST_F(TraverseTest, SquareWithAnAngleTenSecondsOver)
{
    TGeoObj *o = Square();
    // The square's right angles add to 360°00'10" and its north and south sides are 100.02 and
    // 99.99.
    SolveTraverse(*o, okPoligon);
    // A 10-second excess in the right angles comes out as Fb = -10 seconds.
    EXPECT_NEAR(o->Fb, -10 * Sec, 1e-12);
    // The north side is 100.02 and the south side 99.99, so X fails to close by 0.03; east and
    // west are both 100, so Fy is 0, and the perimeter is 400.01.
    EXPECT_NEAR(o->Fx, 0.03, 1e-12);
    EXPECT_NEAR(o->Fy, 0.0, 1e-12);
    EXPECT_NEAR(o->Perimetr, 400.01, 1e-9);
    EXPECT_EQ(o->Kind, okPoligon);
    // These coordinates show side corrections of 0, -0.01, -0.01 and -0.01 m: the 0.03 misclosure
    // spread in whole centimetres, with the first and longest side taking none.
    const std::pair<double, double> want[] = {{0, 0}, {100.02, 0}, {100.01, 100.00}, {0.01, 100.00}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(o->Point(i)->X, want[i].first, 1e-9) << i;
        EXPECT_NEAR(o->Point(i)->Y, want[i].second, 1e-9) << i;
    }
    // The corrected angles close exactly.
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += o->Point(i)->IsprUgol;
    EXPECT_NEAR(sum, 360.0, 1e-9);

    // A second run on its own output changes nothing.
    std::vector<TGeoPoint> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(*o->Point(i));
    SolveTraverse(*o, okPoligon);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(o->Point(i)->X, before[size_t(i)].X, 1e-9);
        EXPECT_NEAR(o->Point(i)->Y, before[size_t(i)].Y, 1e-9);
        EXPECT_NEAR(o->Point(i)->IsprUgol, before[size_t(i)].IsprUgol, 1e-12);
    }
}

// With Alfan = Alfak = 0 the carried direction ends just below a full turn;
// the misclosure is still the 10 seconds, not almost 360 degrees, and right
// and left angles (360 minus the right ones) give the same polygon.
TEST_F(TraverseTest, UnorientedPolygonLeftAndRight)
{
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        // The drawing is cleared for each convention, so the two runs do not share objects.
        Drawing() = DrawingState{};
        Params().RightAngles = right;
        // Left angles are 360 minus the right ones, so the 10-second excess becomes a 10-second
        // shortfall.
        auto a = [&](double r) { return right ? r : 360 - r; };
        TGeoObj *o = Make({{a(90 + 10 * Sec), 100}, {a(90), 100}, {a(90), 100}, {a(90), 100}});
        o->Closed = true;
        SolveTraverse(*o, okPoligon);
        // The sign of Fb follows the convention, while the coordinates that follow are the same
        // for both.
        EXPECT_NEAR(o->Fb, right ? -10 * Sec : 10 * Sec, 1e-12);
        const std::pair<double, double> want[] = {{0, 0}, {0, 100}, {-100, 100}, {-100, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(o->Point(i)->X, want[i].first, 1e-9) << i;
            EXPECT_NEAR(o->Point(i)->Y, want[i].second, 1e-9) << i;
        }
    }
}

TEST_F(TraverseTest, ExactTraversesComeBackUnchanged)
{
    const std::vector<std::pair<double, double>> closed = {
        {5000.00, 3000.00}, {5123.45, 3098.76}, {5201.30, 3310.02}, {5050.55, 3420.10}, {4930.12, 3190.40}};
    const std::vector<std::pair<double, double>> open = {
        {1000.00, 2000.00}, {1150.37, 2080.11}, {1260.00, 2255.55}, {1240.12, 2402.98}};
    struct Case {
        const char *name;
        const std::vector<std::pair<double, double>> *xy;
        bool closed;
    } cases[] = {{"closed", &closed, true}, {"open", &open, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        const auto &xy = *c.xy;
        // A closed traverse takes as its back-sight the direction from the last point to the
        // first, so its angles close exactly; the open one uses 33.3 and 201.5 as they stand.
        const double back = c.closed ? DirAngle(xy[0].first - xy.back().first, xy[0].second - xy.back().second)
                                     : 33.3;
        TGeoObj *o = Through(xy, c.closed, back, c.closed ? back : 201.5);
        SolveTraverse(*o, c.closed ? okPoligon : okHod);
        // Angles and sides derived from exact coordinates leave no misclosure, so the solution
        // must reproduce the points to within 1e-8.
        EXPECT_NEAR(o->Fb, 0, 1e-9);
        EXPECT_NEAR(o->Fx, 0, 1e-12);
        EXPECT_NEAR(o->Fy, 0, 1e-12);
        for (size_t i = 0; i < xy.size(); ++i) {
            EXPECT_NEAR(o->Point(int(i))->X, xy[i].first, 1e-8) << i;
            EXPECT_NEAR(o->Point(int(i))->Y, xy[i].second, 1e-8) << i;
        }
    }
}

TEST_F(TraverseTest, IncrementsRoundHalvesToEven)
{
    TGeoObj *o = Make({{0, 0.125}, {0, 0.375}, {0, 0.125}});
    o->Point(0)->DirUgol = 0;
    o->Point(1)->DirUgol = 0;
    o->Point(2)->DirUgol = 180;
    // DirUgol 0 gives DX = +Line and 180 gives DX = -Line.
    Increments(*o);
    // Rounded to two decimals, halves go to the even digit: 0.125→0.12, 0.375→0.38, -0.125→-0.12.
    RoundIncrements(*o);
    EXPECT_EQ(o->Point(0)->DX, 0.12);
    EXPECT_EQ(o->Point(1)->DX, 0.38);
    EXPECT_EQ(o->Point(2)->DX, -0.12);

    // With five decimals, 3e4 scaled by 1e5 is 3e9.
    Params().GeoDecimals = 5;
    o->Point(0)->DX = 3e4; // 3e9 does not fit a 32-bit integer
    EXPECT_THROW(RoundIncrements(*o), plat::GeoError);
}

TEST_F(TraverseTest, OpenTraverseWithWholeMetresAndHeights)
{
    // Three sides east, end point given 2 m further north than measured.
    Params().RightAngles = false;
    Params().GeoDecimals = 0;
    // Left angles of 180 with Alfan 90 carry every side due east: 10 + 30 + 10 = 50 in Y, and 0 in
    // X.
    TGeoObj *o = Make({{180, 10}, {180, 30}, {180, 10}, {180, 0}});
    o->Alfan = 90;
    o->Alfak = 90;
    o->Point(0)->Otmetka = 100.0f;
    o->Point(3)->X = 2;
    o->Point(3)->Y = 50;
    o->Point(3)->Otmetka = 101.0f;
    o->Point(0)->DeltaH = 0.30f;
    o->Point(1)->VertUgol = 1.0; // replaces the typed 5 m below
    o->Point(1)->DeltaH = 5.0f;
    o->Point(2)->DeltaH = 0.20f;
    SolveTraverse(*o, okHod);
    // The computed X of 0 against the given 2 gives Fx = -2, and Y closes at 50.
    EXPECT_EQ(o->Fx, -2);
    EXPECT_EQ(o->Fy, 0);
    // 2 m over 50 m: 0.4 -> 0, 1.2 -> 1, 0.4 -> 0; the missing metre goes to the longest side.
    EXPECT_EQ(o->Point(0)->IsprDX, 0);
    EXPECT_EQ(o->Point(1)->IsprDX, 2);
    EXPECT_EQ(o->Point(2)->IsprDX, 0);
    EXPECT_EQ(o->Point(3)->X, 2);
    EXPECT_EQ(o->Point(3)->Y, 50);
    // A vertical angle gives the height difference as tan(angle) times the side: 30·tan(1°) ≈
    // 0.524.
    const double dh1 = std::tan(1.0 * DegToRad) * 30;
    // Fh is the sum of the height differences minus the given rise 101 - 100.
    EXPECT_NEAR(o->Fh, 0.30 + dh1 + 0.20 - 1.0, 1e-6);
    // The end elevation closes.
    EXPECT_NEAR(o->Point(3)->Otmetka, 101.0f, 1e-4);
}

// An unmeasured angle takes no correction and turns the direction by exactly 180.
TEST_F(TraverseTest, UnmeasuredAngleTurnsBack)
{
    // The second angle is 0 and the third is 30 seconds over; Alfak is 270, and the end point sits
    // at Y 10.
    TGeoObj *o = Make({{180, 10}, {0, 10}, {180 + 30 * Sec, 10}, {180, 0}});
    o->Alfan = 90;
    o->Alfak = 270;
    o->Point(3)->Y = 10;
    SolveTraverse(*o, okHod);
    // Only the measured angles count toward Fb, so the misclosure is exactly the 30-second excess.
    EXPECT_NEAR(o->Fb, -30 * Sec, 1e-12);
    EXPECT_EQ(o->Point(1)->IsprUgol, 0);
    double back = o->Point(0)->DirUgol + 180;
    NormAngle(back);
    // At the unmeasured angle the direction is exactly the reverse of the one before, with no
    // share of the correction.
    EXPECT_EQ(o->Point(1)->DirUgol, back);
    // After correction the last direction equals Alfak.
    EXPECT_NEAR(o->Point(3)->DirUgol, 270, 1e-12);
}

TEST_F(TraverseTest, HeightCorrectionsAreWholeCentimetres)
{
    Params().GeoDecimals = 3;
    TGeoObj *o = Make({{0, 100}, {0, 100}, {0, 0}});
    o->Closed = false;
    o->Point(0)->DeltaH = 1.0f;
    o->Point(1)->DeltaH = 1.0f;
    // The start elevation is left at its default, so the typed differences 1 + 1 fall 0.05 short
    // of the given 2.05.
    o->Point(2)->Otmetka = 2.05f; // Fh = -0.05 m
    o->Point(2)->X = 200;         // sides run north (Alfan 0, left angles 180)
    o->Point(0)->Ugol = 180;
    o->Point(1)->Ugol = 180;
    SolveTraverse(*o, okHod);
    EXPECT_NEAR(o->Fh, -0.05, 1e-6);
    // -0.025 each: ties to even give -0.02 twice, the residue -0.01 on the
    // first longest side. The typed differences stay as measured.
    EXPECT_NEAR(o->Point(1)->Otmetka, 1.03, 1e-6);
    EXPECT_NEAR(o->Point(2)->Otmetka, 2.05, 1e-5);
    // With typed differences the corrections go only into the elevations.
    EXPECT_EQ(o->Point(0)->DeltaH, 1.0f);
    EXPECT_EQ(o->Point(1)->DeltaH, 1.0f);

    // Measured by vertical angles, the sides store their corrected differences.
    o->Point(0)->VertUgol = o->Point(1)->VertUgol = std::atan(0.01) * RadToDeg;
    SolveTraverse(*o, okHod);
    EXPECT_NEAR(o->Point(0)->DeltaH, 1.03, 1e-6);
    // The corrected differences are stored: 1 + 0.03 and 1 + 0.02, matching the elevation steps
    // above.
    EXPECT_NEAR(o->Point(1)->DeltaH, 1.02, 1e-6);
}

// Field traverses with heights from vertical angles on some sides and typed
// differences on others, misclosed in angles, lengths and heights: a second
// run gives every record and sum back bit for bit.
TEST_F(TraverseTest, SecondRunChangesNothing)
{
    struct Leg {
        double dx, dy, dh; // true increments and height difference
        bool byAngle;      // height measured by a vertical angle, else typed
    };
    struct Case {
        const char *name;
        bool closed;
        int decimals;
        std::vector<Leg> legs;
    } cases[] = {
        {"closed, centimetres", true, 2,
         {{123.45, 98.76, 3.41, true}, {77.85, 211.26, -1.87, false}, {-150.75, 110.08, -2.44, true},
          {-120.43, -229.70, 2.43, false}, {69.88, -190.40, -1.53, true}}},
        {"open, millimetres", false, 3,
         {{150.37, 80.11, 3.12, false}, {109.63, 175.44, 7.63, true}, {-19.88, 147.43, -0.57, false},
          {88.02, 60.50, -2.61, true}, {130.10, -12.75, 1.06, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        Params().GeoDecimals = uint8_t(c.decimals);
        // The coordinates are built by adding the true increments leg by leg, and the true end
        // elevation h is built the same way.
        std::vector<std::pair<double, double>> xy = {{5000.0, 3000.0}};
        double h = 152.3;
        for (const Leg &l : c.legs) {
            xy.push_back({xy.back().first + l.dx, xy.back().second + l.dy});
            h += l.dh;
        }
        // The closed legs add to zero in dx, dy and dh (123.45+77.85-150.75-120.43+69.88=0), so
        // the last point repeats the first and is dropped.
        if (c.closed)
            xy.pop_back();
        const double alfan = c.closed ? DirAngle(xy[0].first - xy.back().first, xy[0].second - xy.back().second)
                                      : 47.25;
        TGeoObj *o = Through(xy, c.closed, alfan, c.closed ? alfan : 112.5);
        o->Point(0)->Otmetka = 152.3f;
        if (!c.closed)
            o->Point(o->Count() - 1)->Otmetka = float(h);
        for (size_t i = 0; i < c.legs.size(); ++i) {
            TGeoPoint *p = o->Point(int(i));
            // Field errors: seconds on the angles, centimetres on lengths and heights.
            p->Ugol += double(int(i % 3) - 1) * 7 * Sec;
            const double dh = c.legs[i].dh + ((i % 2) ? 0.012 : 0.023);
            if (c.legs[i].byAngle)
                p->VertUgol = std::atan(dh / p->Line) * RadToDeg;
            else
                p->DeltaH = float(dh);
            // Length errors alternate between -0.021 and +0.013 m.
            p->Line += (i % 2) ? 0.013 : -0.021;
        }
        SolveTraverse(*o, c.closed ? okPoligon : okHod);
        EXPECT_GT(std::abs(o->Fh), 0.05); // heights misclosed: the mixed sides take corrections
        std::vector<TGeoPoint> first;
        for (int i = 0; i < o->Count(); ++i)
            first.push_back(*o->Point(i));
        const double sums[] = {o->Fb, o->Fx, o->Fy, o->Fh, o->Perimetr};

        SolveTraverse(*o, c.closed ? okPoligon : okHod);
        for (int i = 0; i < o->Count(); ++i) {
            SCOPED_TRACE(i);
            const TGeoPoint &p = *o->Point(i);
            // The whole record is compared bytewise, so any drift in any field, even one below the
            // tolerances used elsewhere, fails the test.
            EXPECT_EQ(std::memcmp(&p, &first[size_t(i)], sizeof p), 0)
                << "X " << p.X - first[size_t(i)].X << " H " << p.Otmetka - first[size_t(i)].Otmetka
                << " dH " << p.DeltaH - first[size_t(i)].DeltaH;
        }
        const double again[] = {o->Fb, o->Fx, o->Fy, o->Fh, o->Perimetr};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(again[k], sums[k]) << k;
    }
}

TEST_F(TraverseTest, ResidueGoesToTheLongestSide)
{
    struct Case {
        const char *name;
        std::vector<double> lines;
        int takes;
    } cases[] = {
        {"first of two equal", {100, 200, 200, 50}, 1},
        {"last point's side among the longest", {200, 100, 50, 200}, 3},
        {"open traverse, last without side", {50, 80, 30, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        TGeoObj *o = Make({});
        for (double l : c.lines)
            o->AddPoint()->Line = l;
        o->Fx = 0.03; // 3 cm spread over the sides, rounded to 0 or 1 cm each
        // Perimetr is set by hand to the sum of the lines, because DistributeClosures divides each
        // share by it.
        o->Perimetr = 0;
        for (double l : c.lines)
            o->Perimetr += l;
        DistributeClosures(*o);
        double sum = 0;
        for (int i = 0; i < o->Count(); ++i) {
            sum += o->Point(i)->IsprDX;
            if (i != c.takes && o->Point(i)->Line > 0) {
                // The expected correction of each other side is its proportional share in
                // centimetres, rounded half to even and taken with the opposite sign to Fx.
                const double v = plat::RoundHalfEven(0.03 * c.lines[size_t(i)] / o->Perimetr * 100) / 100;
                EXPECT_NEAR(o->Point(i)->IsprDX, -v, 1e-12) << i;
            }
        }
        EXPECT_NEAR(sum, -0.03, 1e-12);
    }
}

TEST_F(TraverseTest, SidesMissingOrEmptyRows)
{
    // Stale corrected increments on a point whose side was cleared, and an
    // empty row between the records.
    TGeoObj *o = Make({{180, 100}, {180, 0}, {180, 100}, {180, 0}});
    // The inserted row is emptied, so the records now sit at rows 0, 2, 3 and 4.
    o->InsertPoint(1);
    o->DimGeo[1].reset();
    // Row 2 has a side of 0; its stale corrected increments must be cleared to 0 rather than
    // carried into X.
    o->Point(2)->IsprDX = 77;
    o->Point(2)->IsprDY = 77;
    // The given end point is 200 north, which the two 100 m sides meet exactly.
    o->Point(4)->X = 200;
    SolveTraverse(*o, okHod);
    EXPECT_EQ(o->Point(1), nullptr);
    EXPECT_EQ(o->Point(2)->IsprDX, 0);
    EXPECT_EQ(o->Point(2)->X, 100);
    EXPECT_EQ(o->Point(3)->X, 100);
    EXPECT_EQ(o->Point(4)->X, 200);

    // No side at all, and an angular misclosure with no side next to a measured angle.
    Drawing() = DrawingState{};
    // One side too short to count and one of 0 leave no distance to spread a misclosure over.
    TGeoObj *none = Make({{180, 1e-7}, {180, 0}});
    none->Kind = okPlain;
    try {
        SolveTraverse(*none, okHod);
        FAIL();
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Нет расстояний между точками");
    }
    // The failed solution leaves the object's kind as it was.
    EXPECT_EQ(none->Kind, okPlain);

    TGeoObj *lonely = Make({{0, 10}, {0, 0}, {45, 0}}); // only the angle at the end, no side beside it
    lonely->Alfak = 200;
    EXPECT_THROW(SolveTraverse(*lonely, okHod), plat::GeoError);
}

// The misclosure itself stays the plain difference, for the network adjustment.
TEST_F(TraverseTest, AngularMisclosureIsNotFolded)
{
    Params().RightAngles = true;
    TGeoObj *o = Make({{90 + 10 * Sec, 1}, {90, 1}, {90, 1}, {90, 1}});
    // AngularMisclosure returns the raw difference, 360 minus 10 seconds, without folding it.
    EXPECT_NEAR(AngularMisclosure(*o), 360 - 10 * Sec, 1e-9);
    // FoldAngle maps into (-180, 180]: 360-10" becomes -10", -180 becomes 180, and -1000 + 3·360
    // gives 80.
    EXPECT_NEAR(FoldAngle(360 - 10 * Sec), -10 * Sec, 1e-9);
    EXPECT_EQ(FoldAngle(180), 180);
    EXPECT_EQ(FoldAngle(-180), 180);
    EXPECT_NEAR(FoldAngle(-1000), 80, 1e-9);
}

// ---------------------------------------------------------------- reports

TEST_F(TraverseTest, ReportOfTheSquare)
{
    TGeoObj *o = Square();
    SolveTraverse(*o, okPoligon);
    // Fx 0.03 over the 400.01 perimeter gives 400.01/0.03 ≈ 13333.7, shown as 1:13334. The
    // corrected outline has widths 100.02 and 100.00 over 100 m of Y, so its area is 10001.00.
    EXPECT_EQ(TraverseReport(*o),
              "Угловая доп.невязка=000.00.40.00 Угловая практ.невязка=-000.00.10.00 "
              "Fx=0.030 Fy=0.000 Абсолютная=0.030 Относительная 1:13334 Периметр=400.010 "
              "Площадь=10001.00 кв.м");
    Params().AreaInHectares = true;
    Params().AreaDecimals = 4;
    // The same area of 10001 m² is shown as 1.0001 ha to four decimals.
    EXPECT_NE(TraverseReport(*o).find(" Площадь=1.0001 га"), std::string::npos);
}

TEST_F(TraverseTest, ReportsByKind)
{
    Params().TheodoliteAccuracy = 30;
    Params().ShowFractions = false;
    TGeoObj *o = Make({});
    // The points run (0,0), (10,0), (10,10), then (0,10) six times, so the open path is 30 long.
    for (int i = 0; i < 9; ++i) {
        TGeoPoint *p = o->AddPoint();
        p->X = i == 1 || i == 2 ? 10 : 0;
        p->Y = i >= 2 ? 10 : 0;
    }
    o->Perimetr = 123;
    struct Case {
        uint8_t kind;
        const char *text;
    } cases[] = {
        {okPoligon, "Угловая доп.невязка=000.03.00 Угловая практ.невязка= Fx=0.000 Fy=0.000 "
                    "Абсолютная=0.000 Относительная 1:30000000 Периметр=30.000"},
        {okIns, "Абсолютная=0.000 Относительная=1:30000000 Периметр=30.000"},
        {okKoor, "Fx=0.000 Fy=0.000 Абсолютная=0.000 Относительная 1:30000000 Периметр=30.000"},
        {okVis, "Периметр=30.000"},
        {okOgz, "Периметр=30.000"},
        {okZas, ""},
        {okPlain, ""},
    };
    for (const Case &c : cases) {
        o->Kind = c.kind;
        EXPECT_EQ(TraverseReport(*o), c.text) << int(c.kind);
    }
    // The preset perimeter of 123 is replaced by the 30 computed from the coordinates.
    EXPECT_EQ(o->Perimetr, 30); // recomputed and stored

    o->Kind = okZas;
    o->Closed = true;
    // Once the object is closed, the okZas report gains the area of the 10 by 10 outline.
    EXPECT_EQ(TraverseReport(*o), " Площадь=100.00 кв.м");
}

TEST_F(TraverseTest, ClosureCaptions)
{
    Params().ShowFractions = false;
    TGeoObj *o = Make({});
    o->Fb = 0.0025;
    o->Fx = 0.012;
    o->Fy = -0.016;
    o->Perimetr = 400;
    o->Kind = okPoligon;
    // 0.0025 degrees is 9 seconds. The absolute misclosure is hypot(0.012, -0.016) = 0.020, and
    // 400/0.020 gives 1:20000.
    EXPECT_EQ(ClosureCaption(*o, 3), "F=-000.00.09 Fx=0.012 Fy=-0.016 Aбс=0.020 Oтн=1:20000");
    o->Kind = okIns;
    EXPECT_EQ(ClosureCaption(*o, 3), "Aбс=0.020 Oтн=1:20000");
    o->Kind = okKoor;
    EXPECT_EQ(ClosureCaption(*o, 3), "Fx=0.012 Fy=-0.016 Aбс=0.020 Oтн=1:20000");
    o->Kind = okZas;
    // For okZas the caption is the given number followed by fixed text, with no misclosures.
    EXPECT_EQ(ClosureCaption(*o, 3), "3 Ведомость координат");
    o->Kind = okHod;
    o->Fx = o->Fy = 0;
    // Zero misclosures again print the perimeter over 1e-6: 400 gives 1:400000000.
    EXPECT_EQ(ClosureCaption(*o, 0), "F=-000.00.09 Fx=0.000 Fy=0.000 Aбс=0.000 Oтн=1:400000000");
}

} // namespace

// ReduceAngle takes whole turns off by subtraction near [0, 360) and by fmod
// further out: bit for bit what fmod alone gives, signed zeros included.
TEST(ReduceAngleTest, SameAsTheRemainderOfATurn)
{
    auto reference = [](double a) {
        a = std::fmod(a, 360.0);
        if (a < 0)
            a += 360.0;
        // A tiny negative remainder plus 360 can round to exactly 360 (for -1e-300, say), which
        // the reference maps back to 0.
        if (a >= 360.0)
            a = 0.0;
        return a;
    };
    auto check = [&](double a) {
        const double got = ReduceAngle(a), want = reference(a);
        // The results are compared bytewise so that -0.0 and +0.0 count as different.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " gives " << got << ", fmod " << want;
    };
    const double edges[] = {0.0, -0.0, 360.0, -360.0, 720.0, -720.0, 1080.0, 180.0, -180.0, 1e-300, -1e-300, -1e-14,
                            std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(), 1e300,
                            -1e300};
    for (double e : edges) {
        check(e);
        // The neighbouring doubles on each side of every edge value are checked as well.
        check(std::nextafter(e, 1e308));
        check(std::nextafter(e, -1e308));
    }
    // The fixed seed makes the 200000 random angles the same on every run.
    std::mt19937_64 gen(360);
    std::uniform_real_distribution<double> turns(-2000.0, 2000.0);
    for (int i = 0; i < 200000; ++i)
        check(turns(gen));
}
