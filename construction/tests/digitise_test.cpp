// Digitising clicks, the construction steps on the map and the intersection
// with a picked segment, on the window's model with a host that plays the
// window's fields, focus and marks.
#include "construction/builder_model.h"
#include "construction/coord_systems.h"
#include "construction/digitise.h"
#include "platform/geo_error.h"
#include "survey/angles.h"
#include "survey/params.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>

using namespace construction;

namespace {

using Control = BuilderHost::Control;
using Mark = BuilderHost::Mark;

struct WindowHost : BuilderHost {
    std::vector<std::string> sent;
    std::vector<std::string> asked;
    std::string caption;
    std::string angle, line;
    Control focus = Control::Line;
    bool build = true, addNodes = false, searchEverywhere = false;
    bool answer = true;
    // Answers the command the model waits for, then acknowledges it.
    std::function<void(const std::string &)> answerCommand;
    BuilderModel *model = nullptr;
    std::vector<std::uint32_t> ids;
    std::string lastCommand;
    std::size_t acknowledged = 0;

    std::uint32_t Execute(const std::string &command) override
    {
        sent.push_back(command);
        lastCommand = command;
        ids.push_back(std::uint32_t(ids.size() + 1));
        return ids.back();
    }
    void Wait(const std::function<bool()> &) override
    {
        if (answerCommand)
            answerCommand(sent.back());
        model->Exchange().Acknowledged(ids.back());
    }
    // The GIS is done with all it was sent: it takes each execute in turn (a
    // send's nodes pulled) and acknowledges it.
    void AcknowledgeAll()
    {
        for (int guard = 0; model->Exchange().Outstanding() > 0 && guard < 1000; ++guard) {
            const std::string last = lastCommand;
            if (last.rfind("ApplayMap", 0) == 0)
                for (int i = std::stoi(last.substr(10)); i > 0; --i) {
                    double x = 0, y = 0;
                    int32_t flag = 0;
                    model->ApplayMap(x, y, flag);
                }
            model->Exchange().Acknowledged(ids.back());
        }
        acknowledged = ids.size();
    }
    Control FocusedControl() const override { return focus; }
    void Focus(Control control) override { focus = control; }
    std::string ControlText(Control control) const override
    {
        return control == Control::Angle ? angle : control == Control::Line ? line : std::string();
    }
    void SetControlText(Control control, const std::string &text) override
    {
        if (control == Control::Angle)
            angle = text;
        else if (control == Control::Line)
            line = text;
    }
    void SetCaption(const std::string &text) override { caption = text; }
    bool AskOkCancel(const std::string &text, const std::string &title) override
    {
        asked.push_back(title + ": " + text);
        return answer;
    }
    bool Marked(Mark mark) const override
    {
        switch (mark) {
        case Mark::Build: return build;
        case Mark::AddNodes: return addNodes;
        case Mark::SearchEverywhere: return searchEverywhere;
        }
        return false;
    }
};

class DigitiseTest : public ::testing::Test {
protected:
    WindowHost host;
    BuilderModel m{&host};

    void SetUp() override
    {
        host.model = &m;
        Library() = LibraryState{};
        m.CreateState();
        m.Source = m.Dest = csPlan;
    }
    void TearDown() override { m.FreeState(); }

