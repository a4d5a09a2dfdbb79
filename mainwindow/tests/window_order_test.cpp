// Where the program's windows open and which one lies on top: dialogs above
// the windows kept on top, new windows inside the main window's client area,
// and no window left behind when the main window quits.
#include "form_fixture.h"

#include "mainwindow/network_form.h"
#include "mainwindow/plan_canvas.h"
#include "survey/geo_file.h"
#include "survey/tests/network_fixture.h"
#include "survey/ui/geo_file_dialogs.h"
#include "survey/ui/tests/ui_test_support.h"
#include "survey/ui/trap_form.h"

#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace geodesy;

namespace {

class WindowOrderTest : public DrawingFormTest {
protected:
    void TearDown() override
    {
        if (TTrap *trap = TrapForm())
            delete trap;
        FreeNetworkForm();
        DrawingFormTest::TearDown();
    }
    // The main window shown as the user has it, with one object of three points.
    void OpenWithObject()
    {
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        TGeoObj *o = Drawing().NewObject(true);
        for (int i = 0; i < 3; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = 100 + 10 * i;
            p->Y = 200 + 5 * i;
        }
        o->State = stObject;
        Drawing().ActiveObj = o;
    }
    // The client area of the main window under its tool bar, in screen pixels.
    QRect ClientArea() const
    {
        const QWidget *plan = form->Canvas();
        const int bar = FormControl<QFrame>(form, "PNInfo")->height();
        return QRect(plan->mapToGlobal(QPoint(0, bar)), QSize(plan->width(), plan->height() - bar));
    }
    static bool OnTop(const QWidget *w)
    {
        return w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    }
};

// What a modal dialog looked like while it was up.
struct SeenDialog {
    QString title;
    bool onTop = false;  // in the layer of the windows kept on top, opened after them
    bool active = false; // holds the keyboard
};

// Once the next modal dialog is up: notes it and closes it with Esc.
void SeeAndEscape(SeenDialog &seen)
{
    WhenModal([&seen](QWidget *w) {
        seen.title = w->windowTitle();
        seen.onTop = w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        seen.active = QTest::qWaitForWindowActive(w, 10000);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
        if (w->isVisible()) // a control that keeps Esc for itself
            static_cast<QDialog *>(w)->reject();
    });
}

TEST_F(WindowOrderTest, DialogsOpenAboveTheWindowsKeptOnTop)
{
    OpenWithObject();
    FormControl<QToolButton>(form, "SBBrowser")->click();
    QPointer<TBrowser> table = form->BrowserForm();
    ASSERT_TRUE(table);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    ASSERT_TRUE(OnTop(table)) << "the point table stays on top";

    struct Case {
        const char *what;
        std::function<void()> open; // the user's action that opens the dialog
        const char *title;
    };
    const Case cases[] = {
        {"the table's pop-up item", [&] { table->MNStart->trigger(); }, "Базовые значения"},
        {"\"Запись\" of the main menu", [&] { form->Action("MNWriteGeo")->trigger(); }, "Сохранить файл"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SeenDialog seen;
        SeeAndEscape(seen);
        c.open();
        EXPECT_EQ(seen.title, c.title);
        EXPECT_TRUE(seen.onTop) << "opened behind the point table";
        EXPECT_TRUE(seen.active);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // The key window of "По ключу" with the map sheet open.
    form->Action("MNTrap")->trigger();
    TTrap *trap = TrapForm();
    ASSERT_TRUE(trap);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trap));
    ASSERT_TRUE(OnTop(trap)) << "the map sheet stays on top";
    SeenDialog seen;
    SeeAndEscape(seen);
    form->Action("MNKey")->trigger();
    EXPECT_EQ(seen.title, "1");
    EXPECT_TRUE(seen.onTop) << "opened under \"Трапеция\"";
    EXPECT_TRUE(seen.active);
}

TEST_F(WindowOrderTest, NewWindowsOpenInsideTheClientAreaShowingFiveRows)
{
    OpenWithObject();
    const QRect area = ClientArea();

    FormControl<QToolButton>(form, "SBBrowser")->click();
    QPointer<TBrowser> table = form->BrowserForm();
    ASSERT_TRUE(table);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    EXPECT_TRUE(area.contains(table->frameGeometry()))
        << "table at " << table->frameGeometry().x() << "," << table->frameGeometry().y() << " size "
        << table->frameGeometry().width() << "x" << table->frameGeometry().height();
    const int rowHeight = table->Grid()->verticalHeader()->defaultSectionSize();
    EXPECT_GE(table->Grid()->viewport()->height(), 5 * rowHeight);

    // The network window, after "Систему ходов" found too few objects.
    form->Action("MNSystem")->trigger();
    TForm1 *network = NetworkForm();
    ASSERT_TRUE(network);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(network));
    EXPECT_TRUE(area.contains(network->frameGeometry()));
    EXPECT_NE(network->frameGeometry().topLeft(), table->frameGeometry().topLeft()) << "one hides the other";
    for (QTableWidget *grid : {network->SGAlfa, network->SGX}) {
        network->PageControl1->setCurrentWidget(grid);
        EXPECT_GE(grid->viewport()->height(), 5 * grid->verticalHeader()->defaultSectionSize())
            << grid->objectName().toStdString();
    }
}

