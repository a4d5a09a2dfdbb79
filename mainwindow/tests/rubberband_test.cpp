/*
 * Drives TRubberBand and TRBandComponent with direct mouse calls on a shown form. Each test checks
 * how many outline frames stay on the form (FramesShown), whether any frame was drawn or erased
 * (FrameToggles), and the rectangles passed to the callbacks. A band starts only with MouseDown.
 * Moves and releases without a press change nothing. SetControl during a drag ends the band and
 * erases its frame.
 */
#include "mainwindow/rubberband.h"

#include "platform/geo_error.h"

#include <QFrame>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

// A shown 400x300 form whose child panel sits at (50,40) with size 100x60. The drag tests compute
// their expected rectangles from these numbers.
struct Window {
    QWidget form;
    QFrame *panel = new QFrame(&form);
    Window()
    {
        form.resize(400, 300);
        panel->setGeometry(50, 40, 100, 60);
        form.show();
    }
};

} // namespace

TEST(RubberBand, ReportsTheBandAsDrawnAndErasesEveryFrame)
{
    Window w;
    TRubberBand band(&w.form);
    std::vector<ScreenRect> reported;
    band.OnRubberband = [&](QObject *, const ScreenRect &r) { reported.push_back(r); };
    band.MouseDown(10, 10);
    band.MouseMove(20, 30);
    EXPECT_EQ(FramesShown(&w.form), 1);
    band.MouseMove(5, 5); // towards the top left: the frame routine orders the corners
    EXPECT_EQ(FramesShown(&w.form), 1);
    band.MouseUp(5, 5);
    EXPECT_EQ(FramesShown(&w.form), 0) << "the release erases the last frame";
    ASSERT_EQ(reported.size(), 1u);
    // The reported rectangle keeps the press point first and the release point second as given, so
    // (10,10) to (5,5) is not reordered.
    EXPECT_EQ(reported[0], (ScreenRect{10, 10, 5, 5}));

    // A move or a release without a press does nothing.
    const int toggles = FrameToggles(&w.form);
    band.MouseMove(50, 50);
    band.MouseUp(50, 50);
    EXPECT_EQ(FrameToggles(&w.form), toggles);
    EXPECT_EQ(reported.size(), 1u);
}

TEST(RubberBand, ThicknessDrawsNestedFrames)
{
    // Thickness 0 and 1 both draw a single frame, while 3 draws three nested frames. All of them
    // must be gone after the release.
    for (const auto &[thickness, frames] : {std::pair{0, 1}, {1, 1}, {3, 3}}) {
        Window w;
        TRubberBand band(&w.form);
        band.Thickness = thickness;
        band.MouseDown(10, 10);
        band.MouseMove(60, 50);
        EXPECT_EQ(FramesShown(&w.form), frames) << "thickness " << thickness;
        band.MouseUp(60, 50);
        EXPECT_EQ(FramesShown(&w.form), 0);
    }
}

// The owner is a plain QObject, so there is no control and no window to draw on. MouseDown
// therefore throws for both classes.
TEST(RubberBand, NoControlAndNoWindowOwnerFails)
{
    QObject owner;
    TRubberBand band(&owner);
    try {
        band.MouseDown(1, 1);
        FAIL() << "expected the error";
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Unable to match rubberband to a control.");
    }
    TRBandComponent drag(&owner);
    EXPECT_THROW(drag.MouseDown(1, 1), plat::GeoError);
}

TEST(RubberBand, ChangingTheControlEndsTheBand)
{
    Window w;
    TRubberBand band(&w.form);
    band.MouseDown(10, 10);
    band.MouseMove(40, 40);
    // Setting a new control in the middle of a drag ends the band and erases the frame already on
    // screen.
    band.SetControl(w.panel);
    EXPECT_FALSE(band.Active());
    EXPECT_EQ(FramesShown(&w.form), 0);
}

TEST(RBandComponent, VetoConstraintAndFinalRectangleInParentCoordinates)
{
    Window w;
    TRBandComponent drag(&w.form);
    drag.Control = w.panel;
    std::vector<ScreenRect> before, moves, after;
    bool allow = true;
    drag.BeforeDrag = [&](QObject *, const ScreenRect &r) { before.push_back(r); };
    drag.BeforeMove = [&](QObject *, const ScreenRect &r, bool &action) {
        moves.push_back(r);
        action = allow;
    };
    drag.AfterDrag = [&](QObject *, const ScreenRect &r) { after.push_back(r); };
    drag.Constraint = rbHorizontal;

    drag.MouseDown(10, 10);
    ASSERT_EQ(before.size(), 1u);
    // Right and bottom are inclusive: 50+100-1 = 149 and 40+60-1 = 99.
    EXPECT_EQ(before[0], (ScreenRect{50, 40, 149, 99})) << "the panel where it is, in the form's coordinates";
    EXPECT_EQ(FramesShown(&w.form), 1);

    drag.MouseMove(30, 50); // only sideways while dragging
    ASSERT_EQ(moves.size(), 1u);
    // The mouse moved by (20,40), but the horizontal constraint keeps only dx = 20. That gives
    // 70..169, with the top still at 40.
    EXPECT_EQ(moves[0], (ScreenRect{70, 40, 169, 99}));

    allow = false;
    const int toggles = FrameToggles(&w.form);
    drag.MouseMove(60, 50);
    // Setting action to false in BeforeMove vetoes the move, so no frame is erased or redrawn.
    EXPECT_EQ(FrameToggles(&w.form), toggles) << "a vetoed move leaves the outline where it was";

    drag.MouseUp(60, 50);
    EXPECT_EQ(FramesShown(&w.form), 0);
    ASSERT_EQ(after.size(), 1u);
    // From (10,10) to (60,50) the delta is (50,40), applied to both axes: 50+50 = 100 and 40+40 =
    // 80. The constraint limits only the outline shown while dragging.
    EXPECT_EQ(after[0], (ScreenRect{100, 80, 199, 139})) << "the release follows the mouse in both directions";

    // In the control's own coordinates.
    drag.CoordSpace = rbControl;
    drag.Constraint = rbNone;
    drag.MouseDown(0, 0);
    drag.MouseUp(5, 7);
    // In rbControl the panel's own origin is (0,0). The press at (0,0) and release at (5,7) shift
    // the 100x60 rectangle to 5..104 and 7..66.
    EXPECT_EQ(after.back(), (ScreenRect{5, 7, 104, 66}));
    EXPECT_EQ(FramesShown(&w.form), 0);
}
