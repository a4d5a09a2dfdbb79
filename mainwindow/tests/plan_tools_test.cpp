// The plan's mouse tools, keys and entry bar, driven by mouse and key events
// on the window; the assertions look at the drawing state.
#include "form_fixture.h"
#include "mainwindow/browser.h"
#include "mainwindow/entry_bar.h"
#include "mainwindow/geo_form.h"
#include "mainwindow/plan_canvas.h"
#include "survey/ui/radio_group.h"
#include "mainwindow/rubberband.h"
#include "survey/params.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using namespace geodesy;

namespace {

// Fixture that shows the drawing window at 800 by 600 and sends synthetic mouse and key events to
// its plan canvas. The view maps one ground metre to one pixel, so a test can click ground points
// by their coordinates.
class PlanTest : public FormTest {
protected:
    // The canvas that receives every mouse event from Send; it is set in SetUp once the window is
    // shown.
    QWidget *plan = nullptr;

    void SetUp() override
    {
        FormTest::SetUp();
        // The default parameters are set before the window opens, so that it starts from them.
        SetDefaultParams();
        Open(QString());
        // showNormal comes before resize so the window is not left maximized and the requested
        // size applies. The exposure wait makes mapToGlobal give real positions.
        form->showNormal();
        form->resize(800, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        plan = form->Canvas();
        // One metre per pixel, ground X 500 at the top edge, Y 0 at the left.
        View(500, 0, 1);
        Settle();
    }
    void TearDown() override
    {
        FormTest::TearDown();
        // The drawing and the circle settings are reset after the window fixture goes, so the next
        // test starts with no objects and default circle values.
        Drawing().Clear();
        Circle() = CircleParams();
    }

    // With top 500, left 0 and scale 1, ground X 400, Y 100 lands on pixel (100,100). Ground X
    // grows upward on the screen and Y grows to the right, each pixel worth scale metres.
    static void View(double top, double left, double scale)
    {
        DrawingState &d = Drawing();
        d.ViewTop = top;
        d.ViewLeft = left;
        d.ViewScale = scale;
    }
    // Screen position of a ground point.
    static QPoint At(double X, double Y)
    {
        const ScreenPoint s = Drawing().ToScreen(X, Y);
        return {s.x, s.y};
    }

    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods)
    {
        // Sent synchronously with both local and global positions, so the handlers have run by the
        // time Send returns and no event processing is needed before checking.
        QMouseEvent e(type, QPointF(p), QPointF(plan->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(plan, &e);
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        // A press reports the pressed button both as the cause and as held.
        Send(QEvent::MouseButtonPress, p, b, b, m);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        // After a release no button is held any more.
        Send(QEvent::MouseButtonRelease, p, b, {}, m);
    }
    void Move(QPoint p, Qt::MouseButtons held = {}, Qt::KeyboardModifiers m = {})
    {
        // A move has no causing button; held tells the canvas which buttons are down during a
        // drag.
        Send(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        Press(p, b, m);
        Release(p, b, m);
    }
    void Key(int key, Qt::KeyboardModifiers m = {})
    {
        // Keys go to the focused widget when there is one, so shortcuts can be tested both on the
        // plan and inside entry fields.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.data();
        // Codes in the Cyrillic block are sent as a hand-made press and release carrying the
        // letter as text, as a Russian keyboard layout would produce them. Every other key goes
        // through QTest.
        if (key >= 0x0400 && key < 0x0500) {
            // A Cyrillic letter, as a Russian layout gives it.
            QKeyEvent press(QEvent::KeyPress, key, m, QString(QChar(key)));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, m, QString(QChar(key)));
            QApplication::sendEvent(target, &release);
            return;
        }
        QTest::keyClick(target, Qt::Key(key), m);
    }
    // Clicking the button runs its own signal handlers, exactly as when the user picks a tool.
    void Tool(QToolButton *button) { button->click(); }

    // Builds an object directly in the drawing, bypassing the tools, so a test can start from a
    // known shape. The closed flag is applied after the points are added.
    static TGeoObj *Object(std::initializer_list<std::pair<double, double>> pts, bool closed = false)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &[x, y] : pts) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        o->Closed = closed;
        return o;
    }
};

// ASSERT_NE leaves the test at once on a null point, so the coordinate checks never dereference
// null. The do-while makes the macro behave as a single statement after an if.
#define EXPECT_POINT(p, x, y, tol)                                                                                     \
    do {                                                                                                               \
        ASSERT_NE((p), nullptr);                                                                                       \
        EXPECT_NEAR((p)->X, (x), (tol));                                                                               \
        EXPECT_NEAR((p)->Y, (y), (tol));                                                                               \
    } while (0)

} // namespace

TEST_F(PlanTest, DrawsATriangleAndClosesItOnTheFirstPoint)
{
    // The digitizing tool switches to input mode and starts an empty active object, which the
    // clicks then extend.
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    DrawingState &d = Drawing();
    ASSERT_EQ(d.ToolMode, tmInput);
    ASSERT_NE(d.ActiveObj, nullptr);
    TGeoObj *tri = d.ActiveObj;
    Click(At(400, 100));
    Click(At(400, 200));
    Click(At(300, 150));
    EXPECT_EQ(tri->Count(), 3);
    // While the object is being drawn it stays in the edited state; closing it makes it passive
    // and releases it.
    EXPECT_EQ(tri->State, stEdited);
    // A click on the first point closes the object instead of adding a fourth point, and the
    // window returns to the select tool.
    Click(At(400, 100)); // the first point again
    ASSERT_TRUE(d.Contains(tri));
    EXPECT_EQ(tri->Count(), 3);
    EXPECT_TRUE(tri->Closed);
    EXPECT_EQ(tri->State, stPassive);
    EXPECT_EQ(d.ToolMode, tmSelect);
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBSelect")->isChecked()) << "the select tool's button is shown pressed";
    EXPECT_FALSE(FormControl<QToolButton>(form, "SBDigit")->isChecked());
    EXPECT_EQ(d.ActiveObj, nullptr);
    EXPECT_POINT(tri->Point(2), 300, 150, 0);
}

TEST_F(PlanTest, FirstPressAfterTypingOnlyBringsTheRubberLineBack)
{
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    // Turning the rubber line off stands for the state left after typing into an entry field.
    form->RubberLineOn = false;
    Click(At(400, 100));
    EXPECT_TRUE(form->RubberLineOn);
    EXPECT_EQ(Drawing().ActiveObj->Count(), 0);
}

TEST_F(PlanTest, RulerShowsLastSideAndSum)
{
    // At 0.5 metres per pixel the clicks go from Y 50... rather the ground points 300, 317.5 and
    // 305 lie on one north line: the last side is 12.5 m and the total 17.5 + 12.5 = 30 m.
    View(500, 0, 0.5);
    Tool(FormControl<QToolButton>(form, "SBLine"));
    EXPECT_EQ(FormControl<QLabel>(form, "LBChangeX")->text(), "L");
    EXPECT_EQ(FormControl<QLabel>(form, "LBChangeY")->text(), "S");
    ASSERT_EQ(Drawing().ActiveObj->Kind, okRuler);
    Click(At(300, 50));
    Click(At(317.5, 50));
    Click(At(305, 50));
    EXPECT_EQ(FormControl<QLineEdit>(form, "EDChangeX")->text(), "12.500");
    EXPECT_EQ(FormControl<QLineEdit>(form, "EDChangeY")->text(), "30.000");

    // Esc starts the measurement anew; another tool deletes the ruler line.
    Key(Qt::Key_Escape);
    ASSERT_NE(Drawing().ActiveObj, nullptr);
    EXPECT_EQ(Drawing().ActiveObj->Count(), 0);
    EXPECT_EQ(Drawing().ActiveObj->Kind, okRuler);
    EXPECT_TRUE(FormControl<QLineEdit>(form, "EDChangeX")->text().isEmpty());
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    // The ruler exists only while its tool is on: switching tools removes it from the object list.
    Tool(FormControl<QToolButton>(form, "SBSelect"));
    EXPECT_TRUE(Drawing().ObjList.empty());
}

