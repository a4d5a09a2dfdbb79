// The construction window against a GIS played inside the test process: the
// test serves "MapInfo"/"Zemlar.mbx" and answers the window's executes with
// the library's exports, as the GIS's program does.
#include "builder_gis_fixture.h"
#include "platform/testing/recording_presenter.h"
#include "platform/dde/wait.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "shared_windows/lzas_form.h"
#include "survey/ui/radio_group.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QDir>
#include <QFileDialog>
#include <clocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace construction;
using namespace zemlar;

namespace {


using WindowTest = BuilderGisTest;

// Shows the window and makes it the active one; false where the platform
// activates no windows.
bool ShowActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w, 10000);
}

// Types key by key into whatever has the focus, as a user's typing reaches
// the window.
void TypeKeys(const char *keys)
{
    for (const char *k = keys; *k; ++k)
        QTest::keyClick(QApplication::focusWidget(), *k);
}

// Clicks `w` and waits until it has the focus.
bool ClickInto(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    return QTest::qWaitFor([w] { return QApplication::focusWidget() == w; }, 10000);
}

TEST_F(WindowTest, OpeningFetchesTheObjectAndClosingSaysGoodbyeOnce)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Землар"));
    EXPECT_EQ(commands, (QStringList{"GetCoordSys", "ApplayGeo", "Step     4"}));
    EXPECT_EQ(w->HelpDoc, QStringLiteral("/opt/zemlar/Документация/ТрасвелСтарый.doc"));
    // The GIS's nodes are in the grid.
    ASSERT_EQ(w->Model().SlotCount(), 3);
    EXPECT_EQ(w->DGxy->model()->rowCount(), 3);
    EXPECT_EQ(w->DGxy->model()->index(2, 0).data().toString(), QStringLiteral("1-3"));
    EXPECT_EQ(w->DGxy->model()->index(0, 1).data().toString().trimmed(), QStringLiteral("100.000"));

    // A second open while the window exists reuses it.
    EXPECT_EQ(OpenZemlar(0, "/nonexistent/", "/opt/zemlar/"), 1);
    EXPECT_EQ(BuilderWindow(), w);
    Settle();
    EXPECT_EQ(commands.size(), 3);

    w->close();
    plat::dde::WaitUntil(
        [&] {
            // A closed window is freed deferred; its destructor says goodbye.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return BuilderWindow() == nullptr && commands.contains("CloseGeo");
        },
        10000, 20);
    Settle(); // nothing more arrives
    EXPECT_EQ(BuilderWindow(), nullptr);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.last(), QStringLiteral("CloseGeo"));
    EXPECT_EQ(commands.count(QStringLiteral("CloseGeo")), 1);
    // After closing, the exports do nothing.
    EXPECT_EQ(GetMK(), 0.0);
}

// The border: a tool window with the system menu, minimise and close and no
// maximise, as the widget has it and as its native window hands it on to the
// window manager.
TEST_F(WindowTest, TheBorderOffersNoMaximise)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_NE(w->windowHandle(), nullptr);
    for (const Qt::WindowFlags flags : {w->windowFlags(), w->windowHandle()->flags()}) {
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        for (const Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                          Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(flags.testFlag(hint)) << std::hex << hint;
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));
    }
}

// Widened by its border or maximised, the window goes back to the width it
// opened with: the system lists follow their panel without holding the
// window wide.
TEST_F(WindowTest, WidenedItNarrowsAgain)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QSize opened = w->size();
    const auto listsFollow = [w] {
        return w->CBSource->width() == w->PNSystem->width() - 2 && w->CBDest->width() == w->PNSystem->width() - 2;
    };
    // The layout's requests run, as they do between the steps of a drag.
    const auto sizeIs = [w, &listsFollow](QSize size) {
        QApplication::processEvents();
        return QTest::qWaitFor([&] { return w->size() == size && listsFollow(); }, 10000);
    };
    w->resize(opened.width() + 420, opened.height());
    EXPECT_TRUE(sizeIs({opened.width() + 420, opened.height()})) << w->width();
    w->resize(opened);
    EXPECT_TRUE(sizeIs(opened)) << w->width() << " wide, at least " << w->minimumSizeHint().width();
    w->showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->width() > opened.width() + 100 && listsFollow(); }, 10000));
    w->showNormal();
    EXPECT_TRUE(sizeIs(opened)) << w->width();
}

