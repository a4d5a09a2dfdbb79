#include "survey/geo_draw.h"
#include "survey/fields.h"
#include "survey/geo_edit.h"
#include "survey/params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the survey code asks of the main window.
struct RecordingView : GeoView {
    int selectClicks = 0, rubberLines = 0, hidePanels = 0, wholePlan = 0, points = 0, rects = 0;
    void InvalidatePoint(const TGeoObj *, const TGeoPoint *p) override { p ? ++points : ++wholePlan; }
    void InvalidateRect(const ScreenRect &) override { ++rects; }
    void ReturnToSelectTool() override { ++selectClicks; }
    void DrawRubberLine() override { ++rubberLines; }
    void HideToolPanels() override { ++hidePanels; }
};

// Records the drawing calls as short texts.
struct RecordingPainter : PlanPainter {
    std::vector<std::string> calls;
    static std::string C(Rgb c)
    {
        if (c == PassiveColor)
            return "aqua";
        if (c == ActiveColor)
            return "yellow";
        if (c == MarkColor)
            return "red";
        return "?";
    }
    static std::string P(ScreenPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void Line(ScreenPoint a, ScreenPoint b, Rgb c, PenStyle s) override
    {
        calls.push_back("line " + P(a) + "-" + P(b) + " " + C(c) + (s == PenStyle::Dotted ? " dotted" : ""));
    }
    void Marker(ScreenPoint a, Rgb c) override { calls.push_back("marker " + P(a) + " " + C(c)); }
    void Circle(ScreenPoint a, int r, Rgb c, PenStyle) override
    {
        calls.push_back("circle " + P(a) + " r" + std::to_string(r) + " " + C(c));
    }
    void Label(ScreenPoint a, std::string_view t) override { calls.push_back("label " + P(a) + " " + std::string(t)); }
};

int g_undoSnapshots = 0;

class EditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Params().AutoNumber = false;
        Drawing().View = &view;
        // A 1:1 view whose top left corner is ground (100, 0), large clip window.
        Drawing().ViewTop = 100;
        Drawing().ViewLeft = 0;
        Drawing().ViewScale = 1;
        Drawing().ClipXMax = 1e9;
        Drawing().ClipXMin = -1e9;
        Drawing().ClipYMax = 1e9;
        Drawing().ClipYMin = -1e9;
        g_undoSnapshots = 0;
        SetSaveUndoHook([] { ++g_undoSnapshots; });
    }
    void TearDown() override
    {
        SetSaveUndoHook(nullptr);
        Drawing() = DrawingState{};
    }
    static TGeoObj *Make(std::initializer_list<std::pair<double, double>> xy, bool closed = false)
    {
        TGeoObj *o = Drawing().NewObject(true);
        int k = 1;
        for (auto [x, y] : xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
            p->Nomer.setUtf8(std::to_string(k++));
        }
        o->Closed = closed;
        return o;
    }
    std::vector<std::string> DrawCalls(const TGeoObj &o)
    {
        RecordingPainter painter;
        o.Draw(&painter);
        return painter.calls;
    }

    RecordingView view;
};

using Calls = std::vector<std::string>;

TEST_F(EditTest, SegmentToggleRule)
{
    struct Case {
        uint8_t p, q, newP, newQ;
    } cases[] = {
        {0, 0, 1, 1}, {0, 1, 1, 3}, {0, 3, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 0}, {3, 3, 1, 1},
        {1, 0, 3, 1}, {1, 1, 0, 0}, {1, 3, 0, 1},
    };
    for (const Case &c : cases) {
        uint8_t p = c.p, q = c.q;
        ToggleSegmentEnds(p, q);
        EXPECT_EQ(int(p), int(c.newP)) << int(c.p) << "," << int(c.q);
        EXPECT_EQ(int(q), int(c.newQ)) << int(c.p) << "," << int(c.q);
    }
}

