// The network adjustment window reached through "Систему ходов".
#include "form_fixture.h"

#include "survey/tests/network_fixture.h"
#include "mainwindow/network_form.h"
#include "survey/params.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstring>

using namespace geodesy;

namespace {

// Every test shares the global drawing, so the fixture clears it on both sides of a test to keep
// one test's objects out of the next.
class NetworkFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Drawing() = DrawingState{};
        // Set after the base SetUp, so a test starts from the default parameters whatever the base
        // fixture left.
        SetDefaultParams();
    }
    void TearDown() override
    {
        // The network window is freed before the base fixture tears down the main window it was
        // opened from.
        FreeNetworkForm();
        FormTest::TearDown();
        Drawing() = DrawingState{};
        Settle();
    }
    // The main window, then the network (the main window starts with an empty drawing).
    template <class Build>
    auto OpenMain(Build build)
    {
        Open(QString());
        Params().RightAngles = true;
        Params().GeoDecimals = 4;
        return build();
    }
    // EXPECT_NE rather than ASSERT_NE, because gtest's ASSERT macros return void and this function
    // returns a pointer; callers ASSERT_TRUE the result themselves.
    TForm1 *OpenWindow()
    {
        form->Action("MNSystem")->trigger();
        TForm1 *w = NetworkForm();
        EXPECT_NE(w, nullptr);
        return w;
    }
    // visualRect gives viewport coordinates, so the point is for mouse events sent to the table's
    // viewport, not to the table.
    static QPoint CellCentre(QTableWidget *g, int row, int col)
    {
        return g->visualRect(g->model()->index(row, col)).center();
    }
    // Dereferences each header item, so every column must have one.
    static QStringList Headers(QTableWidget *g)
    {
        QStringList h;
        for (int c = 0; c < g->columnCount(); ++c)
            h << g->horizontalHeaderItem(c)->text();
        return h;
    }
};

TEST_F(NetworkFormTest, ResetCalculateAdjustThroughTheButtons)
{
    // truth maps each point name to the coordinates the adjustment should reach.
    const Truth truth = OpenMain(TwoJunctions);
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Увязка системы теодолитных ходов");
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(messages, QStringList{});
    EXPECT_EQ(w->SGAlfa->rowCount(), 6);
    EXPECT_TRUE(w->SGAlfa->isColumnHidden(ncIndex));
    EXPECT_TRUE(w->SGAlfa->isColumnHidden(ncSize));
    EXPECT_FALSE(w->SGH->isColumnHidden(ncSize));
    EXPECT_TRUE(w->BitBtn2->isEnabled());
    EXPECT_FALSE(w->BitBtn3->isEnabled()); // nothing to adjust before "Расчет"

    // "Расчет" appends computation columns to the base ones in both tables and enables "Увязка".
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{});
    EXPECT_TRUE(w->BitBtn3->isEnabled());
    const int cols = w->SGX->columnCount();
    EXPECT_GT(cols, NetworkBaseColumns);
    EXPECT_EQ(cols, w->SGAlfa->columnCount());
    EXPECT_TRUE(w->SGX->isColumnHidden(ncFirst));
    EXPECT_FALSE(w->SGX->isColumnHidden(cols - 1));

    // After "Увязка" every point of every object must lie within 2 mm of its true position.
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(Headers(w->SGAlfa).back(), "D alfa");
    EXPECT_EQ(Headers(w->SGH).back(), "dH");
    for (const auto &o : Drawing().ObjList)
        for (TGeoPoint *p : o->Records()) {
            EXPECT_NEAR(p->X, truth.at(p->Nomer.utf8()).x, 0.002);
            EXPECT_NEAR(p->Y, truth.at(p->Nomer.utf8()).y, 0.002);
        }

    // Closed and opened again: the same window, the table built anew.
    QTest::mouseClick(w->BitBtn6, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    form->Action("MNSystem")->trigger();
    EXPECT_EQ(NetworkForm(), w);
    // The table is rebuilt on reopening, so the computation columns are gone and "Увязка" is
    // disabled again.
    EXPECT_EQ(w->SGAlfa->columnCount(), NetworkBaseColumns);
    EXPECT_FALSE(w->BitBtn3->isEnabled());
}

