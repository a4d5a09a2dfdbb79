/*
 * Drives the recalculation window through real mouse and key events under Qt Test. It checks what
 * the window shows, what it refuses and what it leaves in Drawing() and Params(). The fixture
 * gives each test a fresh, active window and sends every message into a list, which tests clear
 * before the step they compare. TypeTurn types a two-row key whose new points are turned 45
 * degrees from the old ones; most tests start from it before pressing "Расчет" (Button3), OK
 * (BitBtn1) or the key file buttons. RecalcFileTest adds a temporary folder and answers the
 * window's file dialogs by typing a name into them.
 */
#include "shared_windows/recalc_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "platform/geo_error.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>


namespace {

using namespace construction;

// Each test starts from default parameters, an empty drawing, an empty clipboard and a shown,
// active window.
class RecalcTest : public ::testing::Test {
protected:
    // The texts the window reported, in order; a test clears it before the step it checks, because
    // earlier steps may already have added some.
    QStringList messages;
    // A guarded pointer: it turns null if the window is deleted elsewhere, so TearDown's delete is
    // then a no-op.
    QPointer<TRecalc> dialog;

    void SetUp() override
    {
        // Messages go to the recording presenter, which collects them in `messages` for the tests
        // to compare.
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
        // The defaults come first so the two angle settings below are not overwritten;
        // LayoutDefaults sees the window switch ShowSeconds on while open and back off on OK.
        SetDefaultParams();
        Params().ShowSeconds = false; // the minutes form, which the window overrides
        Params().ShowFractions = true;
        // A fresh drawing, so KeyObj stays empty until an OK in the test stores a key.
        Drawing() = DrawingState{};
        // Emptied so the paste test's first Ctrl+V finds nothing and reports "Буфер пуст.".
        QApplication::clipboard()->clear();
        dialog = new TRecalc;
        dialog->show();
        // Key presses go to QApplication::focusWidget(), so the window must be active before any
        // test types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
    }
    void TearDown() override
    {
        // Resetting the drawing and presenter here keeps a key or a message from reaching the next
        // test.
        delete dialog.data();
        Drawing() = DrawingState{};
        plat::SetMessagePresenter(nullptr);
    }
    QTableWidget *Grid() const { return dialog->SGUslovno; }
    QString Cell(int row, int col) const
    {
        const QTableWidgetItem *item = Grid()->item(row, col);
        // A cell that was never set has no item and reads as empty text.
        return item ? item->text() : QString();
    }
    void ClickCell(int row, int col)
    {
        // Clicks at the centre of the cell's rectangle in viewport coordinates, where a real mouse
        // click would land.
        const QRect r = Grid()->visualRect(Grid()->model()->index(row, col));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // A double click as the mouse sends it: a click, then the double click.
    void DoubleClickCell(int row, int col)
    {
        ClickCell(row, col);
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {},
                           Grid()->visualRect(Grid()->model()->index(row, col)).center());
    }
    // Clicks a cell, types its text and leaves it with Enter.
    void TypeCell(int row, int col, const QString &text)
    {
        ClickCell(row, col);
        // toLatin1 turns characters outside Latin-1 into zero keys; the texts typed here are
        // digits, dots and minus signs only.
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        // Enter commits the editor's text to the cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text over
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // The key goes wherever focus is, either the grid or an open cell editor, as a user's key
        // would.
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
    void Retype(QLineEdit *edit, const QString &text)
    {
        // Select-all and Delete empty the field, so the typed text replaces the old one instead of
        // being added to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The grid of the 45 degree turn, typed in.
    void TypeTurn()
    {
        // Old points (0,0) and (100,100), new (1000,2000) and (1000,2141.421356). The old vector
        // (100,100) and the new (0,141.421356) both have length 141.421356, so the key is a 45
        // degree turn with a scale just under 1.
        const char *cells[2][4] = {{"0", "0", "1000", "2000"}, {"100", "100", "1000", "2141.421356"}};
        for (int r = 0; r < 2; ++r) {
            // The grid starts with one row; Down from the last row appends the next.
            if (r >= Grid()->rowCount()) {
                ClickCell(r - 1, kcOldX);
                Key(Qt::Key_Down);
            }
            // From kcOldX the four columns are old X, old Y, new X and new Y, as the header check
            // shows.
            for (int c = 0; c < 4; ++c)
                TypeCell(r, kcOldX + c, cells[r][c]);
        }
    }
};

TEST_F(RecalcTest, LayoutDefaultsAndZoneFields)
{
    EXPECT_EQ(dialog->windowTitle(), "1");
    EXPECT_EQ(dialog->EDZone->text(), "1");
    EXPECT_EQ(dialog->EDLantitude->text(), "3");
    EXPECT_EQ(dialog->EDX0_->text(), "0");
    EXPECT_EQ(dialog->EDY0_->text(), "500000");
    // Two characters take zone numbers up to 99.
    EXPECT_EQ(dialog->EDZone->maxLength(), 2);
    EXPECT_EQ(dialog->CheckBox1->text(), "Учет поправки за сближение меридианов при расчете  ключа");
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->BTCloseKey->isEnabled());
    EXPECT_TRUE(dialog->PNUslovno->isVisible());
    // Column 0 holds the row number; the remaining four follow the order TypeTurn types in.
    const QStringList header = {" N", "X старое", "Y старое", "X новое", "Y новое"};
    for (int c = 0; c < kKeyColumns; ++c)
        EXPECT_EQ(Grid()->horizontalHeaderItem(c)->text(), header[c]);
    EXPECT_EQ(dialog->SGReport->horizontalHeaderItem(2)->text(), "разность углов");
    EXPECT_EQ(Grid()->rowCount(), 1);
    EXPECT_EQ(Cell(0, kcNumber), "1") << "the current row shows its number";
    EXPECT_TRUE(Params().ShowSeconds && Params().ShowFractions) << "seconds with fractions while open";

    // Zone numbers set their axial meridians, typed or by the up-down.
    dialog->SetZoneMode();
    EXPECT_FALSE(dialog->PNUslovno->isVisible());
    // The axial meridian is 6 × zone − 3: zone 7 gives 39 and zone 12 gives 69. Zero, negative and
    // unreadable zones give 0.
    struct Case {
        const char *zone, *meridian;
    } const cases[] = {{"7", "39"}, {"0", "0"}, {"-1", "0"}, {"x", "0"}, {"12", "69"}};
    for (const Case &c : cases) {
        // The destination meridian follows the typed zone with no further step.
        Retype(dialog->EDZone_, c.zone);
        EXPECT_EQ(dialog->EDLantitude_->text(), c.meridian) << c.zone;
    }
    Retype(dialog->EDZone, "7");
    // The up-down's arrows are found among its tool buttons; only the up arrow is clicked, taking
    // zone 7 to 8 and the meridian to 45.
    for (QToolButton *arrow : dialog->UDZone->findChildren<QToolButton *>())
        if (arrow->arrowType() == Qt::UpArrow)
            QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_EQ(dialog->EDZone->text(), "8");
    EXPECT_EQ(dialog->EDLantitude->text(), "45");

    // OK reads the zone panel.
    Retype(dialog->EDLantitude, "39.30");
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SrcZone(), 8);
    // Zone 12 is left from the last case of the loop above.
    EXPECT_EQ(dialog->DstZone(), 12);
    EXPECT_NEAR(dialog->SrcL0, 39.5 * DegToRad, 1e-12);
    EXPECT_EQ(dialog->SrcY0, 500000.0);
    EXPECT_FALSE(Drawing().KeyObj) << "a zone recalculation stores no key";
    EXPECT_FALSE(Params().ShowSeconds) << "the angle form restored";
    EXPECT_TRUE(Params().ShowFractions);
}

TEST_F(RecalcTest, CheckInputRefusesBadFieldsAndKeepsTheWindowOpen)
{
    struct Case {
        // A member pointer, so one loop reaches each field of whichever window the fixture made.
        QLineEdit *TRecalc::*field;
        const char *text;
        const char *message;
    } const cases[] = {
        {&TRecalc::EDZone, "a", "Ошибка в задании номера исходной зоны"},
        {&TRecalc::EDZone_, "", "Ошибка в задании номера зоны назначения"},
        {&TRecalc::EDX0, "1,5", "Ошибка в задании условной абциссы\nв исходной зоне"},
        {&TRecalc::EDY0, "", "Ошибка в задании условной ординаты\nв исходной зоне"},
        {&TRecalc::EDX0_, "x", "Ошибка в задании условной абциссы\nв зоне назначения"},
        {&TRecalc::EDY0_, "5e", "Ошибка в задании условной ординаты\nв зоне назначения"},
    };
    // These fields sit in the zone form, so it is shown first.
    dialog->SetZoneMode();
    for (const Case &c : cases) {
        QLineEdit *field = dialog->*c.field;
        // The valid text is put back after each case, so every case fails on its own field alone.
        const QString good = field->text();
        Retype(field, c.text);
        messages.clear();
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        // The reported text carries a full stop after the message.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message) + "."}) << c.message;
        EXPECT_TRUE(dialog->isVisible());
        Retype(field, good);
    }
    // Cancel keeps nothing and restores the angle form.
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    // Cancel gives Rejected and, as with OK, turns the seconds display off again.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(Params().ShowSeconds);
}

TEST_F(RecalcTest, ComputesShowsTheReportAndStoresTheKey)
{
    TypeTurn();
    EXPECT_EQ(Cell(1, kcNumber), "2");
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The angle shows as degrees, minutes, seconds and fractions, with three degree digits.
    EXPECT_EQ(dialog->EDUslovno1->text(), "045.00.00.00");
    // 141.421356 / (100 × √2) ≈ 0.9999999986, shown here as 0.999999998.
    EXPECT_EQ(dialog->EDUslovno2->text(), "0.999999998");
    ASSERT_EQ(dialog->SGReport->rowCount(), 1);
    // The report has one row per pair of points used, named by their row numbers.
    EXPECT_EQ(dialog->SGReport->item(0, 0)->text(), "1-2");

    // The report replaces the grid and takes the focus; only one of the two buttons is enabled at
    // a time.
    QTest::mouseClick(dialog->BTShowKey, Qt::LeftButton);
    EXPECT_TRUE(dialog->SGReport->isVisible());
    EXPECT_FALSE(Grid()->isVisible());
    EXPECT_TRUE(dialog->SGReport->hasFocus());
    EXPECT_FALSE(dialog->BTShowKey->isEnabled());
    QTest::mouseClick(dialog->BTCloseKey, Qt::LeftButton);
    EXPECT_TRUE(Grid()->isVisible());
    EXPECT_TRUE(Grid()->hasFocus());
    EXPECT_TRUE(dialog->BTShowKey->isEnabled());
    EXPECT_FALSE(dialog->BTCloseKey->isEnabled());

    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << messages.join('\n').toStdString();
    ASSERT_TRUE(Drawing().KeyObj);
    // Point 0 carries the key itself (its X holds the angle in degrees, its Y the scale, as the
    // next test shows), and one point follows for each row in use, so two rows give a count of 3.
    EXPECT_EQ(Drawing().KeyObj->Count(), 3);
    EXPECT_NEAR(Drawing().KeyObj->Point(0)->X, 45.0, 1e-9) << "read back from the angle text";
    // Traced: (100,0) relative to old point (0,0) turns 45 degrees to (70.711,70.711), and adding
    // new point (1000,2000) gives (1070.711,2070.711).
    double X = 100, Y = 0;
    ApplyKey(Drawing().KeyObj.get(), X, Y);
    EXPECT_NEAR(X, 1070.711, 1e-3);
    EXPECT_NEAR(Y, 2070.711, 1e-3);
    EXPECT_FALSE(Params().ShowSeconds);
}

TEST_F(RecalcTest, OkStoresTheRowsInUseAndAPositiveScale)
{
    TypeTurn();
    // A third row after an empty "X старое" is not part of the key.
    ClickCell(1, kcOldX);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->rowCount(), 4);
    for (int c = 0; c < 4; ++c)
        TypeCell(3, kcOldX + c, "5");
    // Every row but the first excluded by double clicks.
    for (int r = 1; r < 4; ++r)
        DoubleClickCell(r, kcOldY);
    EXPECT_EQ(Cell(1, kcNumber), "2*");
    // A negative scale is typed; point 0 below stores 1.0.
    Retype(dialog->EDUslovno2, "-1");
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted) << messages.join('\n').toStdString();
    // Row 0 is the only row in use: rows 1 to 3 are excluded, and row 3 also lies past the empty
    // row 2. That gives the key point plus one.
    const TGeoObj &k = *Drawing().KeyObj;
    ASSERT_EQ(k.Count(), 2);
    EXPECT_EQ(k.Point(0)->Y, 1.0);
    EXPECT_EQ(k.Point(1)->IsprDY, 2000.0);
}

