/*
 * Tests BuildOffsetLine, which is expected to write the offset of the active object's selected
 * sides into HeldObj. Arm sets up the active object, its selection and state, and an empty
 * HeldObj. Each test then calls BuildOffsetLine with a direction, a placement and a distance. It
 * checks the resulting points, their numbering, the active object's new State and, in the program
 * form, the rounding of coordinates.
 */
#include "outline_fixture.h"
#include "survey/geo_object.h"
#include "survey/offset_line.h"
#include "survey/old_formats.h"
#include "survey/params.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {


class OffsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the whole drawing means objects and HeldObj from an earlier test or loop case
        // cannot leak into this one.
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // The active object through the given points, all selected unless listed
    // in `unselected`; HeldObj a fresh object.
    static TGeoObj *Arm(std::vector<XY> xy, bool closed, uint8_t state, std::vector<int> unselected = {})
    {
        DrawingState &d = Drawing();
        TGeoObj *obj = d.NewObject(true);
        for (size_t i = 0; i < xy.size(); ++i) {
            TGeoPoint *p = obj->AddPoint();
            p->X = xy[i].first;
            p->Y = xy[i].second;
            p->Selected = 1;
            // An index in `unselected` past the last point matches no point, so it has no effect.
            for (int u : unselected)
                if (size_t(u) == i)
                    p->Selected = 0;
        }
        obj->Closed = closed;
        obj->State = state;
        d.ActiveObj = obj;
        // The offset line is read back from this object, so it must start empty unless a test adds
        // points itself.
        d.HeldObj = d.NewObject(true);
        return obj;
    }
};

const std::vector<XY> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST_F(OffsetTest, ClosedWholeSquareGivesTheFourCornersOfTheOffsetSquare)
{
    struct Case {
        int direction;
        double placement;
        std::vector<XY> corners;
    };
    // Distance 1 moves each corner one unit in both X and Y. Placement 180 flips the side from
    // inside to outside. Direction -1 walks the square backwards, so the outside corners come in
    // reverse order.
    const Case cases[] = {
        {+1, 0, {{9, 1}, {9, 9}, {1, 9}, {1, 1}}},         // inside
        {+1, 180, {{11, -1}, {11, 11}, {-1, 11}, {-1, -1}}}, // outside
        {-1, 0, {{-1, 11}, {11, 11}, {11, -1}, {-1, -1}}},   // backwards: outside
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " placement " << c.placement);
        // One test runs several cases, so the drawing is reset by hand around each of them.
        SetUp();
        TGeoObj *sq = Arm(kSquare, true, 12); // a fixed whole selection
        BuildOffsetLine(c.direction, c.placement, 1.0);
        EXPECT_EQ(sq->State, stObject);
        EXPECT_EQ(sq->Count(), 4) << "the closing copy is removed again";
        const TGeoObj &held = *Drawing().HeldObj;
        ExpectPoints(held, c.corners);
        EXPECT_FALSE(held.Closed);
        EXPECT_EQ(held.Point(0)->Nomer.utf8(), "1");
        EXPECT_EQ(held.Point(3)->Nomer.utf8(), "4");
        TearDown();
    }
}

TEST_F(OffsetTest, OpenSelectionJoinsNeighbouringSidesOnly)
{
    // Sides 0-1 and 1-2 are selected, 2-3 is not.
    TGeoObj *obj = Arm({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false, 8, {3});
    TGeoObj *held = Drawing().HeldObj;
    TGeoPoint *old = held->AddPoint(); // what HeldObj already holds stays first
    old->X = 100;
    old->Nomer.setUtf8("A");
    BuildOffsetLine(+1, 180, 1.0);
    EXPECT_EQ(obj->State, stSegments);
    // The two selected sides, moved outward by 1, meet at (11, -1). The point already in HeldObj
    // stays in front of them.
    ExpectPoints(*held, {{100, 0}, {0, -1}, {11, -1}, {11, 10}});
    EXPECT_EQ(held->Point(0)->Nomer.utf8(), "A");
    EXPECT_EQ(held->Point(1)->Nomer.utf8(), "2");
}

TEST_F(OffsetTest, OneSideKeepsBothPointsUnnumbered)
{
    // A closed square with only one side selected (State 2): the closing side
    // does not take part and nothing is joined.
    Arm(kSquare, true, stSegments, {2, 3});
    BuildOffsetLine(+1, 0, 2.5);
    const TGeoObj &held = *Drawing().HeldObj;
    ExpectPoints(held, {{0, 2.5}, {10, 2.5}});
    EXPECT_TRUE(held.Point(0)->Nomer.empty());
    EXPECT_TRUE(held.Point(1)->Nomer.empty());
}

// The construction program's form: coordinates as 6-byte reals, no numbering.
TEST_F(OffsetTest, ProgramFormRoundsToSixByteRealsAndNumbersNothing)
{
    Drawing().Form = ObjectModelForm::Program;
    Arm({{6770000.123456789, 13500000.2}, {6770100.3, 13500000.2}, {6770100.3, 13500100.7}}, false, stObject);
    BuildOffsetLine(+1, 0, 10.0 / 3.0);
    const TGeoObj &held = *Drawing().HeldObj;
    ASSERT_EQ(held.Count(), 3);
    for (const TGeoPoint *p : held.Records()) {
        // A coordinate that is already a 6-byte real is unchanged by rounding it again.
        EXPECT_EQ(p->X, RoundToReal48(p->X));
        EXPECT_EQ(p->Y, RoundToReal48(p->Y));
        EXPECT_TRUE(p->Nomer.empty());
    }
    // The corner at point 1 moves 10/3 inward on both axes. The 1e-4 tolerance leaves room for the
    // 6-byte rounding.
    EXPECT_NEAR(held.Point(1)->X, 6770100.3 - 10.0 / 3.0, 1e-4);
    EXPECT_NEAR(held.Point(1)->Y, 13500000.2 + 10.0 / 3.0, 1e-4);
}

} // namespace