    // The current object's nodes, numbered as section 1, then the empty
    // input slot with the cursor on it (`input` false: no input slot, the
    // cursor on the last node, as after a transfer from the GIS).
    void Nodes(std::initializer_list<std::array<double, 2>> nodes, bool input = true)
    {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        int point = 0;
        for (const auto &n : nodes) {
            TGeoPoint *p = o.AddPoint();
            p->X = n[0];
            p->Y = n[1];
            p->Otmetka = MakeOtmetka(1, ++point);
        }
        if (input || o.DimGeo.empty())
            o.DimGeo.emplace_back();
        m.RowCount = o.Count() + 1;
        m.Row = o.Count();
        m.EditorOn();
    }
    // A click of the GIS, as the export passes it, once it is done with what
    // it was sent before.
    std::array<double, 2> Click(double x, double y)
    {
        host.AcknowledgeAll();
        m.ApplayGeo(2, x, y, 0, 0);
        return {x, y};
    }
    std::vector<std::array<double, 2>> Slots() const
    {
        std::vector<std::array<double, 2>> out;
        for (int i = 0; i < m.SlotCount(); ++i) {
            const TGeoPoint *p = m.Obj().Point(i);
            out.push_back(p ? std::array<double, 2>{p->X, p->Y} : std::array<double, 2>{NAN, NAN});
        }
        return out;
    }
};

void ExpectPoint(std::array<double, 2> got, double x, double y, const std::string &what = {})
{
    EXPECT_NEAR(got[0], x, 1e-9) << what;
    EXPECT_NEAR(got[1], y, 1e-9) << what;
}

// The forward step from the last node (100, 0), the node before it (0, 0).
TEST_F(DigitiseTest, ForwardStepFromTheTypedAngleAndLine)
{
    struct Case {
        const char *angle, *line;
        Control focus;
        double clickX, clickY, x, y;
    } cases[] = {
        {"90", "50", Control::Line, 100, 30, 100, 50},    // turned towards the click
        {"90", "50", Control::Line, 100, -30, 100, -50},  // to the other side
        {"", "50", Control::Line, 130, 40, 130, 40},      // no angle: along the click's direction
        {"", "50", Control::Line, 103, 4, 130, 40},
        {"90", "", Control::Angle, 100, 30, 100, 30},     // no line: the click's distance
        {"", "", Control::Line, 120, 7, 120, 7},          // neither: the click itself
        {"90", "50", Control::Grid, 100, 30, 100, 30},    // the grid is no entry field
        {"90", "50", Control::Other, 100, 30, 100, 30},
        {"90", "50", Control::Edit, 100, 30, 100, 50},    // any entry field of the window
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.angle) + "/" + c.line + " at " + std::to_string(c.clickY);
        Nodes({{0, 0}, {100, 0}});
        host.angle = c.angle;
        host.line = c.line;
        host.focus = c.focus;
        host.sent.clear();
        const auto returned = Click(c.clickX, c.clickY);
        // The caller gets the node; it fills the input slot, a new one follows.
        ExpectPoint(returned, c.x, c.y, what);
        ASSERT_EQ(m.SlotCount(), 4) << what;
        ExpectPoint(Slots()[2], c.x, c.y, what);
        EXPECT_EQ(m.Obj().Point(3), nullptr) << what;
        EXPECT_EQ(m.Row, 4) << what;
        EXPECT_EQ(m.RowCount, 5) << what;
        EXPECT_EQ(PointNoOf(*m.Obj().Point(2)), 3) << what;
        EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap13"}) << what;
    }
}

TEST_F(DigitiseTest, FirstNodeTakesTheAngleAsDirection)
{
    Nodes({{10, 10}});
    host.angle = "90";
    host.line = "20";
    ExpectPoint(Click(50, 50), 10, 30);
    // Clicks store one after another; each may be undone.
    host.angle.clear();
    host.line.clear();
    ExpectPoint(Click(1, 2), 1, 2);
    ASSERT_EQ(m.SlotCount(), 4);
    m.Undo();
    EXPECT_EQ(m.NodeCount(), 2);
}

// After a transfer the cursor stands on the last node: the click replaces it.
TEST_F(DigitiseTest, ClickReplacesTheNodeOfTheCurrentRow)
{
    Nodes({{0, 0}, {100, 0}}, false);
    host.focus = Control::Grid;
    Click(5, 6);
    const auto s = Slots();
    ASSERT_EQ(s.size(), 3u);
    ExpectPoint(s[1], 5, 6);
    EXPECT_TRUE(std::isnan(s[2][0]));
    EXPECT_EQ(m.Row, 3);
}