TEST_F(RecalcTest, GridKeysInsertDeleteMarkAndAppendRows)
{
    TypeTurn();
    ClickCell(1, kcOldX);
    // Ctrl with the keypad asterisk marks the current row as excluded.
    Key(Qt::Key_Asterisk, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Cell(1, kcNumber), "2*");
    ClickCell(0, kcOldY);
    // Ctrl+Insert puts an empty row above the current one; the rows below are renumbered and keep
    // their marks.
    Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(Grid()->rowCount(), 3);
    EXPECT_EQ(Cell(0, kcOldX), "");
    EXPECT_EQ(Cell(0, kcNumber), "1");
    EXPECT_EQ(Cell(1, kcNumber), "2");
    EXPECT_EQ(Cell(1, kcNewY), "2000");
    EXPECT_EQ(Cell(2, kcNumber), "3*") << "renumbered with its mark";

    // Ctrl+Delete while a cell is being edited still deletes the row.
    ClickCell(1, kcOldX);
    // Typing opens an editor on the cell; its '7' is lost with the row.
    QTest::keyClick(QApplication::focusWidget(), '7');
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Grid()->rowCount(), 2);
    EXPECT_EQ(Cell(1, kcNumber), "2*");
    EXPECT_EQ(Cell(1, kcOldX), "100");
    // Three deletions remove both data rows and the first empty one; the grid keeps a single empty
    // row.
    for (int i = 0; i < 3; ++i) {
        ClickCell(0, kcOldX);
        Key(Qt::Key_Delete, Qt::ControlModifier);
    }
    ASSERT_EQ(Grid()->rowCount(), 1) << "one empty data row remains";
    EXPECT_EQ(Cell(0, kcOldX), "");
    EXPECT_EQ(Cell(0, kcNumber), "1");

    ClickCell(0, kcNewX);
    // Down from the last row appends a row and moves the current row onto it.
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->rowCount(), 2);
    EXPECT_EQ(Grid()->currentRow(), 1);
    EXPECT_EQ(Cell(1, kcNumber), "2");
}

