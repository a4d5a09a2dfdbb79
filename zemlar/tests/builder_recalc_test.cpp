// Recalculation of the GIS's tables from the construction window: the
// dialog "Изменить", the command the GIS receives, the table points and
// raster tables it hands back through the exports, and the raster setting.
#include "builder_gis_fixture.h"
#include "construction/coord_systems.h"
#include "shared_windows/recalc_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace construction;
using namespace zemlar;

namespace {

class RecalcTest : public BuilderGisTest {
protected:
    // A table of the GIS: its points go through ApplayGeo on "RecalcTables".
    std::vector<std::pair<double, double>> table{{1000, 2000}};

    void Answer(const QString &command) override
    {
        if (!command.startsWith(QLatin1String("RecalcTables")))
            return;
        const int mode = command.mid(12, 1) == QLatin1String("4") ? 4 : 3;
        for (auto &[x, y] : table)
            ApplayGeo(mode, &x, &y, 0, 0);
    }
    // Opens the window; only the commands after opening are kept.
    TBuilder *Open(const char *mapInfoDir = GIS_TEST_DIR)
    {
        TBuilder *w = BuilderGisTest::Open(mapInfoDir);
        commands.clear();
        return w;
    }
    // Works the next modal dialog as the user would, once it is shown.
    static void WhenModal(std::function<void(QDialog &)> act)
    {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                act(*d);
            }
        });
        poll->start(20);
    }
    static void Click(QAbstractButton *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // "Изменить координаты" answered with the shift typed, the boxes ticked
    // as given, and OK (or Cancel).
    void Change(TBuilder *w, const char *dx, const char *dy, bool swap, bool bounds, bool ok = true)
    {
        QStringList shown;
        WhenModal([&, w](QDialog &d) {
            for (QWidget *c : std::initializer_list<QWidget *>{w->LBX, w->LBY, w->EDX, w->EDY, w->CBChangeXY, w->CBBounds})
                if (c->isVisible() && d.isAncestorOf(c))
                    shown << c->objectName();
            shown << d.windowTitle() << w->EDX->text() << w->EDY->text();
            QTest::keyClicks(w->EDX, QString::fromLatin1(dx));
            QTest::keyClicks(w->EDY, QString::fromLatin1(dy));
            if (swap != w->CBChangeXY->isChecked())
                Click(w->CBChangeXY);
            if (bounds != w->CBBounds->isChecked())
                Click(w->CBBounds);
            Click(d.findChild<QPushButton *>(ok ? "OkButton" : "CancelButton"));
        });
        w->MenuItem("MNChange")->trigger();
        EXPECT_EQ(shown, (QStringList{"LBX", "LBY", "EDX", "EDY", "CBChangeXY", "CBBounds", "Изменить", "", ""}));
        for (QWidget *c : std::initializer_list<QWidget *>{w->LBX, w->LBY, w->EDX, w->EDY, w->CBChangeXY, w->CBBounds})
            EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
        Settle();
    }
};

TEST_F(RecalcTest, ShiftGoesToTheGisAndItsTablePointsComeBackShifted)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    // Cancel: nothing is sent.
    Change(w, "1", "1", false, false, false);
    EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();

    Change(w, "10", "-5", false, false);
    EXPECT_EQ(commands, QStringList{"RecalcTables010NonEarth Units \"m\""});
    EXPECT_EQ(table[0], std::make_pair(1010.0, 1995.0));
    EXPECT_EQ(w->RecalcTag, 1);

    // "Поменять X Y" exchanges the point's coordinates on the way back; the
    // next dialog starts empty and unmarked again.
    commands.clear();
    table = {{1000, 2000}};
    Change(w, "10", "-5", true, true);
    EXPECT_EQ(commands, QStringList{"RecalcTables011NonEarth Units \"m\""});
    EXPECT_EQ(table[0], std::make_pair(1995.0, 1010.0));

    // A shift that is no number ends the command with the conversion error.
    commands.clear();
    Change(w, "1x", "0", false, false);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("error: ")) << messages.last().toStdString();
}