TEST_F(EditTest, CtrlClicksOnSegmentsSelectAndDeselect)
{
    // Ground (100, y) is screen (y, 0).
    TGeoObj *o = Make({{100, 0}, {100, 100}, {100, 200}});
    auto click = [&](int x) { return FindObjectAt(x, 0, htSegment, false, true); };
    auto sel = [&] { return std::vector<int>{o->Point(0)->Selected, o->Point(1)->Selected, o->Point(2)->Selected}; };
    EXPECT_EQ(click(50), o);
    EXPECT_EQ(Drawing().HitIndex, 0);
    EXPECT_EQ(o->State, stSegments);
    EXPECT_EQ(sel(), (std::vector<int>{1, 1, 0}));
    click(150); // the neighbouring segment: the shared end becomes 3
    EXPECT_EQ(Drawing().HitIndex, 1);
    EXPECT_EQ(sel(), (std::vector<int>{1, 3, 1}));
    click(150); // toggled again: the shared end returns to 1
    EXPECT_EQ(sel(), (std::vector<int>{1, 1, 0}));
    click(50); // the first segment twice: back to nothing
    EXPECT_EQ(sel(), (std::vector<int>{0, 0, 0}));
    // The closing side of a closed object is a segment too; open objects have none.
    EXPECT_EQ(FindObjectAt(-30, 0, htSegment, false, false), nullptr); // beyond the ends
    TGeoObj *tri = Make({{0, 0}, {0, 100}, {50, 50}}, true);
    Drawing().HitIndex = -1;
    EXPECT_EQ(FindObjectAt(25, 75, htSegment, false, false), tri);
    EXPECT_EQ(Drawing().HitIndex, 2);
}

TEST_F(EditTest, HitTestOfObjectsAndPoints)
{
    EXPECT_EQ(FindObjectAt(0, 0, htObject, false, true), nullptr); // empty list
    TGeoObj *a = Make({{100, 0}, {90, 10}});
    TGeoObj *b = Make({{90, 10}, {80, 20}});
    // Point (90, 10) is screen (10, 10); 5 pixels of tolerance, strictly.
    EXPECT_EQ(FindObjectAt(14, 10, htObject, false, true), a);
    EXPECT_EQ(Drawing().HitIndex, 1);
    EXPECT_EQ(a->State, stObject);
    EXPECT_EQ(a->Point(0)->Selected, 1);
    EXPECT_EQ(FindObjectAt(15, 10, htObject, false, false), nullptr);
    Drawing().ActiveObj = a;
    EXPECT_EQ(FindObjectAt(10, 10, htObject, true, false), b); // after the active object
    EXPECT_EQ(Drawing().HitIndex, 0);
    Drawing().ActiveObj = b;
    EXPECT_EQ(FindObjectAt(10, 10, htObject, true, false), nullptr); // no wrap-around

    // Points: the lowest bit flips; after the active object's row HitIndex.
    Drawing().ActiveObj = nullptr;
    EXPECT_EQ(FindObjectAt(10, 10, htPoint, false, true), a);
    EXPECT_EQ(a->Point(1)->Selected, 0);
    EXPECT_EQ(a->State, stPoints);
    Drawing().ActiveObj = a;
    Drawing().HitIndex = 1;
    EXPECT_EQ(FindObjectAt(10, 10, htPoint, true, true), b);
    EXPECT_EQ(b->Point(0)->Selected, 1);
    // No key or two keys at once find nothing.
    EXPECT_EQ(FindObjectAt(10, 10, 0, false, false), nullptr);
    EXPECT_EQ(FindObjectAt(10, 10, htPoint | htSegment, false, false), nullptr);
}

TEST_F(EditTest, ClickOnFirstPointClosesTheOutline)
{
    NewActiveObj();
    TGeoObj *o = Drawing().ActiveObj;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->State, stEdited);
    o->AppendPoint(0, 0);
    o->AppendPoint(0, 10);
    o->AppendPoint(10, 10);
    o->AppendPoint(10, 10); // the last point again: nothing
    EXPECT_EQ(o->Count(), 3);
    EXPECT_EQ(g_undoSnapshots, 3);
    EXPECT_EQ(o->Point(2)->Selected, 1);
    o->AppendPoint(0, 0);
    EXPECT_TRUE(o->Closed);
    EXPECT_EQ(o->Count(), 3);
    EXPECT_EQ(view.selectClicks, 1);

    // The ruler never closes on its first point; two points never close.
    Drawing().ToolMode = tmRuler;
    TGeoObj *r = Make({{0, 0}, {0, 10}, {10, 10}});
    r->AppendPoint(0, 0);
    EXPECT_FALSE(r->Closed);
    EXPECT_EQ(r->Count(), 4);
    Drawing().ToolMode = tmInput;
    TGeoObj *two = Make({{0, 0}, {0, 10}});
    two->AppendPoint(0, 0);
    EXPECT_EQ(two->Count(), 3);

    // A circle object takes one point and becomes a plain object with it.
    Drawing().ToolMode = tmCircles;
    TGeoObj *c = Drawing().NewObject(true);
    c->AppendPoint(5, 5);
    EXPECT_EQ(c->Kind, okPlain);
    c->Kind = okCircle;
    c->AppendPoint(6, 6);
    EXPECT_EQ(c->Count(), 1);
}

