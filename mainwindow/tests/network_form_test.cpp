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

namespace {

class NetworkFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override
    {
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
    TForm1 *OpenWindow()
    {
        form->Action("MNSystem")->trigger();
        TForm1 *w = NetworkForm();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static QPoint CellCentre(QTableWidget *g, int row, int col)
    {
        return g->visualRect(g->model()->index(row, col)).center();
    }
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

    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{});
    EXPECT_TRUE(w->BitBtn3->isEnabled());
    const int cols = w->SGX->columnCount();
    EXPECT_GT(cols, NetworkBaseColumns);
    EXPECT_EQ(cols, w->SGAlfa->columnCount());
    EXPECT_TRUE(w->SGX->isColumnHidden(ncFirst));
    EXPECT_FALSE(w->SGX->isColumnHidden(cols - 1));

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
    EXPECT_EQ(w->SGAlfa->columnCount(), NetworkBaseColumns);
    EXPECT_FALSE(w->BitBtn3->isEnabled());
}

TEST_F(NetworkFormTest, TieModeMarksByDoubleClick)
{
    OpenMain(OneJunction);
    TForm1 *w = OpenWindow();
    ASSERT_TRUE(w);
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->SGAlfa);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"E:Выйдите из режима привязки."});

    QWidget *vp = w->SGAlfa->viewport();
    // A double click: a click, then the second press as a double click.
    QTest::mouseClick(vp, Qt::LeftButton, {}, CellCentre(w->SGAlfa, 0, ncStart));
    QTest::mouseDClick(vp, Qt::LeftButton, {}, CellCentre(w->SGAlfa, 0, ncStart));
    EXPECT_EQ(w->SGAlfa->item(0, ncStart)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(w->SGAlfa->item(1, ncStart)->foreground().color(), QColor(Qt::black));
    TGeoObj *kept = w->Table.Rows[0].Obj;

    messages.clear();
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
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), vp->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(vp, &click);
    ASSERT_TRUE(w->PopupMenu1->isVisible());
    QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {}, w->PopupMenu1->actionGeometry(w->MNSeqwensed).center());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->SGAlfa);
    for (int c : {ncSize, ncWeight, ncInverse})
        EXPECT_FALSE(w->SGAlfa->isColumnHidden(c)) << c;
    EXPECT_EQ(w->SGAlfa->horizontalHeaderItem(ncSize)->text(), "точек");
}

TEST_F(NetworkFormTest, MissingAngleDialog)
{
    OpenMain(OneJunction);
    for (const auto &o : Drawing().ObjList)
        if (o->Point(0)->Nomer.utf8() == "A")
            o->Point(0)->Ugol = 0.0;
    QString asked;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        asked = dialog->windowTitle();
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("SGError"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->item(0, 0)->text(), "A - K Точка A");
        grid->setCurrentCell(0, 1);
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
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(spin, Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    QTest::mouseClick(w->BitBtn5, Qt::LeftButton);
    EXPECT_EQ(w->UpDown1->value(), 2);
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"I:Исчерпан лимит приближений"});
    EXPECT_EQ(w->SGAlfa->columnCount(), NetworkBaseColumns + 1);
    EXPECT_EQ(w->SGX->columnCount(), NetworkBaseColumns + 1);
}

} // namespace