TEST_F(WindowTest, RightClickOnTheEditedCellOpensTheWindowsMenu)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    Settle(50);
    // The current cell always edits: the right click reaches its entry field.
    auto *cell = w->DGxy->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->isVisible());
    const QPoint at = cell->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, cell->mapToGlobal(at));
    QApplication::sendEvent(cell, &click);
    EXPECT_TRUE(w->PopupMenu1->isVisible());
    QMenu *own = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(top); m && m != w->PopupMenu1 && m->isVisible())
            own = m;
    EXPECT_EQ(own, nullptr); // not the entry field's own menu
    w->PopupMenu1->close();
}

TEST_F(WindowTest, MenuFollowsTheCurrentObject)
{
    object.clear();
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Model().SlotCount(), 1); // the input slot
    w->PopupMenu1Popup();
    for (const char *off : {"MNProject", "MNRevers", "MNRectangle", "MNClone", "MNCloneTo", "MNOtvod", "MNLZas",
                            "MNTransfo", "MNGrad", "MNTrap"})
        EXPECT_FALSE(w->MenuItem(off)->isEnabled()) << off;
    for (const char *on : {"MNBuild", "MNReplaceXY", "MNCyrcle", "MNSetka", "CheckBounds", "MNText", "MNExport",
                           "MNStep", "MNCoordSys", "MNParam", "MNPapamRecalc", "MNChange", "MNRecalc"})
        EXPECT_TRUE(w->MenuItem(on)->isEnabled()) << on;

    object = {{1, 1}, {2, 2}};
    const qsizetype sent = commands.size();
    w->SpeedButton2Click();
    WaitForCommands(sent + 1);
    w->PopupMenu1Popup();
    EXPECT_TRUE(w->MenuItem("MNRevers")->isEnabled());
    EXPECT_TRUE(w->MenuItem("MNProject")->isEnabled());
    EXPECT_FALSE(w->MenuItem("MNRectangle")->isEnabled());
    EXPECT_TRUE(w->MenuItem("MNTransfo")->isEnabled());

    // "Система кординат" hides the systems panel and marks the item; again shows it.
    const int height = w->height();
    EXPECT_FALSE(w->MenuItem("MNCoordSys")->isChecked());
    w->MenuItem("MNCoordSys")->trigger();
    EXPECT_TRUE(w->MenuItem("MNCoordSys")->isChecked());
    EXPECT_TRUE(w->PNSystem->isHidden());
    EXPECT_GT(w->height(), height);
    w->MenuItem("MNCoordSys")->trigger();
    EXPECT_FALSE(w->PNSystem->isHidden());
    EXPECT_EQ(w->height(), height);

    // "Корректировать Bounds" sends its command.
    commands.clear();
    w->MenuItem("CheckBounds")->trigger();
    WaitForCommands(1);
    EXPECT_EQ(commands, QStringList{"CheckBounds"});
}

TEST_F(WindowTest, KeysZAndBWorkAnywhereInTheWindow)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    commands.clear();
    // "z" in the angle field closes the polygon; the letter is not typed.
    w->EDUgol->setFocus();
    QTest::keyClick(w->EDUgol, Qt::Key_Z);
    WaitForCommands(1);
    EXPECT_EQ(w->EDUgol->text(), QString());
    EXPECT_EQ(w->Model().SlotCount(), 4);
    EXPECT_EQ(commands, QStringList{"ApplayMap24"});

    // "B" shows the check value and is typed as usual.
    QTest::keyClick(w->EDLine, Qt::Key_B);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000));
    ASSERT_EQ(messages.size(), 1);
    ASSERT_TRUE(messages[0].startsWith(QStringLiteral("notice: 999.6455431664")));
    EXPECT_NEAR(messages[0].mid(8).toDouble(), 999.645543166428, 1e-9);
    EXPECT_EQ(w->EDLine->text(), QStringLiteral("b"));

    // Leaving an entry field turns commas into points.
    w->EDUgol->setText(QStringLiteral("12,5"));
    w->EDUgol->setFocus();
    QTest::keyClick(w->EDUgol, Qt::Key_Tab);
    EXPECT_EQ(w->EDUgol->text(), QStringLiteral("12.5"));
}