TEST_F(EditTest, FinishActiveObjDecidesClosed)
{
    struct Case {
        std::vector<std::pair<double, double>> pts;
        bool closedBefore;
        int count;
        bool closed;
    } cases[] = {
        {{{10, 0}, {10, 10}, {20, 10}, {10, 0}}, false, 3, true}, // repeated first point dropped
        {{{0, 5}, {10, 10}, {20, 10}, {0, 5}}, false, 4, false},  // X = 0: kept, stays open
        {{{10, 0}, {10, 10}, {20, 10}}, true, 3, true},           // left as it was
        {{{10, 0}, {10, 10}}, true, 2, false},                    // two points never closed
    };
    for (const Case &c : cases) {
        Drawing() = DrawingState{};
        Drawing().View = &view;
        NewActiveObj();
        TGeoObj *o = Drawing().ActiveObj;
        for (auto [x, y] : c.pts)
            o->AddPoint()->X = x, o->DimGeo.back()->Y = y;
        o->Closed = c.closedBefore;
        Drawing().UndoObj = Drawing().NewDetached();
        FinishActiveObj();
        EXPECT_EQ(o->Count(), c.count);
        EXPECT_EQ(o->Closed, c.closed);
        EXPECT_EQ(o->State, stPassive);
        EXPECT_EQ(Drawing().ActiveObj, nullptr);
        EXPECT_EQ(Drawing().UndoObj, nullptr);
    }
    NewActiveObj();
    FinishActiveObj(); // an object without points is destroyed
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
}

TEST_F(EditTest, InsertMoveAndDelete)
{
    TGeoObj *o = Make({{0, 0}, {0, 10}, {0, 20}}, true);
    o->SetActive();
    EXPECT_FALSE(o->Closed);
    EXPECT_EQ(o->State, stEdited);
    Drawing().ActiveObj = o;
    o->InsertActive(2, 5, 5); // at the end: nothing
    o->InsertActive(0, 0, 10); // equal to a neighbour: nothing
    EXPECT_EQ(o->Count(), 3);
    o->InsertActive(0, 0, 5);
    ASSERT_EQ(o->Count(), 4);
    EXPECT_EQ(o->Point(1)->Y, 5);
    EXPECT_EQ(o->Point(1)->Selected, 1);
    EXPECT_EQ(o->Point(2)->Selected, 0); // the next point is deselected

    // Every selected point moves by the vector from the anchor row.
    o->MoveActive(1, 1, 7);
    EXPECT_EQ(o->Point(0)->X, 1);
    EXPECT_EQ(o->Point(0)->Y, 2);
    EXPECT_EQ(o->Point(2)->Y, 10);
    const int snapshots = g_undoSnapshots;
    o->MoveActive(9, 0, 0); // a stale row does nothing
    o->DimGeo.push_back(nullptr);
    o->MoveActive(4, 0, 0); // nor does an empty row
    EXPECT_EQ(g_undoSnapshots, snapshots);
    o->DimGeo.pop_back();

    // Deleting the selected points; a closed object left with two points opens.
    o->Closed = true;
    o->SelectAll(0);
    o->Point(0)->Selected = 1;
    o->Point(3)->Selected = 3;
    Drawing().DeleteActive(o);
    ASSERT_EQ(o->Count(), 2);
    EXPECT_FALSE(o->Closed);
    EXPECT_EQ(view.rects > 0, true);
    o->SelectAll(1);
    Drawing().CircleRadiusShown = true;
    Drawing().DeleteActive(o); // destroys the object and clears ActiveObj
    EXPECT_TRUE(Drawing().ObjList.empty());
    EXPECT_EQ(Drawing().ActiveObj, nullptr);
    EXPECT_EQ(view.hidePanels, 1);

    TGeoObj *p = Make({{1, 1}, {2, 2}});
    Drawing().ActiveObj = p;
    Drawing().DeleteLast(p);
    EXPECT_EQ(p->Count(), 1);
    Drawing().DeleteLast(p);
    EXPECT_TRUE(Drawing().ObjList.empty());
    EXPECT_EQ(Drawing().ActiveObj, nullptr);
    EXPECT_EQ(view.selectClicks, 1);
    EXPECT_GE(view.wholePlan, 1);
}