// Everything of the drawing a command of the network may change.
struct DrawingCopy {
    // One object's copy: the pointers of its point rows, null rows included, and the values of the
    // non-null ones.
    struct Object {
        const TGeoObj *obj;
        double alfan, alfak, fb, fx, fy, fh;
        bool closed;
        uint8_t kind;
        std::vector<const TGeoPoint *> records;
        std::vector<TGeoPoint> values;
    };
    std::vector<Object> objects;

    // Copies the drawing as it is now; a null row in DimGeo is kept in records but adds nothing to
    // values.
    DrawingCopy()
    {
        for (const auto &o : Drawing().ObjList) {
            Object c{o.get(), o->Alfan, o->Alfak, o->Fb, o->Fx, o->Fy, o->Fh, o->Closed, o->Kind, {}, {}};
            for (const auto &p : o->DimGeo) {
                c.records.push_back(p.get());
                if (p)
                    c.values.push_back(*p);
            }
            objects.push_back(std::move(c));
        }
    }
    // The drawing now is as it was.
    void ExpectSame() const
    {
        // Compares a fresh copy with this one; objects must be the same instances in the same
        // order.
        const DrawingCopy now;
        ASSERT_EQ(now.objects.size(), objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            const Object &a = objects[i], &b = now.objects[i];
            EXPECT_EQ(b.obj, a.obj) << "ObjList position " << i;
            EXPECT_EQ(b.alfan, a.alfan) << i;
            EXPECT_EQ(b.alfak, a.alfak) << i;
            EXPECT_EQ(b.closed, a.closed) << i;
            EXPECT_EQ(b.kind, a.kind) << i;
            // Compared as one vector so a failure prints all four misclosures together.
            EXPECT_EQ(std::vector<double>({b.fb, b.fx, b.fy, b.fh}), std::vector<double>({a.fb, a.fx, a.fy, a.fh})) << i;
            // ASSERT returns before the value loop when the row pointers differ, so both values
            // vectors have the same length when it runs.
            ASSERT_EQ(b.records, a.records) << i;
            for (size_t k = 0; k < a.values.size(); ++k)
                EXPECT_EQ(std::memcmp(&b.values[k], &a.values[k], sizeof(TGeoPoint)), 0)
                    << "object " << i << " point " << a.values[k].Nomer.utf8();
        }
    }
};

TEST_F(NetworkFormTest, SystemOfTraversesThatFailsLeavesTheDrawingAsItWas)
{
    // A closed traverse computed from a given direction, and two traverses
    // no direction reaches, all selected.
    OpenMain([] {
        const std::vector<Station> ring = {{"1", 1000, 1000, 0}, {"2", 1100, 1050, 0}, {"3", 1150, 1200, 0},
                                           {"4", 1030, 1260, 0}, {"5", 960, 1130, 0}};
        TGeoObj *closed = Lay(ring, 30.0, Dir(ring[4], ring[0]), true);
        // The closing side, from point 5 back to point 1, gets its true length.
        closed->Point(4)->Line = std::hypot(ring[0].x - ring[4].x, ring[0].y - ring[4].y);
        // The angle at point 1 between the incoming direction reversed and the outgoing side,
        // reduced by ReduceAngle.
        closed->Point(0)->Ugol = ReduceAngle(Dir(ring[4], ring[0]) + 180.0 - Dir(ring[0], ring[1]));
        closed->Alfan = Dir(ring[4], ring[0]);
        closed->Closed = true;
        closed->Kind = okPoligon;
        Lay({{"P", 0, 0, 0}, {"p1", 40, 30, 0}, {"Q", 90, 60, 0}}, 0, NoAngle, false);
        Lay({{"R", 0, 500, 0}, {"r1", 40, 530, 0}, {"Q", 90, 60, 0}}, 0, NoAngle, false);
        return 0;
    });
    // Kept to show that a failed command has not changed the lengths of the closed traverse
    // either.
    const double perimeter = Drawing().ObjList[0]->CalcPerimetr();
    const DrawingCopy before;
    form->Action("MNSystem")->trigger();
    // A failure is reported as "E:" followed by the text and a full stop.
    EXPECT_EQ(messages, QStringList{QStringLiteral("E:%1.").arg(QString::fromUtf8(NoTieDirectionsText))});
    before.ExpectSame();
    EXPECT_EQ(Drawing().ObjList[0]->CalcPerimetr(), perimeter);
    TForm1 *w = NetworkForm();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->BitBtn2->isEnabled()); // the rows follow traverses turned round since
}