// "z" typed into the angle field closes the polygon and does nothing more:
// the field keeps the focus, the digits typed next land in it, and no cell of
// the grid takes them.
TEST_F(WindowTest, ZInTheAngleFieldLeavesTheTypingThere)
{
    object = {{6200000, 7400000}, {6200100, 7400000}, {6200100, 7400100}};
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->DGxy->Editor() && w->DGxy->Editor()->hasFocus(); }, 10000));
    ASSERT_TRUE(ClickInto(w->EDUgol));
    commands.clear();
    TypeKeys("1z");
    // The user types on once the window shows the closed polygon.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == 1 && w->DGxy->verticalHeader()->count() == 4; }, 10000));
    EXPECT_EQ(commands.join('|').toStdString(), "ApplayMap24");
    EXPECT_EQ(QApplication::focusWidget(), w->EDUgol);
    TypeKeys("2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == 2; }, 10000));

    EXPECT_EQ(w->EDUgol->text(), QStringLiteral("12"));
    using Node = std::array<double, 3>;
    const std::vector<Node> closed{
        {6200000, 7400000, 0}, {6200100, 7400000, 0}, {6200100, 7400100, 0}, {6200000, 7400000, 1}};
    EXPECT_EQ(taken[0], closed);
    EXPECT_EQ(taken[1], closed);
    const BuilderModel &m = w->Model();
    ASSERT_EQ(m.SlotCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.Obj().Point(i)->X, closed[size_t(i)][0]);
        EXPECT_EQ(m.Obj().Point(i)->Y, closed[size_t(i)][1]);
    }
    EXPECT_EQ(commands.join('|').toStdString(), "ApplayMap24|ApplayMap24");
}

TEST_F(WindowTest, EditedNodesGoBackToTheGis)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    Settle(50);
    BuilderModel &m = w->Model();
    // The cursor stands on the last node; its X is typed over in the open
    // editor, and "Переслать в MapInfo" takes the typed text over.
    ASSERT_EQ(m.Row, 3);
    QLineEdit *editor = w->DGxy->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().trimmed(), QStringLiteral("110.000"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("150,5"));
    commands.clear();
    w->SpeedButton1->click();
    WaitForCommands(1);
    EXPECT_EQ(m.Obj().Point(2)->X, 150.5);
    EXPECT_EQ(commands, QStringList{"ApplayMap13"});
    using Node = std::array<double, 3>;
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (std::vector<Node>{{100, 200, 0}, {110, 200, 0}, {150.5, 210, 1}}));
}

// Esc in the cell editor ends and restarts editing: the typed text is
// dropped and the node keeps its value.
TEST_F(WindowTest, EscapeInTheCellEditorDropsTheTypedText)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    Settle(50);
    BuilderModel &m = w->Model();
    ASSERT_EQ(m.Row, 3);
    QLineEdit *editor = w->DGxy->Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("150,5"));
    EXPECT_EQ(m.EditText, "150,5");
    QTest::keyClick(editor, Qt::Key_Escape);
    plat::dde::WaitUntil([&] { return w->DGxy->Editor() && w->DGxy->Editor()->text().trimmed() == "110.000"; }, 10000);
    ASSERT_NE(w->DGxy->Editor(), nullptr);
    EXPECT_EQ(w->DGxy->Editor()->text().trimmed(), QStringLiteral("110.000"));
    commands.clear();
    w->SpeedButton1->click();
    WaitForCommands(1);
    EXPECT_EQ(m.Obj().Point(2)->X, 110);
}