TEST_F(PlanTest, BandZoomsToTheBandWithItsFloor)
{
    const int cw = form->ClientWidth();
    DrawingState &d = Drawing();
    // A band of 200 x 100 pixels: the width decides.
    Press({100, 100}, Qt::RightButton);
    Move({200, 150}, Qt::RightButton);
    // Outline frames are shown while the band is dragged; the release must erase every one of
    // them.
    EXPECT_GT(FramesShown(form.data()), 0);
    Move({300, 200}, Qt::RightButton);
    Release({300, 200}, Qt::RightButton);
    EXPECT_EQ(FramesShown(form.data()), 0) << "every frame of the band is erased";
    // The band's top-left pixel (100,100) becomes the new top-left corner of the view: ground X
    // 500 - 100 = 400 and Y 0 + 100 = 100.
    EXPECT_DOUBLE_EQ(d.ViewTop, 400);
    EXPECT_DOUBLE_EQ(d.ViewLeft, 100);
    EXPECT_DOUBLE_EQ(d.ViewScale, 200.0 / cw);

    struct Case {
        double scale;
        QPoint from, to;
        bool zooms;
    } cases[] = {
        {0.004, {0, 100}, {cw / 2, 120}, true},    // to 0.002
        {0.002, {0, 100}, {cw / 4, 120}, false},   // 0.0005 would be below the floor
        {0.002, {0, 100}, {cw / 2, 120}, false},   // exactly 0.001 is not above it
        {1.0, {300, 300}, {200, 250}, false},      // dragged towards the top left
        {1.0, {0, 100}, {cw + 100, 200}, false},   // larger than the window
    };
    for (const Case &c : cases) {
        View(500, 0, c.scale);
        Press(c.from, Qt::RightButton);
        Move(c.to, Qt::RightButton);
        Release(c.to, Qt::RightButton);
        // A zoom shows as any change of scale; each case starts from a fresh view with its own
        // scale.
        EXPECT_EQ(d.ViewScale != c.scale, c.zooms) << c.scale << " to " << c.to.x();
    }
}

// Each of the six boxes "Старые"/"Новые" x "Точечные"/"Линейные"/"Площадные"
// leaves exactly its own kind of object out of a Shift band selection.
TEST_F(PlanTest, EachKindBoxLeavesOnlyItsKindOutOfTheBandSelection)
{
    struct Kind {
        const char *box;
        bool isNew; // drawn here (a positive number), not read from a file
        int points;
        bool closed;
    };
    const Kind kinds[] = {
        {"CBPoint", false, 1, false}, {"CBLine", false, 2, false}, {"CBArea", false, 3, true},
        {"CBPoint_", true, 1, false}, {"CBLine_", true, 2, false}, {"CBArea_", true, 3, true},
    };
    // Each pass ticks only one box, builds one object of every kind, and band-selects them all
    // with Shift. Only the object of the ticked kind must stay unselected.
    for (const Kind &left : kinds) {
        Drawing().Clear();
        std::vector<TGeoObj *> objects;
        for (const Kind &k : kinds) {
            TGeoObj *o = Drawing().NewObject(true);
            for (int p = 0; p < k.points; ++p) {
                TGeoPoint *q = o->AddPoint();
                // The points fall on pixels from (150,150) up to (170,130), inside the band from
                // (100,100) to (300,200).
                q->X = 350 + 10 * p; // inside the band
                q->Y = 150 + 10 * p;
            }
            o->Closed = k.closed;
            const int number = int(objects.size()) + 1; // object 0 is never left out
            o->Number = k.isNew ? number : -number;
            objects.push_back(o);
            // Comparing addresses ticks exactly the box of the current pass and unticks the other
            // five, whatever the previous pass left.
            FormControl<QCheckBox>(form, k.box)->setChecked(&k == &left);
        }
        Press({100, 100}, Qt::RightButton);
        Move({300, 200}, Qt::RightButton);
        // Shift held at the release turns the band into a selection instead of a zoom.
        Release({300, 200}, Qt::RightButton, Qt::ShiftModifier);
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->State == 12, &kinds[i] != &left) << left.box << " checked, object " << kinds[i].box;
    }
}

