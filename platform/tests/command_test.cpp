/*
 * Tests the command runner and the action tables. A GeoError thrown inside RunCommand ends that
 * command and becomes one error box, titled with the application title and ending in a full stop.
 * Closing a window waits until the outermost command returns. WireTable gives menu items and
 * buttons their captions, tips and shortcuts, and runs their handlers as commands. Each fixture
 * test routes the boxes to a Recorder that writes them into `log`, so what the user would have
 * seen is compared as text; TearDown removes it so no later test writes into a list that is gone.
 */
#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace plat;

namespace {
// Unlike RecordingPresenter, this keeps the box title in each line ("E:title:text"), which is how
// the tests see that an error box carries the application title; every confirmation is answered
// yes.
struct Recorder : MessagePresenter {
    QStringList *log;
    explicit Recorder(QStringList *l) : log(l) {}
    void critical(QWidget *, const QString &title, const QString &text) override { *log << "E:" + title + ":" + text; }
    void information(QWidget *, const QString &title, const QString &text) override { *log << "I:" + title + ":" + text; }
    bool confirm(QWidget *, const QString &, const QString &text) override
    {
        *log << "Q:" + text;
        return true;
    }
};

class CommandTest : public ::testing::Test {
protected:
    QStringList log;
    void SetUp() override
    {
        // The title every error box is expected to carry in the log lines below.
        SetAppTitle("Zurazudu");
        SetMessagePresenter(std::make_unique<Recorder>(&log));
    }
    void TearDown() override { SetMessagePresenter(nullptr); }
};
} // namespace

TEST_F(CommandTest, ErrorEndsCommandWithTitledBoxAndFullStop)
{
    bool after = false;
    // The throw leaves the lambda before `after` is set, and RunCommand reports the failure by
    // returning false instead of letting the exception out.
    EXPECT_FALSE(RunCommand([&] {
        throw GeoError("Нет активного объекта");
        after = true;
    }));
    EXPECT_FALSE(after);
    // A text that already ends with a full stop gets no second one: its log line below keeps a
    // single full stop.
    EXPECT_TRUE(RunCommand([] { throw GeoError("Печать прервана."); }) == false);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "E:Zurazudu:Нет активного объекта.");
    EXPECT_EQ(log[1], "E:Zurazudu:Печать прервана.");
    EXPECT_TRUE(RunCommand([] {}));
    // RunSilently fails the same way but shows no box, so the log still holds two lines.
    EXPECT_FALSE(RunSilently([] { throw GeoError("x"); }));
    EXPECT_EQ(log.size(), 2);
}

TEST_F(CommandTest, CloseDuringCommandWaitsForTheOutermostCommand)
{
    // QPointer turns null once the widget is deleted, which is how the end of the test sees the
    // close happen.
    QPointer<QWidget> w = new QWidget;
    w->show();
    RunCommand([&] {
        RunCommand([&] {
            // The close is asked from the inner command, so it must wait through both commands;
            // processing events here must not delete the window.
            CloseWhenIdle(w);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w); // still inside a command
        });
        // Back in the outer command the depth is one and the window is still kept.
        EXPECT_EQ(CommandDepth(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w);
    });
    EXPECT_EQ(CommandDepth(), 0);
    // Only after the outermost command returns may the window go; qWaitFor keeps the event loop
    // running for up to a minute while waiting for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 60000));
}

namespace {
// A window with one menu item and one button, wired from a table.
struct TableWindow : QWidget {
    QAction *item = new QAction(this);
    QPushButton *button = new QPushButton(this);
    QStringList ran;
    TableWindow()
    {
        item->setObjectName("MNItem");
        button->setObjectName("btnGo");
        // Both controls start disabled so the test can see that wiring a row with a handler
        // enables its control.
        item->setEnabled(false);
        button->setEnabled(false);
    }
    // Finds the control a row names by its object name and returns null when the window has none,
    // which the death test below shows WireTable refuses.
    QObject *Control(const ActionRow<TableWindow> &row) { return findChild<QObject *>(QString::fromLatin1(row.name)); }
};

const ActionRow<TableWindow> kRows[] = {
    {"MNItem", "Пункт", "подсказка пункта", "Ctrl+P", [](TableWindow &w) { w.ran << "item"; }},
    {"btnGo", "Пуск", "", nullptr,
     [](TableWindow &w) {
         w.ran << "button";
         throw GeoError("Нет данных");
     }},
    {"MNMenu", "Меню", "", nullptr, nullptr}, // no command: no control either
};
} // namespace

