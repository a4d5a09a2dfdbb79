// The base-point catalogue and the point table's pop-up menu, driven as the
// user drives them: clicks on the buttons, a right click on the table, the
// menu's items clicked, the modal windows answered from the event loop.
#include "platform/testing/recording_presenter.h"
#include "mainwindow/base_form.h"
#include "mainwindow/browser.h"
#include "mainwindow/katalog.h"
#include "point_table_menu.h"

#include "platform/command.h"
#include "platform/cp1251.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using namespace geodesy;

namespace {

// Runs the platform's pending idle actions, then sends DeferredDelete events explicitly, since
// processEvents alone does not deliver them. Windows closed with deleteLater are therefore gone
// when this returns.
void Idle()
{
    plat::RunPendingIdleActions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs `step` on the modal window of type W once it is open (the menu that
// opens it may come first).
template <typename W>
void WhenModal(std::function<void(W &)> step, int tries = 200)
{
    // Polls every 10 ms, up to 200 times, for an active modal widget of type W. The step runs
    // inside that window's own event loop, because the caller is then blocked in the command that
    // opened it. Each retry schedules a fresh timer with one try fewer, and running out records a
    // failure instead of hanging.
    QTimer::singleShot(10, [step, tries] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget()))
            step(*w);
        else if (tries > 0)
            WhenModal(step, tries - 1);
        else
            ADD_FAILURE() << "no modal window";
    });
}

class KatalogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList log;
    std::string path;

    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Columns() = CatalogueColumns{};
        Columns().SetDefaultFields();
        // The catalogue file is looked for under XDG_DATA_HOME. Pointing that at the temporary
        // folder makes every test start with no file and keeps the user's own catalogue out of
        // reach.
        setenv("XDG_DATA_HOME", dir.path().toUtf8().constData(), 1);
        path = dir.path().toStdString() + "/geodesy/Katalog.txt";
        // Messages are collected in log as a type letter, a colon and the text, for example I: for
        // information and E: for errors.
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&log));
    }
    void TearDown() override
    {
        Drawing() = DrawingState{};
        // Idle runs after the drawing is cleared, so anything left for deferred deletion is
        // deleted before the environment and presenter are reset.
        Idle();
        unsetenv("XDG_DATA_HOME");
        plat::SetMessagePresenter(nullptr);
    }

    // The file on disk is CP1251, while tests write and compare UTF-8, so the text is converted at
    // this boundary.
    void WriteFile(std::string_view utf8)
    {
        std::filesystem::create_directories(dir.path().toStdString() + "/geodesy");
        std::ofstream(path, std::ios::binary) << plat::Utf8ToCp1251(utf8);
    }
    std::string FileText() const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return plat::Cp1251ToUtf8(s.str());
    }

    static QString Cell(const TKatalog &k, int row, int col)
    {
        const QTableWidgetItem *i = k.Kat->item(row, col);
        return i ? i->text() : QString();
    }
    // Selects rows first..last of the catalogue as a drag over the name column would.
    static void SelectRows(TKatalog &k, int first, int last)
    {
        k.Kat->setCurrentCell(first, 0);
        k.Kat->setRangeSelected(QTableWidgetSelectionRange(first, 0, last, 3), true);
    }

    static TGeoObj *Object(std::vector<std::optional<std::pair<double, double>>> pts, const char *prefix = "P")
    {
        TGeoObj *o = Drawing().NewObject(true);
        int n = 0;
        for (const auto &xy : pts) {
            ++n;
            // An empty optional adds an empty slot rather than a point. The slot still takes a
            // number, so {p, nullopt, p} is named P1, _, P3.
            if (!xy) {
                o->DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o->AddPoint();
            p->X = xy->first;
            p->Y = xy->second;
            p->Nomer.setBytes(prefix + std::to_string(n));
        }
        return o;
    }
    static std::string Names(const TGeoObj &o)
    {
        std::string s;
        // Each slot's name is followed by a space, with _ for an empty slot.
        for (const auto &p : o.DimGeo)
            s += (p ? p->Nomer.utf8() : std::string("_")) + " ";
        return s;
    }

    // A point table of the object, shown, its current row `row`.
    static TBrowser *Table(TGeoObj *obj, int row)
    {
        Drawing().ActiveObj = obj;
        auto *t = new TBrowser(nullptr);
        t->show();
        Idle();
        QWidget *vp = t->Grid()->viewport();
        // A click at the centre of the row's first cell makes that row current, as a user would.
        QTest::mouseClick(vp, Qt::LeftButton, {}, t->Grid()->visualRect(t->Model()->index(row, 0)).center());
        EXPECT_EQ(t->CurrentRow(), row);
        return t;
    }

};