TEST_F(PlanTest, ShiftBandSelectsObjectsWithAPointStrictlyInside)
{
    TGeoObj *inside = Object({{350, 150}, {600, 600}});
    // Ground X 400 lies on pixel row 100, the band's top edge, so a point exactly on the edge does
    // not count as inside.
    TGeoObj *onEdge = Object({{400, 150}, {600, 600}}); // X 400 is the band's top edge
    TGeoObj *outside = Object({{100, 900}});
    TGeoObj *hiddenNewPoint = Object({{350, 160}});
    FormControl<QCheckBox>(form, "CBPoint_")->setChecked(true); // new point objects are left out
    Press({100, 100}, Qt::RightButton);
    Move({300, 200}, Qt::RightButton);
    Release({300, 200}, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(inside->State, 12);
    // The object's second point lies outside the band, yet it is marked as selected, so the
    // selection covers the whole object.
    EXPECT_EQ(inside->Point(1)->Selected, 1);
    EXPECT_EQ(onEdge->State, stPassive);
    EXPECT_EQ(outside->State, stPassive);
    EXPECT_EQ(hiddenNewPoint->State, stPassive);
    EXPECT_DOUBLE_EQ(Drawing().ViewScale, 1.0) << "a selection does not zoom";
    EXPECT_EQ(FramesShown(form.data()), 0);
}

TEST_F(PlanTest, PlanDragMovesTheViewAndABackAndForthDragDoesNotRepaint)
{
    DrawingState &d = Drawing();
    Object({{300, 300}, {200, 400}});
    // A full invalidation is forced and allowed to finish first, so the rebuild count taken next
    // is a stable baseline.
    form->InvalidatePoint(nullptr, nullptr);
    Settle();
    const int builds = form->PlanBuilds();
    Press({200, 200});
    Move({250, 260}, Qt::LeftButton);
    EXPECT_TRUE(form->PanLineShown());
    // Releasing at the press point cancels the drag: the pan line goes, and neither the view nor
    // the plan changes.
    Release({200, 200});
    EXPECT_FALSE(form->PanLineShown());
    Settle();
    EXPECT_EQ(form->PlanBuilds(), builds) << "no repaint of the plan for a drag that ends where it started";
    EXPECT_DOUBLE_EQ(d.ViewTop, 500);
    EXPECT_DOUBLE_EQ(d.ViewLeft, 0);

    Press({200, 200});
    Move({250, 260}, Qt::LeftButton);
    Release({250, 260});
    // A drag 50 pixels right and 60 down moves the ground with the cursor: the top rises to 500 +
    // 60 and the left edge moves to 0 - 50.
    EXPECT_DOUBLE_EQ(d.ViewTop, 560);
    EXPECT_DOUBLE_EQ(d.ViewLeft, -50);
    Settle();
    EXPECT_GT(form->PlanBuilds(), builds);
}

TEST_F(PlanTest, SelectToolHitTypesByModifier)
{
    DrawingState &d = Drawing();
    TGeoObj *o = Object({{400, 100}, {400, 200}, {300, 200}});
    const QPoint on = At(400, 100);

    // Shift and Alt together match none of the single-modifier hit types, so nothing becomes
    // active.
    Click(on, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(d.ActiveObj, nullptr) << "two modifiers together find nothing";
    EXPECT_EQ(o->State, stPassive);

    struct Case {
        Qt::KeyboardModifiers mods;
        uint8_t state;
    } cases[] = {{Qt::ShiftModifier, stObject}, {Qt::AltModifier, stPoints}, {Qt::ControlModifier, stSegments}};
    for (const Case &c : cases) {
        // Each case starts from a passive object and row 0, so the state seen is set by that click
        // alone.
        d.ActiveObj = nullptr;
        o->SetPassive();
        d.HitIndex = 0;
        Click(on, Qt::LeftButton, c.mods);
        EXPECT_EQ(d.ActiveObj, o);
        EXPECT_EQ(o->State, c.state);
    }
    // The right button with a modifier fixes the selection and lets the object go.
    Click(on, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(o->State, 8);
    EXPECT_EQ(d.ActiveObj, nullptr);
}

TEST_F(PlanTest, EntryValuesLockedReproduceTheCursorPoint)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right angles" : "left angles");
        Drawing().Clear();
        // The drawing is cleared and the window set as its view again before the tools are used.
        Drawing().View = form.data();
        Tool(FormControl<QToolButton>(form, "SBSelect"));
        // The angle convention is set in select mode, before digitizing starts, and each
        // convention must reproduce the same point.
        Params().RightAngles = right;
        Tool(FormControl<QToolButton>(form, "SBDigit"));
        // All four fields start unlocked, so the cursor move fills them with the values of the
        // point under the cursor.
        for (QLineEdit *e : {form->Entry().Edit1, form->Entry().Edit2, form->Entry().Edit3, form->Entry().Edit4})
            form->Entry().SetLocked(e, false);
        Click(At(400, 100));
        Click(At(430, 140));
        const QPoint cursor = At(380, 210);
        Move(cursor);
        ASSERT_FALSE(form->Entry().Edit3->text().isEmpty());
        ASSERT_FALSE(form->Entry().Edit4->text().isEmpty());
        form->Entry().SetLocked(form->Entry().Edit3, true);
        form->Entry().SetLocked(form->Entry().Edit4, true);
        // With angle and line locked, the click position is ignored; the third point comes from
        // the locked values, measured from the second point along the last side.
        Click({10, 500}); // anywhere: the locked angle and line decide
        TGeoObj *a = Drawing().ActiveObj;
        ASSERT_EQ(a->Count(), 3);
        EXPECT_POINT(a->Point(2), 380, 210, 0.01);
    }
}

TEST_F(PlanTest, LineAndAngleAfterTwoPointsDueNorth)
{
    // The first side runs from X 100 to X 110 at Y 200, that is due north.
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    Click(At(100, 200));
    Click(At(110, 200));
    form->Entry().Edit3->setText("90");
    form->Entry().Edit4->setText("10");
    form->Entry().SetLocked(form->Entry().Edit3, true);
    form->Entry().SetLocked(form->Entry().Edit4, true);
    // A locked field shows its text in red.
    EXPECT_EQ(form->Entry().Edit3->palette().color(QPalette::Text), QColor(255, 0, 0));
    Click({10, 500});
    TGeoObj *a = Drawing().ActiveObj;
    ASSERT_EQ(a->Count(), 3);
    EXPECT_POINT(a->Point(2), 110, 190, 1e-9); // 10 m due west

    // The same by Enter in the line field.
    form->Entry().SetLocked(form->Entry().Edit3, false);
    form->Entry().SetLocked(form->Entry().Edit4, false);
    form->activateWindow();
    form->Entry().Edit4->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form->Entry().Edit4);
    form->Entry().Edit3->setText("90");
    form->Entry().Edit4->setText("10");
    QTest::keyClick(form->Entry().Edit4, Qt::Key_Return);
    ASSERT_EQ(a->Count(), 4);
    EXPECT_POINT(a->Point(3), 100, 190, 1e-9); // 90 once more from the westward side: south
    // The typed line length is stored on the new point itself.
    EXPECT_EQ(a->Point(3)->Line, 10);
}