TEST_F(EditTest, WhatEachKindDraws)
{
    // Ground (100, 0) is screen (0, 0); (90, 20) is (20, 10).
    TGeoObj *o = Make({{100, 0}, {90, 20}});
    EXPECT_EQ(DrawCalls(*o), (Calls{"line 0,0-20,10 aqua", "marker 0,0 aqua", "label 4,0 1", "marker 20,10 aqua",
                                    "label 24,10 2"}));
    o->Closed = true;
    EXPECT_EQ(DrawCalls(*o), (Calls{"line 0,0-20,10 aqua", "marker 0,0 aqua", "label 4,0 1",
                                    "line 20,10-0,0 aqua", "marker 20,10 aqua", "label 24,10 2"}));
    o->Closed = false;
    o->Kind = okZas;
    EXPECT_EQ(DrawCalls(*o), (Calls{"marker 0,0 aqua", "label 4,0 1", "marker 20,10 aqua", "label 24,10 2"}));
    o->Kind = okNoMarks;
    EXPECT_EQ(DrawCalls(*o), (Calls{"line 0,0-20,10 aqua"}));
    o->Kind = okHidden;
    EXPECT_EQ(DrawCalls(*o), Calls{});
    o->Kind = okShown;
    EXPECT_EQ(DrawCalls(*o).size(), 5u);
    o->Kind = okRuler;
    o->State = stEdited;
    EXPECT_EQ(DrawCalls(*o)[0], "line 0,0-20,10 yellow dotted");
    EXPECT_EQ(DrawCalls(*o)[1], "marker 0,0 yellow");

    // Selection colours: segments need both ends selected; fixed states use red.
    TGeoObj *s = Make({{100, 0}, {100, 10}, {100, 20}});
    s->Point(0)->Selected = 1;
    s->Point(1)->Selected = 3;
    s->State = stSegments;
    EXPECT_EQ(DrawCalls(*s), (Calls{"line 0,0-10,0 yellow", "marker 0,0 yellow", "label 4,0 1",
                                    "line 10,0-20,0 aqua", "marker 10,0 yellow", "label 14,0 2",
                                    "marker 20,0 aqua", "label 24,0 3"}));
    s->State = 8;
    EXPECT_EQ(DrawCalls(*s)[0], "line 0,0-10,0 red");

    // Two identical points in a row: the first draws nothing; an empty row ends a line.
    TGeoObj *d = Make({{100, 0}, {100, 0}, {100, 10}});
    d->DimGeo.push_back(nullptr);
    d->DimGeo.push_back(std::make_unique<TGeoPoint>(ZeroPoint()));
    d->DimGeo.back()->X = 100;
    d->DimGeo.back()->Y = 30;
    EXPECT_EQ(DrawCalls(*d), (Calls{"line 0,0-10,0 aqua", "marker 0,0 aqua", "label 4,0 2", "marker 10,0 aqua",
                                    "label 14,0 3", "marker 30,0 aqua", "label 34,0 "}));

    // A circle: the centre's marker and the circle through (Fx, Fy).
    TGeoObj *c = Make({{90, 10}});
    c->Kind = okCircle;
    c->Fx = 90;
    c->Fy = 22.6;
    EXPECT_EQ(DrawCalls(*c), (Calls{"marker 10,10 aqua", "label 14,10 1", "circle 10,10 r13 aqua"}));

    // Sides wholly beyond one edge of the clip window are skipped.
    Drawing().ClipYMax = 50;
    TGeoObj *far = Make({{100, 60}, {100, 70}, {100, 40}});
    EXPECT_EQ(DrawCalls(*far), (Calls{"line 70,0-40,0 aqua", "marker 70,0 aqua", "label 74,0 2",
                                      "marker 40,0 aqua", "label 44,0 3"}));
    EXPECT_EQ(DrawCalls(*c).size(), 3u);
    o->Draw(nullptr); // no canvas: nothing
}

TEST_F(EditTest, LabelsComeFromTheLabelColumn)
{
    TGeoObj *o = Make({{100, 0}});
    o->Point(0)->X = 100.5;
    Params().LabelField = 10; // X
    const std::string x = Columns().Field(10).DataToString(o->Point(0), 10);
    EXPECT_NE(x.find("100.5"), std::string::npos) << x;
    // y = 100 - 100.5 = -0.5 rounds to the even 0.
    EXPECT_EQ(DrawCalls(*o), (Calls{"marker 0,0 aqua", "label 4,0 " + x}));
    Params().LabelField = 12; // no vertical angle: an empty label
    EXPECT_EQ(DrawCalls(*o)[1], "label 4,0 ");
}

