/*
 * Drives the right-of-way strip window as a user would, with clicks and keys on its grid of
 * pickets and offsets, typing into its edits and clicks on its buttons. Each test then checks cell
 * texts, the current cell, the messages the recording presenter caught and the objects added to
 * the shared drawing. The fixture resets the drawing and installs the presenter before it opens a
 * fresh window, and after the test it clears both along with the file choosers. That way the
 * object counts and message lists of one test start empty and never carry over to the next.
 */
#include "shared_windows/otvod_form.h"
#include "survey/geo_object.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class OtvodTest : public ::testing::Test {
protected:
    QStringList messages;
    std::unique_ptr<TOtvod> dialog;

    void SetUp() override
    {
        // The drawing is shared state, so it is emptied first; tests rely on this, for example a
        // refused OK expects exactly the one object made by Line.
        Drawing() = DrawingState{};
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
        Open();
    }
    void TearDown() override
    {
        dialog.reset();
        TOtvod::SetFileChoosers(nullptr, nullptr);
        plat::SetMessagePresenter(nullptr);
        Drawing() = DrawingState{};
    }
    // Replaces any window already open; the record size sets the byte length of the table file,
    // which the file test checks as two records for a one-row table.
    void Open(int recordSize = OtvodRecordSizeMain)
    {
        dialog = std::make_unique<TOtvod>(recordSize);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // The active object: a line due north from the origin.
    static void Line(double length)
    {
        // Two points: the first stays at the origin and the second gets X = length; becoming the
        // active object is what OK builds from and what gives Edit2 its length.
        TGeoObj *obj = Drawing().NewObject(true);
        obj->AddPoint();
        obj->AddPoint()->X = length;
        Drawing().ActiveObj = obj;
    }

    QTableWidget *Grid() const { return dialog->SGxy; }
    void ClickCell(int row, int col, bool twice = false)
    {
        const QRect r = Grid()->visualRect(Grid()->model()->index(row, col));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, r.center());
        // The double click lands on the cell the single click just selected; the mark column
        // toggles on it.
        if (twice)
            QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Types into the current cell, which opens its editor, and ends with Enter.
    void TypeCell(const QString &text)
    {
        // The first character goes to the grid, which opens the cell editor; the rest goes to
        // whatever widget then has focus, and the assertion fails if no editor took it.
        TypeText(Grid(), text.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, Grid());
        TypeText(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits through a queued call
    }
    void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Grid(), Qt::Key(key), mods); }
    static void Type(QLineEdit *edit, const QString &text)
    {
        // Ctrl+A and Delete empty the edit before typing, and taking focus here is what makes the
        // previously focused edit run its leave check.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QStringList Column(int col) const
    {
        QStringList c;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            c << dialog->Cell(r, col);
        return c;
    }
    std::pair<int, int> Current() const { return {Grid()->currentRow(), Grid()->currentColumn()}; }
};

TEST_F(OtvodTest, LayoutAndStart)
{
    EXPECT_EQ(dialog->windowTitle(), "Построение полосы отвода");
    QStringList heads;
    for (int c = 0; c < Grid()->columnCount(); ++c)
        heads << Grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, (QStringList{"пикеты", "слева", "справа", "-", "теория"}));
    EXPECT_EQ(Column(0), QStringList{"пк"});
    EXPECT_EQ(dialog->Edit4->text(), "100");
    EXPECT_EQ(dialog->Edit3->toolTip(), "Черз это значение можно вычисляеть пикетаж");
    EXPECT_EQ(dialog->Edit5->toolTip(), "Абсолютное удаление начала объекта от начала отсчета");
    EXPECT_TRUE(dialog->RBObject->isChecked());
    EXPECT_EQ(dialog->RBPiket->toolTip(), "Построение пикетов");
    EXPECT_TRUE(dialog->CBSplane->isChecked());
    EXPECT_EQ(dialog->CBSplane->toolTip(), "Удаление точек, лежащих на одной прямой");
    EXPECT_TRUE(dialog->BitBtn1->isDefault());
}