TEST_F(NetworkFormTest, CommandsThatFailLeaveTheDrawingAsItWas)
{
    // A side typed in metres too many (300 km) in the traverse between the
    // junctions, which comes last in the table: the command has changed the
    // traverses before it when the side stops it.
    const struct {
        const char *button;
        bool calculated; // "Расчет" ran before the side was typed
    } cases[] = {{"BitBtn1", false}, {"BitBtn1", true}, {"BitBtn2", true}, {"BitBtn3", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from nothing: the network window and the main form are deleted, the
        // drawing and messages cleared, and OpenMain opens a new main window.
        FreeNetworkForm();
        delete form.data();
        Drawing() = DrawingState{};
        messages.clear();
        OpenMain([] {
            const Truth t = TwoJunctions();
            // Misclosures at the junctions, so that every traverse moves.
            Drawing().ObjList[1]->Point(1)->Ugol += 30.0 / 3600;
            Drawing().ObjList[4]->Point(1)->Ugol += 20.0 / 3600;
            return t;
        });
        TForm1 *w = OpenWindow();
        ASSERT_TRUE(w);
        if (c.calculated)
            QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
        ASSERT_EQ(messages, QStringList{});
        // The link between the junctions is the traverse with four points; the loop keeps the last
        // one found.
        TGeoObj *link = nullptr;
        for (const auto &o : Drawing().ObjList)
            if (o->Count() == 4)
                link = o.get();
        ASSERT_TRUE(link);
        ASSERT_EQ(w->Table.Rows.back().Obj, link);
        // 300000 m, the 300 km side that stops the command.
        link->Point(1)->Line = 300000.0;
        const DrawingCopy before;
        QTest::mouseClick(w->findChild<QPushButton *>(QString::fromLatin1(c.button)), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("E:")) << messages[0].toStdString();
        before.ExpectSame();
        // "Увязка" only after a complete "Расчет".
        EXPECT_EQ(w->BitBtn3->isEnabled(), std::string(c.button) == "BitBtn3");
    }
}

// The weights traced: a three-point traverse gives 1/3, shown as 0.333333333333333. The sides sum
// to 1563.9099999999999, which at fifteen significant digits is 1563.91000000000 and shows as
// 1563.91 without the trailing zeros. 1000 / 1563.91 gives 0.639422984698608.
TEST_F(NetworkFormTest, NumbersShowFifteenDigits)
{
    // The weight of a three-point traverse and the lengths of sides
    // 1000.1 + 563.81 (1563.9099999999999 as a double).
    TGeoObj *c = nullptr;
    OpenMain([&c] {
        const Truth t = OneJunction();
        c = Drawing().ObjList[2].get();
        c->Point(0)->Line = 1000.1;
        c->Point(1)->Line = 563.81;
        return t;
    });
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    ASSERT_EQ(w->Table.Rows[0].Obj, c);
    EXPECT_EQ(w->SGAlfa->item(0, ncWeight)->text(), "0.333333333333333");
    EXPECT_EQ(w->SGX->item(0, ncSize)->text(), "1563.91");
    EXPECT_EQ(w->SGX->item(0, ncWeight)->text(), "0.639422984698608");
}

TEST_F(NetworkFormTest, TieModeMarksByDoubleClick)
{
    OpenMain(OneJunction);
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    // Turning tie mode on switches to the direction tab. While it is on, "BitBtn1" is refused.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->SGAlfa);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"E:Выйдите из режима привязки."});

    QWidget *vp = w->SGAlfa->viewport();
    // A double click: a click, then the second press as a double click.
    QTest::mouseClick(vp, Qt::LeftButton, {}, CellCentre(w->SGAlfa, 0, ncStart));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, CellCentre(w->SGAlfa, 0, ncStart));
    // A marked start cell turns red; the others stay black.
    EXPECT_EQ(w->SGAlfa->item(0, ncStart)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w->SGAlfa->item(1, ncStart)->foreground().color(), QColor(Qt::black));
    TGeoObj *kept = w->Table.Rows[0].Obj;

    messages.clear();
    // Leaving tie mode keeps a direction only on the traverse that was marked, so only that one
    // has a positive Alfan.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    for (const auto &o : Drawing().ObjList)
        EXPECT_EQ(o->Alfan > 0.0, o.get() == kept);
    EXPECT_EQ(w->SGAlfa->rowCount(), 5); // one tie row, two traverses both ways
}

