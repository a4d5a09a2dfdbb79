// The construction program end to end against gis-standin, which plays the
// GIS both ways: as the server the program asks (start-up link, import,
// new objects, exports that it rebuilds into its log) and as the client
// that pokes the program's item (clicks on the map, coordinate pairs), also
// while one of the program's requests waits.
#include "standalone/builder_form.h"

#include "platform/dde/client.h"
#include "platform/dde/wait.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "standalone/core/link/program_link.h"
#include "standalone/core/tests/standin_fixture.h"
#include "standalone/tests/window_events.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace zemlar_program;

QT_BEGIN_NAMESPACE
// Texts in failure messages as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kTopic = QStringLiteral("ZEM1");

QString F(const QString &number)
{
    return number.rightJustified(15);
}

// A click on the map at (X, Y): easting first.
QString Cursor(const char *X, const char *Y)
{
    return QStringLiteral("Cursor") + F(QString::fromLatin1(Y)) + F(QString::fromLatin1(X));
}

class EndToEnd : public standalone::testing::StandinTest {
protected:
    // The stand-in as the GIS under kTopic, poking `peer`'s item where the
    // scenario says.
    void StartStandin(const QString &scenario, const QString &peer)
    {
        QFile f(dir.filePath(QStringLiteral("scenario.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scenario.toUtf8());
        f.close();
        const QStringList args{kTopic, "--scenario", f.fileName(), "--log", LogPath(), "--idle-exit", "60000",
                               "--no-defaults", "--peer", peer + QStringLiteral(":DdeBuilder")};
        ASSERT_TRUE(plat::testing::StartStandinProcess(standin, QStringLiteral(GIS_STANDIN), args))
            << "the stand-in does not listen";
    }
    QString SetLinkReply() const { return QStringLiteral("SetLinkOk") + dir.path() + QLatin1Char('/'); }

    using RowTexts = std::vector<std::array<const char *, 3>>; // label, X, Y
    // The grid's point rows become `rows`.
    static void SetRows(TBuilder &w, const RowTexts &rows)
    {
        w.Grid().SetRowCount(int(rows.size()) + 1);
        for (int r = 1; r <= int(rows.size()); ++r)
            for (int c = 0; c < 3; ++c)
                w.Grid().SetCell(c, r, rows[size_t(r - 1)][size_t(c)]);
        w.RefreshGrid();
    }
    // The rows below the heading as "label X Y" texts.
    static QStringList Rows(TBuilder &w)
    {
        QStringList out;
        for (int r = 1; r < w.Grid().RowCount(); ++r)
            out << QString::fromStdString(w.Grid().Label(r) + " " + w.Grid().Cell(1, r) + " " + w.Grid().Cell(2, r))
                       .simplified();
        return out;
    }
};

// The program file itself: started with the GIS's topic, it links at once
// and answers a pair poked while its own request waits.
TEST_F(EndToEnd, ProgramStartsWithItsTopicAndAnswersAPokeDuringItsRequest)
{
    const QString pair = F("477.702") + F("1088.678");
    StartStandin(QStringLiteral("MapinfoWnd => 4242\n[poke=DdeItemName:%1] SetLink => %2\n").arg(pair, SetLinkReply()),
                 QStringLiteral("Zemlar"));
    QProcess program;
    program.setProgram(QStringLiteral(ZEMLAR_PROGRAM));
    program.setArguments({kTopic});
    program.setStandardInputFile(QProcess::nullDevice());
    program.start();
    ASSERT_TRUE(program.waitForStarted(30000));
    const QString answered = WaitForLog(QStringLiteral("peer\tDdeItemName"));
    EXPECT_EQ(answered, QStringLiteral("peer\tDdeItemName\t") + pair + QStringLiteral("\t=> ") + F("477.702000") +
                            F("1088.678000"));
    const QStringList log = Log();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(0, 2), (QStringList{"request\tMapinfoWnd", "request\tSetLink"}));
    plat::testing::StopStandinProcess(program);
}

// The window against the stand-in: import, construction steps on the
// stand-in's clicks, exports it rebuilds, pairs answered converted.
TEST_F(EndToEnd, WindowBuildsOnTheStandinsClicksAndSendsWhatItBuilt)
{
    const QString object = QStringLiteral("Пулково42GK зона 13:   3") + QStringLiteral("   1") + F("13500000") +
                           F("6770000") + QStringLiteral("   1") + F("13500100") + F("6770000") +
                           QStringLiteral("   1") + F("13500100") + F("6770100");
    const QString service = standalone::ProgramServer::ProgramServiceName();
    // The test's requests "click1" ... make the stand-in poke the window first.
    StartStandin(QStringLiteral("MapinfoWnd => 4242\n"
                                "SetLink => %1\n"
                                "_ApplayGeo => %2\n"
                                "[poke=DdeItemName:%3] click1 => clicked\n"
                                "[poke=DdeItemName:%4] click2 => clicked\n"
                                "[poke=DdeItemName:%5] pair => asked\n"
                                "[poke=DdeItemName:%6] NewGeoObj => NewGeoObjOk\n")
                     .arg(SetLinkReply(), object, Cursor("6770150", "13500200"), Cursor("6770050", "13500300"),
                          F("13500000") + F("6770000"), Cursor("6770500", "13500600")),
                 service);

    TBuilder w(kTopic);
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_FALSE(WaitForLog(QStringLiteral("request\tSetLink")).isEmpty());
    ASSERT_EQ(w.Server()->Service(), service);

    // Choosing the source imports the stand-in's object.
    QTest::keyClick(w.SBSource, Qt::Key_Down);
    ASSERT_EQ(w.Grid().RowCount(), 4);
    EXPECT_EQ(w.Grid().Cell(1, 3), "    6770100.000");

    // "Построение" on, a right angle of 10 m laid off on the cursor's side.
    zemlar_program::testing::ChooseMenuItem(w, w.MNBuild);
    ASSERT_TRUE(w.MNBuild->isChecked());
    QTest::keyClicks(w.EDUgol, QStringLiteral("90"));
    QTest::keyClicks(w.EDLine, QStringLiteral("10"));
    QTest::mouseClick(w.EDLine, Qt::LeftButton);
    plat::dde::DdeClient test;
    test.SetStartsProgram(false);
    ASSERT_TRUE(test.Connect(QStringLiteral("MapInfo"), kTopic));
    EXPECT_EQ(test.Request(QStringLiteral("click1")), QStringLiteral("clicked"));
    // East of the last side (which runs north): the point 10 m east of the station.
    EXPECT_EQ(WaitForLog(QStringLiteral("object"), 1),
              QStringLiteral("object\t1\t4\t13500000.000000 6770000.000000, 13500100.000000 6770000.000000, "
                             "13500100.000000 6770100.000000, 13500110.000000 6770100.000000"));
    EXPECT_EQ(test.Request(QStringLiteral("click2")), QStringLiteral("clicked"));
    // The last side now runs east and the cursor lies south of it.
    EXPECT_EQ(WaitForLog(QStringLiteral("object"), 2),
              QStringLiteral("object\t1\t5\t13500000.000000 6770000.000000, 13500100.000000 6770000.000000, "
                             "13500100.000000 6770100.000000, 13500110.000000 6770100.000000, "
                             "13500110.000000 6770090.000000"));

    // A click poked while the window's own "NewGeoObj" waits goes into the
    // new object once that command has returned.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(WaitForLog(QStringLiteral("object"), 3), QStringLiteral("object\t0\t1\t13500600.000000 6770500.000000"));
    EXPECT_EQ(w.Grid().RowCount(), 2);
    EXPECT_EQ(w.Grid().Label(1), "0-1");

    // Latitude and longitude in the window: a pair is answered converted.
    QTest::keyClick(w.SBDest, Qt::Key_End);
    ASSERT_EQ(w.SBDest->currentIndex(), 7);
    EXPECT_EQ(test.Request(QStringLiteral("pair")), QStringLiteral("asked"));
    const QString answered = WaitForLog(QStringLiteral("peer\tDdeItemName\t") + F("13500000"));
    const QString answer = answered.section(QStringLiteral("=> "), 1);
    ASSERT_EQ(answer.size(), 30) << answered.toStdString();
    EXPECT_EQ(answer.left(15), F("75.000000"));
    EXPECT_NEAR(answer.mid(15).toDouble(), 61.05, 0.02);
    test.Close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A GIS that hangs up on the polygon: the closing click of "Построение"
// leaves the polygon in the grid instead of starting a new object, and
// "&Экспорт" sends it again.
TEST_F(EndToEnd, APolygonTheGisHungUpOnStaysInTheGrid)
{
    StartStandin(QStringLiteral("MapinfoWnd => 4242\n"
                                "SetLink => %1\n"
                                "[hangup] ApplayObj* => never\n"
                                "NewGeoObj => NewGeoObjOk\n")
                     .arg(SetLinkReply()),
                 standalone::ProgramServer::ProgramServiceName());
    TBuilder w(kTopic);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_FALSE(WaitForLog(QStringLiteral("request\tSetLink")).isEmpty());

    // Three corners of a square in plan coordinates, the last one current.
    SetRows(w, {{"1-1", "0.000", "0.000"}, {"1-2", "100.000", "0.000"}, {"1-3", "100.000", "100.000"},
                {"1-4", "0.000", "100.000"}});
    const QModelIndex last = w.SGxy->model()->index(3, 0);
    QTest::mouseClick(w.SGxy->viewport(), Qt::LeftButton, {}, w.SGxy->visualRect(last).center());
    ASSERT_EQ(w.Grid().Row, 4);
    zemlar_program::testing::ChooseMenuItem(w, w.MNBuild);
    ASSERT_TRUE(w.MNBuild->isChecked());
    const QStringList square{"1-1 0.000 0.000", "1-2 100.000 0.000", "1-3 100.000 100.000", "1-4 0.000 100.000",
                             "1-5 0.000 0.000"};

    // The GIS's click on the first corner closes the polygon.
    plat::dde::DdeClient gis;
    gis.SetStartsProgram(false);
    ASSERT_TRUE(gis.Connect(w.Server()->Service(), QStringLiteral("DdeBuilder")));
    ASSERT_TRUE(gis.WaitForAck(gis.Poke(QStringLiteral("DdeItemName"), Cursor("0", "0"))));
    EXPECT_EQ(WaitForLog(QStringLiteral("object")),
              QStringLiteral("object\t2\t4\t0.000000 0.000000, 0.000000 100.000000, 100.000000 100.000000, "
                             "100.000000 0.000000"));
    EXPECT_FALSE(WaitForLog(QStringLiteral("hangup")).isEmpty());
    EXPECT_EQ(Rows(w), square);

    // "&Экспорт" sends the polygon again; the GIS hangs up again and the grid stays.
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_FALSE(WaitForLog(QStringLiteral("hangup"), 2).isEmpty());
    EXPECT_EQ(Log().filter(QStringLiteral("object\t2\t4")).size(), 2);
    EXPECT_FALSE(Log().contains(QStringLiteral("request\tNewGeoObj")));
    EXPECT_EQ(Rows(w), square);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// "&Экспорт" of values that do not fit the link's 15-character fields: the
// overflow message, nothing sent, the rows kept. The typed object is the
// one a user made: a northing of 9 integer digits.
TEST_F(EndToEnd, ACoordinateThatDoesNotFitItsFieldIsRefusedBeforeAnythingIsSent)
{
    StartStandin(QStringLiteral("MapinfoWnd => 4242\nSetLink => %1\n").arg(SetLinkReply()),
                 standalone::ProgramServer::ProgramServiceName());
    TBuilder w(kTopic);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_FALSE(WaitForLog(QStringLiteral("request\tSetLink")).isEmpty());
    ASSERT_EQ(w.SBSource->currentIndex(), 0); // "План - схема": the texts go as they stand

    auto clickCell = [&](int r, int c) {
        const QRect cell = w.SGxy->visualRect(w.SGxy->model()->index(r - 1, c - 1));
        QTest::mouseClick(w.SGxy->viewport(), Qt::LeftButton, {}, cell.center());
    };
    auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
    auto type = [](const char *text) {
        // The first key opens the cell editor, which takes the rest.
        for (const char *c = text; *c; ++c)
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
    };
    auto sent = [&] {
        return Log().filter(QRegularExpression(QStringLiteral("^request\t(AddObj|ApplayObj)"))).size();
    };
    const QString overflow = QStringLiteral("E:") + plat::ErrorBoxText(QString::fromUtf8(plat::OverflowText));

    // Row 1: X 123456789, Y 5; row 2: X 100, Y 200.
    clickCell(1, 1);
    type("123456789");
    key(Qt::Key_Return);
    type("5");
    key(Qt::Key_Return);
    key(Qt::Key_Down);
    clickCell(2, 1);
    type("100");
    key(Qt::Key_Return);
    type("200");
    key(Qt::Key_Return);
    const QStringList typed = Rows(w);
    ASSERT_EQ(typed, (QStringList{"1-1 123456789 5", "1-2 100 200"}));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{overflow});
    EXPECT_EQ(Rows(w), typed);
    EXPECT_EQ(sent(), 0);

    // The bounds, one export each. Plan coordinates keep 3 decimals; the
    // stand-in logs each object's pairs easting first, parts apart by "|".
    const struct {
        const char *what;
        RowTexts rows;
        const char *object; // the stand-in's line; nullptr: refused
    } cases[] = {
        {"easting of 8 integer digits",
         {{"1-1", "100.000", "12345678.125"}, {"1-2", "200.000", "300.000"}},
         "object\t1\t2\t12345678.125000 100.000000, 300.000000 200.000000"},
        {"easting of 9 integer digits", {{"1-1", "100.000", "123456789.000"}, {"1-2", "200.000", "300.000"}}, nullptr},
        {"negative easting of 7 digits",
         {{"1-1", "100.000", "-1234567.125"}, {"1-2", "200.000", "300.000"}},
         "object\t1\t2\t-1234567.125000 100.000000, 300.000000 200.000000"},
        {"negative easting of 8 digits", {{"1-1", "100.000", "-12345678.000"}, {"1-2", "200.000", "300.000"}}, nullptr},
        {"northing of 8 digits inside a part",
         {{"1-1", "12345678.125", "5.000"}, {"1-2", "100.000", "200.000"}},
         "object\t1\t2\t5.000000 12345678.125000, 200.000000 100.000000"},
        {"northing of 8 digits at a part end",
         {{"1-1", "12345678.125", "5.000"}, {"2-1", "100.000", "200.000"}},
         nullptr},
        {"negative northing of 7 digits at a part end",
         {{"1-1", "-1234567.125", "5.000"}, {"2-1", "100.000", "200.000"}},
         nullptr},
        {"northing of 7 digits at a part end",
         {{"1-1", "1234567.125", "5.000"}, {"2-1", "100.000", "200.000"}},
         "object\t1\t2\t5.000000 1234567.125000 | 200.000000 100.000000"},
    };
    int objects = 0;
    for (const auto &c : cases) {
        messages.clear();
        SetRows(w, c.rows);
        const QStringList before = Rows(w);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        if (c.object) {
            EXPECT_EQ(WaitForLog(QStringLiteral("object"), ++objects), QString::fromLatin1(c.object)) << c.what;
            EXPECT_TRUE(messages.isEmpty()) << c.what << ": " << messages.join('\n').toStdString();
        } else {
            EXPECT_EQ(messages, QStringList{overflow}) << c.what;
        }
        EXPECT_EQ(Rows(w), before) << c.what;
        EXPECT_EQ(sent(), objects) << c.what;
    }
    // Nothing came of the refusals after all.
    EXPECT_EQ(Log().filter(QRegularExpression(QStringLiteral("^object"))).size(), objects);
}

} // namespace