TEST_F(RecalcTest, PastesIntoTheSelection)
{
    // Down gives a second row; the shift-click then selects rows 0 and 1 from old X to new Y,
    // eight cells.
    ClickCell(0, kcOldX);
    Key(Qt::Key_Down);
    ClickCell(0, kcOldX);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      Grid()->visualRect(Grid()->model()->index(1, kcNewY)).center());
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages, QStringList{"Буфер пуст."});

    messages.clear();
    // A text with only "\r" between lines is refused for lacking a line separator.
    QApplication::clipboard()->setText("X\tY\r1\t2");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(messages, QStringList{"Нет строкового разделителя."});

    messages.clear();
    // Traced: the first line is not pasted, and the values after it fill the selection cell by
    // cell regardless of line ends. Row 0 gets 1, 6000.5, -20, 6010; row 1 gets -15, 2, 6100, 80;
    // 6110 and 85 find no cell.
    QApplication::clipboard()->setText("Точка\tX\n1\t6000.5\t-20\t6010\t-15\n2\t6100\t80\t6110\t85\n");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Cell(0, kcOldX), "1");
    EXPECT_EQ(Cell(0, kcNewY), "6010");
    EXPECT_EQ(Cell(1, kcOldX), "-15");
    EXPECT_EQ(Cell(1, kcNewY), "80");
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty()) << "the clipboard is emptied";
}

