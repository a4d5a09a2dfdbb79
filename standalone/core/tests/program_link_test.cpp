// The construction program's link against gis-standin over the real link:
// the stand-in as the GIS answering the program's requests and rebuilding
// its objects, and as the client poking the program's item, also while one
// of the program's requests waits.
#include "standalone/core/link/program_link.h"
#include "standalone/core/program_numbers.h"

#include "platform/command.h"
#include "platform/dde/wait.h"
#include "standalone/core/tests/standin_fixture.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

using namespace standalone;

namespace {

// The topic the scripted GIS process serves and that every GisExchange::Open below connects to;
// "OTHER" at the end is a topic nobody serves.
const QString kTopic = QStringLiteral("ZEM1");
// The service ProgramServer registers; the started process pokes it through "--peer" as kService +
// ":DdeBuilder".
const QString kService = QStringLiteral("ZemlarTest");

// The window, as the poke handler sees it.
struct FakeWindow : PokeTarget {
    ProgramSystems systems;
    bool build = false;
    // Each callback appends one line, so a test can compare the whole sequence of window actions
    // with one QStringList.
    QStringList log;
    ProgramSystems &Systems() override { return systems; }
    bool BuildChecked() const override { return build; }
    // The data argument is dropped, so a build entry shows only the X and Y texts.
    void BuildNextPoint(const std::string &X, const std::string &Y, const std::string &) override
    {
        log << QString::fromStdString("build " + X + "|" + Y);
    }
    void SetCaption(const std::string &utf8) override { log << QString::fromStdString("caption " + utf8); }
    void SetRowCount(int rows) override { log << QStringLiteral("rows %1").arg(rows); }
    void UpdateAreaCaption() override { log << "area"; }
    void SelectLastRow() override { log << "last row"; }
};

// Right-aligns a number text in the 15-character field of the exchanged texts: F("6770000") is
// eight blanks and the seven digits.
std::string F(const std::string &number)
{
    return std::string(15 - number.size(), ' ') + number;
}

// Builds on StandinTest, whose dir, LogPath, WaitForLog, standin and messages members the tests
// use; WriteFile and StartStandin put files in dir and launch the process.
class ProgramLink : public standalone::testing::StandinTest {
protected:
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on
        // after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void StartStandin(const QString &scenario, QStringList extra = {})
    {
        // The scenario holds one "request => reply" line per request; it is written to a file and
        // passed to the process by its path.
        WriteFile("scenario.txt", scenario.toUtf8());
        QStringList args{kTopic, "--scenario", dir.filePath("scenario.txt"), "--log", LogPath(),
                         "--idle-exit", "30000", "--no-defaults"};
        // The extra arguments go after the fixed ones, so a test can add peer and poke options.
        args += extra;
        // Stops the test at once if the process is not listening, because every later request
        // would fail.
        ASSERT_TRUE(plat::testing::StartStandinProcess(standin, QStringLiteral(GIS_STANDIN), args))
            << "the stand-in does not listen";
    }
};

TEST_F(ProgramLink, StartImportAndExportAgainstTheStandin)
{
    {
        // The projection file in Windows-1251, as the GIS keeps it.
        QFile f(dir.filePath("MapInfow.prj"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(std::string("\"\xCF\xF3\xEB\xEA\xEE\xE2\xEE 1942 GK \xE7\xEE\xED\xE0 13\", 8, 1001, 7, 75, 0, 1, 13500000, 0\r\n")));
    }
    // The _ApplayGeo reply: a header with the zone text and the count 3, then three records, each
    // a 4-character part followed by a 15-character easting and a 15-character northing.
    const QString reply = QStringLiteral("Пулково42GK зона 13:   3") +
                          QString::fromStdString("   1" + F("13500000") + F("6770000") + "   1" + F("13500100") +
                                                 F("6770000") + "   1" + F("13500100") + F("6770100"));
    // The scenario answers the three start-up requests; %1 is dir.path(), so LoadZoneList finds
    // the projection file written above in that folder.
    StartStandin(QStringLiteral("MapinfoWnd => 4242\nSetLink => SetLinkOk%1/\n_ApplayGeo => %2\n")
                     .arg(dir.path(), reply));

    ProgramSystems s;
    s.Dest = psGK;
    {
        // Each block opens its own exchange and destroys it at the block's end, so every phase
        // runs over a fresh conversation.
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        StartLink link;
        // StartMapInfoLink fills link from the window and folder replies, and the zone names from
        // MapInfow.prj in that folder.
        ASSERT_TRUE(StartMapInfoLink(*e, s, link));
        EXPECT_EQ(link.MapInfoWnd, 4242);
        EXPECT_EQ(link.MapInfoDir, dir.path().toStdString() + "/");
        EXPECT_EQ(s.ZoneNames, std::vector<std::string>{"Пулково 1942 GK зона 13"});
    }
    // Plan destination: the imported coordinates are only rewritten, so the exported object
    // carries the same numbers as the reply.
    s.Dest = psPlan;
    std::vector<GridRow> rows;
    {
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        const GeoReply r = ParseApplayGeoReply(e->Request(kRequestApplayGeo));
        ApplyGeoReplySystem(s, r);
        EXPECT_EQ(s.Source, psGK);
        ImportRows(s, r, [&](int, const ImportRow &row) { rows.push_back({row.Label, row.X, row.Y}); });
    }
    ASSERT_EQ(rows.size(), 3u);
    // Repeating the first point makes GatherExport drop the repeat and mark the object a polygon,
    // so three points are sent.
    rows.push_back({"1-4", rows[0].X, rows[0].Y}); // closed by the first point
    const ExportObject object = GatherExport(s, rows);
    EXPECT_EQ(object.Kind, ekPolygon);
    {
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        // The replies are ignored; the result is checked in the log the process writes.
        for (const std::string &request : ExportRequests(object))
            e->Request(request);
    }
    // Kind 2 is the polygon, 3 the point count; each point is logged easting first.
    EXPECT_EQ(WaitForLog("object"),
              "object\t2\t3\t13500000.000000 6770000.000000, 13500100.000000 6770000.000000, "
              "13500100.000000 6770100.000000");

    // A reply missing: the start-up link fails.
    {
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        // A request without a scenario line gets an empty reply, not an exception.
        EXPECT_EQ(e->Request("Unknown"), "");
    }
    // A topic nobody serves: no exchange.
    EXPECT_FALSE(GisExchange::Open(QStringLiteral("OTHER")));
}

TEST_F(ProgramLink, PokesFromTheStandinAlsoDuringAPendingRequest)
{
    FakeWindow window;
    ProgramServer server(window, kService);
    ASSERT_TRUE(server.Register());
    EXPECT_EQ(server.ItemText(), QString::fromLatin1(kServerItemInitial));

    // A 30-character pair the process pokes into DdeItemName on its own, per the timed-pokes file.
    WriteFile("pokes.txt", QByteArray::fromStdString("200 DdeItemName:" + F("13500000.5") + F("6770000.25") + "\n"));
    // The bracket makes the process poke a Cursor text to the item while it answers _ApplayGeo, so
    // the poke arrives while the program's request waits.
    StartStandin(QStringLiteral("[poke=DdeItemName:Cursor%1%2] _ApplayGeo => x:   0\n")
                     .arg(QString::fromStdString(F("477.702")), QString::fromStdString(F("1088.678"))),
                 {"--peer", kService + ":DdeBuilder", "--timed-pokes", dir.filePath("pokes.txt")});

    // A pair is answered through the item.
    const QString pair = WaitForLog("peer\tDdeItemName\t " );
    // HandlePoke answers the pair with both values rewritten to 6 decimals, and the process logs
    // that answer after "=>".
    EXPECT_TRUE(pair.endsWith(QString::fromStdString("=> " + F("13500000.500000") + F("6770000.250000")))) << pair.toStdString();

    // A cursor poke with "Построение" during a command's request waits until
    // the command has returned.
    window.build = true;
    // The build poke arrives during Request, but the window stays untouched until the command has
    // returned.
    plat::RunCommand([&] {
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Request(kRequestApplayGeo), "x:   0");
        EXPECT_TRUE(window.log.isEmpty());
    });
    // The held poke runs as an idle action; BuildNextPoint gets X from the second field and Y from
    // the first.
    plat::RunPendingIdleActions();
    EXPECT_EQ(window.log, QStringList{"build        1088.678|        477.702"});
    EXPECT_FALSE(WaitForLog("peer\tDdeItemName\tCursor").isEmpty());

    // Without "Построение" the cursor only shows in the caption, at once.
    window.build = false;
    window.log.clear();
    // With build off, the caption is set inside the command, before it returns.
    plat::RunCommand([&] {
        std::unique_ptr<GisExchange> e = GisExchange::Open(kTopic);
        ASSERT_TRUE(e);
        e->Request(kRequestApplayGeo);
        EXPECT_EQ(window.log, QStringList{"caption X=       1088.678  Y=        477.702"});
    });
    // messages gathers any errors shown during the test; none may appear.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
