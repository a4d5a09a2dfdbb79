#include "shared_windows/lzas_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Clicks a cell of the station grid and gives it a text, as the cell editor
// leaves it.
void TypeCell(TLZas &dialog, int row, int col, const QString &text)
{
    QTableWidget *g = dialog.SGrid;
    const QRect r = g->visualRect(g->model()->index(row, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    if (!text.isEmpty())
        g->setItem(row, col, new QTableWidgetItem(text));
}

// Chooses an item of the grid's menu with the mouse.
void Menu(TLZas &dialog, QAction *item)
{
    QTableWidget *g = dialog.SGrid;
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10), g->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(g->viewport(), &open);
    ASSERT_TRUE(dialog.MNLZas->isVisible());
    QTest::mouseClick(dialog.MNLZas, Qt::LeftButton, {}, dialog.MNLZas->actionGeometry(item).center());
}

// The room column `c` of `g` gives a text: a cell shows its text whole when
// the text fits between the cell's margins (a focus-frame margin and a pixel
// on each side) left of the grid line.
int Room(const QTableWidget *g, int c)
{
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    return g->columnWidth(c) - 2 * margin - (g->showGrid() ? 1 : 0);
}

// The header labels and cell texts of `g` that their columns cut short.
QStringList CutShort(const QTableWidget *g)
{
    QStringList cut;
    const QFontMetrics fm(g->font());
    for (int c = 0; c < g->columnCount(); ++c) {
        if (g->horizontalHeader()->sectionSizeHint(c) > g->columnWidth(c))
            cut << QStringLiteral("header %1 \"%2\"").arg(c).arg(g->horizontalHeaderItem(c)->text());
        const int room = Room(g, c);
        for (int r = 0; r < g->rowCount(); ++r) {
            const QTableWidgetItem *item = g->item(r, c);
            if (item && fm.horizontalAdvance(item->text()) > room)
                cut << QStringLiteral("%1,%2 \"%3\" (%4 of %5 px)")
                           .arg(r)
                           .arg(c)
                           .arg(item->text())
                           .arg(fm.horizontalAdvance(item->text()))
                           .arg(room);
        }
    }
    return cut;
}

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

    void TypeCell(int row, int col, const QString &text) { ::TypeCell(dialog, row, col, text); }
    void Menu(QAction *item) { ::Menu(dialog, item); }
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

// The opener puts its stations in and shows the window modally; the user
// enters distances, sides, elevations and sighting heights and computes.
// Wide texts (the construction window writes coordinates right-aligned in 15
// characters) are read whole in every cell, when the window opens and after
// the computation, and so are the results, which hold each pair's solution.
TEST(LZasWideTexts, EveryCellReadsWholeWhenOpenedAndComputed)
{
    const struct {
        const char *what;
        QString xa, ya, xb, yb; // the stations A and B
        QString h, sight;       // both stations' elevation and sighting height
        QString x, y, mean;     // the solution of both pairs and the mean elevation
    } cases[] = {
        {"construction window, 3 decimals", "    6200000.000", "    4300000.000", "    6200100.000",
         "    4300000.000", "1234.5", "1.25", " 6200000.000", " 4300050.000", "    1233.250"},
        {"construction window, 6 decimals, south and west", "-6200000.000000", "-4300000.000000", "-6199900.000000",
         "-4300000.000000", "-20000.25", "0", "-6200000.000", "-4299950.000", "  -20000.250"},
        {"construction program, texts as typed", "62000000", "4300000.5", "62000100", "4300000.5", "999999.75",
         "0.75", "62000000.000", " 4300050.500", "  999999.000"},
    };
    QStringList messages;
    plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TLZas dialog;
        dialog.SetStation(0, c.xa, c.ya);
        dialog.SetStation(1, c.xb, c.yb);
        QStringList opened, computed, results, solutions, mean;
        bool allColumnsShown = false, resultsShown = false;
        WhenModal([&](QWidget *w) {
            EXPECT_EQ(w, &dialog);
            QTableWidget *g = dialog.SGrid;
            opened = CutShort(g);
            allColumnsShown = g->horizontalHeader()->length() <= g->viewport()->width();
            for (int r = 0; r < 2; ++r)
                for (auto [col, text] : {std::pair{3, r ? "111.803" : "50"}, {4, r ? "L" : "P"}})
                    TypeCell(dialog, r, col, QString::fromLatin1(text));
            for (int r = 0; r < 2; ++r) {
                TypeCell(dialog, r, 5, c.h);
                TypeCell(dialog, r, 7, c.sight);
            }
            Menu(dialog, dialog.MNCalcArrange);
            computed = CutShort(g);
            for (int col : {0, 1, 2, 5})
                mean << dialog.Cell(2, col);

            WhenModal([&](QWidget *panel) {
                QTableWidget *s = dialog.StringGrid1;
                results = CutShort(s);
                resultsShown = s->horizontalHeader()->length() <= s->viewport()->width();
                for (int r = 0; r < s->rowCount(); ++r) {
                    QStringList row;
                    for (int col = 0; col < s->columnCount(); ++col)
                        row << (s->item(r, col) ? s->item(r, col)->text() : QString());
                    solutions << row.join(',');
                }
                QTest::mouseClick(panel->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
            });
            Menu(dialog, dialog.MNResultCalc);
            dialog.reject();
        });
        dialog.exec();

        const auto list = [](const QStringList &l) { return l.join(" | ").toStdString(); };
        EXPECT_TRUE(opened.isEmpty()) << "cut short when the window opens: " << list(opened);
        EXPECT_TRUE(allColumnsShown) << "the window opens showing every column";
        EXPECT_TRUE(messages.isEmpty()) << list(messages);
        EXPECT_EQ(list(mean), list({"Среднее", c.x, c.y, c.mean}));
        EXPECT_TRUE(computed.isEmpty()) << "cut short after the computation: " << list(computed);
        EXPECT_EQ(list(solutions), list({c.x + "," + c.y, c.x + "," + c.y}))
            << "the results: each pair's X and Y, no mean, no elevation";
        EXPECT_TRUE(results.isEmpty()) << "cut short in the results: " << list(results);
        EXPECT_TRUE(resultsShown) << "the results show both columns";
    }
    plat::SetMessagePresenter(nullptr);
}

// Opened with no stations, or with short texts only, the grid still reads:
// every header whole, and X, Y and H wide enough for the coordinates a
// surveyor types in (seven digits and three decimals) before one is typed.
TEST(LZasWideTexts, AnEmptyGridReadsWhenOpened)
{
    const struct {
        const char *what;
        QString x, y;
    } cases[] = {
        {"no stations", {}, {}},
        {"short texts", "10", "5"},
    };
    const struct {
        int col;
        QString typed;
    } coordinates[] = {{1, "6200000.000"}, {2, "4300000.000"}, {5, "1234567.890"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TLZas dialog;
        if (!c.x.isEmpty())
            dialog.SetStation(0, c.x, c.y);
        QStringList cut, narrow;
        WhenModal([&](QWidget *) {
            const QTableWidget *g = dialog.SGrid;
            cut = CutShort(g);
            const QFontMetrics fm(g->font());
            for (const auto &[col, typed] : coordinates)
                if (fm.horizontalAdvance(typed) > Room(g, col))
                    narrow << QStringLiteral("%1 \"%2\" (%3 of %4 px)")
                                  .arg(g->horizontalHeaderItem(col)->text().trimmed(), typed)
                                  .arg(fm.horizontalAdvance(typed))
                                  .arg(Room(g, col));
            dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
        EXPECT_TRUE(narrow.isEmpty()) << "no room for a coordinate: " << narrow.join(" | ").toStdString();
    }
}

} // namespace