TEST_F(RecalcTest, TheCommandCarriesModeFlagsAndTheDestinationClause)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    // A GK destination other than the source: the user picks it and its zone.
    w->CBDest->setFocus();
    QTest::keyClick(w->CBDest, Qt::Key_Down);
    QTest::keyClick(w->CBDest, Qt::Key_Down);
    ASSERT_EQ(w->Model().Dest, csGK);
    ASSERT_TRUE(w->LBGauss->isVisible());
    w->LBGauss->setCurrentRow(2); // "GK зона 7"
    QTest::keyClick(w->LBGauss, Qt::Key_Return);
    // Each change of system imports the object anew: both imports are in
    // before the commands are cleared.
    WaitForCommands(4);
    commands.clear();
    Change(w, "0", "0", false, true);
    EXPECT_EQ(commands, QStringList{"RecalcTables311Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0"});
    // The table point came back converted from plan: unchanged.
    EXPECT_EQ(table[0], std::make_pair(1000.0, 2000.0));

    // QXD: the non-earth clause and "QXD" behind it; "Изменять объекты" off.
    QTest::keyClick(w->CBDest, Qt::Key_Up);
    ASSERT_EQ(w->Model().Dest, csQXD);
    WaitForCommands(3); // the recalculation, then the import for QXD
    w->CBChange->setChecked(false);
    commands.clear();
    Change(w, "", "", false, false);
    EXPECT_EQ(commands, QStringList{"RecalcTables300NonEarth Units \"m\"QXD"});
}

TEST_F(RecalcTest, WithoutAClauseThePlainBoxSaysSoAndNothingIsSent)
{
    TBuilder *w = Open("/nonexistent/");
    ASSERT_NE(w, nullptr);
    Change(w, "10", "-5", false, false);
    EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();
    EXPECT_EQ(messages, QStringList{"notice: Система координат не определена"});
}

TEST_F(RecalcTest, ByKeyTheKeyWindowStartsFromTheNodePairs)
{
    // Old (10,10), (110,110) are new (1000,2000), (1000,2141.421356): 45 degrees, scale 1.
    object = {{10, 10}, {1000, 2000}, {110, 110}, {1000, 2141.421356}};
    table = {{100, 0}};
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    // How the key window ends: "Расчет" first, then OK or Cancel; the rows it
    // showed first.
    auto key = [&](const char *item, bool compute, bool ok, bool excludeAll = false) {
        std::vector<KeyRow> shown;
        WhenModal([&](QDialog &d) {
            auto &recalc = static_cast<TRecalc &>(d);
            shown = recalc.KeyRows();
            if (excludeAll)
                for (int r = 0; r < recalc.SGUslovno->rowCount(); ++r) {
                    const QRect cell = recalc.SGUslovno->visualRect(recalc.SGUslovno->model()->index(r, 0));
                    QTest::mouseClick(recalc.SGUslovno->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(recalc.SGUslovno->viewport(), Qt::LeftButton, {}, cell.center());
                }
            if (compute)
                Click(recalc.Button3);
            Click(ok ? recalc.BitBtn1 : recalc.BitBtn2);
        });
        w->MenuItem(item)->trigger();
        Settle();
        return shown;
    };
    const std::vector<KeyRow> pairs = {{"1", "10.000", "10.000", "1000.000", "2000.000"},
                                       {"2", "110.000", "110.000", "1000.000", "2141.421"}};
    EXPECT_EQ(key("MNRecalc", true, false), pairs);
    EXPECT_TRUE(commands.isEmpty());

    EXPECT_EQ(key("MNRecalc", true, true), pairs);
    EXPECT_EQ(commands, QStringList{"RecalcTables410NonEarth Units \"m\""});
    EXPECT_NEAR(table[0].first, 1070.711, 1e-3);
    EXPECT_NEAR(table[0].second, 2056.569, 1e-3);
    EXPECT_EQ(w->RecalcTag, 2);

    commands.clear();
    key("MNTransfo", true, true);
    EXPECT_EQ(commands, QStringList{"ResetObject"});

    // Every row excluded: the key has no key points, and nothing goes to the GIS.
    commands.clear();
    key("MNTransfo", true, true, true);
    key("MNRecalc", true, true, true);
    EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();
    EXPECT_EQ(messages, (QStringList{"error: Недостаточно ключевых значений координат.",
                                     "error: Недостаточно ключевых значений координат."}));
}

TEST_F(RecalcTest, RasterHandlingIsChosenInTheCircleDialog)
{
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    auto choose = [&](const char *caption, bool ok) {
        QString title, checked;
        WhenModal([&](QDialog &d) {
            title = d.windowTitle();
            for (QRadioButton *r : d.findChildren<QRadioButton *>())
                if (r->isChecked() && r->isVisible())
                    checked += r->text() + ';';
            for (QRadioButton *r : d.findChildren<QRadioButton *>())
                if (r->text() == QString::fromUtf8(caption))
                    Click(r);
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == (ok ? QStringLiteral("OK") : QStringLiteral("Cancel")))
                    Click(b);
        });
        w->MenuItem("MNPapamRecalc")->trigger();
        EXPECT_EQ(title, QStringLiteral("Работа с растрами"));
        return checked;
    };
    EXPECT_TRUE(choose("Делать сводку при перевычислении", true).contains("Перевычислять вместе с вектором;"));
    EXPECT_EQ(w->Model().RasterMode, 2);
    EXPECT_TRUE(choose("Таблицы не изменять", false).contains("Делать сводку при перевычислении;"));
    EXPECT_EQ(w->Model().RasterMode, 2);
    choose("Округлять результаты сводки", true);
    EXPECT_EQ(w->Model().RasterMode, 3);
}