// A refused "Расчет" keeps every row typed; a grid of one empty row is no
// key: the row goes, OK finds no key, and Down gives a row to type into.
TEST_F(RecalcTest, ARefusedComputeKeepsTheGridAndAnEmptyOneHoldsNoKey)
{
    TypeTurn();
    ClickCell(1, kcOldY);
    Key(Qt::Key_Down);
    ASSERT_EQ(Grid()->rowCount(), 3);
    // The old X of the second row made that of the first.
    ClickCell(1, kcOldX);
    // Ctrl+A selects the editor's text, so the '0' replaces it.
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), '0');
    Key(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(Cell(1, kcOldX), "0");
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    // A refused compute leaves the grid as it was typed.
    EXPECT_EQ(messages, QStringList{"Ошибка в задании координат."});
    EXPECT_EQ(Grid()->rowCount(), 3);

    for (int i = 0; i < 3; ++i) {
        ClickCell(0, kcOldX);
        Key(Qt::Key_Delete, Qt::ControlModifier);
    }
    ASSERT_EQ(Grid()->rowCount(), 1);
    messages.clear();
    // With one empty row the compute reports nothing and removes that row, leaving no rows.
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Grid()->rowCount(), 0);
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Недостаточно ключевых значений координат."});
    ASSERT_TRUE(dialog->isVisible());
    // A click inside the empty viewport gives the grid focus, so Down can add a row to it.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid()->rowCount(), 1);
}