TEST_F(WindowTest, ClipboardKeysOfTheGrid)
{
    object.clear();
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    Settle(50);
    QClipboard *clip = QApplication::clipboard();
    const QString folder = QDir::currentPath();
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);

    // Nothing on the clipboard: the command ends with its message.
    clip->clear();
    QTest::keyClick(w->DGxy, Qt::Key_V, Qt::ControlModifier);
    Settle(50);
    EXPECT_EQ(messages, QStringList{"error: Буфер пуст."});

    clip->setText(QStringLiteral("1.5\t2.5\r\n0\t0\r\n3\t4"));
    QTest::keyClick(w->DGxy, Qt::Key_V, Qt::ControlModifier);
    Settle(50);
    BuilderModel &m = w->Model();
    ASSERT_EQ(m.NodeCount(), 2);
    EXPECT_EQ(m.Obj().Point(1)->Y, 4);
    EXPECT_EQ(clip->text(), QString()); // the clipboard is emptied
    EXPECT_EQ(w->DGxy->model()->rowCount(), 3);

    // Ctrl+A, Ctrl+C: every node as X TAB Y lines.
    QTest::keyClick(w->DGxy, Qt::Key_A, Qt::ControlModifier);
    Settle(50);
    QTest::keyClick(w->DGxy, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), QStringLiteral("1.5\t2.5\r\n3\t4"));
    EXPECT_EQ(messages.size(), 1);

    // The paste went through memory: no file in the current folder, which,
    // like the number locale, is the host's and stays as it was.
    EXPECT_FALSE(QFile::exists(QStringLiteral("Zemlar.tmp")));
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
}

TEST_F(WindowTest, ControlsAndMenuItemsAreFoundByTheirNames)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    const std::pair<const char *, QObject *> controls[] = {
        {"PNSystem", w->PNSystem},       {"CBSource", w->CBSource},       {"CBDest", w->CBDest},
        {"PNDGxy", w->PNDGxy},           {"DGxy", w->DGxy},               {"LBGauss", w->LBGauss},
        {"PNMashtab", w->PNMashtab},     {"LBoxMashtab", w->LBoxMashtab}, {"PNClone", w->PNClone},
        {"EDPosition", w->EDPosition},   {"RGPlacement", w->RGPlacement}, {"RGOrientation", w->RGOrientation},
        {"PNParam", w->PNParam},         {"GBParam", w->GBParam},         {"CBPeresec", w->CBPeresec},
        {"CBFix", w->CBFix},             {"CBChange", w->CBChange},       {"CBPlace", w->CBPlace},
        {"PNDecimal", w->PNDecimal},     {"LBX", w->LBX},                 {"LBY", w->LBY},
        {"EDDecimal", w->EDDecimal},     {"EDX", w->EDX},                 {"EDY", w->EDY},
        {"CBChangeXY", w->CBChangeXY},   {"CBBounds", w->CBBounds},       {"PNBissectrisa", w->PNBissectrisa},
        {"Edit1", w->Edit1},             {"Edit2", w->Edit2},             {"PNButton", w->PNButton},
        {"SpeedButton1", w->SpeedButton1}, {"SpeedButton5", w->SpeedButton5}, {"EDUgol", w->EDUgol},
        {"EDLine", w->EDLine},           {"PopupMenu1", w->PopupMenu1},
    };
    for (const auto &[name, control] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(w->findChild<QObject *>(QString::fromLatin1(name)), control) << name;
    }
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("MNRevers")), w->MenuItem("MNRevers"));
    // The settings the panels start with.
    EXPECT_EQ(w->RGPlacement->ItemIndex(), 0);
    EXPECT_EQ(w->RGOrientation->ItemIndex(), 0);
    EXPECT_EQ(w->EDPosition->text(), QStringLiteral("10"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("2"));
    EXPECT_EQ(w->EDDecimal->maxLength(), 6);
    EXPECT_EQ((std::vector<bool>{w->CBPeresec->isChecked(), w->CBFix->isChecked(), w->CBChange->isChecked(),
                                 w->CBPlace->isChecked()}),
              (std::vector<bool>{false, false, true, true}));
    for (QWidget *panel : {w->PNMashtab, w->PNClone, w->PNParam, w->PNDecimal, w->PNBissectrisa})
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
    EXPECT_EQ(w->Model().Step, 4);
    EXPECT_EQ(w->Model().RasterMode, 1);
}