TEST_F(PlanTest, CopyAndPasteLandsTheFirstPointOnTheCursor)
{
    DrawingState &d = Drawing();
    TGeoObj *o = Object({{400, 100}, {400, 200}, {300, 200}}, true);
    // With nothing active, C reports the error and leaves the copy buffer empty.
    Key(Qt::Key_C);
    EXPECT_TRUE(messages.contains("E:Нет активного объекта."));
    Key(Qt::Key_V); // an empty buffer pastes nothing
    EXPECT_EQ(d.ObjList.size(), 1u);

    // The Shift click chooses the whole object, which is what copying requires.
    Click(At(400, 100), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(d.ActiveObj, o);
    Key(Qt::Key_C);
    // The paste is placed at the last cursor position. The copy is shifted by (-200,+200), so
    // (300,200) moves to (100,400).
    Move(At(200, 300));
    Key(Qt::Key_V);
    ASSERT_EQ(d.ObjList.size(), 2u);
    TGeoObj *copy = d.ObjList.back().get();
    EXPECT_EQ(d.ActiveObj, copy);
    // The pasted copy becomes the active object in object state, and the original drops back to
    // passive.
    EXPECT_EQ(copy->State, stObject);
    EXPECT_TRUE(copy->Closed);
    EXPECT_POINT(copy->Point(0), 200, 300, 0);
    EXPECT_POINT(copy->Point(2), 100, 400, 0);
    EXPECT_EQ(o->State, stPassive);
    // Unicode 0x041C sits in the Cyrillic block, so Key sends it with its letter as text. Here it
    // sends the key that carries V in a Russian layout.
    Key(0x041C); // М: the V key in a Russian layout pastes again
    EXPECT_EQ(d.ObjList.size(), 3u);
}

TEST_F(PlanTest, ParallelMoveShiftsTheSideTowardsTheClick)
{
    DrawingState &d = Drawing();
    TGeoObj *o = Object({{300, 100}, {400, 100}, {400, 200}});
    // A Ctrl click in the middle of the first side picks that side as a segment.
    Click(At(350, 100), Qt::LeftButton, Qt::ControlModifier); // the first side
    ASSERT_EQ(o->State, stSegments);
    Tool(FormControl<QToolButton>(form, "SBMove"));
    ASSERT_EQ(d.ToolMode, tmMove);
    // Move place 1 is the parallel shift of the chosen side by the distance in Edit6.
    FormControl<TRadioGroup>(form, "RGMovePlace")->SetItemIndex(1);
    FormControl<QLineEdit>(form, "Edit6")->setText("0");
    Click(At(350, 150));
    EXPECT_POINT(o->Point(0), 300, 100, 0); // a distance of 0 moves nothing
    FormControl<QLineEdit>(form, "Edit6")->setText("5");
    // The click's Y of 150 lies beyond the side's Y of 100, so both ends of the side move 5 m
    // towards it, to Y 105. The third point is not part of the side and stays.
    Click(At(350, 150)); // east of the side
    EXPECT_POINT(o->Point(0), 300, 105, 1e-9);
    EXPECT_POINT(o->Point(1), 400, 105, 1e-9);
    EXPECT_POINT(o->Point(2), 400, 200, 0);
    // Escape undoes the move, and the points return to their positions before the shift.
    Key(Qt::Key_Escape); // undo
    EXPECT_POINT(d.ActiveObj->Point(0), 300, 100, 1e-9);
}

TEST_F(PlanTest, RotationOfSelectedPointsAboutTheHitPoint)
{
    DrawingState &d = Drawing();
    // At 0.1 metres per pixel the 10 m object spans 100 pixels, so the clicks on its points are
    // unambiguous.
    View(20, -20, 0.1);
    TGeoObj *o = Object({{0, 0}, {10, 0}});
    Click(At(0, 0), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(o->State, stPoints);
    ASSERT_EQ(d.HitIndex, 0);
    Tool(FormControl<QToolButton>(form, "SBMove"));
    // Move place 4 rotates the selected points by the angle in Edit6 about the point at HitIndex.
    FormControl<TRadioGroup>(form, "RGMovePlace")->SetItemIndex(4);
    FormControl<QLineEdit>(form, "Edit6")->setText("0");
    Click(At(5, 5), Qt::MiddleButton); // angle 0 and nothing to measure from
    EXPECT_POINT(o->Point(1), 10, 0, 0);
    FormControl<QLineEdit>(form, "Edit6")->setText("90");
    // A quarter turn takes (10,0) to (0,10). Since X points up and Y right, north to east is
    // clockwise on the screen.
    Click(At(15, 15));
    EXPECT_POINT(o->Point(0), 0, 0, 0);
    EXPECT_POINT(o->Point(1), 0, 10, 1e-9);
}

TEST_F(PlanTest, OffsetLineChecksInOrder)
{
    DrawingState &d = Drawing();
    Tool(FormControl<QToolButton>(form, "SBClone"));
    // The offset tool needs an active object; without one the select tool stays on and its button
    // stays pressed.
    EXPECT_EQ(d.ToolMode, tmSelect) << "no active object: the offset tool does not start";
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBSelect")->isChecked());

    Tool(FormControl<QToolButton>(form, "SBDigit"));
    Click(At(400, 100));
    TGeoObj *drawn = d.ActiveObj;
    Tool(FormControl<QToolButton>(form, "SBClone"));
    ASSERT_EQ(d.ToolMode, tmOffset);
    // The object being drawn is held while the offset tool works, and it receives the offset side
    // afterwards.
    EXPECT_EQ(d.HeldObj, drawn);
    TGeoObj *a = Object({{300, 100}, {400, 100}});
    TGeoObj *b = Object({{300, 300}, {400, 300}});
    Click(At(300, 100), Qt::LeftButton, Qt::ShiftModifier);
    Click(At(300, 300), Qt::LeftButton, Qt::ShiftModifier);
    // Both objects are forced into object state, so two objects count as chosen for the next
    // clicks.
    a->State = stObject; // both chosen
    FormControl<QLineEdit>(form, "EDPosition")->setText("0");
    FormControl<QPushButton>(form, "PNCloneOk")->click();
    FormControl<QLineEdit>(form, "EDPosition")->setText("5");
    FormControl<QPushButton>(form, "PNCloneOk")->click();
    ASSERT_EQ(messages.size(), 2);
    // The zero distance is reported before the object count is checked. Both failures keep the
    // offset tool running.
    EXPECT_EQ(messages[0], "E:Нулевое расстояние переноса.");
    EXPECT_EQ(messages[1], "E:Для огибания должен быть выбран один объект.");
    EXPECT_EQ(d.ToolMode, tmOffset);

    a->SetPassive();
    b->SelectAll(1);
    b->State = stObject;
    d.ActiveObj = b;
    // With exactly one chosen object and a nonzero distance, the offset side goes into the held
    // object, and the window goes back to drawing it.
    FormControl<QPushButton>(form, "PNCloneOk")->click();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(d.ToolMode, tmInput);
    EXPECT_EQ(d.ActiveObj, drawn);
    EXPECT_EQ(drawn->Count(), 3) << "the offset of the one side is appended to the object being drawn";
}

// The offset of a side running north, 5 m away: "Справа" lies east of it,
// "Слева" west; "назад" offsets the side from its end to its start.
TEST_F(PlanTest, OffsetLineFollowsPlacementAndDirection)
{
    struct Case {
        const char *placement, *direction;
        double startX, endX, dY; // the offset side appended, Y from the side's
    };
    const Case cases[] = {
        {"Справа", "вперед", 300, 400, 5},
        {"Слева", "вперед", 300, 400, -5},
        {"Справа", "назад", 400, 300, -5},
        {"Слева", "назад", 400, 300, 5},
    };
    // Radio buttons are found by their text and clicked near the left edge, where the indicator
    // is, so the group reacts as to a user click.
    auto choose = [this](const char *group, const char *item) {
        for (QRadioButton *b : FormControl<TRadioGroup>(form, group)->findChildren<QRadioButton *>())
            if (b->text() == QString::fromUtf8(item))
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    };
    DrawingState &d = Drawing();
    // Each case starts 150 m further east, so its clicks cannot hit the objects of earlier cases.
    double y = 100; // each case in a strip of its own
    for (const Case &c : cases) {
        Tool(FormControl<QToolButton>(form, "SBSelect"));
        Tool(FormControl<QToolButton>(form, "SBDigit"));
        // The first point of the drawn object is the click at X 450. The offset side then becomes
        // its points 1 and 2.
        Click(At(450, y));
        TGeoObj *drawn = d.ActiveObj;
        Tool(FormControl<QToolButton>(form, "SBClone"));
        ASSERT_EQ(d.ToolMode, tmOffset);
        // The side runs north from X 300 to X 400, so east and west of it differ only in Y.
        TGeoObj *side = Object({{300, y}, {400, y}});
        side->SelectAll(1);
        side->State = stObject;
        d.ActiveObj = side;
        FormControl<QLineEdit>(form, "EDPosition")->setText("5");
        choose("RGPlacement", c.placement);
        choose("RGOrientation", c.direction);
        FormControl<QPushButton>(form, "PNCloneOk")->click();
        ASSERT_EQ(drawn->Count(), 3) << c.placement << " " << c.direction;
        EXPECT_NEAR(drawn->Point(1)->X, c.startX, 1e-9) << c.placement << " " << c.direction;
        EXPECT_NEAR(drawn->Point(1)->Y, y + c.dY, 1e-9) << c.placement << " " << c.direction;
        EXPECT_NEAR(drawn->Point(2)->X, c.endX, 1e-9) << c.placement << " " << c.direction;
        EXPECT_NEAR(drawn->Point(2)->Y, y + c.dY, 1e-9) << c.placement << " " << c.direction;
        y += 150;
    }
}

TEST_F(PlanTest, PolarMoveWithCoincidentNeighboursFailsBeforeAnyPointMoves)
{
    DrawingState &d = Drawing();
    // The hit point's neighbours on both sides are the same ground point (300,100), so no
    // direction can be derived from them.
    TGeoObj *o = Object({{300, 100}, {400, 150}, {300, 100}, {200, 200}});
    Click(At(400, 150), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(d.HitIndex, 1);
    form->activateWindow();
    form->Entry().Edit4->setFocus();
    QApplication::processEvents();
    form->Entry().Edit3->setText("30");
    form->Entry().Edit4->setText("10");
    FormControl<QPushButton>(form, "PNInfoOk")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_POINT(o->Point(1), 400, 150, 0);
    for (int i = 0; i < o->Count(); ++i) {
        EXPECT_TRUE(std::isfinite(o->Point(i)->X));
        EXPECT_TRUE(std::isfinite(o->Point(i)->Y));
    }
}

TEST_F(PlanTest, SnapWithLockedLineAndNoLastPointGoesToTheClick)
{
    Object({{400, 100}});
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    form->Entry().Edit4->setText("7");
    // The line of 7 m is locked while the object has no point yet, so the first right click cannot
    // measure from anything.
    form->Entry().SetLocked(form->Entry().Edit4, true);
    Click(At(400, 102), Qt::RightButton); // within the hit tolerance of the point
    TGeoObj *a = Drawing().ActiveObj;
    ASSERT_EQ(a->Count(), 1);
    EXPECT_POINT(a->Point(0), 400, 102, 0);

    Object({{400, 300}});
    // The second point lies 7 m from (400,102) towards (400,300), giving X 409.
    Click(At(400, 300), Qt::RightButton); // now 7 m towards that point
    ASSERT_EQ(a->Count(), 2);
    EXPECT_POINT(a->Point(1), 400, 109, 1e-9);
}

TEST_F(PlanTest, Keys)
{
    DrawingState &d = Drawing();
    for (int i = 0; i < 4; ++i)
        Object({{double(i), 0}})->Kind = okHidden;
    Key(Qt::Key_B);
    EXPECT_EQ(d.ObjList[0]->Kind, okHidden) << "the first two objects stay";
    EXPECT_EQ(d.ObjList[1]->Kind, okHidden);
    // B changes the third object to shown and leaves the first two hidden.
    EXPECT_EQ(d.ObjList[2]->Kind, okShown);
    Key(0x0418); // И: the same key in a Russian layout
    EXPECT_EQ(d.ObjList[3]->Kind, okHidden);

    View(500, 0, 0.004);
    // Keypad plus halves the scale, from 0.004 to 0.002; keypad minus doubles it back.
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(d.ViewScale, 0.002);
    Key(Qt::Key_Plus, Qt::KeypadModifier); // 0.001 is not above the floor
    EXPECT_DOUBLE_EQ(d.ViewScale, 0.002);
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(d.ViewScale, 0.004);
    const double top = d.ViewTop;
    Key(Qt::Key_Up);
    // An up arrow moves the view by a quarter of the client height in pixels, converted to metres
    // at the current scale.
    EXPECT_DOUBLE_EQ(d.ViewTop, top + form->ClientHeight() * 0.25 * 0.004);

    // Keys other than B do nothing while an entry field has the focus.
    form->activateWindow();
    form->Entry().Edit1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form->Entry().Edit1);
    Key(Qt::Key_Up);
    // With an entry field focused, the arrow goes to the field and the view does not move.
    EXPECT_DOUBLE_EQ(d.ViewTop, top + form->ClientHeight() * 0.25 * 0.004);
    Key(Qt::Key_B);
    EXPECT_EQ(d.ObjList[2]->Kind, okShown) << "B acts in an entry field too";
}

TEST_F(PlanTest, MouseMovesAndBandsRepaintOnlyOverlays)
{
    // 200,000 points in 200 objects.
    for (int k = 0; k < 200; ++k) {
        TGeoObj *o = Drawing().NewObject(false);
        for (int i = 0; i < 1000; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = 450 - (i % 400);
            p->Y = k * 3 + (i / 400);
        }
    }
    form->InvalidatePoint(nullptr, nullptr);
    Settle();
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    // The first click starts the rubber line from a point, and the baseline is taken after it
    // settles.
    Click(At(300, 300));
    Settle();
    const int builds = form->PlanBuilds();
    for (int i = 0; i < 40; ++i) {
        Move({300 + i * 5, 300 + i * 3});
        QApplication::processEvents();
    }
    Tool(FormControl<QToolButton>(form, "SBSelect"));
    Settle();
    const int afterTool = form->PlanBuilds();
    Press({100, 100}, Qt::RightButton);
    for (int i = 0; i < 40; ++i) {
        Move({110 + i * 4, 120 + i * 2}, Qt::RightButton);
        QApplication::processEvents();
    }
    // Releasing at the press point gives an empty band, so no zoom follows.
    Release({100, 100}, Qt::RightButton); // an empty band: no zoom
    Settle();
    // At most one rebuild may come from the tool change; the 40 rubber-line moves must add none.
    EXPECT_LE(afterTool - builds, 1) << "moves with the rubber line rebuild nothing; the tool change may once";
    EXPECT_EQ(form->PlanBuilds(), afterTool) << "a band drag rebuilds nothing";
    EXPECT_EQ(FramesShown(form.data()), 0);
}

TEST_F(PlanTest, ToolPanelsAreDraggedAndDockedTogether)
{
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    QFrame *panel = FormControl<QFrame>(form, "PNDigit");
    ASSERT_TRUE(panel->isVisible());
    // The panel is moved away from its docking place so the drop has a visible effect.
    panel->move(100, 100);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(panel->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    };
    const int cw = form->ClientWidth();
    // Dropped beyond the right edge and over the tool bar.
    send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(FramesShown(form.data()), 1);
    // The drop point lies a client width to the right and 90 pixels above the panel, beyond the
    // right edge and over the tool bar.
    send(QEvent::MouseMove, {5 + cw, -90}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {5 + cw, -90}, {});
    EXPECT_EQ(FramesShown(form.data()), 0) << "the outline is erased at the release";
    // The panel is pulled back inside: its right edge meets the client edge, and its top sits
    // right under the info panel.
    EXPECT_EQ(panel->x() + panel->width(), cw) << "docked with its right edge on the client area's edge";
    EXPECT_EQ(panel->y(), form->InfoPanelHeight()) << "docked directly under the tool bar";
    // Every tool panel takes the same position, so switching tools does not move the panel area.
    for (QFrame *p : form->Panels(tagToolPanel))
        EXPECT_EQ(p->pos(), panel->pos()) << p->objectName().toStdString();
}

TEST_F(PlanTest, EmptyRowsGiveMovesNothingToWorkWith)
{
    DrawingState &d = Drawing();
    TGeoObj *o = Object({{300, 100}, {400, 100}, {400, 200}});
    // Row 1 is emptied; each move below must leave it empty and must not move the other points.
    o->DimGeo[1].reset(); // an empty row of the point table
    o->State = stPoints;
    o->SelectAll(1);
    d.ActiveObj = o;
    Tool(FormControl<QToolButton>(form, "SBMove"));
    FormControl<QLineEdit>(form, "Edit6")->setText("5");
    // The hit row empty (every way of moving), or the neighbour a side needs.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 0}, {2, 0}};
    for (const auto &[place, row] : cases) {
        FormControl<TRadioGroup>(form, "RGMovePlace")->SetItemIndex(place);
        // Place 1 needs a chosen segment, and the other places need chosen points.
        o->State = place == 1 ? stSegments : stPoints;
        d.HitIndex = row;
        Click(At(350, 150));
        EXPECT_POINT(o->Point(0), 300, 100, 0);
        EXPECT_POINT(o->Point(2), 400, 200, 0);
        EXPECT_EQ(o->Point(1), nullptr) << "place " << place << " row " << row;
    }
}

TEST_F(PlanTest, CirclesFollowTheMouseAndTheRadiusField)
{
    DrawingState &d = Drawing();
    Tool(FormControl<QToolButton>(form, "SBCircle"));
    ASSERT_EQ(d.ToolMode, tmCircles);
    TGeoObj *circle = d.ActiveObj;
    ASSERT_EQ(circle->Kind, okCircle);
    Press(At(300, 300));
    // Dragging 12 pixels north at one metre per pixel shows a radius of 12.000 while the button is
    // still down.
    Move(At(300, 312), Qt::LeftButton);
    EXPECT_EQ(FormControl<QLineEdit>(form, "EDCircle")->text(), "12.000");
    Release(At(300, 312));
    EXPECT_EQ(circle->State, stPassive);
    // The radius point stays where the drag ended, at ground Y 312.
    EXPECT_DOUBLE_EQ(circle->Fy, 312);
    // Releasing finishes the circle and starts a new empty one as the active object.
    ASSERT_NE(d.ActiveObj, circle) << "the next circle is started at once";
    EXPECT_EQ(d.ActiveObj->Kind, okCircle);

    // Chosen in the select tool, its radius shows and can be typed.
    Tool(FormControl<QToolButton>(form, "SBSelect"));
    // A Shift click on the centre chooses the circle and shows its radius panel.
    Click(At(300, 300), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(d.ActiveObj, circle);
    EXPECT_TRUE(FormControl<QFrame>(form, "PNCircle")->isVisible());
    EXPECT_EQ(FormControl<QLineEdit>(form, "EDCircle")->text(), "12.000");
    form->activateWindow();
    FormControl<QLineEdit>(form, "EDCircle")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(FormControl<QLineEdit>(form, "EDCircle")->hasFocus());
    FormControl<QLineEdit>(form, "EDCircle")->setText("7");
    // A typed radius of 7 places the radius point 7 m north of the centre, at X 307, replacing the
    // old east direction.
    EXPECT_DOUBLE_EQ(circle->Fx, 307) << "the radius point lies due north";
    EXPECT_DOUBLE_EQ(circle->Fy, 300);
}

// The editing operations read the options the window keeps: deleting the
// circle whose radius shows hides the panel, and "Искать везде" follows its
// check box.
TEST_F(PlanTest, EditingFollowsTheWindowsOptions)
{
    DrawingState &d = Drawing();
    Tool(FormControl<QToolButton>(form, "SBCircle"));
    TGeoObj *circle = d.ActiveObj;
    Press(At(300, 300));
    Move(At(300, 312), Qt::LeftButton);
    Release(At(300, 312));
    Tool(FormControl<QToolButton>(form, "SBSelect"));
    Click(At(300, 300), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(d.ActiveObj, circle);
    ASSERT_TRUE(FormControl<QFrame>(form, "PNCircle")->isVisible());
    circle->SelectAll(1);
    form->activateWindow();
    plan->setFocus();
    QApplication::processEvents();
    // Delete acts on the plan, which has the focus, and removes the chosen circle.
    Key(Qt::Key_Delete);
    EXPECT_FALSE(d.Contains(circle));
    // The radius panel belongs to the deleted circle, so it is hidden too.
    EXPECT_FALSE(FormControl<QFrame>(form, "PNCircle")->isVisible());

    Tool(FormControl<QToolButton>(form, "SBDigit"));
    ASSERT_TRUE(FormControl<QCheckBox>(form, "CBFindAll")->isVisible());
    EXPECT_FALSE(d.IntersectOffSegment);
    // The check box is clicked near its indicator; each click toggles the drawing's
    // IntersectOffSegment flag.
    QTest::mouseClick(FormControl<QCheckBox>(form, "CBFindAll"), Qt::LeftButton, {}, QPoint(6, FormControl<QCheckBox>(form, "CBFindAll")->height() / 2));
    EXPECT_TRUE(d.IntersectOffSegment);
    QTest::mouseClick(FormControl<QCheckBox>(form, "CBFindAll"), Qt::LeftButton, {}, QPoint(6, FormControl<QCheckBox>(form, "CBFindAll")->height() / 2));
    EXPECT_FALSE(d.IntersectOffSegment);
}

// "Продолжить" and "Перпендикуляр" of the input panel exclude each other:
// ticking one unticks the other; unticking leaves the other as it is.
TEST_F(PlanTest, ContinueAndPerpendicularExcludeEachOther)
{
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    QCheckBox *continueBox = FormControl<QCheckBox>(form, "CB180");
    QCheckBox *perpendicular = FormControl<QCheckBox>(form, "CBPerpend");
    ASSERT_TRUE(continueBox->isVisible());
    const auto tick = [](QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };
    struct Step {
        QCheckBox *clicked;
        bool continueOn, perpendicularOn;
    };
    // Ticking one box unticks the other; unticking either box leaves the other unticked.
    const Step steps[] = {
        {continueBox, true, false},   {perpendicular, false, true}, {continueBox, true, false},
        {continueBox, false, false},  {perpendicular, false, true}, {perpendicular, false, false},
    };
    for (const Step &s : steps) {
        tick(s.clicked);
        EXPECT_EQ(continueBox->isChecked(), s.continueOn) << s.clicked->objectName().toStdString();
        EXPECT_EQ(perpendicular->isChecked(), s.perpendicularOn) << s.clicked->objectName().toStdString();
    }
}

// A click with a modifier in the circles tool puts the common point of the
// circles on the click's side into an object of its own; the circles go.
TEST_F(PlanTest, ModifiedClickIntersectsTheCircles)
{
    DrawingState &d = Drawing();
    const auto circle = [this](QPoint centre, QPoint through) {
        Press(centre);
        Move(through, Qt::LeftButton);
        Release(through);
    };
    // Counts finished circles, those with their one centre point, so an empty started circle is
    // not counted.
    const auto circleCount = [&d] {
        return std::count_if(d.ObjList.begin(), d.ObjList.end(),
                             [](const auto &o) { return o->Kind == okCircle && o->Count() == 1; });
    };
    // 1/32 m per pixel: the ground positions of the clicks are exact.
    const struct {
        double clickX, clickY, X, Y;
    } sides[] = {{4, 10, 4, 3}, {4, -9, 4, -3}};
    for (const auto &c : sides) {
        Drawing().Clear();
        Tool(FormControl<QToolButton>(form, "SBSelect"));
        // At 32 pixels per metre every click falls on an exact ground position, so the results can
        // be compared at 1e-9.
        View(10, -10, 1.0 / 32);
        Tool(FormControl<QToolButton>(form, "SBCircle"));
        circle(At(0, 0), At(5, 0));
        ASSERT_EQ(circleCount(), 1);
        // With one circle there is no other circle to intersect, so the list keeps the circle and
        // the new empty circle.
        Click(At(c.clickX, c.clickY), Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(circleCount(), 1) << "one circle has no common point";
        EXPECT_EQ(d.ObjList.size(), 2u);

        // The second circle, centre X 8, radius 5, meets the first at X 4 and Y ±3, a 3-4-5
        // triangle. The click's side of the centre line picks the sign of Y.
        circle(At(8, 0), At(8, 5));
        ASSERT_EQ(circleCount(), 2);
        Click(At(c.clickX, c.clickY), Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(circleCount(), 0);
        ASSERT_EQ(d.ObjList.size(), 2u) << "the point and the next empty circle";
        // The point object takes the front of the list, since the two circles before it are gone.
        const TGeoObj *point = d.ObjList.front().get();
        EXPECT_EQ(point->Kind, okPlain);
        ASSERT_EQ(point->Count(), 1);
        EXPECT_POINT(point->Point(0), c.X, c.Y, 1e-9);
        EXPECT_EQ(d.ActiveObj, d.ObjList.back().get());
        EXPECT_EQ(d.ActiveObj->Kind, okCircle);
        EXPECT_EQ(d.ActiveObj->Count(), 0);
    }

    // Pressed with a modifier while a circle is still being drawn: that
    // circle is intersected as well.
    circle(At(0, 0), At(5, 0));
    Press(At(8, 0));
    Move(At(8, 5), Qt::LeftButton);
    // The second circle is still being dragged when the Shift press arrives, and it takes part in
    // the intersection.
    Press(At(4, 10), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(circleCount(), 0);
    ASSERT_NE(d.ActiveObj, nullptr);
    EXPECT_EQ(d.ActiveObj->Kind, okCircle);
    ASSERT_EQ(d.ObjList.size(), 3u);
    // The point from the earlier pass stays at index 0, so the new point comes second and the new
    // empty circle last.
    EXPECT_POINT(d.ObjList[1]->Point(0), 4, 3, 1e-9);
}

// Circles drawn with the mouse and given their radii in the radius field:
// crossing circles meet on the side of the click; circles that fall a
// centimetre short of meeting, apart or one inside the other, give the point
// on the line of their centres, between them; circles that miss each other
// by far give nothing, and they stay as drawn.
TEST_F(PlanTest, CirclesThatFallShortOfMeetingGiveThePointOnTheLineOfTheCentres)
{
    struct Case {
        const char *what;
        double radius1, radius2;
        double scale; // metres per pixel
        int apart;    // pixels between the centres, due east
        double distance, along, across; // the point from the first centre: along the centres, to the north
        bool kept = true;
    };
    // In the crossing case 0.5 x 120 gives centres 60 m apart; with radii 50 the point lies 30 m
    // along the centre line and sqrt(2500 - 900) = 40 m north. In the next case 0.73 x 137 =
    // 100.01 m leaves 1 cm between the circles, and the point lies at 50.005, halfway across the
    // gap.
    const Case cases[] = {
        {"crossing", 50, 50, 0.5, 120, 60.0, 30.0, 40.0},
        {"apart by 1 cm", 50, 50, 0.73, 137, 100.01, 50.005, 0.0},
        {"the second inside the first, 1 cm short", 70, 19.99, 0.5, 100, 50.0, 70.003999, 0.0},
        // The point on the line of the centres would lie 50 m east of the
        // first centre, 40 m and 48 m off the circles.
        {"the second inside the first, 9 m short", 10, 1, 0.01, 100, 1.0, 0, 0, false},
    };
    DrawingState &d = Drawing();
    QLineEdit *radius = FormControl<QLineEdit>(form, "EDCircle");
    const auto circleCount = [&d] {
        return std::count_if(d.ObjList.begin(), d.ObjList.end(),
                             [](const auto &o) { return o->Kind == okCircle && o->Count() == 1; });
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing().Clear();
        Tool(FormControl<QToolButton>(form, "SBSelect"));
        View(500, 0, c.scale);
        const QPoint centres[] = {{100, 300}, {100 + c.apart, 300}};
        Tool(FormControl<QToolButton>(form, "SBCircle"));
        for (QPoint centre : centres) {
            Press(centre);
            // Each circle gets a temporary radius from a 20-pixel drag north; the radius typed
            // later replaces it.
            Move(centre + QPoint(0, -20), Qt::LeftButton);
            Release(centre + QPoint(0, -20));
        }
        ASSERT_EQ(circleCount(), 2);
        TGeoObj *circles[] = {d.ObjList[0].get(), d.ObjList[1].get()};
        const TGeoPoint c1 = *circles[0]->Point(0), c2 = *circles[1]->Point(0);
        ASSERT_NEAR(std::hypot(c2.X - c1.X, c2.Y - c1.Y), c.distance, 1e-9);
        // The centres share X and differ only in Y, so they lie on an east-west line.
        ASSERT_NEAR(c2.X, c1.X, 1e-9);

        // Each radius typed into the field while its circle is chosen.
        for (int i = 0; i < 2; ++i) {
            Tool(FormControl<QToolButton>(form, "SBSelect"));
            Click(centres[i], Qt::LeftButton, Qt::ShiftModifier);
            ASSERT_EQ(d.ActiveObj, circles[i]);
            form->activateWindow();
            // The field is clicked and waited on until it has focus. Ctrl+A selects the old text,
            // so the typed digits replace it.
            QTest::mouseClick(radius, Qt::LeftButton, {}, radius->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return radius->hasFocus(); }, 10000));
            QTest::keyClick(radius, Qt::Key_A, Qt::ControlModifier);
            const double r = i == 0 ? c.radius1 : c.radius2;
            QTest::keyClicks(radius, QString::number(r));
            const TGeoPoint &centre = *circles[i]->Point(0);
            // The radius is applied while typing, so the circle already has it when the last digit
            // is in.
            ASSERT_NEAR(std::hypot(circles[i]->Fx - centre.X, circles[i]->Fy - centre.Y), r, 1e-9);
        }

        // A Shift click north of the centres.
        Tool(FormControl<QToolButton>(form, "SBCircle"));
        const size_t objects = d.ObjList.size();
        // The click is halfway between the centres and 100 pixels above them, so it lies north of
        // the centre line.
        Click(QPoint(100 + c.apart / 2, 200), Qt::LeftButton, Qt::ShiftModifier);
        Settle();
        // Circles too far from meeting give nothing: the object list, both circles and both radii
        // must stay as they were.
        if (!c.kept) {
            EXPECT_EQ(d.ObjList.size(), objects) << "nothing is added";
            ASSERT_EQ(circleCount(), 2) << "the circles stay";
            EXPECT_EQ(d.ObjList[0].get(), circles[0]);
            EXPECT_EQ(d.ObjList[1].get(), circles[1]);
            for (int i = 0; i < 2; ++i) {
                const TGeoPoint &centre = *circles[i]->Point(0);
                EXPECT_NEAR(std::hypot(circles[i]->Fx - centre.X, circles[i]->Fy - centre.Y),
                            i == 0 ? c.radius1 : c.radius2, 1e-9);
            }
            EXPECT_TRUE(std::none_of(d.ObjList.begin(), d.ObjList.end(),
                                     [](const auto &o) { return o->Kind == okPlain; }));
            continue;
        }
        EXPECT_EQ(circleCount(), 0) << "no circle is left";
        ASSERT_EQ(d.ObjList.size(), 2u) << "the point and the next empty circle";
        const TGeoObj *point = d.ObjList.front().get();
        EXPECT_EQ(point->Kind, okPlain);
        ASSERT_EQ(point->Count(), 1);
        // along is measured east from the first centre (ground Y), and across is measured north
        // (ground X).
        EXPECT_POINT(point->Point(0), c1.X + c.across, c1.Y + c.along, 1e-6);
        EXPECT_EQ(d.ActiveObj, d.ObjList.back().get());
        EXPECT_EQ(d.ActiveObj->Kind, okCircle);
    }
}

// A Ctrl click on a side of another object cuts that side with a line from
// the last point: towards the click, along the last side ("Продолжить"), or
// square to the side ("Перпендикуляр"); "Вставка в смежник" puts the point
// into the side too.
TEST_F(PlanTest, CutIntoASideFollowsTheIntersectionBoxes)
{
    struct Case {
        bool continueSide, perpendicular, insert;
        double X, dY; // the point cut, Y from the case's own base
    };
    // The side runs from (350,b+100) to (250,b+150), and the last side drawn runs east at X 300. A
    // click at X 270 lies 0.8 along the side, at Y b+140. Continuing at X 300 meets the side at
    // half its length, Y b+125. The foot of the perpendicular from (300,b+50) lies 0.2 along, at
    // (330,b+110).
    const Case cases[] = {
        {false, false, false, 270, 140}, // the click itself, on the side
        {true, false, true, 300, 125},   // the last side continued
        {false, true, false, 330, 110},  // the foot of the perpendicular
    };
    DrawingState &d = Drawing();
    // Each case is 250 m further east, so its objects stay apart from the earlier ones.
    double base = 50; // each case in a strip of its own
    for (const Case &c : cases) {
        Tool(FormControl<QToolButton>(form, "SBSelect"));
        TGeoObj *side = Object({{350, base + 100}, {250, base + 150}});
        Tool(FormControl<QToolButton>(form, "SBDigit"));
        for (auto [name, on] : {std::pair{"CB180", c.continueSide}, {"CBPerpend", c.perpendicular},
                                {"CBInsert", c.insert}}) {
            QCheckBox *box = FormControl<QCheckBox>(form, name);
            // Each box is clicked only when its state differs, since a click toggles it and may
            // untick its partner.
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            ASSERT_EQ(box->isChecked(), on) << name;
        }
        Click(At(300, base));
        Click(At(300, base + 50));
        Click(At(270, base + 140), Qt::LeftButton, Qt::ControlModifier); // on the side
        const TGeoObj *a = d.ActiveObj;
        ASSERT_TRUE(a);
        ASSERT_EQ(a->Count(), 3) << c.X;
        EXPECT_NEAR(a->Point(2)->X, c.X, 1e-9);
        EXPECT_NEAR(a->Point(2)->Y, base + c.dY, 1e-9);
        // With insertion on, the cut point also goes into the side, which then has three points.
        EXPECT_EQ(side->Count(), c.insert ? 3 : 2) << c.X;
        base += 250;
    }
}

TEST_F(PlanTest, InsertToolPutsPointsIntoSides)
{
    DrawingState &d = Drawing();
    Tool(FormControl<QToolButton>(form, "SBDigit"));
    Click(At(300, 100));
    Click(At(400, 100));
    Click(At(400, 200));
    TGeoObj *a = d.ActiveObj;
    Tool(FormControl<QToolButton>(form, "SBInsert"));
    ASSERT_EQ(d.ToolMode, tmInsert);
    // HitIndex 0 picks the first side, so the click at (350,100) becomes the new point 1.
    d.HitIndex = 0;
    Click(At(350, 100));
    ASSERT_EQ(a->Count(), 4);
    EXPECT_POINT(a->Point(1), 350, 100, 0);
    // After the first insertion the object has four rows, 0 to 3, and the click goes between rows
    // 2 and 3.
    d.HitIndex = 3; // the last row: into the last side
    Click(At(400, 150));
    ASSERT_EQ(a->Count(), 5);
    EXPECT_POINT(a->Point(3), 400, 150, 0);
    EXPECT_POINT(a->Point(4), 400, 200, 0);
}

TEST_F(PlanTest, EntryFieldLocksAndTheValuesOfAHitPoint)
{
    const QColor red(255, 0, 0), black(0, 0, 0);
    auto colour = [](QLineEdit *e) { return e->palette().color(QPalette::Text); };
    form->activateWindow();
    form->Entry().Edit1->setText("5");
    // The coordinate field is locked first, to show that locking the angle releases it.
    form->Entry().SetLocked(form->Entry().Edit1, true);
    form->Entry().Edit3->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->Entry().Edit3->hasFocus());
    // Focusing a field clears its text and turns the rubber line off.
    EXPECT_TRUE(form->Entry().Edit3->text().isEmpty()) << "entering a field empties it";
    EXPECT_FALSE(form->RubberLineOn);
    form->Entry().Edit3->setText("45");
    // A double click toggles the lock of a field that has text.
    QTest::mouseDClick(form->Entry().Edit3, Qt::LeftButton);
    EXPECT_TRUE(TEntryBar::Locked(form->Entry().Edit3));
    EXPECT_EQ(colour(form->Entry().Edit3), red);
    EXPECT_FALSE(TEntryBar::Locked(form->Entry().Edit1)) << "locking the angle frees the coordinates";
    EXPECT_EQ(colour(form->Entry().Edit1), black);
    QTest::mouseDClick(form->Entry().Edit3, Qt::LeftButton);
    EXPECT_FALSE(TEntryBar::Locked(form->Entry().Edit3));
    EXPECT_EQ(colour(form->Entry().Edit3), black);
    form->Entry().Edit3->clear();
    QTest::mouseDClick(form->Entry().Edit3, Qt::LeftButton);
    EXPECT_FALSE(TEntryBar::Locked(form->Entry().Edit3)) << "an empty field is not locked";
    form->Entry().Edit3->setText("1,5");
    // Moving the focus away normalizes a decimal comma to a point.
    form->Entry().Edit4->setFocus(); // leaving a field turns its commas into points
    QApplication::processEvents();
    EXPECT_EQ(form->Entry().Edit3->text(), "1.5");

    // The first point of an open object: no angle, the first side's length;
    // the last point: neither.
    Move({300, 300}); // the plan takes the focus from the fields
    EXPECT_FALSE(form->Entry().Edit4->hasFocus());
    Click({300, 300}); // brings the rubber line back
    Object({{300, 100}, {400, 100}, {400, 200}});
    Click(At(300, 100), Qt::LeftButton, Qt::AltModifier);
    // The Alt click on the first point fills its coordinates with two decimals and its first
    // side's length with three. An open object has no angle at its first point.
    EXPECT_EQ(form->Entry().Edit1->text(), "300.00");
    EXPECT_EQ(form->Entry().Edit2->text(), "100.00");
    EXPECT_TRUE(form->Entry().Edit3->text().isEmpty());
    EXPECT_EQ(form->Entry().Edit4->text(), "100.000");
    Drawing().HitIndex = 0;
    Click(At(400, 200), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(Drawing().HitIndex, 2);
    EXPECT_TRUE(form->Entry().Edit3->text().isEmpty());
    EXPECT_TRUE(form->Entry().Edit4->text().isEmpty());
    Drawing().HitIndex = 0; // the search goes on after the row hit last
    // With the search restarted from row 0, the click at (400,100) hits row 1, which lies between
    // two points and so shows an angle.
    Click(At(400, 100), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(Drawing().HitIndex, 1);
    EXPECT_FALSE(form->Entry().Edit3->text().isEmpty()) << "between two points the angle shows";
}

TEST_F(PlanTest, SearchSelectsThePointAndOpensThePointTableAtItsRow)
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.NewObject(true);
    // Each point gets a name and a Y that grows with the count, so the three points are distinct.
    for (const char *name : {"1", "2", "7"}) {
        TGeoPoint *p = a->AddPoint();
        p->Nomer.setUtf8(name);
        p->X = 100;
        p->Y = 100 + a->Count();
    }
    TGeoObj *b = d.NewObject(true);
    b->AddPoint()->Nomer.setUtf8("8");
    // The select tool is turned on before the search so that the search can change the selection.
    form->SBSelectButtonClick();
    // The callback fills the search field with a point name and accepts the dialog.
    WhenModal([this](QWidget *w) {
        FormControl<QLineEdit>(form, "EDFind")->setText("7");
        qobject_cast<QDialog *>(w)->accept();
    });
    form->Action("MNFind")->trigger();
    // The matching point, row 2 of the first object, is selected in point mode. The second object
    // has no match and stays passive.
    EXPECT_EQ(a->State, stPoints);
    EXPECT_EQ(a->Point(2)->Selected, 1);
    EXPECT_EQ(b->State, stPassive);
    EXPECT_EQ(d.ActiveObj, b) << "the last object of the list";
    auto *table = dynamic_cast<TBrowser *>(a->Browser);
    ASSERT_NE(table, nullptr) << "opened by the search";
    EXPECT_EQ(table->CurrentRow(), 2);
    EXPECT_EQ(b->Browser, nullptr);
    // The point table opened by the search is closed and events are processed before teardown.
    table->CloseTable();
    Settle();
}
