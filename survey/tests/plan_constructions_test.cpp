#include "platform/geo_error.h"
#include "platform/testing/error_text.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/plan_constructions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using XY = std::vector<std::pair<double, double>>;

using plat::ErrorText;

// The main window as the constructions see it: it notes the select tool.
struct ToolView : GeoView {
    int selects = 0;
    void ReturnToSelectTool() override
    {
        ++selects;
        Drawing().ToolMode = tmSelect;
    }
};

class ConstructionsTest : public ::testing::Test {
protected:
    ToolView view;

    void SetUp() override
    {
        Drawing() = DrawingState{};
        Drawing().View = &view;
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    static TGeoObj *Object(const XY &xy, uint8_t state = stObject)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &[x, y] : xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        o->State = state;
        return o;
    }
    // The active object whose records carry these side lengths.
    static TGeoObj *Sides(const std::vector<double> &lines)
    {
        TGeoObj *o = Object(XY(lines.size()), stEdited);
        for (size_t i = 0; i < lines.size(); ++i)
            o->Point(int(i))->Line = lines[i];
        Drawing().ActiveObj = o;
        return o;
    }
    static XY Coordinates(const TGeoObj &o)
    {
        XY xy;
        for (TGeoPoint *p : o.Records())
            xy.push_back({p->X, p->Y});
        return xy;
    }
    static void ExpectPoints(const TGeoObj &o, const XY &want, double tol = 1e-9)
    {
        const XY got = Coordinates(o);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, tol) << i;
            EXPECT_NEAR(got[i].second, want[i].second, tol) << i;
        }
    }
};

double Dist(const TGeoPoint *a, const TGeoPoint *b)
{
    return std::hypot(a->X - b->X, a->Y - b->Y);
}

TEST_F(ConstructionsTest, OneTriangleByItsSides)
{
    TGeoObj *o = Sides({3, 4, 5});
    BuildTriangleChain();
    ExpectPoints(*o, {{0, 0}, {3, 0}, {3, 4}});
    EXPECT_TRUE(o->Closed);
    EXPECT_EQ(o->Kind, okPlain);
    EXPECT_EQ(o->State, stObject);
    EXPECT_EQ(o->Point(2)->Selected, 1);
    EXPECT_EQ(Drawing().ToolMode, tmSelect);

    Sides({3, 4, 5, 6});
    EXPECT_EQ(ErrorText(BuildTriangleChain), "Неверное количество треугольников");
    Drawing().ActiveObj = nullptr;
    EXPECT_EQ(ErrorText(BuildTriangleChain), "Нет активного объекта");
}

// A later triangle with a side of exactly the length of one of the first
// triangle's sides is moved behind it and laid on that side, on its far side.
TEST_F(ConstructionsTest, TrianglesJoinOnASideOfEqualLength)
{
    TGeoObj *o = Sides({3, 4, 5, 5.5, 7.5, 6.5, 6, 7, 4});
    o->Point(3)->Nomer.setUtf8("other");
    BuildTriangleChain();
    EXPECT_FALSE(o->Closed);
    EXPECT_EQ(o->Kind, okZas);
    // The matched record heads the moved triangle, on the shared side's far end.
    const TGeoPoint *t = o->Point(3);
    EXPECT_EQ(t->Line, 4);
    EXPECT_EQ(o->Point(4)->Line, 6);
    EXPECT_EQ(o->Point(6)->Nomer.utf8(), "other");
    EXPECT_NEAR(t->X, 3, 1e-9);
    EXPECT_NEAR(t->Y, 4, 1e-9);
    EXPECT_NEAR(o->Point(4)->X, 3, 1e-9);
    EXPECT_NEAR(o->Point(4)->Y, 0, 1e-9);
    EXPECT_NEAR(Dist(o->Point(5), o->Point(4)), 6, 1e-9);
    EXPECT_NEAR(Dist(o->Point(5), t), 7, 1e-9);
    EXPECT_GT(o->Point(5)->X, 3); // north of the shared side, the first triangle lies south

    // Lengths that differ in the last digit are different sides.
    Drawing() = DrawingState{};
    o = Sides({3, 4, 5, 6, 7, 4.0001});
    BuildTriangleChain();
    EXPECT_EQ(o->Point(3)->Line, 6);
    EXPECT_EQ(o->Point(3)->X, 0);
}

