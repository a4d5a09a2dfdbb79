/*
 * Drives the TTrap window with keys and clicks as a user would. The tests check sheet names,
 * corner labels, drawn objects, requests sent through the callback given to OpenTrapForm, and
 * files written by the hidden search. The fixture records messages through a RecordingPresenter
 * and records each request item. It answers requests with replies that a test can change before
 * acting. HOME points to a temporary directory so the search file lands there. TearDown closes the
 * window and runs deferred deletes before restoring HOME and the drawing, so the next SetUp gets a
 * new window.
 */
#include "survey/ui/trap_form.h"
#include "ui_test_support.h"

#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/map_sheet.h"
#include "survey/zones.h"

#include "platform/command.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Degrees to radians.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Plane coordinates (zone 7 of the 1942 system) of a latitude and longitude in degrees.
std::pair<double, double> Plane(double b, double l)
{
    double zone = 0, X = 0, Y = 0;
    // The zone it fills is discarded; only X and Y are returned.
    survey::GeoToPlaneGK(zone, X, Y, 0, b * kDeg, l * kDeg);
    return {X, Y};
}

class TrapTest : public ::testing::Test {
protected:
    QStringList messages;
    QStringList requests;
    // Reply to SetLink; an 8-character reply lets the block command go on to EditTable, while a
    // 7-character one stops it after SetLink.
    QString setLinkReply = QStringLiteral("12345678");
    // Reply to EditTable, a table name and field names separated by colons; the block test sees
    // the table name in Label13 and two items in ComboBox3.
    QString editTableReply = QStringLiteral("Участки:Номер:Имя");
    // Becomes null once the window is deleted, which the tests use to see whether it is gone.
    QPointer<TTrap> trap;
    QTemporaryDir home;
    // Saved when the fixture is built, before SetUp replaces it, and put back in TearDown.
    QByteArray oldHome = qgetenv("HOME");

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&messages));
        Drawing() = DrawingState{};
        qputenv("HOME", home.path().toLocal8Bit());
        // Replies by item name; any other item, such as the ApplayTrap requests, gets an empty
        // string.
        OpenTrapForm([this](const QString &item) {
            requests << item;
            if (item == "SetLink")
                return setLinkReply;
            if (item == "EditTable")
                return editTableReply;
            return QString();
        });
        trap = TrapForm();
        ASSERT_TRUE(trap);
        // Cleared so a test can tell whether a recalculation copied the corners.
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        if (trap)
            trap->close();
        // The close is processed first, then the deferred delete, so the window is freed before
        // the next test opens one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("HOME", oldHome);
        Drawing() = DrawingState{};
        plat::SetMessagePresenter(nullptr);
    }

    // Picks an item of a closed combo box with the keyboard, as a user does.
    static void Pick(QComboBox *combo, int index)
    {
        combo->setFocus();
        // Moves one item per key press, so each item on the way is passed through as it would be
        // for a user.
        while (combo->currentIndex() < index)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    void Type(QLineEdit *edit, const QString &text)
    {
        // The old text is removed with keys too, so every change reaches the edit as typing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void Choose(int system, int scale)
    {
        // ComboBox1's items follow kSheetScales, so the scale's position there is the index to
        // pick.
        Pick(trap->ComboBox1, int(std::find(survey::kSheetScales.begin(), survey::kSheetScales.end(), scale) -
                                  survey::kSheetScales.begin()));
        Pick(trap->ComboBox2, system);
    }
    void PointAt(double b, double l)
    {
        const auto [X, Y] = Plane(b, l);
        Type(trap->Edit2, plat::Q(plat::FormatFixed(X, 3)));
        Type(trap->Edit3, plat::Q(plat::FormatFixed(Y, 3)));
        // The double click on Edit2 starts the recalculation.
        QTest::mouseDClick(trap->Edit2, Qt::LeftButton);
    }
    QStringList Labels() const
    {
        QStringList l;
        // Eight labels: X and Y of four corners, in the order the clipboard copy uses.
        for (QLabel *c : trap->CornerLabels)
            l << c->text();
        return l;
    }
    QStringList Applied() const
    {
        QStringList out;
        for (const QString &r : requests)
            if (r.startsWith("ApplayTrap"))
                out << r.section(';', 0, 0).mid(10);
        return out;
    }
    void ChooseGroupe(int columns, int rows, int field)
    {
        // Runs while the menu action below executes: fills columns, rows and field in the block
        // dialog, then presses OK.
        WhenModal([&, columns, rows, field](QWidget *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Создать кучу трапеций");
            Type(trap->Edit4, QString::number(columns));
            Type(trap->Edit5, QString::number(rows));
            Pick(trap->ComboBox3, field);
            QTest::mouseClick(dlg->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
        });
        // A context menu event on the window opens PopupMenu1, whose first action is the block
        // command.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), trap->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(trap, &menu);
        ASSERT_TRUE(trap->PopupMenu1->isVisible());
        QAction *groupe = trap->PopupMenu1->actions().first();
        QTest::mouseClick(trap->PopupMenu1, Qt::LeftButton, {},
                          trap->PopupMenu1->actionGeometry(groupe).center());
    }
};

TEST_F(TrapTest, OneWindowOnTopWithItsDefaults)
{
    EXPECT_EQ(trap->windowTitle(), "Трапеция");
    EXPECT_TRUE(trap->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(trap->Edit2->text(), "6814294.59");
    EXPECT_EQ(trap->Edit3->text(), "4358513.420");
    EXPECT_EQ(trap->ComboBox2->count(), 4);
    EXPECT_EQ(trap->ComboBox2->itemText(2), "1963 года, район V (3 градусная)");
    EXPECT_EQ(trap->ComboBox1->count(), 11);
    OpenTrapForm({});
    EXPECT_EQ(TrapForm(), trap.data()) << "the menu item shows the window it has";

    trap->close();
    // The window deletes itself later on close, so the deferred delete must run before TrapForm()
    // returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TrapForm());
}

TEST_F(TrapTest, RecalculationNeedsSystemAndScaleAndCopiesTheCorners)
{
    Pick(trap->ComboBox1, 3);
    // With only a scale chosen the double click does nothing: no name, default labels, empty
    // clipboard.
    QTest::mouseDClick(trap->Edit2, Qt::LeftButton);
    EXPECT_EQ(trap->Edit1->text(), "");
    EXPECT_EQ(Labels().first(), "x1");
    EXPECT_EQ(QApplication::clipboard()->text(), "");

    Pick(trap->ComboBox2, 0);
    PointAt(55.45, 37.7);
    EXPECT_EQ(trap->Edit1->text(), "N-37-016");
    const QString clip = QApplication::clipboard()->text();
    // Four rows of two tab-separated values give 3 newlines and 4 tabs.
    EXPECT_EQ(clip.count('\n'), 3);
    EXPECT_EQ(clip.count('\t'), 4);
    const QStringList l = Labels();
    EXPECT_EQ(clip, l[0] + '\t' + l[1] + '\n' + l[2] + '\t' + l[3] + '\n' + l[4] + '\t' + l[5] + '\n' + l[6] + '\t' + l[7]);
    // The first pair is the corner at 55°20' and 37°30', the south-west corner of the sheet
    // holding 55.45, 37.7.
    const auto [x1, y1] = Plane(55 + 20 / 60.0, 37.5);
    EXPECT_EQ(l[0], plat::Q(plat::FormatFixed(x1, 3)));
    EXPECT_EQ(l[1], plat::Q(plat::FormatFixed(y1, 3)));

    // A refused point keeps what was shown, with the message.
    QTest::keyClick(trap->ComboBox2, Qt::Key_End);
    ASSERT_EQ(trap->ComboBox2->currentIndex(), 3);
    EXPECT_EQ(messages, QStringList{"Недопустимый диапазон."});
    EXPECT_EQ(trap->Edit1->text(), "N-37-016");

    // The geographic form: captions swap, the point and the corners are angles.
    QTest::mouseClick(trap->RadioGroup1Items->button(0), Qt::LeftButton);
    EXPECT_EQ(trap->Label2->text(), "B");
    EXPECT_EQ(trap->Label3->text(), "L");
    Pick(trap->ComboBox2, 0);
    Type(trap->Edit2, plat::Q(AngleToStr(55.45)));
    Type(trap->Edit3, plat::Q(AngleToStr(37.7)));
    // The double click on Edit3 recalculates as well.
    QTest::mouseDClick(trap->Edit3, Qt::LeftButton);
    EXPECT_EQ(trap->Edit1->text(), "N-37-016");
    EXPECT_EQ(Labels()[1], plat::Q(AngleToStr(37.5)));
    QTest::mouseClick(trap->RadioGroup1Items->button(1), Qt::LeftButton);
    EXPECT_EQ(trap->Label2->text(), "X");
}

TEST_F(TrapTest, DoubleClickOnTheCornersDrawsTheSheet)
{
    // Nothing chosen: an object from the corner labels as they stand.
    QTest::mouseDClick(trap->GroupBox1, Qt::LeftButton, {}, QPoint(3, 3));
    // The labels still hold placeholder texts such as x1, so the corner reads X 0.
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(Drawing().ObjList[0]->Point(2)->X, 0);

    // The edited object's first point is taken; the name keeps its last 12 characters.
    DrawingState &d = Drawing();
    d.ActiveObj = d.NewObject(true);
    const auto [X, Y] = Plane(55.45, 37.7);
    TGeoPoint *p = d.ActiveObj->AddPoint();
    p->X = X;
    p->Y = Y;
    Choose(0, 500);
    QTest::mouseDClick(trap->GroupBox1, Qt::LeftButton, {}, QPoint(3, 3));
    // One object drawn before, the active object, and this sheet make 3.
    ASSERT_EQ(d.ObjList.size(), 3u);
    const TGeoObj &sheet = *d.ObjList[2];
    EXPECT_TRUE(sheet.Closed);
    ASSERT_EQ(sheet.Count(), 4);
    EXPECT_EQ(trap->Edit1->text(), "N-37-016-167-д-01");
    // N-37-016-167-д-01 has 17 characters, and the last 12 are 016-167-д-01.
    EXPECT_EQ(sheet.Point(0)->Nomer.utf8(), "016-167-д-01");
    for (int k = 0; k < 4; ++k) {
        // Label 2k is the X and label 2k+1 the Y of corner k.
        EXPECT_EQ(plat::Q(plat::FormatFixed(sheet.Point(k)->X, 3)), trap->CornerLabels[size_t(2 * k)]->text());
        EXPECT_EQ(plat::Q(plat::FormatFixed(sheet.Point(k)->Y, 3)), trap->CornerLabels[size_t(2 * k + 1)]->text());
    }
    // The geographic form draws the same plane corners.
    QTest::mouseClick(trap->RadioGroup1Items->button(0), Qt::LeftButton);
    d.ActiveObj = nullptr;
    Type(trap->Edit2, plat::Q(AngleToStr(55.45)));
    Type(trap->Edit3, plat::Q(AngleToStr(37.7)));
    QTest::mouseDClick(trap->GroupBox1, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(d.ObjList.size(), 4u);
    // The sheet drawn from the angles matches the plane-form sheet's corner 3 to within 1e-9.
    EXPECT_NEAR(d.ObjList[3]->Point(3)->Y, sheet.Point(3)->Y, 1e-9);
}

TEST_F(TrapTest, BlockOfSheetsRowByRowUpToTheZoneBorder)
{
    Choose(0, 100000);
    PointAt(55.45, 37.7);
    // 3 columns by 2 rows, with field index 1 of ComboBox3.
    ChooseGroupe(3, 2, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // SetLink and then EditTable come before any ApplayTrap request.
    EXPECT_EQ(requests.mid(0, 2), (QStringList{"SetLink", "EditTable"}));
    EXPECT_EQ(trap->Label13->text(), "Изменяемый слой Участки");
    EXPECT_EQ(trap->ComboBox3->count(), 2);
    // Row by row: the second row starts 12 numbers on, 016 to 028.
    EXPECT_EQ(Applied(), (QStringList{"N-37-016", "N-37-017", "N-37-018", "N-37-028", "N-37-029", "N-37-030"}));
    const QString first = requests[2];
    EXPECT_TRUE(first.startsWith("ApplayTrapN-37-016;2:(00")) << first.toStdString();
    EXPECT_EQ(first.count('('), 4);

    // East of 41 degrees the third sheet lies in zone 8: each row stops there.
    requests.clear();
    PointAt(55.45, 41.2);
    ChooseGroupe(3, 2, 0);
    // Each row keeps two of three sheets, 023 and 024, then 035 and 036; the third would lie in
    // zone 8.
    EXPECT_EQ(Applied(), (QStringList{"N-37-023", "N-37-024", "N-37-035", "N-37-036"}));
}

TEST_F(TrapTest, BlockRefusalsAndShortReplies)
{
    setLinkReply = "1234567";
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), trap->mapToGlobal(QPoint(5, 5)));
    // Nothing chosen: nothing is sent.
    QApplication::sendEvent(trap, &menu);
    QTest::mouseClick(trap->PopupMenu1, Qt::LeftButton, {},
                      trap->PopupMenu1->actionGeometry(trap->PopupMenu1->actions().first()).center());
    // With no scale or system chosen the command sends no request at all.
    EXPECT_TRUE(requests.isEmpty());

    Choose(0, 100000);
    QApplication::sendEvent(trap, &menu);
    QTest::mouseClick(trap->PopupMenu1, Qt::LeftButton, {},
                      trap->PopupMenu1->actionGeometry(trap->PopupMenu1->actions().first()).center());
    // The 7-character SetLink reply stops the command before EditTable.
    EXPECT_EQ(requests, QStringList{"SetLink"});

    setLinkReply = "12345678";
    editTableReply = "Cosmetic1:Name";
    requests.clear();
    QApplication::sendEvent(trap, &menu);
    QTest::mouseClick(trap->PopupMenu1, Qt::LeftButton, {},
                      trap->PopupMenu1->actionGeometry(trap->PopupMenu1->actions().first()).center());
    EXPECT_EQ(requests, (QStringList{"SetLink", "EditTable"}));
    // An EditTable reply like this one ends the command with this message and no ApplayTrap
    // request.
    EXPECT_EQ(messages, QStringList{"Должна быть доступна таблица."});
}

TEST_F(TrapTest, HiddenSearchWritesMatchesAndStops)
{
    // Ctrl+Shift+T in Edit2 shows the hidden search panel.
    QTest::keyClick(trap->Edit2, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(trap->Panel3->isVisible());
    Choose(0, 100000);
    const QString file = QDir(home.path()).filePath("aaa.txt");
    // The search file is aaa.txt in HOME, which SetUp pointed at the temporary directory.
    EXPECT_EQ(TTrap::SearchFileName(), file);

    // With the panel shown the point comes from its decimal degrees.
    Type(trap->Edit6, "55.45");
    Type(trap->Edit7, "37.7");
    Pick(trap->ComboBox1, 4);
    // With Panel3 visible, picking scale index 4 recalculates from the decimal degrees in Edit6
    // and Edit7.
    EXPECT_EQ(trap->Edit1->text(), "N-37-016-В");

    Type(trap->Edit6, "55");
    Type(trap->Edit8, "55");
    Type(trap->Edit7, "37");
    Type(trap->Edit9, "37");
    Pick(trap->ComboBox1, 3);
    // Each line written below names N-37-016, the sheet matching this text.
    Type(trap->Edit10, "-016");
    QTest::mouseClick(trap->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines are Latin-1 and separated by CR LF.
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // About 20 minutes of latitude by 30 of longitude fall in N-37-016.
    EXPECT_GE(lines.size(), 19 * 30);
    EXPECT_LE(lines.size(), 21 * 30);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith("N-37-016 : ")) << line.toStdString();
    // Values are written with up to 15 significant digits, as 37.5166666666667 shows.
    EXPECT_TRUE(lines.contains("N-37-016 : 55.5 : 37.75"));
    EXPECT_TRUE(lines.contains("N-37-016 : 55.35 : 37.5166666666667"));
    EXPECT_EQ(trap->windowTitle(), "55 : 37");
    f.close();

    // An empty text matches nothing; "прервать" ends the search at once (the
    // search serves the window's events after every step).
    Type(trap->Edit6, "55");
    Type(trap->Edit7, "37");
    Type(trap->Edit10, "");
    // Queued, so the click is delivered only when the search processes events, after Button1 has
    // started it.
    QMetaObject::invokeMethod(trap->Button2, &QPushButton::click, Qt::QueuedConnection);
    QTest::mouseClick(trap->Button1, Qt::LeftButton);
    // One step is one minute: 55 + 1/60 = 55.0166666666667.
    EXPECT_EQ(trap->Edit6->text(), "55.0166666666667") << "stopped at the first step";
    EXPECT_EQ(trap->Edit7->text(), "37.0166666666667");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "");
    f.close();

    // Closing the window during the search stops it; the window goes once the search has returned.
    Type(trap->Edit6, "55");
    Type(trap->Edit8, "55");
    Type(trap->Edit7, "37");
    Type(trap->Edit9, "37");
    Type(trap->Edit10, "-016");
    // Posted before the search starts, so the search receives the close the first time it
    // processes events.
    QCoreApplication::postEvent(trap, new QCloseEvent);
    QTest::mouseClick(trap->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_TRUE(trap) << "not freed under its own loop";
    EXPECT_EQ(trap->Edit6->text(), "55.0166666666667");
    // Pending idle actions, then deferred deletes, must run before the window is gone and
    // TrapForm() returns null.
    plat::RunPendingIdleActions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TrapForm());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "") << "stopped before minute 21";
}

} // namespace
