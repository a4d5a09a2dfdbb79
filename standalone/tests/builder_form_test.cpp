// The construction program's window driven by the events a user's actions
// send: keys in the grid, the pop-up menu, the buttons.
#include "standalone/builder_form.h"

#include "platform/dde/client.h"
#include "platform/dde/server.h"
#include "platform/dde/wait.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "survey/ui/radio_group.h"
#include "platform/testing/recording_presenter.h"
#include "shared_windows/lzas_form.h"
#include "standalone/core/link/program_link.h"
#include "standalone/core/program_numbers.h"
#include "standalone/tests/window_events.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace zemlar_program;

QT_BEGIN_NAMESPACE
// Texts in failure messages as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class WindowTest : public ::testing::Test {
protected:
    QStringList messages;
    std::unique_ptr<TBuilder> w;
    QString topic; // the GIS's topic the window is started with (none: no GIS)

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages));
        w = std::make_unique<TBuilder>(topic);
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
    void Choose(QAction *item) { zemlar_program::testing::ChooseMenuItem(*w, item); }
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

// Esc in the cell editor puts back the text the cell had when it was selected.
TEST_F(WindowTest, EscapeInTheCellEditorRestoresTheCell)
{
    ClickCell(1, 1);
    Type(QStringLiteral("100"));
    ClickCell(1, 2);
    ClickCell(1, 1);
    const std::string selected = w->Grid().SavedCellText;
    ASSERT_EQ(QString::fromStdString(selected).trimmed(), QStringLiteral("100.000"));
    Type(QStringLiteral("7"));
    EXPECT_EQ(w->Grid().Cell(1, 1), "7");
    Key(Qt::Key_Escape);
    EXPECT_EQ(w->Grid().Cell(1, 1), selected);
    EXPECT_EQ(w->SGxy->model()->index(0, 0).data().toString().toStdString(), selected);
    EXPECT_EQ(Labels(), QStringList{QStringLiteral("1-1")});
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

// Without a link no GIS took the polygon: with "Построение" checked,
// "&Экспорт" of a closed polygon leaves it in the grid.
TEST_F(WindowTest, WithoutTheGisAClosedPolygonStaysAfterTheExport)
{
    PointGrid &g = w->Grid();
    g.SetRowCount(5);
    const char *rows[][3] = {{"1-1", "0", "0"}, {"1-2", "100", "0"}, {"1-3", "100", "100"}, {"1-4", "0", "0"}};
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetCell(c, r, rows[r - 1][c]);
    w->RefreshGrid();
    Choose(w->MNBuild);
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(Labels(), (QStringList{"1-1", "1-2", "1-3", "1-4"}));
    EXPECT_EQ(g.Cell(1, 3), "100");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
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

// ---------------------------------------------------------------- against a GIS

namespace {

// A coordinate field of the link: 15 characters, right-aligned.
QString F(const QString &number)
{
    return number.rightJustified(15);
}

// The GIS played inside the test: it answers the window's requests from a
// table and keeps every request it was sent.
class GisWindowTest : public WindowTest {
protected:
    plat::dde::DdeServer gis{QStringLiteral("MapInfo")};
    QStringList links;    // the start-up link's requests, made at every activation
    QStringList requests; // all others
    QHash<QString, QString> replies;
    QTemporaryDir dir;

    void SetUp() override
    {
        replies[QStringLiteral("MapinfoWnd")] = QStringLiteral("4242");
        replies[QStringLiteral("SetLink")] = QStringLiteral("SetLinkOk") + dir.path() + QLatin1Char('/');
        replies[QStringLiteral("NewGeoObj")] = QStringLiteral("NewGeoObjOk");
        // A Gauss-Krueger object of three points, zone 13.
        replies[QStringLiteral("_ApplayGeo")] =
            QStringLiteral("Пулково42GK зона 13:   3") + QStringLiteral("   1") + F("13500000") + F("6770000") +
            QStringLiteral("   1") + F("13500100") + F("6770000") + QStringLiteral("   1") + F("13500100") +
            F("6770100");
        {
            // The GIS's projection file (Windows-1251): one Gauss-Krueger zone.
            QFile prj(dir.filePath(QStringLiteral("MapInfow.prj")));
            ASSERT_TRUE(prj.open(QIODevice::WriteOnly));
            prj.write("\"\xCF\xF3\xEB\xEA\xEE\xE2\xEE 1942 GK \xE7\xEE\xED\xE0 13\", 8, 1001, 7, 75, 0, 1, 13500000, 0\r\n");
        }
        topic = QStringLiteral("ZEM1");
        gis.AddTopic(topic);
        gis.OnRequest([this](const QString &, const QString &item) -> std::optional<QString> {
            (item == QLatin1String("MapinfoWnd") || item == QLatin1String("SetLink") ? links : requests) << item;
            return replies.value(item);
        });
        ASSERT_TRUE(gis.Register()) << gis.ErrorText().toStdString();
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        standalone::SetLocaleSeparator('.');
    }

    // The rows below the heading as "label X Y" texts.
    QStringList Rows()
    {
        QStringList out;
        for (int r = 1; r < w->Grid().RowCount(); ++r)
            out << QString::fromStdString(w->Grid().Label(r) + " " + w->Grid().Cell(1, r) + " " +
                                          w->Grid().Cell(2, r))
                       .simplified();
        return out;
    }
    void SetRows(const std::vector<std::array<const char *, 3>> &rows)
    {
        PointGrid &g = w->Grid();
        g.SetRowCount(int(rows.size()) + 1);
        for (int r = 1; r <= int(rows.size()); ++r)
            for (int c = 0; c < 3; ++c)
                g.SetCell(c, r, rows[size_t(r - 1)][size_t(c)]);
        w->RefreshGrid();
    }
    // Pokes a text into the window's item as the GIS's program does.
    void Poke(const QString &text)
    {
        plat::dde::DdeClient peer;
        peer.SetStartsProgram(false);
        ASSERT_TRUE(peer.Connect(w->Server()->Service(), QStringLiteral("DdeBuilder")));
        ASSERT_TRUE(peer.WaitForAck(peer.Poke(QStringLiteral("DdeItemName"), text)));
    }
    // A click on the map: the cursor (X, Y) and the construction data.
    void Click(const QString &X, const QString &Y, const QString &data = {})
    {
        Poke(QStringLiteral("Cursor") + F(Y) + F(X) + data);
    }
    QString LastRequest() const { return requests.isEmpty() ? QString() : requests.last(); }
    // A destination chosen in the drop-down of "Система координат Землара";
    // for a zone system the zone list drops down in its place.
    void ChooseDestination(int item)
    {
        QTest::mouseClick(w->SBDest, Qt::LeftButton);
        QAbstractItemView *items = w->SBDest->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return items->isVisible(); }, 10000));
        // The drop-down takes no click at once after it opened: the keys choose.
        QTest::keyClick(items, Qt::Key_Home);
        for (int i = 0; i < item; ++i)
            QTest::keyClick(items, Qt::Key_Down);
        QTest::keyClick(items, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->SBGauss->view()->isVisible(); }, 10000));
        ASSERT_TRUE(w->SBGauss->isVisible());
        EXPECT_EQ(w->SBGauss->geometry(), w->SBDest->geometry());
    }
    // Runs a menu item whose dialog `act` fills and closes.
    void ChooseWithDialog(QAction *item, std::function<void(QWidget *)> act)
    {
        WhenModal(std::move(act));
        Choose(item);
    }
    static QPushButton *Button(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(GisWindowTest, LinksAtActivationImportsOnASystemChoiceAndExports)
{
    EXPECT_EQ(links, (QStringList{"MapinfoWnd", "SetLink"}));
    EXPECT_EQ(w->MapInfoWnd, 4242);
    EXPECT_TRUE(w->PNInput->isEnabled());

    // Choosing a source system imports the GIS's object in it.
    QTest::keyClick(w->SBSource, Qt::Key_Down);
    EXPECT_EQ(LastRequest(), QStringLiteral("_ApplayGeo"));
    EXPECT_EQ(Rows(), (QStringList{"1-1 6770000.000 13500000.000", "1-2 6770000.000 13500100.000",
                                   "1-3 6770100.000 13500100.000"}));
    EXPECT_EQ(w->SBSource->currentIndex(), 2);
    EXPECT_TRUE(w->MNTrap->isEnabled());

    // "&Экспорт": the object as one open line.
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    EXPECT_EQ(LastRequest(), QStringLiteral("ApplayObj13") + F("13500000.000000") + F("6770000.000000") +
                                 F("13500100.000000") + F("6770000.000000") + F("13500100.000000") +
                                 F("6770100.000000"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GisWindowTest, NewObjectOnlyWhenTheGisStartsOne)
{
    QTest::keyClick(w->SBSource, Qt::Key_Down);
    ASSERT_EQ(w->Grid().RowCount(), 4);
    // The GIS refuses: the grid stays.
    replies[QStringLiteral("NewGeoObj")] = QStringLiteral("No");
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_EQ(LastRequest(), QStringLiteral("NewGeoObj"));
    EXPECT_EQ(w->Grid().RowCount(), 4);
    replies[QStringLiteral("NewGeoObj")] = QStringLiteral("NewGeoObjOk");
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{"*"});
}

TEST_F(GisWindowTest, CloseAsksTheGisToCloseAndEndsTheWindow)
{
    QPointer<TBuilder> window(w.get());
    QTest::mouseClick(w->Button3, Qt::LeftButton);
    EXPECT_EQ(LastRequest(), QStringLiteral("CloseGeo"));
    // The window closes and frees itself once the command has returned.
    EXPECT_TRUE(plat::dde::WaitUntil([&] { return window.isNull() || !window->isVisible(); }, 30000, 10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    if (window.isNull())
        (void)w.release();
}

TEST_F(GisWindowTest, CursorPokeUnderACommaLocaleAddsThePointAndExports)
{
    standalone::SetLocaleSeparator(',');
    SetRows({{"1-1", "0.000", "0.000"}, {"1-2", "100.000", "0.000"}});
    ClickCell(2, 1);
    Choose(w->MNBuild);
    Click(QStringLiteral("150,5"), QStringLiteral("20.25"));
    EXPECT_EQ(Rows(), (QStringList{"1-1 0.000 0.000", "1-2 100.000 0.000", "1-3 150.500 20.250"}));
    EXPECT_EQ(w->Grid().Row, 3);
    // The GIS receives the whole object again, its numbers with the locale's separator.
    EXPECT_EQ(LastRequest(), QStringLiteral("ApplayObj13") + F("0,000000") + F("0,000000") + F("0,000000") +
                                 F("100,000000") + F("20,250000") + F("150,500000"));
    // The first point of a new object goes into its empty row as point 0-1.
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    Click(QStringLiteral("5"), QStringLiteral("6"));
    EXPECT_EQ(Rows(), QStringList{"0-1 5.000 6.000"});
    EXPECT_EQ(LastRequest(), QStringLiteral("ApplayObj01") + F("6,000000") + F("5,000000"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The construction step on the cursor pokes: the last side runs north from
// (0, 0) to the station (100, 0).
TEST_F(GisWindowTest, ConstructionStepsOnTheCursor)
{
    // Segment data: selector, then easting and northing of both ends.
    auto segment = [](const char *selector, const char *y1, const char *x1, const char *y2, const char *x2) {
        return QString::fromLatin1(selector) + F(y1) + F(x1) + F(y2) + F(x2);
    };
    struct Case {
        const char *what;
        QLineEdit *TBuilder::*focus; // null: the grid
        const char *angle, *line;
        const char *x, *y;
        QString data;
        const char *added; // the new row, null: nothing added
    } cases[] = {
        {"clicked point", nullptr, "", "", "150", "20", {}, "1-3 150.000 20.000"},
        {"data 0 is no segment", nullptr, "", "", "150", "20", segment("0", "0", "0", "1", "1"), "1-3 150.000 20.000"},
        {"foot on an east-west segment", nullptr, "", "", "7", "7", segment("1", "-50", "200", "50", "200"),
         "1-3 200.000 0.000"},
        {"last side continued", nullptr, "", "", "7", "7", segment("2", "-50", "150", "50", "150"),
         "1-3 150.000 0.000"},
        {"towards the cursor", nullptr, "", "", "100", "100", segment("3", "30", "0", "30", "200"),
         "1-3 100.000 30.000"},
        {"segment parallel to it", nullptr, "", "", "100", "100", segment("3", "0", "120", "50", "120"), nullptr},
        {"angle 90 on the cursor's side (east)", &TBuilder::EDUgol, "90", "10", "100", "50", {},
         "1-3 100.000 10.000"},
        {"angle 90 on the cursor's side (west)", &TBuilder::EDLine, "90", "10", "100", "-50", {},
         "1-3 100.000 -10.000"},
        {"angle 0 and line 0: the cursor", &TBuilder::EDLine, "0", "0", "130", "40", {}, "1-3 130.000 40.000"},
        {"angle 0: the line towards the cursor", &TBuilder::EDUgol, "0", "5", "100", "-50", {},
         "1-3 100.000 -5.000"},
    };
    Choose(w->MNBuild);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetRows({{"1-1", "0.000", "0.000"}, {"1-2", "100.000", "0.000"}});
        ClickCell(2, 1);
        for (QLineEdit *edit : {w->EDUgol, w->EDLine}) {
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(edit == w->EDUgol ? c.angle : c.line));
        }
        if (c.focus)
            QTest::mouseClick(w.get()->*c.focus, Qt::LeftButton);
        else
            ClickCell(2, 1);
        const qsizetype before = requests.size();
        Click(QString::fromLatin1(c.x), QString::fromLatin1(c.y), c.data);
        QStringList expected{"1-1 0.000 0.000", "1-2 100.000 0.000"};
        if (c.added)
            expected << QString::fromLatin1(c.added);
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(requests.size() > before, c.added != nullptr);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The click that closes the polygon: the GIS answers the export, so the
// polygon gives way to a new object.
TEST_F(GisWindowTest, TheClosingClickStartsANewObjectOnceTheGisTookThePolygon)
{
    SetRows({{"1-1", "0.000", "0.000"}, {"1-2", "100.000", "0.000"}, {"1-3", "100.000", "100.000"}});
    ClickCell(3, 1);
    Choose(w->MNBuild);
    Click(QStringLiteral("0"), QStringLiteral("0"));
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[requests.size() - 2], QStringLiteral("ApplayObj23") + F("0.000000") + F("0.000000") +
                                                 F("0.000000") + F("100.000000") + F("100.000000") +
                                                 F("100.000000"));
    EXPECT_EQ(LastRequest(), QStringLiteral("NewGeoObj"));
    EXPECT_EQ(Rows(), QStringList{"*"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

namespace {

// Runs `action` on the modal dialog titled `title` once it is up; deleting
// the timer returned gives up waiting.
QTimer *WhenDialog(const QString &title, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, title, action] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->windowTitle() != title)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
    return timer;
}

void Retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QRadioButton *Item(QGroupBox *group, int i)
{
    return group->findChildren<QRadioButton *>()[i];
}

} // namespace

TEST_F(GisWindowTest, ParallelLineSkipsEmptyRowsAndKeepsEveryPoint)
{
    struct Case {
        const char *what;
        std::vector<std::array<const char *, 3>> rows;
        const char *distance;
        bool left, back;
        const char *okButton;
        QStringList expected;
    } cases[] = {
        {"a corner with an empty row, right and forward",
         {{"1-1", "0.000", "0.000"}, {"*", "", ""}, {"1-2", "100.000", "0.000"}, {"1-3", "100.000", "100.000"}},
         "10",
         false,
         false,
         "OkButton",
         {"0-1 0.000 10.000", "0-2 90.000 10.000", "0-3 90.000 100.000", "1-1 100.000 100.000"}},
        // Parallel sides are not joined: four points from three rows, all kept.
        {"a straight line, left and back",
         {{"1-1", "0.000", "0.000"}, {"1-2", "100.000", "0.000"}, {"1-3", "200.000", "0.000"}},
         "10",
         true,
         true,
         "PNCloneOk",
         {"0-1 200.000 10.000", "0-2 100.000 10.000", "0-3 100.000 10.000", "0-4 0.000 10.000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetRows(c.rows);
        ChooseWithDialog(w->MNClone, [&](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Огибание"));
            Retype(w->EDPosition, QString::fromLatin1(c.distance));
            QTest::mouseClick(Item(w->RGPlacement, c.left ? 1 : 0), Qt::LeftButton);
            QTest::mouseClick(Item(w->RGOrientation, c.back ? 1 : 0), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(c.okButton)), Qt::LeftButton);
        });
        EXPECT_EQ(LastRequest(), QStringLiteral("NewGeoObj"));
        EXPECT_EQ(Rows(), c.expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GisWindowTest, ParallelLineRefusedChangesNothing)
{
    SetRows({{"1-1", "0", "0"}, {"1-2", "100", "0"}});
    const QStringList rows = Rows();
    // A distance that reads as 0.
    ChooseWithDialog(w->MNClone, [&](QWidget *dialog) {
        Retype(w->EDPosition, QStringLiteral("x"));
        QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
    });
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.join('\n').contains(QStringLiteral("Расстояние переноса задано неверно")));
    EXPECT_FALSE(requests.contains(QStringLiteral("NewGeoObj")));
    // The GIS does not start a new object.
    replies[QStringLiteral("NewGeoObj")] = QString();
    ChooseWithDialog(w->MNClone, [&](QWidget *dialog) {
        Retype(w->EDPosition, QStringLiteral("5"));
        QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
    });
    EXPECT_EQ(LastRequest(), QStringLiteral("NewGeoObj"));
    // Cancel.
    ChooseWithDialog(w->MNClone, [&](QWidget *dialog) { QTest::mouseClick(Button(dialog, "CancelButton"), Qt::LeftButton); });
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(GisWindowTest, LinearIntersectionReplacesTheRowsFromTheCurrentOne)
{
    SetRows({{"1-1", "7", "7"}, {"1-2", "0", "0"}, {"1-3", "100", "0"}});
    ClickCell(2, 1);
    ChooseWithDialog(w->MNLZas, [&](QWidget *window) {
        auto *dialog = qobject_cast<TLZas *>(window);
        ASSERT_NE(dialog, nullptr);
        // The stations are the rows from the current one, their texts as they stand.
        EXPECT_EQ(dialog->Cell(0, 1), QStringLiteral("          0.000"));
        EXPECT_EQ(dialog->Cell(1, 1), QStringLiteral("100"));
        const char *measured[][2] = {{"50", "P"}, {"111.803", "L"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                dialog->SGrid->setItem(r, 3 + c, new QTableWidgetItem(QString::fromLatin1(measured[r][c])));
        dialog->MNCalcArrange->trigger();
        dialog->MNClose->trigger();
    });
    EXPECT_EQ(Rows(), (QStringList{"1-1 7 7", "1-2 0.000 50.000"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GisWindowTest, MapSheetOfTheGisPointInAnyDestination)
{
    // The object in latitude and longitude: the sheet is still the one of
    // the GIS's Gauss-Krueger point.
    QTest::keyClick(w->SBSource, Qt::Key_Down);
    QTest::keyClick(w->SBDest, Qt::Key_End);
    ASSERT_EQ(w->SBDest->currentIndex(), 7);
    ASSERT_EQ(w->Grid().Row, 3);
    ASSERT_TRUE(w->MNTrap->isEnabled());
    auto scale = [&](int item) {
        return [this, item](QWidget *dialog) {
            if (item >= 0) {
                const QRect at = w->LBoxMashtab->visualItemRect(w->LBoxMashtab->item(item));
                QTest::mouseClick(w->LBoxMashtab->viewport(), Qt::LeftButton, {}, at.center());
            }
            QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
        };
    };
    // OK without a scale is Cancel: no sheet shown.
    bool shown = false;
    QTimer *sheetWatch = WhenDialog(QStringLiteral("Трапеция"), [&](QWidget *dialog) {
        shown = true;
        QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
    });
    ChooseWithDialog(w->MNTrap, scale(-1));
    EXPECT_FALSE(shown);
    if (!shown)
        delete sheetWatch;
    // 1:100000.
    QString name;
    ChooseWithDialog(w->MNTrap, [&](QWidget *dialog) {
        WhenDialog(QStringLiteral("Трапеция"), [&](QWidget *sheet) {
            EXPECT_TRUE(w->EDDecimal->isVisible());
            name = w->EDDecimal->text();
            QTest::mouseClick(Button(sheet, "OkButton"), Qt::LeftButton);
        });
        scale(3)(dialog);
    });
    EXPECT_EQ(name, QStringLiteral("P-43-103")) << messages.join('\n').toStdString();
    EXPECT_FALSE(w->EDDecimal->isVisibleTo(w->PNDecimal));
    EXPECT_EQ(w->EDDecimal->maxLength(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GisWindowTest, ZoneListHidesWhenLeftWithoutAChoice)
{
    ASSERT_TRUE(w->PNSystem->isVisible());
    auto chooseDestination = [&](int item) { ChooseDestination(item); };

    // Esc closes the drop-down; the list goes when the user clicks elsewhere.
    chooseDestination(2);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->view()->isVisible(); }, 10000));
    ClickCell(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->isVisible(); }, 10000));
    EXPECT_EQ(w->Systems().D.Zone, 0);

    // A click elsewhere while the list is down closes both.
    chooseDestination(2);
    ClickCell(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->isVisible(); }, 10000));
    EXPECT_EQ(w->Systems().D.Zone, 0);

    // Moving on with Tab after Esc leaves it too.
    chooseDestination(2);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->view()->isVisible(); }, 10000));
    ASSERT_TRUE(w->SBGauss->hasFocus());
    QTest::keyClick(w->SBGauss, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->isVisible(); }, 10000));

    // A zone chosen with Enter still sets the destination.
    chooseDestination(2);
    QTest::keyClick(w->SBGauss->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->isVisible(); }, 10000));
    EXPECT_EQ(w->Systems().D.Zone, 13);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The zone list's drop-down closed without a choice, by the events its popup
// receives: Esc, a press outside it (taken by the popup, as a window system
// that does not pass such a press on delivers it), Tab. The zone list goes and
// the destination list is back: a click where it stands opens its own
// drop-down.
TEST_F(GisWindowTest, ZoneListDismissedInItsDropDownGivesTheDestinationListBack)
{
    const struct {
        const char *what;
        std::function<void(QWidget *popup)> dismiss;
        bool destinationFocused; // else the focus moved on to the grid
    } cases[] = {
        {"Esc",
         [](QWidget *popup) { QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape); },
         true},
        {"a press on the grid",
         [&](QWidget *popup) {
             const QPoint cell = Cells()->mapToGlobal(w->SGxy->visualRect(w->SGxy->model()->index(0, 0)).center());
             const QPoint at = popup->mapFromGlobal(cell);
             ASSERT_FALSE(popup->rect().contains(at));
             QMouseEvent press(QEvent::MouseButtonPress, at, cell, Qt::LeftButton, Qt::LeftButton, {});
             QApplication::sendEvent(popup, &press);
         },
         true},
        {"Tab",
         [](QWidget *popup) { QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Tab); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ChooseDestination(2);
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        c.dismiss(popup);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBGauss->isVisible(); }, 10000));
        EXPECT_FALSE(w->SBGauss->view()->isVisible());
        EXPECT_EQ(w->Systems().D.Zone, 0);
        // The focus the window keeps (it gets it back when it is active again).
        if (c.destinationFocused)
            EXPECT_EQ(w->focusWidget(), w->SBDest);
        else
            EXPECT_EQ(w->focusWidget(), w->SGxy);
        QApplication::setActiveWindow(w.get());
        // The next click there opens the destination list, not the zone list.
        QTest::mouseClick(w->SBDest, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->SBDest->view()->isVisible(); }, 10000));
        EXPECT_FALSE(w->SBGauss->isVisible());
        QTest::keyClick(w->SBDest->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->SBDest->view()->isVisible(); }, 10000));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(GisWindowTest, ChangeCoordinatesSendsTheShiftWithTheClause)
{
    QTest::keyClick(w->SBSource, Qt::Key_Down); // source Gauss-Krueger, destination plan
    const qsizetype before = requests.size();
    ChooseWithDialog(w->MNChange, [&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Изменить"));
        EXPECT_TRUE(w->EDX->isVisible());
        EXPECT_TRUE(w->CBRecalc->isChecked());
        QTest::mouseClick(Button(dialog, "CancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(requests.size(), before);
    EXPECT_FALSE(w->EDX->isVisibleTo(w->PNDecimal));
    ChooseWithDialog(w->MNChange, [&](QWidget *dialog) {
        QTest::keyClicks(w->EDX, QStringLiteral("1.5"));
        QTest::keyClicks(w->EDY, QStringLiteral("-2"));
        QTest::mouseClick(w->CBRecalc, Qt::LeftButton, {}, QPoint(w->CBRecalc->width() - 6, w->CBRecalc->height() / 2));
        QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
    });
    EXPECT_EQ(LastRequest(), QStringLiteral("RecalcObj0") + F("-2.000000") + F("1.500000") +
                                 QString::fromLatin1(standalone::kPlanClause));
    for (QWidget *control : {static_cast<QWidget *>(w->LBX), static_cast<QWidget *>(w->LBY),
                             static_cast<QWidget *>(w->EDX), static_cast<QWidget *>(w->EDY),
                             static_cast<QWidget *>(w->CBRecalc)})
        EXPECT_FALSE(control->isVisibleTo(w->PNDecimal));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // A shift that does not fit its 15-character field: the overflow
    // message, and the GIS is not asked.
    const qsizetype sent = requests.size();
    const QString overflow = QStringLiteral("E:") + plat::ErrorBoxText(QString::fromUtf8(plat::OverflowText));
    for (const char *shift : {"123456789", "-12345678"}) {
        messages.clear();
        ChooseWithDialog(w->MNChange, [&](QWidget *dialog) {
            Retype(w->EDX, QStringLiteral("1.5"));
            Retype(w->EDY, QString::fromLatin1(shift));
            QTest::mouseClick(Button(dialog, "OkButton"), Qt::LeftButton);
        });
        EXPECT_EQ(messages, QStringList{overflow}) << shift;
        EXPECT_EQ(requests.size(), sent) << shift;
    }
}

TEST_F(GisWindowTest, TestBatchDrawsTheSheetAndTheKilometreGrid)
{
    const qsizetype before = requests.size();
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    const QStringList batch = requests.mid(before);
    ASSERT_EQ(batch.size(), 1 + 1 + 10 * 14 * 2 + 1);
    EXPECT_EQ(batch.first(), QStringLiteral("NewGeoObj"));
    // The sheet as a closed polygon of four corners in district W.
    const QString sheet = batch[1];
    ASSERT_TRUE(sheet.startsWith(QStringLiteral("ApplayObj24"))) << sheet.toStdString();
    ASSERT_EQ(sheet.size(), 11 + 4 * 30);
    const double cornerY = sheet.mid(11, 15).toDouble(), cornerX = sheet.mid(26, 15).toDouble();
    EXPECT_GT(cornerX, 6000000.0);
    // Then one point a kilometre apart each, north of and east of the kilometre corner.
    const double x0 = std::trunc(cornerX / 1000) * 1000, y0 = std::trunc(cornerY / 1000) * 1000;
    auto point = [](double Y, double X) {
        return QStringLiteral("ApplayObj01") + F(QString::number(Y, 'f', 6)) + F(QString::number(X, 'f', 6));
    };
    EXPECT_EQ(batch[2], QStringLiteral("NewGeoObj"));
    EXPECT_EQ(batch[3], point(y0 + 1000, x0));
    EXPECT_EQ(batch[batch.size() - 2], point(y0 + 14000, x0 + 9000));
    EXPECT_EQ(batch.last(), QStringLiteral("Save"));
    EXPECT_EQ(w->SBSource->currentIndex(), 3);
    EXPECT_EQ(w->SBDest->currentIndex(), 0);
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