class RecalcFileTest : public RecalcTest {
protected:
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    void WriteBothAndRead(const char *name);
    // Chooses `name` of the dialog's folder in the window's file dialog once it is up.
    void Choose(const QString &name)
    {
        WhenModal([name](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(d, nullptr);
            // "fileNameEdit" names the name field of Qt's own dialog, which is why the tests turn
            // the native dialog off.
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
            if (QApplication::activeModalWidget() == d) // Enter closed only the completion list
                QTest::keyClick(edit, Qt::Key_Return);
            // A dialog still open after two Enters is rejected so the window's call returns and
            // the test goes on.
            if (QApplication::activeModalWidget() == d) {
                ADD_FAILURE() << "the dialog did not take " << name.toStdString();
                d->reject();
            }
        });
    }
};

// Writes the key of the 45 degree turn in both forms, then reads `name`
// back into a grid of three rows whose first row is excluded.
void RecalcFileTest::WriteBothAndRead(const char *name)
{
    // Qt's own dialogs, so Choose can find their name field.
    dialog->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
    dialog->SaveDialog()->setOption(QFileDialog::DontUseNativeDialog);
    dialog->SaveDialog()->setDirectory(dir.path());
    dialog->OpenDialog()->setDirectory(dir.path());
    TypeTurn();
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    // Both forms of the key file are written: the ".KEY" file and the text file.
    for (const QString file : {"turn.KEY", "plain.txt"}) {
        Choose(file);
        QTest::mouseClick(dialog->BTWriteKey, Qt::LeftButton);
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        ASSERT_TRUE(QFile::exists(dir.filePath(file))) << file.toStdString();
    }
    dialog->EDUslovno1->clear();
    // Three rows with the first marked, so the checks show the read replacing the grid and its
    // marks.
    Grid()->setRowCount(3);
    DoubleClickCell(0, kcOldX);
    ASSERT_EQ(Cell(0, kcNumber), "1*");
    Choose(name);
    QTest::mouseClick(dialog->BTReadKey, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Grid()->rowCount(), 2) << "the rows read";
    // The value read back shows three decimals, not the six typed.
    EXPECT_EQ(Cell(1, kcNewY), "2141.421");
    EXPECT_EQ(dialog->EDUslovno1->text(), "045.00.00.00");
}