TEST_F(RecalcTest, RastersFollowTheLastRecalculation)
{
    QTemporaryDir dir;
    const QString tab = dir.filePath("plan.TAB");
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("plan.TAB", "Definition Table\r\n  Type \"RASTER\"\r\n  (1000,2000) (0,0) Label \"Pt 1\"\r\n"
                      "  CoordSys NonEarth Units \"m\"\r\n");
    const QByteArray name = tab.toLocal8Bit();
    EXPECT_EQ(Raster(name.constData(), 1), 0); // no window
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    // Before any recalculation the key is used, and there is none yet: no
    // copy, and the GIS hears only the result.
    EXPECT_EQ(Raster(name.constData(), 1), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("plan_.TAB")));

    Change(w, "10", "-5", false, false);
    EXPECT_EQ(Raster(name.constData(), 1), 2);
    QFile copy(dir.filePath("plan_.TAB"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("Definition Table\r\n  Type \"RASTER\"\r\n"
                                         "  (995.0000000000,2010.0000000000)  (0,0) Label \"Pt 1\"\r\n"
                                         "  CoordSys NonEarth Units \"m\"\r\n"));
    EXPECT_EQ(Raster(nullptr, 1), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(RecalcTest, ModeZeroReconcilesTheFolder)
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto sheet = [](const char *a, const char *b) {
        return QByteArray("Definition Table\r\n  Type \"RASTER\"\r\n") + a + " (0,0)\r\n" + b +
               " (1,0)\r\n  (0,0) (1,1)\r\n  (5,5) (0,1)\r\n  CoordSys NonEarth Units \"m\"\r\n";
    };
    write("a.TAB", sheet("  (1000,2000)", "  (2000,3000)"));
    write("a.TIF", "");
    write("b.TAB", sheet("  (1001.5,2000)", "  (9000,9000)"));
    write("b.TIF", "");
    TBuilder *w = Open();
    ASSERT_NE(w, nullptr);
    const QByteArray folder = (dir.path() + '/').toLocal8Bit();
    // Raster handling 1 (at start): the tables stay as they are.
    EXPECT_EQ(Raster(folder.constData(), 0), 0);
    QFile a(dir.filePath("a.TAB"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), sheet("  (1000,2000)", "  (2000,3000)"));
    a.close();
    w->Model().RasterMode = 2;
    CheckRaster(folder.constData());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll().contains("  (1000.7500000000,2000.0000000000)  (0,0)\r\n"));
    QFile b(dir.filePath("b.TAB"));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(b.readAll().contains("  (1000.7500000000,2000.0000000000)  (0,0)\r\n"));
}

// How the user answers the zone list: a zone picked with Enter or a double
// click, or the list left with Esc.
enum class ZoneAnswer { Enter, DoubleClick, Escape };

// Choosing a zone system in "Система координат Землара" the way a user does,
// through the list's own popup, and answering the zone list it shows.
struct ZoneChoice {
    const char *name;
    bool mouse;           // the popup opened and worked with the mouse, else with keys
    bool emptyObject;     // the GIS has no current object
    int dest;             // the system chosen
    int zoneRow;          // the zone's row in LBGauss
    ZoneAnswer answer;
    double zone, meridian; // DZone and DL0 after the pick
};

// Qt's warnings while it lives ("edit: editing failed" when a view is asked
// for a cell editor it may not open).
class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(Record)) { log_ = &lines_; }
    ~QtWarnings()
    {
        qInstallMessageHandler(previous_);
        log_ = nullptr;
    }
    QStringList Lines() const { return lines_; }

private:
    static void Record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (log_)
            log_->append(message);
    }
    static inline QStringList *log_ = nullptr;
    QStringList lines_;
    QtMessageHandler previous_;
};

