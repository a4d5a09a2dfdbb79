#include "shared_windows/lzas_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LZasTest : public ::testing::Test {
protected:
    QStringList messages;
    TLZas dialog;

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void TearDown() override { plat::SetMessagePresenter(nullptr); }

    // Clicks a cell and gives it a text, as the cell editor leaves it.
    void TypeCell(int row, int col, const QString &text)
    {
        QTableWidget *g = dialog.SGrid;
        const QRect r = g->visualRect(g->model()->index(row, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        if (!text.isEmpty())
            g->setItem(row, col, new QTableWidgetItem(text));
    }
    // Chooses an item of the grid's menu with the mouse.
    void Menu(QAction *item)
    {
        QTableWidget *g = dialog.SGrid;
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10), g->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(g->viewport(), &open);
        ASSERT_TRUE(dialog.MNLZas->isVisible());
        QTest::mouseClick(dialog.MNLZas, Qt::LeftButton, {}, dialog.MNLZas->actionGeometry(item).center());
    }
    void Stations(const char *sideB)
    {
        dialog.SetStation(0, "0", "0");
        dialog.SetStation(1, "100", "0");
        TypeCell(0, 3, "50");
        TypeCell(0, 4, "P");
        TypeCell(1, 3, "111.803");
        TypeCell(1, 4, sideB);
    }
};

TEST_F(LZasTest, LayoutAndMenu)
{
    EXPECT_EQ(dialog.windowTitle(), "Линейная засечка");
    EXPECT_EQ(dialog.SGrid->columnCount(), 8);
    EXPECT_EQ(dialog.SGrid->horizontalHeaderItem(4)->text(), "Положение(p/l)");
    EXPECT_EQ(dialog.SGrid->horizontalHeaderItem(7)->text(), "Высота визир");
    QStringList items;
    for (QAction *a : dialog.MNLZas->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Расчет", "Результаты расчета", "Горизонт инструмента", "Выход с результатом"}));
    EXPECT_FALSE(dialog.MNResultCalc->isEnabled());
    EXPECT_EQ(dialog.MEGorizont->text(), "      ");
}

TEST_F(LZasTest, ClicksAddRowsAndMarkTheSide)
{
    dialog.SetStation(0, "10", "");
    const int rows = dialog.SGrid->rowCount();
    TypeCell(rows - 1, 1, "");
    EXPECT_EQ(dialog.SGrid->rowCount(), rows + 1) << "a click in the last row appends one";
    TypeCell(0, 4, "");
    EXPECT_EQ(dialog.Cell(0, 4), "P");
    TypeCell(1, 4, "");
    EXPECT_EQ(dialog.Cell(1, 4), "") << "no coordinates, no side";
}

TEST_F(LZasTest, ComputesTheMeanAndLeavesWithIt)
{
    double X = 0, Y = 0;
    Menu(dialog.MNClose);
    EXPECT_TRUE(dialog.isVisible()) << "nothing computed: no exit with a result";

    Stations("L");
    Menu(dialog.MNCalcArrange);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(dialog.Cell(2, 0), "Среднее");
    EXPECT_EQ(dialog.Cell(2, 2), "      50.000");
    EXPECT_TRUE(dialog.MNResultCalc->isEnabled());

    // The results: one row per station, in the dialog "Значения координат".
    QStringList solutions;
    WhenModal([&](QWidget *dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Значения координат");
        for (int r = 0; r < dialog.StringGrid1->rowCount(); ++r)
            solutions << dialog.StringGrid1->item(r, 0)->text() + "," + dialog.StringGrid1->item(r, 1)->text();
        QTest::mouseClick(dlg->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    Menu(dialog.MNResultCalc);
    EXPECT_EQ(solutions, (QStringList{"       0.000,      50.000", "       0.000,      50.000"}));

    // B on the other side: a second computation replaces the old mean.
    TypeCell(1, 4, "P");
    Menu(dialog.MNCalcArrange);
    EXPECT_EQ(dialog.Cell(2, 0), "Среднее");
    EXPECT_EQ(dialog.Cell(2, 2), "       0.000");
    EXPECT_EQ(dialog.Cell(3, 0), "");

    ASSERT_TRUE(dialog.Result(X, Y));
    EXPECT_EQ(Y, 0);
    Menu(dialog.MNClose);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// "Выход с результатом" waits for a "Среднее" row: a refused "Расчет"
// empties the old one, and the window then stays open.
TEST_F(LZasTest, LeavesWithAResultOnlyAfterAComputedMean)
{
    Stations("L");
    Menu(dialog.MNCalcArrange);
    ASSERT_EQ(dialog.Cell(2, 0), "Среднее");

    dialog.SGrid->item(1, 1)->setText("");
    dialog.SGrid->item(1, 2)->setText(""); // B is no station any more
    Menu(dialog.MNCalcArrange);
    EXPECT_EQ(messages, QStringList{"Количество точек недостаточно для расчeта."});
    EXPECT_EQ(dialog.Cell(2, 0), "") << "the old mean row is emptied";
    Menu(dialog.MNClose);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    dialog.SGrid->item(1, 1)->setText("100");
    dialog.SGrid->item(1, 2)->setText("0");
    Menu(dialog.MNCalcArrange);
    Menu(dialog.MNClose);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LZasTest, HorizonAndRefusals)
{
    dialog.SetStation(0, "0", "0");
    TypeCell(0, 4, "P");
    Menu(dialog.MNCalcArrange);
    EXPECT_EQ(messages, QStringList{"Количество точек недостаточно для расчeта."});
    EXPECT_FALSE(dialog.MNResultCalc->isEnabled());

    messages.clear();
    Stations("L");
    TypeCell(0, 5, "100");
    TypeCell(1, 5, "100");
    WhenModal([&](QWidget *dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Горизонт инструмента");
        dialog.MEGorizont->selectAll();
        QTest::keyClicks(dialog.MEGorizont, "1.5");
        QTest::mouseClick(dlg->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    });
    Menu(dialog.MNGorizont);
    Menu(dialog.MNCalcArrange);
    EXPECT_EQ(dialog.Cell(2, 5), "     101.500");
}

} // namespace