TEST_F(WindowOrderTest, QuitClosesTheNetworkWindowToo)
{
    OpenWithObject();
    MarkDrawingSaved(GeoContentDigest(Drawing())); // nothing to save
    Drawing().ActiveObj->State = stPassive;        // nothing selected
    form->Action("MNSystem")->trigger();
    EXPECT_EQ(messages, QStringList{"E:Недостаточно объектов."});
    ASSERT_TRUE(NetworkForm());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(NetworkForm()));

    form->Action("MNQuitGeo")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
}

// Lets the event loop run what the last action left for it (queued calls,
// activation events of the platform), then tells which window is active.
QWidget *ActiveWindowOnceSettled()
{
    for (int round = 0; round < 3; ++round) {
        bool reached = false;
        QTimer::singleShot(0, qApp, [&reached] { reached = true; });
        if (!QTest::qWaitFor([&reached] { return reached; }, 20000))
            return nullptr;
    }
    return QApplication::activeWindow();
}

TEST_F(WindowOrderTest, NetworkWindowIsOnTopOnceItsMessageIsClosed)
{
    // Every traverse selected, as after a band drawn round the drawing.
    struct Case {
        const char *what;
        std::function<void()> lay;
        QString message; // empty: the table is built
    };
    const Case cases[] = {
        {"every traverse a tie traverse: tie mode needed", [] {
             TwoJunctions();
             Drawing().ObjList[4]->Alfan = 80.0;
         }, QString::fromStdString(TieModeHintText()) + "."},
        {"a single traverse", [] {
             OneJunction();
             Drawing().ObjList.resize(1);
         }, QString::fromUtf8(TooFewObjectsText) + "."},
        {"no given direction", [] {
             OneJunction();
             for (const auto &o : Drawing().ObjList)
                 o->Alfan = 0.0;
         }, QString::fromUtf8(NoTieDirectionsText) + "."},
        {"a network that is built", [] { OneJunction(); }, QString()},
    };
    plat::SetMessagePresenter(nullptr); // the real message box
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreeNetworkForm();
        delete form.data();
        Drawing() = DrawingState{};
        SetDefaultParams();
        Params().RightAngles = true;
        Open(QString());
        c.lay();
        MarkDrawingSaved(GeoContentDigest(Drawing())); // nothing to save
        form->show();                                  // maximised, as the program starts
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));

        // Twice: the second time the user has gone back to the main window
        // and runs the command again to get the window back.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            if (run == 2) {
                form->activateWindow(); // a click on the main window
                ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            }
            QStringList shown;
            QWidget *over = nullptr;
            if (!c.message.isEmpty())
                WhenModal([&](QWidget *w) {
                    auto *box = qobject_cast<QMessageBox *>(w);
                    ASSERT_TRUE(box) << w->windowTitle().toStdString();
                    shown << box->text();
                    over = box->parentWidget();
                    // Closed as the user closes it: a click on its button.
                    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
                });
            // "&Расчитать как ..." in the menu bar, then the item of its menu.
            QMenuBar *bar = form->menuBar();
            QAction *calc = form->Action("MNCalc");
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(calc).center());
            QMenu *menu = calc->menu();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->Action("MNSystem")).center());

            ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
            TForm1 *network = NetworkForm();
            ASSERT_TRUE(network);
            EXPECT_EQ(shown, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
            if (!c.message.isEmpty()) {
                EXPECT_EQ(over, network) << "the message belongs to the network window";
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == network; }, 20000));
            EXPECT_EQ(ActiveWindowOnceSettled(), network) << "the main window took the focus back";
            EXPECT_TRUE(network->isVisible());
            EXPECT_FALSE(network->isMinimized());
            EXPECT_EQ(QGuiApplication::focusWindow(), network->windowHandle());
        }
    }
}

} // namespace