// What the construction steps ask of the window: which control has the focus,
// focus and texts of the angle and line fields, the caption, a question.
TEST_F(WindowTest, TheStepsReachFocusCaptionAndQuestionsThroughTheHost)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    BuilderHost &host = *w;
    using Control = BuilderHost::Control;

    QTest::mouseClick(w->EDLine, Qt::LeftButton);
    EXPECT_EQ(host.FocusedControl(), Control::Line);
    host.Focus(Control::Angle);
    EXPECT_EQ(host.FocusedControl(), Control::Angle);
    host.Focus(Control::Grid);
    QLineEdit *cell = w->DGxy->findChild<QLineEdit *>();
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(host.FocusedControl(), Control::Grid); // the cell editor is the grid's

    QTest::keyClicks(w->EDUgol, QStringLiteral("45"));
    EXPECT_EQ(host.ControlText(Control::Angle), "45");
    host.SetControlText(Control::Line, "50");
    EXPECT_EQ(w->EDLine->text(), QStringLiteral("50"));

    host.SetCaption("X=100.000 Y = 200.000");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("X=100.000 Y = 200.000"));

    QStringList asked;
    plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&asked, "E:", "I:", "Q:", true));
    EXPECT_TRUE(host.AskOkCancel("Определить пересечением?", "Концы не совпадают"));
    EXPECT_EQ(asked, QStringList{"Q:Концы не совпадают: Определить пересечением?"});

    // The real box, in Russian: the library loaded Qt's translation for a
    // host that had none.
    plat::SetMessagePresenter(nullptr);
    QString caption, cancel;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            cancel = box->button(QMessageBox::Cancel)->text();
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        }
    });
    EXPECT_FALSE(host.AskOkCancel("Определить пересечением?", "Концы не совпадают"));
    EXPECT_EQ(caption, QStringLiteral("Концы не совпадают"));
    EXPECT_EQ(cancel.remove('&'), QStringLiteral("Отмена"));
}

TEST_F(WindowTest, CoordinateColumnsFitTheirFifteenCharacters)
{
    object = {{6210000.125, 7520000.5}, {-621000.25, 752000}};
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    w->show();
    Settle(50);
    ASSERT_EQ(w->DGxy->model()->index(0, 1).data().toString(), QStringLiteral("    6210000.125"));
    // What the cells' texts need in the fonts at hand, as the view measures them.
    QAbstractItemView *view = w->DGxy;
    for (int c : {1, 2})
        EXPECT_GE(w->DGxy->columnWidth(c), view->sizeHintForColumn(c)) << c;
    // The window opens wide enough for the three columns.
    EXPECT_GE(w->DGxy->viewport()->width(), w->DGxy->columnWidth(0) + w->DGxy->columnWidth(1) + w->DGxy->columnWidth(2));
}

TEST_F(WindowTest, ItsDocumentIsTheHelpWhileTheWindowIsActive)
{
    plat::help::SetHelpFile("/usr/share/gis/gis.hlp", "Index");
    plat::help::SetHelpParent(77);
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HelpParent, 77);
    plat::help::SetHelpParent(0);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    EXPECT_EQ(plat::help::HelpFile(), "/opt/zemlar/Документация/ТрасвелСтарый.doc");
    EXPECT_EQ(plat::help::HelpTopic(), "");

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 2000));
    EXPECT_EQ(plat::help::HelpFile(), "/usr/share/gis/gis.hlp");
    EXPECT_EQ(plat::help::HelpTopic(), "Index");
    EXPECT_EQ(plat::help::GetHelpParent(), 77);
}

// The visible message box, if any.
QMessageBox *ShownBox()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// Where a window key is pressed and how the box it shows is closed.
enum class KeyPlace { CellEditor, AngleField, Grid };
enum class BoxClose { Enter, Click };
struct WindowKeyCase {
    const char *name;
    Qt::Key key;
    KeyPlace place;
    BoxClose close;
};

class WindowKeyTest : public BuilderGisTest, public ::testing::WithParamInterface<WindowKeyCase> {};