TEST_F(KatalogTest, AMissingFileIsCreatedAndShowsOneEmptyRow)
{
    TKatalog k;
    // With no file in the data folder, opening the form creates one and shows a single empty row.
    k.FormCreate();
    EXPECT_EQ(k.KatalogPath, path);
    EXPECT_EQ(k.Kat->rowCount(), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(k.windowTitle(), QStringLiteral("Каталог координат базовых точек"));
    EXPECT_EQ(k.Kat->columnWidth(0), 108);
    EXPECT_EQ(k.Kat->columnWidth(3), 60);
}

TEST_F(KatalogTest, FromTheProjectThenWriteThenReadAgain)
{
    TGeoObj *a = Object({{{100.5, 200.25}}, {{300, 400}}}, "A");
    TGeoObj *b = Object({{{1, 2}}}, "B");
    TGeoObj *passive = Object({{{7, 7}}}, "C");
    a->State = stPoints;
    a->Point(1)->Selected = 1;
    a->Point(1)->Otmetka = 150.5f;
    b->State = stObject;
    b->Point(0)->Selected = 1;
    passive->Point(0)->Selected = 1; // its object is not selected
    a->Point(1)->Nomer.setBytes(" A2 ");

    TKatalog k;
    k.FormCreate();
    // Button3 takes the selected points of selected objects. Object a, in stPoints, gives only its
    // selected point, b gives its one selected point, and the unselected object gives nothing. The
    // name " A2 " is trimmed, coordinates get three decimals and a missing height shows as 0.000.
    QTest::mouseClick(k.Button3, Qt::LeftButton);
    ASSERT_EQ(k.Kat->rowCount(), 2);
    EXPECT_EQ(k.RowCells(0), (katalog::Row{"A2", "300.000", "400.000", "150.500"}));
    EXPECT_EQ(k.RowCells(1), (katalog::Row{"B1", "1.000", "2.000", "0.000"}));
    EXPECT_EQ(k.Kat->currentRow(), 1);

    QTest::mouseClick(k.Button2, Qt::LeftButton);
    // Each row is written as four fields, each ended by a tab, and then a CRLF.
    EXPECT_EQ(FileText(), "A2\t300.000\t400.000\t150.500\t\r\nB1\t1.000\t2.000\t0.000\t\r\n");
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

    TKatalog again;
    again.FormCreate();
    // The two rows read back, plus one empty row at the end as after a missing file.
    EXPECT_EQ(again.Kat->rowCount(), 3);
    EXPECT_EQ(again.RowCells(1), k.RowCells(1));
}

TEST_F(KatalogTest, DeleteAMiddleRowThenWrite)
{
    // Fields are split by blanks or tabs and use a comma for decimals. When read in, the comma
    // becomes a point, and each value keeps its own digits rather than three decimals.
    WriteFile("П1 1000,5\t2000,25 150\r\nП2 1 2 3\r\nП3 4 5 6\r\n");
    TKatalog k;
    k.FormCreate();
    ASSERT_EQ(k.Kat->rowCount(), 4);
    EXPECT_EQ(k.RowCells(0), (katalog::Row{"П1", "1000.5", "2000.25", "150"}));
    SelectRows(k, 1, 1);
    QTest::mouseClick(k.Button5, Qt::LeftButton);
    EXPECT_EQ(k.Kat->rowCount(), 4); // the row stays, empty
    QTest::mouseClick(k.Button2, Qt::LeftButton);
    // Writing skips the emptied row, so the rows after it close up.
    EXPECT_EQ(FileText(), "П1\t1000.5\t2000.25\t150\t\r\nП3\t4\t5\t6\t\r\n");
}

TEST_F(KatalogTest, ARowThatWouldReadBackShiftedIsWrittenWithAWarning)
{
    TKatalog k;
    k.FormCreate();
    // A blank in the name would split it into two fields when read back, so the row is still
    // written but with an information message.
    k.SetRowCells(0, {"П 1", "1", "2", "3"});
    QTest::mouseClick(k.Button2, Qt::LeftButton);
    EXPECT_EQ(FileText(), "П 1\t1\t2\t3\t\r\n");
    EXPECT_EQ(log, QStringList{"I:Строка будет прочитана неверно: пробел в имени или пустое значение Y"});
}

TEST_F(KatalogTest, AFileThatCannotBeWrittenKeepsTheGrid)
{
    TKatalog k;
    k.FormCreate();
    k.SetRowCells(0, {"П1", "1", "2", "3"});
    // A read-only file makes the write fail. The error is reported once, and the grid keeps what
    // was typed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    QTest::mouseClick(k.Button2, Qt::LeftButton);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("E:")) << log[0].toStdString();
    EXPECT_EQ(k.RowCells(0)[0], "П1");
}

TEST_F(KatalogTest, SearchInTheCurrentColumn)
{
    WriteFile("П1 1 1 1\r\nП125 2 2 2\r\nп12 3 3 3\r\n");
    TKatalog k;
    k.FormCreate();
    k.show();
    // The search runs in column 0. Since "12" appears in "П125" and "п12", the first such row, 1,
    // becomes current.
    QTest::keyClicks(k.Edit1, "12");
    EXPECT_EQ(k.Kat->currentRow(), 1);
    QTest::keyClick(k.Edit1, Qt::Key_Backspace);
    QTest::keyClick(k.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(k.Kat->currentRow(), 0);
    QTest::keyClicks(k.Edit1, "3");
    EXPECT_EQ(k.Kat->currentRow(), 0); // no name holds it
    // Another column empties the search and keeps the row clicked.
    QWidget *vp = k.Kat->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, k.Kat->visualItemRect(k.Kat->item(2, 1)).center());
    EXPECT_EQ(k.Edit1->text(), QString());
    EXPECT_EQ(k.Kat->currentRow(), 2);
    // After the click the search runs in column 1, where the value 2 is in row 1.
    QTest::keyClicks(k.Edit1, "2");
    EXPECT_EQ(k.Kat->currentRow(), 1);
}

TEST_F(KatalogTest, IntoTheProjectWithoutAnOwnerMakesSinglePointObjects)
{
    WriteFile("П1 10 20 30\r\nnoY 5\r\nП2 1 2\r\n");
    TKatalog k;
    k.FormCreate();
    SelectRows(k, 0, 2);
    // The line without a Y is left out. With no point table to receive them, each of the other
    // rows becomes an object of its own with one point.
    QTest::mouseClick(k.Button4, Qt::LeftButton);
    ASSERT_EQ(Drawing().ObjList.size(), 2u);
    const TGeoPoint &p = *Drawing().ObjList[0]->Point(0);
    EXPECT_EQ(p.Nomer.utf8(), "П1");
    EXPECT_EQ(p.X, 10);
    EXPECT_EQ(p.Y, 20);
    EXPECT_EQ(p.Otmetka, 30);
    EXPECT_EQ(Drawing().ObjList[1]->Point(0)->Nomer.utf8(), "П2");
}

TEST_F(KatalogTest, IntoTheProjectFromAPointTableGoesBeforeItsCurrentPoint)
{
    WriteFile("K1 1 1 1\r\nK2 2 2 2\r\nK3 3 3 3\r\n");
    TGeoObj *o = Object({{{0, 0}}, {{10, 0}}, {{20, 0}}});
    TBrowser *t = Table(o, 1);
    // The catalogue opens modally from the table's menu, so its buttons are pressed from inside
    // its own event loop.
    WhenModal<TKatalog>([](TKatalog &k) {
        SelectRows(k, 0, 2);
        QTest::mouseClick(k.Button4, Qt::LeftButton);
        k.close();
    });
    ChooseInTable(*t, t->MNKatalog);
    // The three catalogue points land before the current point P2, in the reverse of their row
    // order.
    EXPECT_EQ(Names(*o), "P1 K3 K2 K1 P2 P3 ");
    EXPECT_EQ(t->Model()->rowCount(), 6);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

TEST_F(KatalogTest, FromTheProjectWithAPointTableTakesTheParkedSelection)
{
    TGeoObj *o = Object({{{0, 0}}, {{10, 0}}});
    o->State = stPoints;
    o->Point(1)->Selected = 1;
    TBrowser *t = Table(o, 0);
    t->FormActivate(); // the table parks the plan selection in Mark
    ASSERT_EQ(o->Point(1)->Mark, 1);
    WhenModal<TKatalog>([](TKatalog &k) {
        // Opened from a table, the catalogue takes the points marked in Mark, here only P2, in
        // place of its single empty row.
        QTest::mouseClick(k.Button3, Qt::LeftButton);
        EXPECT_EQ(k.RowCells(0)[0], "P2");
        EXPECT_EQ(k.Kat->rowCount(), 1);
        k.close();
    });
    ChooseInTable(*t, t->MNKatalog);
}

TEST_F(KatalogTest, TheMenuHoldsTheFifteenCommandsInOrder)
{
    TBrowser *t = Table(Object({{{0, 0}}, {{0, 100}}}), 0);
    // An editor is open in the current cell, and the right click must still bring up the table's
    // own fifteen-item menu.
    t->EditorOn();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(t->Grid()->viewport()->childAt(
        t->Grid()->visualRect(t->Grid()->currentIndex()).center())));
    QStringList captions;
    RightClickTable(*t, [&](QMenu &menu) {
        for (QAction *a : menu.actions())
            captions << a->text();
    });
    EXPECT_EQ(captions, (QStringList{"Базисные значения", "Каталог базовых точек", "Расчитать Дир.угол",
                                     "Изменить углы", "Реверс координат", "Превышения по линиям",
                                     "Превышения по проложениям", "Горизонтальные проложения",
                                     "Изменить значения", "Обновить графику", "Показать объект",
                                     "Закрыть браузер", "Сделать точку первой", "Переномеровать",
                                     "Округлить координаты"}));
}

TEST_F(KatalogTest, DirAngleIsOfferedOnARecordNearAnEnd)
{
    struct Case {
        std::vector<std::optional<std::pair<double, double>>> pts;
        int row;
        bool enabled;
    };
    const std::pair<double, double> p{1, 1};
    // With six records, the command is offered on the first two and the last two rows only. With
    // fewer than two records it is never offered.
    const Case cases[] = {
        {{p, p, p, p, p, p}, 0, true},
        {{p, p, p, p, p, p}, 1, true},
        {{p, p, p, p, p, p}, 2, false},
        {{p, p, p, p, p, p}, 3, false},
        {{p, p, p, p, p, p}, 4, true},
        {{p, p, p, p, p, p}, 5, true},
        {{p, std::nullopt}, 0, false}, // two entries, one record
        {{p, std::nullopt, p}, 1, false}, // an empty row
        {{p}, 0, false},
    };
    for (const Case &c : cases) {
        Drawing() = DrawingState{};
        Idle();
        TBrowser *t = Table(Object(c.pts), c.row);
        // Starting from the opposite value makes a menu that never opened fail the case.
        bool enabled = !c.enabled;
        RightClickTable(*t, [&](QMenu &) { enabled = t->MNDirUgol->isEnabled(); });
        EXPECT_EQ(enabled, c.enabled) << c.pts.size() << " entries, row " << c.row;
    }
}

TEST_F(KatalogTest, DirAngleFromTheSecondRowTakesTheFirstPointOut)
{
    TGeoObj *o = Object({{{0, 0}}, {{0, 100}}, {{50, 100}}, {{50, 200}}});
    TBrowser *t = Table(o, 1);
    ChooseInTable(*t, t->MNDirUgol);
    // 90 degrees is the direction of a change of 0 in X and 100 in Y, as from P1 to P2.
    EXPECT_DOUBLE_EQ(o->Alfan, 90);
    EXPECT_EQ(Names(*o), "P2 P3 P4 ");
    EXPECT_EQ(t->Model()->rowCount(), 3);
}

TEST_F(KatalogTest, CommandsOnTheRecordsFixTheRows)
{
    TGeoObj *o = Object({{{0.125, 0.375}}, std::nullopt, {{2, 3}}});
    o->Closed = true;
    o->Point(0)->Ugol = 90;
    TBrowser *t = Table(o, 0);

    ChooseInTable(*t, t->MNUnvert);
    // The angle is taken from 360, so here 90 becomes 270.
    EXPECT_EQ(o->Point(0)->Ugol, 270);
    ChooseInTable(*t, t->MNRenum);
    // Points are renumbered by position, with the empty slot counted, which gives 1 _ 3.
    EXPECT_EQ(Names(*o), "1 _ 3 ");
    ChooseInTable(*t, t->MNRound);
    // Rounding to two decimals gives 0.12 and 0.38.
    EXPECT_DOUBLE_EQ(o->Point(0)->X, 0.12);
    EXPECT_DOUBLE_EQ(o->Point(0)->Y, 0.38);
    ChooseInTable(*t, t->MNRevers);
    // Reversing drops the empty slot, so the table shrinks to two rows.
    EXPECT_EQ(Names(*o), "3 1 ");
    EXPECT_EQ(t->Model()->rowCount(), 2);
    t->MoveTo(0, 1);
    // The record made current by MoveTo is put first, turning 3 1 into 1 3.
    ChooseInTable(*t, t->MNFirstActive);
    EXPECT_EQ(Names(*o), "1 3 ");
}

TEST_F(KatalogTest, ChangeValuesOnTheSelectedCells)
{
    TGeoObj *o = Object({{{1, 2}}, {{3, 4}}, std::nullopt});
    TBrowser *t = Table(o, 0);
    const int xCol = 4; // columns 0, 1, 3, 5, 10, 11 by default
    ASSERT_EQ(t->Fields()[xCol]->Index, 10);
    const auto selectXY = [t] {
        t->Grid()->setCurrentIndex(t->Model()->index(0, xCol));
        // X and Y of all three rows are selected, the empty third row included.
        t->Grid()->selectionModel()->select(
            QItemSelection(t->Model()->index(0, xCol), t->Model()->index(2, xCol + 1)),
            QItemSelectionModel::ClearAndSelect);
    };
    selectXY();

    // OK without an operation changes nothing.
    WhenModal<QDialog>([](QDialog &d) { d.accept(); });
    ChooseInTable(*t, t->MNChange);
    EXPECT_EQ(o->Point(0)->X, 1);

    selectXY();
    WhenModal<QDialog>([t](QDialog &d) {
        // SpeedButton3 picks multiplication, shown as * in Edit1. The factor "2,5", with a comma,
        // turns X 1 and 3 into 2.5 and 7.5, and Y 2 and 4 into 5 and 10.
        QTest::mouseClick(t->SpeedButton3, Qt::LeftButton);
        EXPECT_TRUE(t->EDChange->isVisible());
        EXPECT_EQ(t->Edit1->text(), "*");
        QTest::keyClicks(t->EDChange, "2,5");
        d.accept();
    });
    ChooseInTable(*t, t->MNChange);
    EXPECT_EQ(o->Point(0)->X, 2.5);
    EXPECT_EQ(o->Point(0)->Y, 5);
    EXPECT_EQ(o->Point(1)->X, 7.5);
    EXPECT_EQ(o->Point(1)->Y, 10);
    EXPECT_FALSE(t->Edit1->isVisible());
}

TEST_F(KatalogTest, BaseValuesTakeOnlyAWholeNumberOfSetUps)
{
    TGeoObj *o = Object({{{1, 2}}, {{3, 4}}});
    o->Stativ = 4;
    TBrowser *t = Table(o, 0);
    // A fraction and a non-number are both refused and leave Stativ at 4; the whole number 7 is
    // taken.
    for (const char *text : {"2.5", "x"}) {
        WhenModal<TBaseForm>([text](TBaseForm &f) {
            f.EDStativ->setText(QString::fromUtf8(text));
            f.accept();
        });
        ChooseInTable(*t, t->MNStart);
        EXPECT_EQ(o->Stativ, 4) << text;
    }
    WhenModal<TBaseForm>([](TBaseForm &f) {
        f.EDStativ->setText("7");
        f.accept();
    });
    ChooseInTable(*t, t->MNStart);
    EXPECT_EQ(o->Stativ, 7);
}

TEST_F(KatalogTest, CloseBrowserClosesAfterItsCommand)
{
    TGeoObj *o = Object({{{1, 2}}});
    QPointer<TBrowser> t = Table(o, 0);
    ChooseInTable(*t, t->MNCloseBrowser);
    // The browser is only gone after Idle runs the deferred deletes, and its object's Browser
    // pointer is cleared with it.
    Idle();
    EXPECT_TRUE(t.isNull());
    EXPECT_EQ(o->Browser, nullptr);
}

} // namespace
