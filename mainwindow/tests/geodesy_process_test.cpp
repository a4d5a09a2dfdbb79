// The program itself against the GIS stand-in, each a process of its own:
// geodesy asks its three start-up questions over the real link and closes by
// itself, without "CloseGeo", when the GIS hangs up.
#include "platform/dde/socket_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(GeodesyProcess, StartsLinkedAndClosesWhenTheGisHangsUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scenario = dir.filePath("scenario.txt");
    const QString log = dir.filePath("log.txt");
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GetWnd => 4711\nGetAppDir => /opt/gis\n");
    }
    QProcess gis;
    gis.setStandardInputFile(QProcess::nullDevice());
    gis.setStandardOutputFile(QProcess::nullDevice());
    // The idle exit only keeps the stand-in from outliving the test.
    gis.start(QStringLiteral(GIS_STANDIN), {"TOPO1", "--scenario", scenario, "--log", log, "--idle-exit", "120000"});
    ASSERT_TRUE(gis.waitForStarted(20000));
    const std::string socket = plat::dde::SocketPath(plat::dde::SocketDir(), "MapInfo");
    QElapsedTimer t;
    t.start();
    while (plat::dde::ProbeSocket(socket) != plat::dde::Probe::Listening && t.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(plat::dde::ProbeSocket(socket), plat::dde::Probe::Listening);

    QProcess geodesy;
    geodesy.setStandardInputFile(QProcess::nullDevice());
    geodesy.setStandardOutputFile(QProcess::nullDevice());
    geodesy.start(QStringLiteral(GEODESY), {"TOPO1"});
    ASSERT_TRUE(geodesy.waitForStarted(20000));
    auto requests = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList{};
    };
    // However long the program takes to start: once "GetWnd" is answered it is linked.
    t.restart();
    while (!requests().contains("request\tGetWnd") && t.elapsed() < 60000)
        QThread::msleep(50);
    QThread::msleep(1000);
    gis.terminate(); // the GIS ends the conversation
    EXPECT_TRUE(geodesy.waitForFinished(60000)) << "geodesy did not close after the hang-up";
    EXPECT_EQ(geodesy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(geodesy.exitCode(), 0);
    gis.waitForFinished(20000);

    EXPECT_EQ(requests(), (QStringList{"request\tSetLink", "request\tGetAppDir", "request\tGetWnd"}));
    if (geodesy.state() != QProcess::NotRunning)
        geodesy.kill();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