// The keys of the window act once the key has reached its control: "b" is
// typed, then its box comes (real boxes here), and the control the key was
// typed into takes the next keys; "z" closes the polygon and the grid's
// cell editor still takes the next keys.
TEST_P(WindowKeyTest, TheKeysActionComesAfterTheKeyAndTypingGoesOn)
{
    const WindowKeyCase &c = GetParam();
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    Settle(50);
    BuilderModel &m = w->Model();
    QWidget *target = nullptr;
    switch (c.place) {
    case KeyPlace::CellEditor:
        target = w->DGxy->Editor();
        break;
    case KeyPlace::AngleField:
        target = w->EDUgol;
        break;
    case KeyPlace::Grid:
        // The grid itself, its editor closed: a letter opens the editor.
        w->DGxy->CloseEditor();
        target = w->DGxy;
        break;
    }
    ASSERT_NE(target, nullptr);
    target->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 20000));
    const bool inGrid = c.place != KeyPlace::AngleField;
    const auto typed = [&] { return inGrid ? QString::fromStdString(m.EditText) : w->EDUgol->text(); };

    // The box is worked from a timer: it runs its own event loop.
    plat::SetMessagePresenter(nullptr);
    QString shown, typedBeforeBox;
    int boxes = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QMessageBox *box = ShownBox();
        if (!box || !box->isActiveWindow() || !box->focusWidget() || box->property("closing").toBool())
            return;
        box->setProperty("closing", true);
        ++boxes;
        shown = box->text();
        typedBeforeBox = typed();
        if (c.close == BoxClose::Enter)
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    closer.start();
    commands.clear();
    QTest::keyClick(target, c.key);
    if (c.key == Qt::Key_B) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !ShownBox(); }, 20000));
        EXPECT_EQ(shown, TBuilder::CheckValueText());
        EXPECT_EQ(typedBeforeBox, QStringLiteral("b"));
        EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();
    } else {
        WaitForCommands(1);
        EXPECT_EQ(commands, QStringList{"ApplayMap24"});
        EXPECT_EQ(m.NodeCount(), 4);
    }

    // The focus is back in the control, the grid's in its cell editor, and
    // the digits typed next land there.
    // The offscreen platform leaves no window active when the box closes; a
    // window manager gives the activation back.
    if (!w->isActiveWindow()) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 5000));
    }
    QWidget *next = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        next = inGrid ? static_cast<QWidget *>(w->DGxy->Editor()) : w->EDUgol;
        return next && QApplication::focusWidget() == next;
    }, 10000));
    QTest::keyClicks(next, QStringLiteral("12"));
    auto *edit = qobject_cast<QLineEdit *>(next);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->text().endsWith(QStringLiteral("12"))) << edit->text().toStdString();
    EXPECT_EQ(typed(), edit->text());
    EXPECT_FALSE(typed().contains('z'));
    EXPECT_EQ(boxes, c.key == Qt::Key_B ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BAndZ, WindowKeyTest,
    ::testing::Values(WindowKeyCase{"BInTheCellEditorEnter", Qt::Key_B, KeyPlace::CellEditor, BoxClose::Enter},
                      WindowKeyCase{"BInTheCellEditorClick", Qt::Key_B, KeyPlace::CellEditor, BoxClose::Click},
                      WindowKeyCase{"BInTheAngleFieldEnter", Qt::Key_B, KeyPlace::AngleField, BoxClose::Enter},
                      WindowKeyCase{"BInTheAngleFieldClick", Qt::Key_B, KeyPlace::AngleField, BoxClose::Click},
                      WindowKeyCase{"BInTheGridEnter", Qt::Key_B, KeyPlace::Grid, BoxClose::Enter},
                      WindowKeyCase{"BInTheGridClick", Qt::Key_B, KeyPlace::Grid, BoxClose::Click},
                      WindowKeyCase{"ZInTheCellEditor", Qt::Key_Z, KeyPlace::CellEditor, BoxClose::Enter}),
    [](const ::testing::TestParamInfo<WindowKeyCase> &info) { return std::string(info.param.name); });

// What takes the cell's text anew while the cell editor is open, and what the
// user does next, before the window has caught up with it.
struct StaleEditorCase {
    const char *name;
    void (*anew)(TBuilder &w);
    void (*next)(TBuilder &w);
};

void PrintTo(const StaleEditorCase &c, std::ostream *os)
{
    *os << c.name;
}

class StaleEditorTest : public BuilderGisTest, public ::testing::WithParamInterface<StaleEditorCase> {};

