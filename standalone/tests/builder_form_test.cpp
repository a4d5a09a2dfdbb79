// The construction program's window driven by the events a user's actions
// send: keys in the grid, the pop-up menu, the buttons.
#include "standalone/builder_form.h"

#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zemlar;

namespace {

class WindowTest : public ::testing::Test {
protected:
    QStringList messages;
    std::unique_ptr<TBuilder> w;

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages));
        w = std::make_unique<TBuilder>(QString());
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        w.reset();
        plat::SetMessagePresenter(nullptr);
    }

    QWidget *Cells() { return w->SGxy->viewport(); }
    // Clicks the cell of grid row r, column c (1 X, 2 Y).
    void ClickCell(int r, int c)
    {
        const QRect rect = w->SGxy->visualRect(w->SGxy->model()->index(r - 1, c - 1));
        QTest::mouseClick(Cells(), Qt::LeftButton, {}, rect.center());
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w->SGxy;
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    void Type(const QString &text)
    {
        // The first key opens the cell editor, which takes the rest.
        for (QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    // Right click on the grid, then a click on the menu item.
    void Choose(QAction *item)
    {
        const QPoint at = w->SGxy->viewport()->rect().center();
        QTest::mousePress(Cells(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Cells()->mapToGlobal(at));
        QApplication::sendEvent(Cells(), &event);
        QTest::mouseRelease(Cells(), Qt::RightButton, {}, at);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    QStringList Labels()
    {
        QStringList out;
        for (int r = 1; r < w->Grid().RowCount(); ++r)
            out << QString::fromStdString(w->Grid().Label(r));
        return out;
    }
};

} // namespace

TEST_F(WindowTest, CreatedWithItsControls)
{
    EXPECT_EQ(TBuilder(QString()).windowTitle(), QStringLiteral("Землар"));
    EXPECT_EQ(w->SBSource->count(), 8);
    EXPECT_EQ(w->SBDest->currentText(), QStringLiteral("План - схема"));
    EXPECT_EQ(w->SBSource->currentIndex(), 0);
    EXPECT_FALSE(w->Button4->isVisible());
    EXPECT_TRUE(w->Button3->isVisible());
    EXPECT_FALSE(w->MNTrap->isEnabled());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->SGxy->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_EQ(w->SGxy->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("         X"));
}

TEST_F(WindowTest, TypingAndKeysShapeTheRows)
{
    // Typing into the only row makes it point 1-1; Enter walks to Y.
    ClickCell(1, 1);
    Type(QStringLiteral("100"));
    EXPECT_EQ(Labels(), QStringList{QStringLiteral("1-1")});
    Key(Qt::Key_Return);
    EXPECT_EQ(w->Grid().Col, 2);
    EXPECT_EQ(w->Grid().Cell(1, 1), "100");
    // Down on the last row adds an empty row; typing makes it 1-2.
    Key(Qt::Key_Down);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("1-1"), QStringLiteral("*")}));
    ClickCell(2, 1);
    Type(QStringLiteral("5"));
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("1-1"), QStringLiteral("1-2")}));
    // Alt+Insert: the row starts part 2.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Insert, Qt::AltModifier);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("1-1"), QStringLiteral("2-1")}));
    // Ctrl+Insert adds an empty row above; a second one is refused.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("1-1"), QStringLiteral("*"), QStringLiteral("2-1")}));
    // Ctrl+Delete removes it again.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("1-1"), QStringLiteral("2-1")}));
}

TEST_F(WindowTest, SelectingACellShowsItAsACoordinate)
{
    ClickCell(1, 2);
    EXPECT_EQ(w->Grid().Cell(2, 1), "          0.000");
    EXPECT_EQ(w->Grid().SavedCellText, "          0.000");
    EXPECT_EQ(Labels(), QStringList{QStringLiteral("*")}); // no edit yet
}

TEST_F(WindowTest, CoordinateSystemItemTwiceRestoresTheHeight)
{
    const int height = w->height();
    Choose(w->MNCoordSys);
    EXPECT_TRUE(w->MNCoordSys->isChecked());
    EXPECT_FALSE(w->PNSystem->isVisible());
    EXPECT_EQ(w->height(), height + 49);
    // The grid takes what the system panel left and what the window grew.
    EXPECT_EQ(w->PNSGxy->height(), w->height() - 28 - 28 + 2);
    Choose(w->MNCoordSys);
    EXPECT_FALSE(w->MNCoordSys->isChecked());
    EXPECT_TRUE(w->PNSystem->isVisible());
    EXPECT_EQ(w->height(), height);
    EXPECT_EQ(w->PNSGxy->height(), w->height() - 28 - 28 + 2 - 47 + 1);
}

TEST_F(WindowTest, BuildItemTogglesItsMark)
{
    Choose(w->MNBuild);
    EXPECT_TRUE(w->MNBuild->isChecked());
    Choose(w->MNBuild);
    EXPECT_FALSE(w->MNBuild->isChecked());
}

TEST_F(WindowTest, ReverseSwapAndNew)
{
    PointGrid &g = w->Grid();
    g.SetRowCount(4);
    const char *rows[][3] = {{"1-1", "1", "2"}, {"1-2", "3", "4"}, {"1-3", "5", "6"}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetCell(c, r, rows[r - 1][c]);
    w->RefreshGrid();
    Choose(w->MNRevers);
    EXPECT_EQ(g.Cell(1, 1), "5");
    EXPECT_EQ(g.Cell(2, 3), "2");
    Choose(w->MNReplaceXY);
    EXPECT_EQ(g.Cell(1, 1), "6");
    EXPECT_EQ(g.Cell(2, 1), "5");
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(Labels(), QStringList{QStringLiteral("*")});
}

TEST_F(WindowTest, WithoutTheGisTheEntryRowIsOffAndTheCaptionFollowsThePanels)
{
    // No topic: the start-up link fails and the entry row stays disabled.
    EXPECT_FALSE(w->PNInput->isEnabled());
    ClickCell(1, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ввод координат"));
    QTest::mouseClick(w->SBDest, Qt::LeftButton);
    w->SBDest->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Определение координатной системы"));
}

TEST_F(WindowTest, CloseBoxDoesNotEndTheProgram)
{
    w->close();
    EXPECT_TRUE(w->isVisible());
}