TEST_F(DigitiseTest, WithoutTheMarkAClickOnlyShowsItsCoordinates)
{
    host.build = false;
    Nodes({{0, 0}});
    struct Case {
        int dest;
        bool grad;
        double x, y;
        std::string caption;
    } cases[] = {
        {csPlan, false, 6210000.1234, -7520.5, "X=6210000.123 Y = -7520.500"},
        {-1, false, 1, 2, "X=1.000 Y = 2.000"},
        {csLatLong, false, 55.5, 37.25, "B=55.500000 L=37.250000"},
        {csLatLong, true, 55.5, 37.25, "B=" + AngleToStr(55.5) + " L=" + AngleToStr(37.25)},
    };
    for (const Case &c : cases) {
        m.Source = m.Dest = c.dest;
        m.Grad = c.grad;
        Click(c.x, c.y);
        EXPECT_EQ(host.caption, c.caption);
    }
    EXPECT_EQ(m.SlotCount(), 2);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(DigitiseTest, KilometresOfTheGisAreScaledBeforeTheStep)
{
    m.UnitFactor = 1000;
    Nodes({{0, 0}, {100, 0}});
    host.angle = "90";
    host.line = "50";
    ExpectPoint(Click(0.1, 0.03), 100, 50);
    // The node goes back in kilometres: the third the GIS takes.
    double x = 0, y = 0;
    int32_t flag = 0;
    for (int node = 0; node < 3; ++node)
        m.ApplayMap(x, y, flag);
    EXPECT_NEAR(x, 0.1, 1e-12);
    EXPECT_NEAR(y, 0.05, 1e-12);
}

// Closing by intersection: clicking the first node with the line typed asks,
// and on OK the node at distance L from the last node and |FS| from the
// second replaces the first node and closes the outline.
TEST_F(DigitiseTest, ClosingByIntersection)
{
    struct Case {
        const char *what;
        std::array<double, 2> F, S, C, E;
    } cases[] = {
        // Turning left on the map, all directions well away from north.
        {"left", {0, 2}, {0, 100}, {100, 100}, {100, 0}},
        // Turning right, with the sides leaving and entering the first node
        // on both sides of north.
        {"right", {2, 0}, {100, 0}, {100, 100}, {0, 100}},
        {"right elsewhere", {0, 2}, {0, 100}, {-100, 100}, {-100, 0}},
    };
    for (const Case &c : cases) {
        Nodes({c.F, c.S, c.C, c.E});
        host.focus = Control::Line;
        host.line = "100";
        host.angle.clear();
        host.answer = true;
        host.asked.clear();
        host.sent.clear();
        const auto p = Click(c.F[0] + 0.005, c.F[1] - 0.004);
        EXPECT_EQ(host.asked, std::vector<std::string>{"Концы не совпадают: Определить пересечением?"}) << c.what;
        const std::array<double, 2> E = c.E, S = c.S;
        EXPECT_NEAR(std::hypot(p[0] - E[0], p[1] - E[1]), 100, 1e-9) << c.what;
        EXPECT_NEAR(std::hypot(p[0] - S[0], p[1] - S[1]), 98, 1e-9) << c.what;
        // The right one of the two: next to the first node.
        EXPECT_LT(std::hypot(p[0] - c.F[0], p[1] - c.F[1]), 0.1) << c.what;
        const auto s = Slots();
        ASSERT_EQ(s.size(), 6u) << c.what;
        ExpectPoint(s[0], p[0], p[1], c.what);
        ExpectPoint(s[4], p[0], p[1], c.what);
        EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap25"}) << c.what;
    }

    // Cancel: the ordinary step, the line along the clicked direction.
    Nodes({{0, 2}, {0, 100}, {100, 100}, {100, 0}});
    host.answer = false;
    host.asked.clear();
    const auto p = Click(0.005, 2);
    EXPECT_EQ(host.asked.size(), 1u);
    ExpectPoint(Slots()[0], 0, 2);
    EXPECT_NEAR(std::hypot(p[0] - 100, p[1]), 100, 1e-9);

    // No question with the focus in the angle field, or away from the first node.
    host.asked.clear();
    for (Control focus : {Control::Angle, Control::Line}) {
        Nodes({{0, 2}, {0, 100}, {100, 100}, {100, 0}});
        host.focus = focus;
        Click(focus == Control::Angle ? 0 : 0.02, 2);
    }
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(DigitiseTest, ClosingThatCannotMeetLeavesTheClick)
{
    struct Case {
        const char *what, *line;
        std::array<double, 2> F, S, C, E;
    } cases[] = {
        {"last node on the second", "10", {0, 0}, {0, 100}, {50, 100}, {0, 100}},
        {"circles apart", "10", {0, 0}, {0, 100}, {100, 100}, {100, 0}},
    };
    for (const Case &c : cases) {
        Nodes({c.F, c.S, c.C, c.E});
        host.focus = Control::Line;
        host.line = c.line;
        const auto p = Click(0.001, 0.001);
        ExpectPoint(p, 0.001, 0.001, c.what);
        ExpectPoint(Slots()[0], c.F[0], c.F[1], c.what);
    }
}

TEST(DigitiseGeometry, CloseByIntersectionNeedsAllThreeNodes)
{
    EXPECT_FALSE(CloseByIntersection({0, 0}, {1, 1}, {1, 1}, 5));       // E on S
    EXPECT_FALSE(CloseByIntersection({0, 0}, {0, 1}, {10, 0}, 1));      // too short
    const auto p = CloseByIntersection({0, 0}, {0, 10}, {10, 10}, -10); // the length's sign is no side
    ASSERT_TRUE(p);
    EXPECT_NEAR(std::hypot(p->X - 10, p->Y - 10), 10, 1e-9);
}

TEST(DigitiseGeometry, ForwardStepGivesNoPointBeyondTheReals)
{
    EXPECT_FALSE(ForwardStep(nullptr, {1.5e308, 0}, "0", 1.5e308, {0, 0}));
    EXPECT_FALSE(ForwardStep(nullptr, {0, 0}, "", 0, {3, 4}));
    const auto p = ForwardStep(nullptr, {0, 0}, "", 10, {3, 4});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->X, 6, 1e-12);
    EXPECT_NEAR(p->Y, 8, 1e-12);
}

// Peresec on A(0,0)-B(0,10): the segment along Y on X = 0.
TEST_F(DigitiseTest, IntersectionWithAPickedSegment)
{
    struct Case {
        const char *what;
        std::vector<std::array<double, 2>> nodes;
        int kind;
        double NX, NY, BY;
        bool searchEverywhere, addNodes;
        int result;
        double x, y;
    } cases[] = {
        {"perpendicular", {{5, 5}}, 1, 0, 0, 10, false, false, 1, 0, 5},
        {"off the segment", {{5, 5}}, 1, 0, 0, 3, false, false, 0, 0, 0},
        {"anywhere on the line", {{5, 5}}, 1, 0, 0, 3, true, false, 1, 0, 5},
        {"adding nodes", {{5, 5}}, 1, 0, 0, 10, false, true, 2, 0, 5},
        {"through N", {{5, 5}}, 0, -5, 7, 10, false, false, 1, 0, 6},
        {"parallel", {{5, 5}}, 0, 5, 9, 10, false, false, 0, 0, 0},
        {"last side", {{4, 4}, {2, 5}}, 2, 0, 0, 10, false, false, 1, 0, 6},
        {"no side", {{5, 5}}, 2, 0, 0, 10, false, false, 0, 0, 0},
        {"empty object, foot from N", {}, 0, 5, 7, 10, false, false, 1, 0, 7},
        {"empty object, midpoint", {}, 2, 5, 7, 10, false, false, 1, 0, 5},
    };
    for (const Case &c : cases) {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        for (const auto &n : c.nodes) {
            TGeoPoint *p = o.AddPoint();
            p->X = n[0];
            p->Y = n[1];
        }
        o.DimGeo.emplace_back();
        m.RowCount = o.Count() + 1;
        m.Row = o.Count();
        m.RightAnglePending = false;
        host.searchEverywhere = c.searchEverywhere;
        host.addNodes = c.addNodes;
        double X = -1, Y = -1, NX = c.NX, NY = c.NY;
        EXPECT_EQ(Peresec(m, X, Y, NX, NY, 0, 0, 0, c.BY, c.kind), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(X, -1) << c.what; // the caller's pair stays
            continue;
        }
        EXPECT_NEAR(X, c.x, 1e-9) << c.what;
        EXPECT_NEAR(Y, c.y, 1e-9) << c.what;
        if (c.kind == 2 && !c.nodes.empty()) {
            // The current node comes back in N.
            EXPECT_EQ(NX, c.nodes.back()[0]) << c.what;
            EXPECT_EQ(NY, c.nodes.back()[1]) << c.what;
        }
        EXPECT_FALSE(m.RightAnglePending) << c.what;
    }
}

TEST_F(DigitiseTest, IntersectionInTheGisUnitsAndSystem)
{
    // The GIS in kilometres: the picked points are scaled in, the result out.
    m.UnitFactor = 1000;
    Nodes({{5000, 5000}});
    double X = 0, Y = 0, NX = 0, NY = 0;
    EXPECT_EQ(Peresec(m, X, Y, NX, NY, 0, 0, 0, 10, 1), 1);
    EXPECT_NEAR(X, 0, 1e-12);
    EXPECT_NEAR(Y, 5, 1e-12);

    // Latitude and longitude in the GIS, a Gauss-Krueger zone in the window:
    // the result goes back to the GIS's degrees on the picked meridian.
    m.UnitFactor = 1;
    m.Source = csLatLong;
    m.Dest = csGK;
    m.DZone = 0;
    double x = 55.0, y = 37.0;
    ConvertBetweenSystems(m.Source, m.Dest, m.SZone, m.SL0, m.DZone, m.DL0, x, y);
    Nodes({{x + 1000, y + 500}});
    X = Y = 0;
    EXPECT_EQ(Peresec(m, X, Y, NX, NY, 54.9, 37.0, 55.1, 37.0, 1), 1);
    EXPECT_NEAR(Y, 37.0, 1e-5);
    EXPECT_GT(X, 55.0);
    EXPECT_LT(X, 55.1);
}

// A perpendicular pick on an empty object, the foot stored by the next
// click, then the click after it laid off at a right angle to the segment.
TEST_F(DigitiseTest, RightAngleAfterAPerpendicularPick)
{
    double X = 0, Y = 0, NX = 5, NY = 5;
    ASSERT_EQ(Peresec(m, X, Y, NX, NY, 0, 0, 0, 10, 1), 1);
    EXPECT_TRUE(m.RightAnglePending);
    EXPECT_EQ(m.ShiftX, 0);
    EXPECT_EQ(m.ShiftY, 0);
    host.focus = Control::Grid;
    ExpectPoint(Click(X, Y), 0, 5);
    EXPECT_TRUE(m.RightAnglePending);

    host.angle = "12";
    host.line = "4";
    ExpectPoint(Click(-3, 6), -4, 5);
    EXPECT_FALSE(m.RightAnglePending);
    EXPECT_EQ(host.angle, "12");
    EXPECT_EQ(host.focus, Control::Grid);
    const auto s = Slots();
    ASSERT_EQ(s.size(), 3u);
    ExpectPoint(s[0], 0, 5);
    ExpectPoint(s[1], -4, 5);
    EXPECT_EQ(PointNoOf(*m.Obj().Point(1)), 2);

    // "Новый объект" drops a pending right angle.
    m.NewObject();
    ASSERT_EQ(Peresec(m, X, Y, NX, NY, 0, 0, 0, 10, 1), 1);
    EXPECT_TRUE(m.RightAnglePending);
    m.NewObject();
    EXPECT_FALSE(m.RightAnglePending);
}

TEST_F(DigitiseTest, CircleAroundTheClickReplacesTheEmptyObject)
{
    Circle() = CircleParams{};
    Circle().CircleRadius = 10;
    Circle().CirclePoints = 4;
    Circle().CircleActive = true;
    host.answerCommand = [&](const std::string &command) {
        // The GIS's answer to "NewObject" arrives while the click waits.
        EXPECT_EQ(command, "NewObject");
        EXPECT_EQ(m.SlotCount(), 1);
    };
    Click(100, 200);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"NewObject", "ApplayMap25"}));
    const auto s = Slots();
    ASSERT_EQ(s.size(), 5u);
    ExpectPoint(s[0], 110, 200);
    ExpectPoint(s[4], 110, 200);
    ExpectPoint(s[1], 100, 210);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(m.Obj().Point(i)->Otmetka, MakeOtmetka(1, i)) << i;
    EXPECT_EQ(m.RowCount, 6);
    // The old current object is gone; the circle and the scratch object remain.
    EXPECT_EQ(Drawing().ObjList.size(), 2u);
    EXPECT_EQ(Drawing().ObjList[1].get(), Drawing().ActiveObj);

    // With a node in the object the click is an ordinary one.
    host.sent.clear();
    host.focus = Control::Grid;
    Nodes({{1, 1}});
    Click(2, 2);
    EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap12"});
    Circle() = CircleParams{};
}