// The user types over a node's X; then the object is left for a new one
// (the GIS's TerminateObj, or "Новый объект") and, in the same pass of the
// event loop, the user's next input reaches the editor still open over the
// old object. That editor's text is the old cell's: it never becomes the new
// object's cell, and "Переслать в MapInfo" sends nothing.
TEST_P(StaleEditorTest, TheOldCellsTextStaysWithTheOldObject)
{
    const StaleEditorCase &c = GetParam();
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->DGxy->Editor() && w->DGxy->Editor()->hasFocus(); }, 10000));
    BuilderModel &m = w->Model();
    TypeKeys("555");
    ASSERT_EQ(m.EditText, "555");
    commands.clear();

    c.anew(*w);
    c.next(*w);
    // The window shows the new object: one empty row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->DGxy->verticalHeader()->count() == 1; }, 10000));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    // The link keeps its order: once a later command is in, nothing went before it.
    w->MenuItem("CheckBounds")->trigger();
    WaitForCommands(2);
    EXPECT_EQ(commands.join('|').toStdString(), "NewObject|CheckBounds");
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.NodeCount(), 0);
    EXPECT_EQ(m.EditText, "");
    if (QLineEdit *editor = w->DGxy->Editor()) {
        EXPECT_EQ(editor->text(), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    NewObject, StaleEditorTest,
    ::testing::Values(
        StaleEditorCase{"TerminateObjThenAngleFieldClicked", [](TBuilder &) { TerminateObj(); },
                        [](TBuilder &w) { QTest::mouseClick(w.EDUgol, Qt::LeftButton); }},
        StaleEditorCase{"TerminateObjThenAKeyTyped", [](TBuilder &) { TerminateObj(); }, [](TBuilder &) { TypeKeys("7"); }},
        StaleEditorCase{"NewObjectClickedThenAngleFieldClicked",
                        [](TBuilder &w) { QTest::mouseClick(w.SpeedButton4, Qt::LeftButton); },
                        [](TBuilder &w) { QTest::mouseClick(w.EDUgol, Qt::LeftButton); }}),
    [](const ::testing::TestParamInfo<StaleEditorCase> &info) { return std::string(info.param.name); });

// The keys "z" and "b" are the window's own: typed into the dialogs it opens
// they are letters, nothing is sent and no box comes.
TEST_F(WindowTest, DialogsTheWindowOpensTakeZAndBAsLetters)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    if (!ShowActive(w))
        GTEST_SKIP() << "this platform does not activate windows";
    Settle(50);
    struct Dialog {
        const char *item;
        // Types "zab" into the dialog's field; returns what the field holds.
        std::function<QString(QDialog &)> typeInto;
    };
    const Dialog dialogs[] = {
        {"MNLZas",
         [&](QDialog &dlg) {
             // A cell of "Линейная засечка": clicked, then typed into.
             auto *d = qobject_cast<TLZas *>(&dlg);
             if (!d)
                 return QString();
             const QRect cell = d->SGrid->visualRect(d->SGrid->model()->index(0, 0));
             QTest::mouseClick(d->SGrid->viewport(), Qt::LeftButton, {}, cell.center());
             TypeKeys("zab");
             // Enter puts the editor's text into the cell once the loop runs.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             EXPECT_TRUE(QTest::qWaitFor([&] { return !d->Cell(0, 0).isEmpty(); }, 5000));
             return d->Cell(0, 0);
         }},
        {"MNExport",
         [&](QDialog &dlg) {
             // The file name of "Экспорт в текст", typed over.
             auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
             if (!qobject_cast<QFileDialog *>(&dlg) || !name)
                 return QString();
             name->selectAll();
             TypeKeys("zab");
             return name->text();
         }},
    };
    for (const Dialog &dialog : dialogs) {
        SCOPED_TRACE(dialog.item);
        QString typed;
        bool acted = false;
        QTimer actor;
        actor.setInterval(5);
        QObject::connect(&actor, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isActiveWindow() || !QApplication::focusWidget())
                return;
            actor.stop();
            acted = true;
            typed = dialog.typeInto(*dlg);
            dlg->reject();
        });
        actor.start();
        commands.clear();
        w->PopupMenu1Popup();
        w->MenuItem(dialog.item)->trigger();
        ASSERT_TRUE(acted);
        EXPECT_EQ(typed.toStdString(), "zab");
        // The link keeps its order: once a later command is in, nothing went before it.
        w->MenuItem("CheckBounds")->trigger();
        WaitForCommands(1);
        EXPECT_EQ(commands.join('|').toStdString(), "CheckBounds");
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(w->Model().SlotCount(), 3);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