// Down leaves an empty row under the key; "Расчет" cuts it away, so that
// "Запись" writes the key's rows.
TEST_F(RecalcFileTest, ComputeCutsTheGridSoThatWriteTakesIt)
{
    dialog->SaveDialog()->setOption(QFileDialog::DontUseNativeDialog);
    dialog->SaveDialog()->setDirectory(dir.path());
    TypeTurn();
    ClickCell(1, kcOldX);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    // Row 2 stays empty and row 3 holds a value below it.
    TypeCell(3, kcOldX, "5");
    ASSERT_EQ(Grid()->rowCount(), 4);
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(Grid()->rowCount(), 2) << "the empty row and every row below it go";
    EXPECT_EQ(Cell(1, kcNewY), "2141.421356");
    Choose("cut.KEY");
    QTest::mouseClick(dialog->BTWriteKey, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath("cut.KEY")));
    // The written file is read directly, without the window: two rows, the new Y exact, and the
    // angle in degrees.
    const KeyFile file = ReadKeyFile(dir.filePath("cut.KEY").toStdString());
    ASSERT_EQ(file.Rows.size(), 2u);
    EXPECT_EQ(file.Rows[1][3], 2141.421356);
    EXPECT_NEAR(file.Angle, 45, 1e-9);

}

TEST_F(RecalcFileTest, DialogsOfTheKeyFiles)
{
    dialog->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog->SaveDialog()->defaultSuffix(), "KEY");
    EXPECT_EQ(dialog->OpenDialog()->defaultSuffix(), "KEY");
    // (Qt folds the two blanks of the first filter's name into one.)
    EXPECT_EQ(dialog->OpenDialog()->nameFilters(),
              (QStringList{"геоданные (*.KEY)", "текст (*.TXT)", "все файлы (*.*)"}));
    EXPECT_EQ(dialog->SaveDialog()->nameFilters(), QStringList{"*.KEY"});
}

TEST_F(RecalcFileTest, BinaryKeyRenumbersTheRows)
{
    WriteBothAndRead("turn.KEY");
    EXPECT_EQ(Cell(0, kcNumber), "1") << "marks are not stored";
    EXPECT_EQ(dialog->EDUslovno2->text(), "0.999999998");
}

TEST_F(RecalcFileTest, TextKeyKeepsTheNumbersAndShowsTheKey)
{
    // 0.9999999986 to 8 decimals is 1.00000000, which the field shows as 1.000000000.
    WriteBothAndRead("plain.txt");
    EXPECT_EQ(Cell(0, kcNumber), "1*");
    EXPECT_EQ(dialog->EDUslovno2->text(), "1.000000000") << "the text form keeps 8 decimals";
}

// A zero-filled key file far larger than a key grid
// takes. It is refused before it is read, and the grid and the key shown
// stay as they were.
TEST_F(RecalcFileTest, AKeyFileLargerThanTheGridTakesIsRefused)
{
    dialog->OpenDialog()->setOption(QFileDialog::DontUseNativeDialog);
    dialog->OpenDialog()->setDirectory(dir.path());
    TypeTurn();
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const int rows = Grid()->rowCount();
    const QString angle = dialog->EDUslovno1->text(), newY = Cell(1, kcNewY);
    // Each name is tried as a zero-filled file of 32 MiB (qint64(32) << 20 bytes).
    for (const QString name : {"text.txt", "zero.KEY"}) {
        // Each file in a folder of its own: the dialog, listing a folder in
        // the background, would otherwise select again the file chosen last
        // and add the name typed to it.
        ASSERT_TRUE(QDir(dir.path()).mkpath(name + ".d"));
        const QString folder = dir.filePath(name + ".d");
        dialog->OpenDialog()->setDirectory(folder);
        QFile zero(folder + "/" + name);
        ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zero.resize(qint64(32) << 20));
        zero.close();
        messages.clear();
        Choose(name);
        QTest::mouseClick(dialog->BTReadKey, Qt::LeftButton);
        // The ".KEY" file is refused with kKeyReadError; the text file with the input-output error
        // text of its encoded file name.
        const std::string refused = name.endsWith(".KEY") ? std::string(kKeyReadError)
                                                          : plat::InOutErrorText(QFile::encodeName(zero.fileName()).toStdString());
        EXPECT_EQ(messages, QStringList{QString::fromStdString(refused) + "."}) << messages.join(" ").toStdString();
        // Neither refused read changes the grid's row count, its values or the angle shown.
        EXPECT_EQ(Grid()->rowCount(), rows);
        EXPECT_EQ(Cell(1, kcNewY), newY);
        EXPECT_EQ(dialog->EDUslovno1->text(), angle);
    }
}

} // namespace