TEST_F(DigitiseTest, AngleDivision)
{
    for (auto nodes : {std::initializer_list<std::array<double, 2>>{{0, 0}, {1, 1}},
                       std::initializer_list<std::array<double, 2>>{}}) {
        Nodes(nodes);
        try {
            BeginAngleDivision(m);
            ADD_FAILURE() << "no error";
        } catch (const plat::GeoError &e) {
            EXPECT_STREQ(e.what(), "Недостаточно точек для построения");
        }
    }

    Nodes({{0, 0}, {100, 0}, {100, 100}});
    const double w = BeginAngleDivision(m);
    EXPECT_NEAR(w, 90, 1e-12);
    EXPECT_EQ(m.SlotCount(), 3); // the input slot is gone meanwhile
    EndAngleDivision(m, w, 2);
    EXPECT_EQ(host.angle, AngleToStr(45));
    const auto s = Slots();
    ASSERT_EQ(s.size(), 3u);
    ExpectPoint(s[1], 100, 0);
    EXPECT_TRUE(std::isnan(s[2][0]));
    EXPECT_EQ(m.RowCount, 4);
    EXPECT_LE(m.Row, 3);
    EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap12"});

    // The next click builds the dividing direction from the middle node.
    host.focus = Control::Angle;
    host.line = "10";
    m.Row = 3;
    ExpectPoint(Click(50, 50), 100 - 10 * std::cos(45 * DegToRad), 10 * std::sin(45 * DegToRad));

    // Cancel takes the snapshot back.
    Nodes({{0, 0}, {100, 0}, {100, 100}});
    BeginAngleDivision(m);
    m.Undo();
    EXPECT_EQ(m.NodeCount(), 3);
    EXPECT_EQ(m.SlotCount(), 4);
}