TEST_F(OtvodTest, LeavingTheEditsFixesCommasAndCountAndStepEmptyEachOther)
{
    // "12,5" is fixed to "12.5" only when Edit1 loses focus, which happens when the next call
    // focuses Edit3.
    Type(dialog->Edit1, "12,5");
    Type(dialog->Edit3, "5");
    EXPECT_EQ(dialog->Edit1->text(), "12.5");
    // Focus leaving Edit3 with a count of 5 empties the step in Edit4.
    Type(dialog->Edit1, "0");
    EXPECT_EQ(dialog->Edit4->text(), "") << "a count derives the step";
    Type(dialog->Edit4, "2,5");
    Type(dialog->Edit5, "");
    EXPECT_EQ(dialog->Edit4->text(), "2.5");
    EXPECT_EQ(dialog->Edit3->text(), "") << "a step derives the count";
    // A count of 0 is checked when Edit1 takes focus next, and it leaves the step 2.5 untouched.
    Type(dialog->Edit3, "0");
    Type(dialog->Edit1, "");
    EXPECT_EQ(dialog->Edit4->text(), "2.5") << "a zero count leaves the step";
}

TEST_F(OtvodTest, EnterWalksTheCellsAndAddsRows)
{
    ClickCell(0, 0);
    // The picket column keeps its "пк" prefix: typing "1+50" gives "пк1+50", and Enter moves on to
    // column 1.
    TypeCell("1+50");
    EXPECT_EQ(dialog->Cell(0, 0), "пк1+50");
    EXPECT_EQ(Current(), std::make_pair(0, 1));
    TypeCell("10");
    TypeCell("15");
    // Two typed cells have moved the cursor to column 3; a bare Enter goes on to column 4, and the
    // next one wraps into a new row.
    Key(Qt::Key_Return);
    EXPECT_EQ(Current(), std::make_pair(0, 4));
    Key(Qt::Key_Return);
    EXPECT_EQ(Current(), std::make_pair(1, 0)) << "from the last column to a new row";
    EXPECT_EQ(Column(0), (QStringList{"пк1+50", "пк"}));
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->rowCount(), 3) << "Down on the last row adds one";
    EXPECT_EQ(Current(), std::make_pair(2, 0));
    EXPECT_EQ(Column(1), (QStringList{"10", "", ""}));
}

TEST_F(OtvodTest, RowsAreInsertedAndDeletedWithTheKeys)
{
    ClickCell(0, 0);
    // Ctrl+Insert on a first row that has no picket typed is refused with an input error that
    // counts rows from 1.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(messages, QStringList{"Ошибка ввода в строке 1."});
    messages.clear();

    TypeCell("0");
    // Four bare Enters walk from column 1 through column 4 and into a new row, so "2" lands in row
    // 1, column 0.
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    TypeCell("2");
    ClickCell(0, 0);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Column(0), (QStringList{"пк0", "пк2"})) << "nothing is inserted before the first row";
    ClickCell(1, 0);
    Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Column(0), (QStringList{"пк0", "пк", "пк2"}));
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    ClickCell(2, 0);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Column(0), (QStringList{"пк0", "пк"}));
    EXPECT_EQ(Current(), std::make_pair(1, 0)) << "the last row deleted: the row above";
    // The first Ctrl+Delete removes row 1; the second finds a single row left and empties it
    // instead of removing it.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Column(0), QStringList{""}) << "the only row is emptied";
}

TEST_F(OtvodTest, EscapeRestoresTheCellAndADoubleClickTogglesTheMark)
{
    ClickCell(0, 1);
    TypeCell("10");
    ClickCell(0, 1);
    TypeCell("20");
    ClickCell(0, 1);
    // Escape restores the text the cell had when it was selected, here "20" and not the earlier
    // "10", and it does not close the window.
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog->Cell(0, 1), "20") << "the text it had when it was selected";
    EXPECT_TRUE(dialog->isVisible());

    ClickCell(0, 3, true);
    EXPECT_EQ(dialog->Cell(0, 3), "*");
    ClickCell(0, 3, true);
    EXPECT_EQ(dialog->Cell(0, 3), "");
}

