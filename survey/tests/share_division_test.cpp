/*
 * Tests the division of a closed parcel into equal shares cut parallel to a chosen side, driving
 * DivisionTarget and DivideParcel through the global drawing and parameter state. Each test
 * empties Drawing(), makes the parcel the active object with one side picked by HitIndex, runs a
 * division and reads the new objects that follow the parcel in ObjList. Areas are checked with
 * CalcArea and positions by the distance from the chosen side. Aborted, failed and refused runs
 * are checked to leave the drawing, the side index and the hectare setting as they were.
 */
#include "outline_fixture.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/share_division.h"

#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// A 10 000 m² square; side k runs from point k to point k + 1, so side 0 lies on X = 0.
const std::vector<XY> kSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}}; // X north, Y east

class ShareDivisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Area reduction stays off in every test, and the expected areas below are the coordinate
        // areas CalcArea returns.
        Drawing() = DrawingState{};
        SetDefaultParams();
        Params().AreaReduction = false;
    }
    // The drawing is global, so it is emptied again to keep objects from reaching the next test.
    void TearDown() override { Drawing() = DrawingState{}; }

    // The active closed parcel with side `side` selected.
    static TGeoObj *Parcel(const std::vector<XY> &xy, int side = 0)
    {
        TGeoObj *obj = ActiveOutline(xy, true);
        // stSegments with a HitIndex picks one side; the refusal cases show that any other state
        // is refused.
        obj->State = stSegments;
        Drawing().HitIndex = side;
        return obj;
    }

    static std::vector<XY> Points(const TGeoObj &o)
    {
        std::vector<XY> out;
        // Only coordinates are copied, so a before/after comparison catches any moved, added or
        // removed vertex.
        for (const TGeoPoint *p : o.Records())
            out.emplace_back(p->X, p->Y);
        return out;
    }

    // The parts made after the parcel (the parcel is ObjList[0]).
    static std::vector<TGeoObj *> Parts()
    {
        std::vector<TGeoObj *> out;
        // Order follows ObjList; in the strip test the strip nearest the chosen side comes first.
        for (size_t i = 1; i < Drawing().ObjList.size(); ++i)
            out.push_back(Drawing().ObjList[i].get());
        return out;
    }

    static DivisionEnd Divide(double area, double count, double cutOff)
    {
        const ShareTarget t = DivisionTarget(*Drawing().ActiveObj, area, count, cutOff);
        // The callback answers true for every part, so nothing stops the run from outside.
        return DivideParcel(t, [](int) { return true; });
    }

    // The largest distance of the object's points from the line through a, b.
    static double FarthestFrom(const TGeoObj &o, XY a, XY b)
    {
        double far = 0.0;
        const double L = std::hypot(b.first - a.first, b.second - a.second);
        for (const TGeoPoint *p : o.Records()) {
            // Distance is |cross(p − a, b − a)| / |b − a|; for a = (0, 0), b = (0, 100), p = (25,
            // 50) it is |25·100 − 50·0| / 100 = 25.
            const double dist = std::fabs((p->X - a.first) * (b.second - a.second) -
                                          (p->Y - a.second) * (b.first - a.first)) / L;
            far = std::max(far, dist);
        }
        return far;
    }
};

TEST_F(ShareDivisionTest, SquareInFourPartsGivesStripsAlongTheChosenSide)
{
    // Each side in turn is the reference: four shares of 2500 m² become three new strips, and the
    // parcel keeps the strip farthest from the side.
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        Drawing() = DrawingState{};
        TGeoObj *parcel = Parcel(kSquare, side);
        const XY a = kSquare[size_t(side)], b = kSquare[size_t((side + 1) % 4)];

        ASSERT_EQ(Divide(0, 4, 0), DivisionEnd::Done);

        const std::vector<TGeoObj *> parts = Parts();
        ASSERT_EQ(parts.size(), 3u); // the parcel keeps the fourth
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(parts[i]->Closed);
            EXPECT_NEAR(parts[i]->CalcArea(), 2500.0, 0.001);
            // Strip i lies between 25 i and 25 (i + 1) metres from the side.
            EXPECT_NEAR(FarthestFrom(*parts[i], a, b), 25.0 * double(i + 1), 0.001);
        }
        EXPECT_NEAR(parcel->CalcArea(), 2500.0, 0.01);
        // The parcel's farthest point is on the opposite side, 100 m away, and it stays the active
        // object.
        EXPECT_NEAR(FarthestFrom(*parcel, a, b), 100.0, 1e-9);
        EXPECT_EQ(Drawing().ActiveObj, parcel);
    }
}