TEST_F(DigitiseTest, DigitisingStep)
{
    struct Case {
        const char *text;
        int step;
        const char *sent; // nullptr: nothing
    } cases[] = {
        {"3", 3, "Step     3"}, {"0", 0, nullptr}, {"a", 0, nullptr}, {"", 0, nullptr}, {"-", 0, nullptr},
    };
    for (const Case &c : cases) {
        host.sent.clear();
        m.Step = 4;
        EXPECT_EQ(SetDigitisingStep(m, c.text), c.sent != nullptr) << c.text;
        EXPECT_EQ(m.Step, c.step) << c.text;
        EXPECT_EQ(host.sent, c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{}) << c.text;
    }
}

TEST_F(DigitiseTest, StartingAsksForTheSystemWhenNoneIsKnown)
{
    StartDigitising(m);
    EXPECT_EQ(host.sent, std::vector<std::string>{"StartDig"});

    host.sent.clear();
    m.Source = m.Dest = -1;
    host.answerCommand = [&](const std::string &) { m.SetCoordSys("NonEarth Units \"m\""); };
    StartDigitising(m);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"GetCoordSys", "StartDig"}));

    host.sent.clear();
    m.Source = m.Dest = -1;
    host.answerCommand = nullptr;
    try {
        StartDigitising(m);
        ADD_FAILURE() << "no error";
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Не могу обнаружить рабочую таблицу");
    }
    EXPECT_EQ(host.sent, std::vector<std::string>{"GetCoordSys"});
}

TEST_F(DigitiseTest, CircleStartsOnlyOnAnEmptyObject)
{
    EXPECT_NO_THROW(CheckCircleStart(m));
    for (bool input : {true, false}) {
        Nodes({{1, 1}}, input);
        EXPECT_THROW(CheckCircleStart(m), plat::GeoError);
    }
    // Two empty slots are no empty object either.
    m.Obj().DimGeo.clear();
    m.Obj().DimGeo.resize(2);
    EXPECT_THROW(CheckCircleStart(m), plat::GeoError);
}

} // namespace