TEST_F(ConstructionsTest, TriangleFailureRestoresTheObject)
{
    TGeoObj *o = Sides({3, 4, 5, 3, 4, 5});
    o->DimGeo[4].reset();
    EXPECT_EQ(ErrorText(BuildTriangleChain), "Ошибка в треугольнике1");
    EXPECT_EQ(Drawing().ActiveObj, o);
    for (TGeoPoint *p : o->Records())
        EXPECT_EQ(p->X, 0);
}

class PlotsTest : public ConstructionsTest {
protected:
    // The fixed base line from (0, 0) north to (100, 0), its first point selected.
    static TGeoObj *Base()
    {
        TGeoObj *b = Object({{0, 0}, {100, 0}, {100, 50}}, 8);
        b->Point(0)->Selected = 1;
        return b;
    }
    static TGeoObj *Dimensions(const XY &xy)
    {
        TGeoObj *o = Object(xy, stEdited);
        Drawing().ActiveObj = o;
        return o;
    }
};

TEST_F(PlotsTest, PlotsFollowOneAnotherAlongTheBaseLine)
{
    struct Case {
        bool right;
        double side; // where the plots lie: east of the base line with right angles
    } cases[] = {{true, 1}, {false, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right);
        Drawing() = DrawingState{};
        Drawing().View = &view;
        view.selects = 0;
        Params().RightAngles = c.right;
        Base();
        Dimensions({{20, 30}, {0, 0}, {25, 0}});
        ASSERT_TRUE(BuildRectangularPlots());
        EXPECT_EQ(Drawing().ActiveObj, nullptr);
        EXPECT_EQ(view.selects, 1);
        const auto &list = Drawing().ObjList;
        ASSERT_EQ(list.size(), 4u); // the base and three plots; the dimensions are gone
        const double s = c.side;
        ExpectPoints(*list[1], {{20, 0}, {20, 30 * s}, {0, 30 * s}, {0, 0}});
        ExpectPoints(*list[2], {{40, 0}, {40, 30 * s}, {20, 30 * s}, {20, 0}});
        ExpectPoints(*list[3], {{65, 0}, {65, 30 * s}, {40, 30 * s}, {40, 0}});
        EXPECT_TRUE(list[3]->Closed);
    }
}

TEST_F(PlotsTest, BaseLineMissingOrPlotsFailing)
{
    const std::string noBase = "Объект для привязки не определен\nВыберите в объекте линию и зафиксируйте ее";
    Dimensions({{20, 30}});
    EXPECT_EQ(ErrorText([] { BuildRectangularPlots(); }), noBase);
    Base();
    Base();
    EXPECT_EQ(ErrorText([] { BuildRectangularPlots(); }), noBase); // two fixed objects
    Drawing().ObjList.back()->State = stPassive;
    Drawing().ObjList[1]->Point(0)->Selected = 0;
    EXPECT_EQ(ErrorText([] { BuildRectangularPlots(); }), noBase); // nothing selected in it
    EXPECT_EQ(Drawing().ObjList.size(), 3u);

    // A plot beyond the range of numbers: the dimensions come back, no plot stays, no message.
    Drawing().ObjList[1]->Point(0)->Selected = 1;
    TGeoObj *dims = Dimensions({{1e308, 30}, {1e308, 30}});
    EXPECT_FALSE(BuildRectangularPlots());
    EXPECT_EQ(Drawing().ActiveObj, dims);
    EXPECT_EQ(Drawing().ObjList.size(), 4u);
    ExpectPoints(*dims, {{1e308, 30}, {1e308, 30}}, 0);
}