class ZoneListTest : public BuilderGisTest, public ::testing::WithParamInterface<ZoneChoice> {
protected:
    // Lets every event already posted run, and what those post in turn.
    static void Drain()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

TEST_P(ZoneListTest, TheZoneListKeepsTheFocusUntilAZoneIsPickedOrTheListLeft)
{
    const ZoneChoice &c = GetParam();
    const QtWarnings warnings;
    if (c.emptyObject)
        object.clear();
    TBuilder *w = Open(GIS_TEST_DIR);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w, 10000))
        GTEST_SKIP() << "this platform does not activate windows";
    Drain();
    ASSERT_EQ(w->Model().Dest, csPlan);
    ASSERT_TRUE(w->DGxy->hasFocus() || w->DGxy->isAncestorOf(QApplication::focusWidget()));
    commands.clear();

    QComboBox *dest = w->CBDest;
    QAbstractItemView *popup = dest->view();
    if (c.mouse) {
        QTest::mouseClick(dest, Qt::LeftButton, {}, dest->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
        // A release this soon after the popup opened belongs to the click
        // that opened it; the popup takes the next one.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect item = popup->visualRect(popup->model()->index(c.dest, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        dest->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dest, Qt::Key_F4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
        for (int i = dest->currentIndex(); i < c.dest; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    Drain();
    // The offscreen platform activates the popup as a window of its own and
    // may keep the activation when it closes; a window manager gives it back.
    if (!w->isActiveWindow()) {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 5000));
        Drain();
    }
    // The list stands over the grid with the focus once the loop has run.
    EXPECT_EQ(w->Model().Dest, c.dest);
    EXPECT_EQ(dest->currentIndex(), c.dest);
    ASSERT_TRUE(w->LBGauss->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->LBGauss);
    EXPECT_EQ(w->DGxy->Editor(), nullptr);
    EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();

    switch (c.answer) {
    case ZoneAnswer::Enter:
        for (int i = w->LBGauss->currentRow(); i < c.zoneRow; ++i)
            QTest::keyClick(w->LBGauss, Qt::Key_Down);
        QTest::keyClick(w->LBGauss, Qt::Key_Return);
        break;
    case ZoneAnswer::DoubleClick: {
        const QRect row = w->LBGauss->visualItemRect(w->LBGauss->item(c.zoneRow));
        QTest::mouseClick(w->LBGauss->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(w->LBGauss->viewport(), Qt::LeftButton, {}, row.center());
        break;
    }
    case ZoneAnswer::Escape:
        QTest::keyClick(w->LBGauss, Qt::Key_Escape);
        break;
    }
    Drain();
    EXPECT_FALSE(w->LBGauss->isVisible());
    if (c.answer == ZoneAnswer::Escape) {
        // The destination selected before comes back; nothing is fetched.
        EXPECT_EQ(w->Model().Dest, csPlan);
        EXPECT_EQ(dest->currentIndex(), csPlan);
        EXPECT_TRUE(commands.isEmpty()) << commands.join('|').toStdString();
    } else {
        WaitForCommands(2);
        EXPECT_EQ(commands, (QStringList{"GetCoordSys", "ApplayGeo"}));
        EXPECT_EQ(w->Model().Dest, c.dest);
        EXPECT_EQ(w->Model().DZone, c.zone);
        EXPECT_EQ(w->Model().DL0, c.meridian);
    }
    // The grid has the focus and its editor again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->DGxy->Editor() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), w->DGxy->Editor());
    // No cell editor was asked for while the list stood over the grid.
    EXPECT_EQ(warnings.Lines().filter(QStringLiteral("edit")).join('|').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    ZoneSystems, ZoneListTest,
    ::testing::Values(ZoneChoice{"KeysGkZone7", false, false, csGK, 2, ZoneAnswer::Enter, 7, 39},
                      ZoneChoice{"MouseGk3Zone13", true, false, csGK3, 1, ZoneAnswer::DoubleClick, 13, 39},
                      ZoneChoice{"MouseDistrictDOnAnEmptyObject", true, true, csD, 1, ZoneAnswer::Enter, 7, 41.95},
                      ZoneChoice{"KeysDistrictVZone2", false, false, csV, 1, ZoneAnswer::DoubleClick, 2, 44.95},
                      ZoneChoice{"KeysEscapeLeavesTheList", false, true, csW3, 0, ZoneAnswer::Escape, 0, 0}),
    [](const ::testing::TestParamInfo<ZoneChoice> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
