// "Линейная засечка" of the construction window: the nodes from the current
// row become the stations, and the mean comes back as the current node.
#include "zemlar/builder_window.h"
#include "shared_windows/lzas_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace construction;
using namespace zemlar;

namespace {

// Builds the construction window without a GIS link and fills its current object by hand, so the
// "Линейная засечка" dialog can be driven directly.
class BuilderLZasTest : public ::testing::Test {
protected:
    QStringList messages;
    TBuilder *w = nullptr;

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
        w = new TBuilder(nullptr, false);
        w->Model().CreateState();
        TGeoObj &o = w->Model().Obj();
        o.DimGeo.clear();
        // Three nodes: (500, 500), then (0, 0) and (100, 0), which the first test expects to be
        // offered as stations.
        for (auto [x, y] : {std::pair{500.0, 500.0}, {0.0, 0.0}, {100.0, 0.0}}) {
            TGeoPoint *p = o.AddPoint();
            p->X = x;
            p->Y = y;
        }
        // The empty entry added after the nodes counts in Count(): the object holds 4 entries, so
        // RowCount is 5 and row 4 is the empty input row.
        o.DimGeo.emplace_back();
        w->Model().RowCount = o.Count() + 1;
        w->Model().Row = 2;
        w->show();
        w->RefreshGrid();
    }
    void TearDown() override
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plat::SetMessagePresenter(nullptr);
    }
    // "Линейная засечка" from the grid's menu; `inDialog` acts in the dialog.
    void LZas(std::function<void(TLZas &)> inDialog)
    {
        // The dialog is modal, so its handler must be registered before the menu click; it runs
        // inside the dialog's own loop, and the dialog is closed if the action left it open so
        // that loop returns.
        WhenModal([inDialog](QWidget *dlg) {
            auto *d = qobject_cast<TLZas *>(dlg);
            EXPECT_TRUE(d) << dlg->metaObject()->className();
            if (d)
                inDialog(*d);
            if (dlg->isVisible())
                dlg->close();
        });
        QWidget *grid = w->DGxy->viewport();
        // The grid's menu opens from a context-menu event on its viewport; the item is then
        // clicked at its own place in the open menu.
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(grid, &open);
        ASSERT_TRUE(w->PopupMenu1->isVisible());
        QAction *item = w->MenuItem("MNLZas");
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {}, w->PopupMenu1->actionGeometry(item).center());
    }
};

