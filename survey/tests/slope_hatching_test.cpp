/*
 * Tests the slope hatching built along the active line: strokes at a fixed step along the line's
 * path, alternately long and short, perpendicular to each side on the chosen side, with a copy of
 * each vertex passed placed between the strokes around it. Each test makes an active outline,
 * calls BuildSlopeHatching and splits the new object's points into foot–tip–foot triples and
 * corner copies marked by Otmetka 1. The checks cover positions across corners and short sides,
 * closed outlines, the untouched source line, and refusals or short lines that leave the drawing
 * as it was.
 */
#include "outline_fixture.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/slope_hatching.h"

#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

class SlopeHatchingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from an empty drawing and default parameters, and the drawing is
        // emptied again afterwards.
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // Open unless asked otherwise.
    static TGeoObj *Line(const std::vector<XY> &xy, bool closed = false) { return ActiveOutline(xy, closed); }

    // As the straight-line test shows: a step of 1 m, long strokes of 2 m and short strokes of 0.5
    // m, on the given side.
    static SlopeStrokes Strokes(SlopeSide side = SlopeSide::Right) { return {1.0, 2.0, 0.5, side}; }

    struct Stroke {
        XY foot, tip;
    };
    // The strokes of a hatching (foot, tip, foot) and its corner copies.
    static void Split(const TGeoObj &h, std::vector<Stroke> &strokes, std::vector<const TGeoPoint *> &corners)
    {
        const auto pts = h.Records();
        for (size_t i = 0; i < pts.size();) {
            // Otmetka 1 marks a copy of a line vertex; any other point starts a stroke of three
            // records.
            if (pts[i]->Otmetka == 1.0f) {
                corners.push_back(pts[i]);
                ++i;
                continue;
            }
            // A stroke is foot, tip and the foot again, so the hatching returns to the line after
            // each tip.
            ASSERT_LE(i + 3, pts.size());
            EXPECT_EQ(pts[i]->X, pts[i + 2]->X);
            EXPECT_EQ(pts[i]->Y, pts[i + 2]->Y);
            strokes.push_back({{pts[i]->X, pts[i]->Y}, {pts[i + 1]->X, pts[i + 1]->Y}});
            i += 3;
        }
    }
};

TEST_F(SlopeHatchingTest, StraightLineGetsNineAlternatingStrokesOnTheChosenSide)
{
    // The line runs north (X up); right of it is east (+Y).
    for (SlopeSide side : {SlopeSide::Right, SlopeSide::Left}) {
        Drawing() = DrawingState{};
        // The strokes fall at 1 to 9 m, none at either end of the 10 m line, and the first is
        // long.
        Line({{0, 0}, {10, 0}});
        TGeoObj *h = BuildSlopeHatching(Strokes(side));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->Kind, okPlain);
        EXPECT_FALSE(h->Closed);
        EXPECT_EQ(Drawing().ObjList.back().get(), h);
        std::vector<Stroke> strokes;
        std::vector<const TGeoPoint *> corners;
        Split(*h, strokes, corners);
        ASSERT_EQ(strokes.size(), 9u);
        EXPECT_TRUE(corners.empty());
        // Right of a northward line is +Y and left is −Y; even strokes reach 2 m and odd ones 0.5
        // m.
        const double sign = side == SlopeSide::Right ? 1.0 : -1.0;
        for (size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_NEAR(strokes[i].foot.first, double(i + 1), 1e-9);
            EXPECT_NEAR(strokes[i].foot.second, 0.0, 1e-9);
            EXPECT_NEAR(strokes[i].tip.first, double(i + 1), 1e-9);
            EXPECT_NEAR(strokes[i].tip.second, sign * (i % 2 == 0 ? 2.0 : 0.5), 1e-9);
        }
    }
}

TEST_F(SlopeHatchingTest, CornerVertexStandsBetweenTheStrokesAroundIt)
{
    // North 4.5 m, then east 5.5 m; right of the second side is south.
    TGeoObj *line = Line({{0, 0}, {4.5, 0}, {4.5, 5.5}});
    // A name on the middle vertex, to be carried onto its corner copy.
    line->DimGeo[1]->Nomer.setBytes("12");
    TGeoObj *h = BuildSlopeHatching(Strokes());
    const auto pts = h->Records();
    // Four strokes on the 4.5 m side, the corner copy, then the strokes at 5 to 9 m of the path on
    // the 5.5 m side; the corner is record 12.
    ASSERT_EQ(pts.size(), 4u * 3u + 1u + 5u * 3u);
    const TGeoPoint &corner = *pts[12];
    EXPECT_EQ(corner.Otmetka, 1.0f);
    EXPECT_EQ(corner.X, 4.5);
    EXPECT_EQ(corner.Y, 0.0);
    EXPECT_EQ(corner.Nomer.bytes(), "12");
    EXPECT_NEAR(pts[9]->X, 4.0, 1e-9); // the stroke at 4 m
    // The stroke at 5 m: 0.5 m along the second side, perpendicular to it.
    EXPECT_NEAR(pts[13]->X, 4.5, 1e-9);
    EXPECT_NEAR(pts[13]->Y, 0.5, 1e-9);
    EXPECT_NEAR(pts[14]->X, 4.5 - 2.0, 1e-9); // the fifth stroke: long
    EXPECT_NEAR(pts[14]->Y, 0.5, 1e-9);
}