TEST_F(ShareDivisionTest, CutOffTakesOnePartAndHectaresAreRead)
{
    // Area, count and cut-off are in the unit AreaInHectares selects; part is each new object's
    // expected area in m² and parts how many are made.
    struct Case {
        bool hectares;
        double area, count, cutOff;
        double part;      // m²
        size_t parts;
    } cases[] = {
        {false, 0, 0, 1000, 1000, 1},
        {false, 500, 4, 1000, 1000, 1}, // the single part wins over the others
        {true, 0.25, 0, 0, 2500, 3},
        {true, 0, 0, 0.1, 1000, 1},
        {true, 0, 2, 0, 5000, 1},       // parcel area in hectares / 2, back in m²
    };
    // 0.25 ha is 2500 m², so the square gives three parts and a 2500 m² remainder; a cut-off of
    // 0.1 ha takes one 1000 m² part; a count of 2 halves 1 ha into one 5000 m² part.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        Drawing() = DrawingState{};
        Params().AreaInHectares = c.hectares;
        TGeoObj *parcel = Parcel(kSquare);
        ASSERT_EQ(Divide(c.area, c.count, c.cutOff), DivisionEnd::Done);
        // The hectare setting must come back unchanged from the run.
        EXPECT_EQ(Params().AreaInHectares, c.hectares);
        // Switched off before the areas are read and compared in m².
        Params().AreaInHectares = false;
        ASSERT_EQ(Parts().size(), c.parts);
        for (TGeoObj *part : Parts())
            EXPECT_NEAR(part->CalcArea(), c.part, 0.001);
        // The remainder is the square less all parts: 10 000 − 3·2500 = 2500 in the 0.25 ha case.
        EXPECT_NEAR(parcel->CalcArea(), 10000.0 - c.part * double(c.parts), 0.01);
    }
}