TEST_F(NetworkFormTest, PopupShowsTheComputationColumns)
{
    OpenMain(OneJunction);
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    w->PageControl1->setCurrentWidget(w->SGX);
    QWidget *vp = w->SGX->viewport();
    // QTest has no context-menu helper, so the event is built and sent to the viewport by hand.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), vp->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(vp, &click);
    ASSERT_TRUE(w->PopupMenu1->isVisible());
    // Clicked at the centre of the action's rectangle in the menu, as a user would click it.
    QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {}, w->PopupMenu1->actionGeometry(w->MNSeqwensed).center());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->SGAlfa);
    for (int c : {ncSize, ncWeight, ncInverse})
        EXPECT_FALSE(w->SGAlfa->isColumnHidden(c)) << c;
    EXPECT_EQ(w->SGAlfa->horizontalHeaderItem(ncSize)->text(), "точек");
}

TEST_F(NetworkFormTest, MissingAngleDialog)
{
    OpenMain(OneJunction);
    // A zero angle at the first point of the traverse starting at "A" is what makes the network
    // ask for missing angles.
    for (const auto &o : Drawing().ObjList)
        if (o->Point(0)->Nomer.utf8() == "A")
            o->Point(0)->Ugol = 0.0;
    QString asked;
    // trigger() does not return while the modal dialog is open, so a zero-delay timer runs this
    // lambda inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        asked = dialog->windowTitle();
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("SGError"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->item(0, 0)->text(), "A - K Точка A");
        grid->setCurrentCell(0, 1);
        // Typing 9 opens the cell editor holding "9". The keys below extend it to "90.00.00",
        // which is stored as 90 degrees.
        QTest::keyClick(grid, Qt::Key_9);
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, QStringLiteral("0.00.00"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    form->Action("MNSystem")->trigger();
    EXPECT_EQ(asked, "Недостающие углы");
    for (const auto &o : Drawing().ObjList) {
        if (o->Point(0)->Nomer.utf8() == "A") {
            EXPECT_DOUBLE_EQ(o->Point(0)->Ugol, 90.0);
        }
    }
}

TEST_F(NetworkFormTest, LimitOfApproximations)
{
    OpenMain(OneJunction);
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->UpDown1->value(), 30);
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("UpDown1"));
        ASSERT_TRUE(spin);
        // Forty presses down from 30 would pass zero, but the spin box stops at 2.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(spin, Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    // "BitBtn5" opens the dialog, which the timer above fills in and confirms.
    QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
    EXPECT_EQ(w->UpDown1->value(), 2);
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    // With two approximations "Расчет" stops early and reports it as information, not as an error.
    // Only one computation column is added to each table.
    EXPECT_EQ(messages, QStringList{"I:Исчерпан лимит приближений"});
    EXPECT_EQ(w->SGAlfa->columnCount(), NetworkBaseColumns + 1);
    EXPECT_EQ(w->SGX->columnCount(), NetworkBaseColumns + 1);
}

} // namespace