TEST_F(EditTest, IntersectionPointGoesIntoBothObjects)
{
    RecordingView v;
    Drawing().View = &v;
    TGeoObj *seg = Make({{0, 5}, {20, 5}, {20, 30}});
    seg->Point(0)->Selected = 3;
    NewActiveObj();
    TGeoObj *a = Drawing().ActiveObj;
    a->AppendPoint(10, 0);
    Drawing().HitIndex = 0;
    // The line of constant X through (10, 0) and (10, 10) meets the segment at (10, 5).
    AddIntersectionPoint(seg, false, 10, 10, 0, 5, 20, 5);
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Point(1)->X, 10);
    EXPECT_EQ(a->Point(1)->Y, 5);
    EXPECT_EQ(a->Point(1)->Selected, 1);
    ASSERT_EQ(seg->Count(), 4);
    EXPECT_EQ(seg->Point(1)->X, 10);
    EXPECT_EQ(seg->Point(1)->Y, 5);
    EXPECT_EQ(seg->Point(1)->Selected, 3); // the selection of the picked row

    // Beyond the segment: nothing, unless "Искать везде" is ticked.
    // The line through (10, 5) and (20, 5) meets the line X = 40 at (40, 5), off the segment.
    AddIntersectionPoint(nullptr, false, 20, 5, 40, 0, 40, 2);
    EXPECT_EQ(a->Count(), 2);
    Drawing().IntersectOffSegment = true;
    AddIntersectionPoint(nullptr, false, 20, 5, 40, 0, 40, 2);
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Point(2)->X, 40);
    EXPECT_EQ(a->Point(2)->Y, 5);
    Drawing().IntersectOffSegment = false;

    // An edited object without points: the line from the origin through (10, 10).
    NewActiveObj();
    TGeoObj *b = Drawing().ActiveObj;
    AddIntersectionPoint(nullptr, true, 10, 10, 0, 5, 20, 5);
    ASSERT_EQ(b->Count(), 1);
    EXPECT_NEAR(b->Point(0)->X, 5, 1e-9);
    EXPECT_NEAR(b->Point(0)->Y, 5, 1e-9);
    // Parallel lines: the temporary record goes again.
    NewActiveObj();
    AddIntersectionPoint(nullptr, false, 10, 10, 0, 5, 10, 15);
    EXPECT_EQ(Drawing().ActiveObj->Count(), 0);
}

TEST_F(EditTest, ZoomFitsTheView)
{
    DrawingState &d = Drawing();
    ZoomToAll(800, 600, 40); // an empty drawing: the origin
    EXPECT_EQ(d.ViewScale, 1.0);
    EXPECT_EQ(d.ViewTop, 40.0);
    EXPECT_EQ(d.ViewLeft, 0.0);

    Make({}); // an object without points does not widen the bounds
    Make({{5000, 3000}});
    ZoomToAll(800, 600, 40);
    EXPECT_EQ(d.ViewScale, 1.0);
    EXPECT_EQ(d.ToScreen(5000, 3000), (ScreenPoint{0, 40})); // left edge, margin below the top

    Make({{5000, 3000}, {4000, 3100}});
    ZoomToAll(800, 540, 40); // 1000 m over 500 px: taller than wide, centred across
    EXPECT_EQ(d.ViewScale, 2.0);
    EXPECT_EQ(d.ViewTop, 5000.0 + 80);
    EXPECT_EQ(d.ViewLeft, 3000.0 - (1600.0 - 100) / 2);
    TGeoObj *wide = Make({{0, 0}, {10, 400}});
    d.ActiveObj = wide;
    ZoomToActive(800, 540, 40); // 400 m over 800 px: wider than tall, centred up and down
    EXPECT_EQ(d.ViewScale, 0.5);
    EXPECT_EQ(d.ViewLeft, 0.0);
    EXPECT_EQ(d.ViewTop, 10.0 + (250.0 - 10) / 2 + 20);

    const double scale = d.ViewScale;
    ZoomToAll(800, 40, 40); // no room below the margin: the view stays
    ZoomToAll(0, 600, 40);
    EXPECT_EQ(d.ViewScale, scale);
    d = DrawingState{};
    ZoomToAll(0, 0, 33); // with nothing to show the size does not matter
    EXPECT_EQ(d.ViewScale, 1.0);
    EXPECT_EQ(d.ViewTop, 33.0);
}

} // namespace