TEST_F(BuilderLZasTest, MeanReplacesTheCurrentNode)
{
    QStringList stations;
    LZas([&](TLZas &d) {
        for (int r = 0; r < 3; ++r)
            stations << d.Cell(r, 1) + "|" + d.Cell(r, 2);
        // The point (0, 50) lies 50 from (0, 0) and sqrt(100² + 50²) ≈ 111.803 from (100, 0), so
        // both distances meet there, within the 1e-3 tolerance.
        for (auto [row, distance, side] : {std::tuple{0, "50", "P"}, {1, "111.803", "L"}}) {
            d.SGrid->setItem(row, 3, new QTableWidgetItem(distance));
            d.SGrid->setItem(row, 4, new QTableWidgetItem(side));
        }
        d.MNCalcArrange->trigger();
        d.MNClose->trigger();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(stations, (QStringList{"          0.000|          0.000", "        100.000|          0.000", "|"}));
    const TGeoObj &o = w->Model().Obj();
    ASSERT_EQ(o.Count(), 2) << "the rows after the current one go";
    EXPECT_EQ(o.Point(0)->X, 500);
    EXPECT_NEAR(o.Point(1)->X, 0, 1e-3);
    EXPECT_NEAR(o.Point(1)->Y, 50, 1e-3);
    // Two nodes remain, so RowCount is 2 + 1.
    EXPECT_EQ(w->Model().RowCount, 3);
}

// On the empty input row there are no stations: the window opens empty and
// still reads, every header whole and X, Y and H wide enough for a
// coordinate typed in (seven digits and three decimals).
TEST_F(BuilderLZasTest, OpenedOnTheEmptyInputRowTheGridReads)
{
    w->Model().Row = w->Model().RowCount - 1;
    w->RefreshGrid();
    QStringList stations, unread;
    LZas([&](TLZas &d) {
        const QTableWidget *g = d.SGrid;
        for (int r = 0; r < g->rowCount(); ++r)
            stations << d.Cell(r, 1) + d.Cell(r, 2);
        const QFontMetrics fm(g->font());
        // Text padding for a cell: twice the style's focus-frame margin plus one, plus one more
        // pixel.
        const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 1;
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString header = g->horizontalHeaderItem(c)->text();
            // A column needs the larger of its header's size hint and, for columns 1, 2 and 5 (X,
            // Y and H), the width of a seven-digit, three-decimal coordinate plus the padding.
            const int need = std::max(g->horizontalHeader()->sectionSizeHint(c),
                                      c == 1 || c == 2 || c == 5 ? fm.horizontalAdvance("6200000.000") + margins : 0);
            if (g->columnWidth(c) < need)
                unread << QStringLiteral("\"%1\" %2 of %3 px").arg(header.trimmed()).arg(g->columnWidth(c)).arg(need);
        }
        d.reject();
    });
    EXPECT_EQ(stations.join(""), "") << "no stations";
    EXPECT_TRUE(unread.isEmpty()) << unread.join(" | ").toStdString();
    // Count is still the 4 entries from SetUp.
    EXPECT_EQ(w->Model().Obj().Count(), 4) << "nothing changes";
}

// On the empty input row the mean becomes the line's next node: numbered as
// a node typed there would be, it goes to the GIS as one line with the
// nodes above it.
TEST_F(BuilderLZasTest, OnTheEmptyInputRowTheMeanIsTheLinesNextNode)
{
    TGeoObj &o = w->Model().Obj();
    for (int i = 0; i < 3; ++i)
        o.Point(i)->Otmetka = MakeOtmetka(1, i + 1);
    w->Model().Row = 4;
    w->RefreshGrid();
    LZas([](TLZas &d) {
        // The input row offers no stations, so both are typed in: (0, 0) and (100, 0) with the
        // same distances as the first test.
        for (auto [row, x, distance, side] : {std::tuple{0, "0", "50", "P"}, {1, "100", "111.803", "L"}}) {
            d.SGrid->setItem(row, 1, new QTableWidgetItem(x));
            d.SGrid->setItem(row, 2, new QTableWidgetItem("0"));
            d.SGrid->setItem(row, 3, new QTableWidgetItem(distance));
            d.SGrid->setItem(row, 4, new QTableWidgetItem(side));
        }
        d.MNCalcArrange->trigger();
        d.MNClose->trigger();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_EQ(o.Count(), 4);
    ASSERT_NE(o.Point(3), nullptr);
    EXPECT_NEAR(o.Point(3)->X, 0, 1e-3);
    EXPECT_NEAR(o.Point(3)->Y, 50, 1e-3);
    EXPECT_EQ(w->DGxy->model()->index(3, 0).data().toString(), QStringLiteral("1-4"));
    SentObject sent;
    // The fixture reads the node count from the command after its tenth character: "ApplayMap14"
    // sends 4 nodes.
    EXPECT_EQ(w->Model().MapCommandAndCopy(&sent), "ApplayMap14");
    EXPECT_EQ(sent.Section, (std::vector<std::int32_t>{1, 1, 1, 1})) << "one section";

    // On a row that holds a node, its number stays.
    o.DimGeo.resize(3);
    o.DimGeo.emplace_back();
    // An unusual number on the node the mean replaces, to see that it is kept rather than
    // renumbered.
    o.Point(1)->Otmetka = MakeOtmetka(2, 7);
    w->Model().Row = 2;
    w->RefreshGrid();
    LZas([](TLZas &d) {
        for (auto [row, distance, side] : {std::tuple{0, "50", "P"}, {1, "111.803", "L"}}) {
            d.SGrid->setItem(row, 3, new QTableWidgetItem(distance));
            d.SGrid->setItem(row, 4, new QTableWidgetItem(side));
        }
        d.MNCalcArrange->trigger();
        d.MNClose->trigger();
    });
    ASSERT_EQ(o.Count(), 2);
    EXPECT_EQ(o.Point(1)->Otmetka, MakeOtmetka(2, 7));
}

TEST_F(BuilderLZasTest, LeavingWithoutResultChangesNothing)
{
    // Leaving by reject, with nothing calculated.
    LZas([](TLZas &d) { d.reject(); });
    EXPECT_EQ(w->Model().Obj().Count(), 4);
    EXPECT_EQ(w->Model().Obj().Point(1)->X, 0);
}

} // namespace