TEST_F(ConstructionsTest, RectangleSquaredOnItsFirstTwoSides)
{
    TGeoObj *o = Object({{0, 0}, {0, 100}, {45, 103}}, stEdited);
    o->DimGeo.emplace_back(); // two empty rows at the end: the fifth goes, the fourth becomes D
    o->DimGeo.emplace_back();
    Drawing().ActiveObj = o;
    SquareRectangle();
    const double s2 = std::sqrt(2034.0);
    ExpectPoints(*o, {{0, 0}, {0, 100}, {s2, 100}, {s2, 0}});
    EXPECT_NEAR(s2, 45.0999, 1e-4);
    EXPECT_TRUE(o->Closed);

    // Only an outline being edited, with three corners, is squared.
    struct Case {
        const char *name;
        uint8_t state;
        XY xy;
        int empty; // row left empty, -1 none
    } cases[] = {
        {"not edited", stObject, {{0, 0}, {0, 100}, {45, 103}}, -1},
        {"two corners", stEdited, {{0, 0}, {0, 100}}, -1},
        {"five corners", stEdited, {{0, 0}, {0, 100}, {45, 103}, {45, 0}, {1, 1}}, -1},
        {"empty corner B", stEdited, {{0, 0}, {0, 100}, {45, 103}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        o = Object(c.xy, c.state);
        if (c.empty >= 0)
            o->DimGeo[size_t(c.empty)].reset();
        Drawing().ActiveObj = o;
        const XY before = Coordinates(*o);
        SquareRectangle();
        EXPECT_EQ(Coordinates(*o), before);
        EXPECT_FALSE(Drawing().UndoObj);
    }
}

class AssemblyTest : public ConstructionsTest {
protected:
    TGeoObj *Assembled() const { return Drawing().ObjList.back().get(); }
};

TEST_F(AssemblyTest, JoinsAtEitherEnd)
{
    struct Case {
        const char *name;
        XY second;
        XY joined;
    } cases[] = {
        {"last to first", {{10, 0}, {20, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
        {"last to last", {{20, 0}, {10, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
        {"first to first", {{0, 0}, {-10, 0}, {-20, 0}}, {{-20, 0}, {-10, 0}, {0, 0}, {10, 0}}},
        {"first to last", {{-20, 0}, {-10, 0}, {0, 0}}, {{-20, 0}, {-10, 0}, {0, 0}, {10, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        Drawing().View = &view;
        TGeoObj *a = Object({{0, 0}, {10, 0}});
        a->SelectAll(1);
        TGeoObj *b = Object(c.second, stSegments);
        Object({}); // selected without records: takes no part
        AssembleObjects();
        ASSERT_EQ(Drawing().ObjList.size(), 4u);
        ExpectPoints(*Assembled(), c.joined);
        EXPECT_EQ(Assembled()->State, 12);
        EXPECT_FALSE(Assembled()->Closed);
        EXPECT_EQ(a->State, stPassive);
        EXPECT_EQ(b->State, stPassive);
        EXPECT_EQ(b->Point(0)->Selected, 0);
        EXPECT_EQ(a->Point(0)->Selected, 0);
        EXPECT_EQ(Assembled()->Point(c.joined.size() > 3 ? 2 : 0)->Selected, 1); // the copies keep theirs
    }
}

// With tolerance 0 the search widens by a centimetre a pass; below 10 cm the
// joined object's touching end point is dropped, from 10 cm on both stay.
TEST_F(AssemblyTest, ToleranceGrowsOrRefuses)
{
    struct Case {
        const char *name;
        float tolerance;
        double gap;
        size_t points; // 0: refused
    } cases[] = {
        {"3.5 cm at 0", 0.0f, 0.035, 3},
        {"15.5 cm at 0", 0.0f, 0.155, 4},
        {"2 cm at 1 cm", 0.01f, 0.02, 0},
        {"2 cm at 3 cm", 0.03f, 0.02, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        Drawing().View = &view;
        Params().AssemblyTolerance = c.tolerance;
        Object({{0, 0}, {10, 0}});
        Object({{10 + c.gap, 0}, {20, 0}});
        if (c.points == 0) {
            EXPECT_EQ(ErrorText(AssembleObjects), "Заданная в параметрах погрешность сборки\nне позволяет собрать объект");
            EXPECT_EQ(Drawing().ObjList.size(), 2u);
            continue;
        }
        AssembleObjects();
        ASSERT_EQ(Drawing().ObjList.size(), 3u);
        EXPECT_EQ(Assembled()->Count(), c.points);
        EXPECT_EQ(Assembled()->Point(int(c.points) - 1)->X, 20);
    }
}

TEST_F(AssemblyTest, RingClosesAndTooFewRefuse)
{
    // Three sides of a triangle, the last back onto the first point: the
    // point added last goes and the object is closed.
    Object({{0, 0}, {10, 0}});
    Object({{0, 10}, {0, 0}});
    Object({{10, 0}, {0, 10}});
    AssembleObjects();
    ExpectPoints(*Assembled(), {{0, 10}, {0, 0}, {10, 0}});
    EXPECT_TRUE(Assembled()->Closed);

    Drawing() = DrawingState{};
    Object({{0, 0}, {10, 0}});
    Object({{10, 0}, {20, 0}}, stPassive);
    EXPECT_EQ(ErrorText(AssembleObjects), "Недостаточно объектов для сборки");
    EXPECT_EQ(Drawing().ObjList.size(), 2u);
}

} // namespace