TEST_F(SlopeHatchingTest, ClosedOutlineGetsStrokesOnItsClosingSideAndStaysAsItWas)
{
    struct Case {
        const char *name;
        std::vector<XY> outline;
        bool closed;
    } cases[] = {
        {"closed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"open, back on its first point", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        TGeoObj *line = Line(c.outline, c.closed);
        line->DimGeo[0]->Line = 9.99; // measured, not what the coordinates give
        line->DimGeo[0]->DirUgol = 1.5;
        // A 40 m perimeter gives strokes at 1 to 39 m and copies of vertices 1, 2 and 3; the open
        // outline ending on its first point reads the same.
        TGeoObj *h = BuildSlopeHatching(Strokes());
        std::vector<Stroke> strokes;
        std::vector<const TGeoPoint *> corners;
        Split(*h, strokes, corners);
        ASSERT_EQ(strokes.size(), 39u);
        EXPECT_EQ(corners.size(), 3u);
        // Stroke 30 stands at 31 m, 1 m along the closing side from (0, 10), so its foot is at Y =
        // 9.
        for (size_t i = 30; i < 39; ++i) { // on the side from (0, 10) back to (0, 0)
            EXPECT_NEAR(strokes[i].foot.first, 0.0, 1e-9);
            EXPECT_NEAR(strokes[i].foot.second, 10.0 - double(i - 29), 1e-9);
        }
        // The user's line is left as it was.
        EXPECT_EQ(line->Count(), int(c.outline.size()));
        EXPECT_EQ(line->Closed, c.closed);
        EXPECT_EQ(line->Kind, okPlain);
        // The stored length and direction stay as they were, while stroke positions follow the
        // coordinates, 10 m per side.
        EXPECT_EQ(line->DimGeo[0]->Line, 9.99);
        EXPECT_EQ(line->DimGeo[0]->DirUgol, 1.5);
    }
}

TEST_F(SlopeHatchingTest, ShortSideCarriesThePositionOverOnce)
{
    // Side 1 is 0.2 m: the stroke after the corner falls on its extension,
    // 0.5 m past its start; the next one stands 1.3 m along side 2.
    Line({{0, 0}, {1.5, 0}, {1.5, 0.2}, {1.5, 10}});
    TGeoObj *h = BuildSlopeHatching(Strokes());
    const auto pts = h->Records();
    ASSERT_GE(pts.size(), 11u);
    // The first stroke is at 1 m on the 1.5 m side, followed by the corner copy.
    EXPECT_NEAR(pts[0]->X, 1.0, 1e-9);
    EXPECT_EQ(pts[3]->Otmetka, 1.0f); // corner (1.5, 0)
    // At 2 m on the path the stroke stands 0.5 m along side 1, beyond its 0.2 m end.
    EXPECT_NEAR(pts[4]->X, 1.5, 1e-9);
    EXPECT_NEAR(pts[4]->Y, 0.5, 1e-9);
    EXPECT_EQ(pts[7]->Otmetka, 1.0f); // corner (1.5, 0.2)
    EXPECT_EQ(pts[7]->Y, 0.2);
    // After the second corner the position goes on along side 2: 3 m on the path is 1.3 m past
    // (1.5, 0.2), so Y = 1.5.
    EXPECT_NEAR(pts[8]->X, 1.5, 1e-9);
    EXPECT_NEAR(pts[8]->Y, 1.5, 1e-9);
}

TEST_F(SlopeHatchingTest, RefusalsAndTooShortLinesLeaveNothing)
{
    struct Case {
        const char *message; // nullptr: no refusal, no object
        std::vector<XY> line;
        SlopeStrokes strokes;
    } cases[] = {
        {"Нет активного объекта", {}, {1, 2, 1}},
        {"Недостаточно точек", {{0, 0}}, {1, 2, 1}},
        {"Не задан шаг между штрихами", {{0, 0}, {10, 0}}, {0, 2, 1}},
        {"Не задан шаг между штрихами", {{0, 0}, {10, 0}}, {-1, 2, 1}},
        {"Не задана длина большого штриха", {{0, 0}, {10, 0}}, {1, 0, 1}},
        {"Не задана длина малого штриха", {{0, 0}, {10, 0}}, {1, 2, 0}},
        {nullptr, {{0, 0}, {0.5, 0}}, {1, 2, 1}},
        {nullptr, {{0, 0}, {1, 0}}, {1, 2, 1}},
    };
    // Each refusal is thrown before anything is added; the lines of 0.5 m and 1 m have no stroke
    // position strictly inside them and give nullptr; the cases leave the side at its default.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "short");
        Drawing() = DrawingState{};
        if (!c.line.empty())
            Line(c.line);
        const size_t before = Drawing().ObjList.size();
        if (c.message) {
            try {
                BuildSlopeHatching(c.strokes);
                ADD_FAILURE() << "no refusal";
            } catch (const plat::GeoError &e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        } else {
            EXPECT_EQ(BuildSlopeHatching(c.strokes), nullptr);
        }
        // In every case the number of objects is unchanged.
        EXPECT_EQ(Drawing().ObjList.size(), before);
    }
}

} // namespace