TEST_F(ShareDivisionTest, ShapesOtherThanRectanglesAreCutToTheArea)
{
    std::vector<XY> round; // 200 vertices, about 31 400 m²
    // Vertices on a circle of radius 100 m, 1.8° apart.
    for (int i = 0; i < 200; ++i) {
        const double t = 2.0 * std::numbers::pi * i / 200.0;
        round.emplace_back(100.0 * std::cos(t), 100.0 * std::sin(t));
    }
    struct Case {
        const char *name;
        std::vector<XY> outline;
        int side;
        double count;
    } cases[] = {
        {"triangle", {{0, 0}, {0, 90}, {60, 30}}, 0, 3},
        {"triangle from its apex side", {{0, 0}, {0, 90}, {60, 30}}, 1, 3},
        {"trapezoid", {{0, 0}, {0, 100}, {50, 80}, {50, 20}}, 2, 5},
        {"concave", {{0, 0}, {0, 100}, {80, 100}, {80, 60}, {30, 60}, {30, 40}, {80, 40}, {80, 0}}, 0, 4},
        {"round", round, 7, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        TGeoObj *parcel = Parcel(c.outline, c.side);
        // The share is the parcel's own area over the count; for the triangle, 2700 m² / 3 = 900
        // m².
        const double total = parcel->CalcArea();
        const double S = total / c.count;
        ASSERT_EQ(Divide(0, c.count, 0), DivisionEnd::Done);
        const std::vector<TGeoObj *> parts = Parts();
        // count − 1 new objects are made; the parcel keeps the last share.
        EXPECT_EQ(parts.size(), size_t(c.count) - 1);
        double sum = parcel->CalcArea();
        for (TGeoObj *part : parts) {
            EXPECT_NEAR(part->CalcArea(), S, 0.001);
            sum += part->CalcArea();
            // No vertex may be NaN or infinite, even on the round and concave outlines.
            for (const TGeoPoint *p : part->Records())
                ASSERT_TRUE(std::isfinite(p->X) && std::isfinite(p->Y));
        }
        // The remainder is held only to 1 m², but the parcel and all parts together must match the
        // original within 0.01 m², so no area is lost or counted twice.
        EXPECT_NEAR(parcel->CalcArea(), S, 1.0);
        EXPECT_NEAR(sum, total, 0.01);
    }
}

TEST_F(ShareDivisionTest, ParcelNotLargerThanTheTargetIsLeftAlone)
{
    TGeoObj *parcel = Parcel(kSquare);
    const std::vector<XY> before = Points(*parcel);
    // Both targets are at least the parcel's 10 000 m², the second by only 0.5 m²; the run still
    // reports Done, but it adds nothing and moves no vertex.
    for (double area : {20000.0, 10000.5}) {
        EXPECT_EQ(Divide(area, 0, 0), DivisionEnd::Done);
        EXPECT_EQ(Drawing().ObjList.size(), 1u);
        EXPECT_EQ(Points(*parcel), before);
    }
}

TEST_F(ShareDivisionTest, AbortAndFailureUndoEverything)
{
    enum class How { Abort, Throw };
    for (How how : {How::Abort, How::Throw}) {
        Drawing() = DrawingState{};
        Params().AreaInHectares = true;
        TGeoObj *parcel = Parcel({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 2);
        parcel->DimGeo.insert(parcel->DimGeo.begin() + 1, nullptr); // an empty row before the side
        // The null row moves the original side 2 to row 3, so HitIndex 3 keeps the same side;
        // after the run it reads 2, the side's index without that row.
        Drawing().HitIndex = 3;
        const std::vector<XY> before = Points(*parcel);
        // Read as hectares, 0.1 is 1000 m², ten shares of the square, so the run is still going
        // when the third part stops it.
        const ShareTarget t = DivisionTarget(*parcel, 0.1, 0, 0);
        int calls = 0;
        // Parts are reported as 1, 2, 3 in order, and the hectare setting is off while the run
        // lasts.
        auto partMade = [&](int k) {
            ++calls;
            EXPECT_EQ(k, calls);
            EXPECT_FALSE(Params().AreaInHectares);
            // The third part ends the run either by returning false or by throwing.
            if (k == 3) {
                if (how == How::Throw)
                    throw plat::GeoError("сбой");
                return false;
            }
            return true;
        };
        if (how == How::Abort)
            EXPECT_EQ(DivideParcel(t, partMade), DivisionEnd::Aborted);
        else
            EXPECT_THROW(DivideParcel(t, partMade), plat::GeoError);
        // Either way the parts made so far are gone, and the parcel is active again with its
        // points, its side index and the hectare setting.
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(Drawing().ObjList.size(), 1u);
        EXPECT_EQ(Drawing().ActiveObj, parcel);
        EXPECT_EQ(Points(*parcel), before);
        EXPECT_EQ(Drawing().HitIndex, 2);
        EXPECT_TRUE(Params().AreaInHectares);
        Params().AreaInHectares = false;
    }
}

// A concave parcel whose cut lines cross its boundary four times: after
// eight parts the next cut would overlap the remainder. The run ends as a
// failure and nothing of it is left.
const std::vector<XY> kUncuttable = {{77, 0},   {81, 47},    {18, 31},  {0, 27},  {-11, 19}, {-84, 48},
                                     {-60, 0},  {-75, -43},  {-17, -30}, {0, -10}, {24, -42}, {21, -12}};

TEST_F(ShareDivisionTest, ParcelThatCannotBeCutIsLeftAsItWas)
{
    TGeoObj *parcel = Parcel(kUncuttable, 2);
    const std::vector<XY> before = Points(*parcel);
    int made = 0;
    const ShareTarget t = DivisionTarget(*parcel, 0, 10, 0);
    // Failed comes after at least one part has been reported, yet the single parcel is restored
    // with its points and side 2.
    EXPECT_EQ(DivideParcel(t, [&made](int k) { return made = k, true; }), DivisionEnd::Failed);
    EXPECT_GT(made, 0);
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(Points(*parcel), before);
    EXPECT_EQ(Drawing().HitIndex, 2);
}

TEST_F(ShareDivisionTest, RefusalsComeBeforeAnyChange)
{
    // Each case breaks one rule: no active object, an open outline, a state other than stSegments,
    // a zero or negative area with no count or cut-off, a fractional or negative count, or a
    // negative cut-off.
    struct Case {
        const char *message;
        bool active, closed;
        uint8_t state;
        double area, count, cutOff;
    } cases[] = {
        {"Нет активного объекта", false, true, stSegments, 100, 0, 0},
        {"Активный объект не замкнут", true, false, stSegments, 100, 0, 0},
        {"В объекте для привязки должна быть выбрана линия", true, true, stPoints, 100, 0, 0},
        {"В объекте для привязки должна быть выбрана линия", true, true, stObject, 100, 0, 0},
        {"Ошибка в задании площади", true, true, stSegments, 0, 0, 0},
        {"Ошибка в задании площади", true, true, stSegments, -100, 0, 0},
        {"Ошибка в задании площади", true, true, stSegments, 0, 2.5, 0},
        {"Ошибка в задании площади", true, true, stSegments, 0, -4, 0},
        {"Ошибка в задании площади", true, true, stSegments, 100, 0, -50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Drawing() = DrawingState{};
        TGeoObj *parcel = Parcel(kSquare);
        parcel->Closed = c.closed;
        parcel->State = c.state;
        if (!c.active)
            Drawing().ActiveObj = nullptr;
        try {
            // Each refusal must be a GeoError carrying exactly the expected message, thrown before
            // DivideParcel could add anything.
            const ShareTarget t = DivisionTarget(DivisionParcel(), c.area, c.count, c.cutOff);
            DivideParcel(t, [](int) { return true; });
            ADD_FAILURE() << "no refusal";
        } catch (const plat::GeoError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // After a refusal, no object has been added and no undo copy has been taken.
        EXPECT_EQ(Drawing().ObjList.size(), 1u);
        EXPECT_FALSE(Drawing().UndoObj);
    }
}

} // namespace