TEST_F(CommandTest, TableWiresItemsAndButtonsToCommands)
{
    TableWindow w;
    WireTable<TableWindow>(w, kRows, [&](const ActionRow<TableWindow> &row) { return w.Control(row); });
    EXPECT_TRUE(w.item->isEnabled());
    EXPECT_EQ(w.item->text(), "Пункт");
    EXPECT_EQ(w.item->statusTip(), "подсказка пункта");
    EXPECT_EQ(w.item->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(w.button->text(), "Пуск");
    w.item->trigger();
    // A real mouse click, so the button's clicked signal runs the handler; its GeoError ends as an
    // error box, not as an exception out of the click.
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_EQ(w.ran, (QStringList{"item", "button"}));
    EXPECT_EQ(log, QStringList{"E:Zurazudu:Нет данных."}); // the button ran as a command
}

namespace {
// A window whose menu is made from its table and wired to its children by name.
struct MenuWindow : QWidget {
    QMenu *menu = new QMenu(this);
    QStringList ran;
    void Go()
    {
        ran << "go";
        throw GeoError("Нет точек");
    }
    // Writes the check mark of the fourth item (MNMark) as 0 or 1, so the log shows which state
    // the handler saw.
    void Mark() { ran << QString("mark:%1").arg(menu->actions().at(3)->isChecked()); }
};

const ActionRow<MenuWindow> kMenuRows[] = {
    {"MNGo", "Пуск", "", nullptr, Call<&MenuWindow::Go>},
    {"N1", "-", "", nullptr, nullptr},
    {"MNHold", "Держать", "", nullptr, nullptr}, // only holds its check mark
    {"MNMark", "Отметка", "", nullptr,
     [](MenuWindow &w) {
         // KeepTick is given the item whose trigger toggled its mark before the handler ran; the
         // test below shows the mark back as it was.
         KeepTick(w.menu->actions().at(3));
         w.Mark();
     }},
};
} // namespace

TEST_F(CommandTest, MenuMadeFromTableRunsItsItemsByName)
{
    MenuWindow w;
    // The menu's items come from the rows in order; a caption of "-" makes a separator, as the
    // checks on items[1] show.
    for (const ActionRow<MenuWindow> &row : kMenuRows)
        AddMenuItem(*w.menu, row.name, row.caption);
    const QList<QAction *> items = w.menu->actions();
    ASSERT_EQ(items.size(), 4);
    items[2]->setCheckable(true);
    items[2]->setEnabled(false);
    items[3]->setCheckable(true);
    // With no control lookup given, the rows find their menu items by name.
    WireTable<MenuWindow>(w, kMenuRows);

    EXPECT_EQ(items[0]->objectName(), "MNGo");
    EXPECT_EQ(items[0]->text(), "Пуск");
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[1]->objectName(), "N1");
    EXPECT_FALSE(items[2]->isEnabled()); // no handler: left as the window made it
    items[2]->setEnabled(true);
    items[2]->trigger(); // Qt's own toggle is the whole command
    EXPECT_TRUE(items[2]->isChecked());
    items[3]->trigger(); // the handler undoes Qt's toggle and sees the mark as it was
    EXPECT_FALSE(items[3]->isChecked());
    items[0]->trigger();
    // "mark:0" shows the handler saw the mark unset, the state it had before the trigger; Go ran
    // after it, and its error was the only box.
    EXPECT_EQ(w.ran, (QStringList{"mark:0", "go"}));
    EXPECT_EQ(log, QStringList{"E:Zurazudu:Нет точек."}); // the method ran as a command
}

TEST(CommandTableDeathTest, MissingHandlerOrControlStopsStartUp)
{
    // The threadsafe style re-runs the test binary in the child, which suits a process that
    // already has a QApplication running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ActionRow<TableWindow> noHandler[] = {{"MNItem", "Пункт", "", nullptr, nullptr}};
    const ActionRow<TableWindow> noControl[] = {{"MNGone", "Нет", "", nullptr, [](TableWindow &) {}}};
    auto wire = [](std::span<const ActionRow<TableWindow>> rows) {
        TableWindow w;
        WireTable<TableWindow>(w, rows, [&](const ActionRow<TableWindow> &row) { return w.Control(row); });
    };
    // Wiring must stop the program and name the row, both for a row that has a control but no
    // handler and for a row whose control is missing.
    EXPECT_DEATH(wire(noHandler), "MNItem: no handler");
    EXPECT_DEATH(wire(noControl), "MNGone: the window has no control");
}

int main(int argc, char **argv)
{
    // The widgets, menus and mouse clicks need a QApplication before any test runs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