TEST_F(OtvodTest, OkBuildsTheChosenResultOrKeepsTheWindowWithTheRefusal)
{
    // Only the left offset is typed, so OK is refused for the missing right offset and nothing is
    // added to the drawing.
    Line(250);
    ClickCell(0, 0);
    TypeCell("0");
    TypeCell("10");
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Не определено расстояние справа от пикета."});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Edit2->text(), "250.0") << "the line's length shown";
    EXPECT_EQ(Drawing().ObjList.size(), 1u);

    messages.clear();
    // With pickets chosen, the 250-long line and the default step of 100 give pickets 0, 1, 2 and
    // 2+50.0, four points in all.
    QTest::mouseClick(dialog->RBPiket, Qt::LeftButton);
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(Drawing().ObjList.size(), 2u);
    const TGeoObj &pickets = *Drawing().ObjList.back();
    EXPECT_EQ(pickets.Count(), 4);
    EXPECT_EQ(pickets.Point(3)->Nomer.utf8(), "пк2+50.0");
}

// The pickets typed into the window stand on the route's whole pickets:
// between rows without a design chainage, every whole picket is made.
TEST_F(OtvodTest, RegularPicketsStandOnTheRoutesWholePickets)
{
    const struct {
        double length;
        QString absStart;
        QStringList rows;
        std::vector<std::string> names;
    } cases[] = {
        {500, "", {"2+70", "4+30"}, {"пк2+70.0", "пк3", "пк4", "пк4+30.0", "пк5"}},
        {300, "1234.5", {"12+34.5"}, {"пк12+34.5", "пк13", "пк14", "пк15", "пк15+34.5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        Drawing() = DrawingState{};
        Open();
        Line(c.length);
        Type(dialog->Edit5, c.absStart);
        ClickCell(0, 0);
        for (const QString &row : c.rows) {
            if (row != c.rows.front()) {
                // After the third cell of a row, two bare Enters pass column 4 and wrap into the
                // first cell of a new row.
                Key(Qt::Key_Return);
                Key(Qt::Key_Return);
            }
            TypeCell(row);
            TypeCell("10");
            TypeCell("10");
        }
        QTest::mouseClick(dialog->RBPiket, Qt::LeftButton);
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ASSERT_EQ(Drawing().ObjList.size(), 2u);
        std::vector<std::string> names;
        for (const TGeoPoint *p : Drawing().ObjList.back()->Records())
            names.push_back(p->Nomer.utf8());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(OtvodTest, TheTableGoesToAFileAndComesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("STRIP.GEO");
    // Both choosers return the same path, so the table is written to and read back from one file.
    TOtvod::SetFileChoosers([&] { return path; }, [&] { return path; });
    for (int size : {OtvodRecordSizeMain, OtvodRecordSizeLibrary}) {
        SCOPED_TRACE(size);
        Open(size);
        Type(dialog->Edit2, "250");
        ClickCell(0, 0);
        TypeCell("0");
        TypeCell("10");
        TypeCell("15");
        ClickCell(0, 3, true);
        QTest::mouseClick(dialog->SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(QFileInfo(path).size(), 2 * size);

        // A fresh window, so the values checked below come from the file and not from the edits
        // typed above.
        Open(size);
        QTest::mouseClick(dialog->SpeedButton3, Qt::LeftButton);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(dialog->Edit1->text(), "0.0");
        EXPECT_EQ(dialog->Edit2->text(), "250.0");
        // The count and step read back as "0" and "100.0", the window's defaults, since neither
        // was typed before writing.
        EXPECT_EQ(dialog->Edit3->text(), "0");
        EXPECT_EQ(dialog->Edit4->text(), "100.0");
        EXPECT_EQ(Column(0), QStringList{"пк0"});
        EXPECT_EQ(Column(1), QStringList{"10.0"});
        EXPECT_EQ(Column(3), QStringList{"*"}) << "the mark survives the file";
        EXPECT_EQ(Column(4), QStringList{""});
    }
}

} // namespace
