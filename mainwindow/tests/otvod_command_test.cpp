/*
 * Drives the strip command of the drawing window through its MNOtvod menu action and checks both
 * of its outcomes. The fixture shows the window, and each test fires the action. The modal strip
 * dialog is handled by a callback registered with WhenModal before the trigger. Without an active
 * object the action only reports an error. With a two-point line active, a cancelled dialog leaves
 * the plan and the object list as they were, while an accepted one adds a closed four-point object
 * and rebuilds the plan.
 */
#include "form_fixture.h"
#include "shared_windows/otvod_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

class OtvodCommandTest : public DrawingFormTest {
protected:
    void SetUp() override
    {
        DrawingFormTest::SetUp();
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    }

    void Trigger() { form->Action(QStringLiteral("MNOtvod"))->trigger(); }
    // Several passes of the event loop let deferred repaints and queued signals run before the
    // assertions read the state.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(OtvodCommandTest, RefusedWithoutAnActiveObject)
{
    EXPECT_TRUE(form->Action(QStringLiteral("MNOtvod"))->isEnabled());
    Trigger();
    EXPECT_EQ(messages, QStringList{"E:Нет активного объекта."});
}

TEST_F(OtvodCommandTest, TheStripWindowBuildsOnTheActiveObjectAndThePlanIsRepaintedAfterOk)
{
    // The line gets a second point with X 250 and is then made active, which the command requires.
    TGeoObj *line = Drawing().NewObject(true);
    line->AddPoint();
    line->AddPoint()->X = 250;
    Drawing().ActiveObj = line;
    Settle();

    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const int builds = form->PlanBuilds();
        // Starts as the window itself, so if the dialog never opens, the check that it had no
        // parent fails instead of passing.
        QWidget *owner = form;
        WhenModal([ok, &owner](QWidget *w) {
            auto *f = qobject_cast<TOtvod *>(w);
            ASSERT_NE(f, nullptr);
            owner = f->parentWidget();
            EXPECT_EQ(f->RecordSize(), OtvodRecordSizeMain);
            if (!ok) {
                QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
                return;
            }
            f->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            QTableWidget *g = f->SGxy;
            // Cells 1 and 2 of the first row get 10 and 15. Each cell is clicked to start editing,
            // typed into, and confirmed with Return before the next one.
            for (int col : {1, 2}) {
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, col)).center());
                TypeText(g, col == 1 ? "10" : "15");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
            }
            QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        });
        Trigger();
        Settle();
        EXPECT_EQ(owner, nullptr) << "no owner";
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        if (ok) {
            EXPECT_GT(form->PlanBuilds(), builds);
            ASSERT_EQ(Drawing().ObjList.size(), 2u);
            EXPECT_TRUE(Drawing().ObjList.back()->Closed);
            EXPECT_EQ(Drawing().ObjList.back()->Count(), 4);
        } else {
            EXPECT_EQ(form->PlanBuilds(), builds);
            EXPECT_EQ(Drawing().ObjList.size(), 1u);
        }
    }
}

} // namespace
