// The whole road: the GIS stand-in loads libzemlar.so, opens the window,
// answers its commands with the exports, has the object sent back and closes
// the window. Its log is the command sequence the GIS saw.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList RunHost(const QString &scenario, const QString &steps)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile s(dir.filePath("scenario.txt"));
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(scenario.toUtf8());
    s.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(GIS_STANDIN),
            {"--host", ZEMLAR_LIBRARY, "--gis-dir", ZEMLAR_TEST_DATA "gis/", "--app-dir", dir.path() + "/",
             "--scenario", s.fileName(), "--log", dir.filePath("log"), "--host-steps", steps, "--step-ms", "400",
             "--idle-exit", "1500", "Zemlar.mbx"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    QFile log(dir.filePath("log"));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly));
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(HostMode, OpenFetchSendAndClose)
{
    const QStringList log = RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"
                                                   "ApplayGeo => 0 0 1 1; 10 0 1 2; 10 10 2 1; 0 0 2 2\n"),
                                    QStringLiteral("send,close"));
    const QStringList expected = {
        "host\tOpenZemlar\t1",
        "execute\tGetCoordSys",
        "host\tSetCoordSys\tNonEarth Units \"m\"",
        "execute\tApplayGeo",
        "host\tApplayGeo\t4",
        "execute\tStep     4",
        "host\tstep\tsend",
        "execute\tApplayMap14",
        "host\tApplayMap\t0\t0\t0",
        "host\tApplayMap\t10\t0\t1",
        "host\tApplayMap\t10\t10\t0",
        "host\tApplayMap\t0\t0\t1",
        "host\tobject\t1\t4",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(log, expected) << log.join('\n').toStdString();
}

TEST(HostMode, KilometresAndTheClosedOutline)
{
    // The GIS works in kilometres; the window keeps metres and gives kilometres back.
    const QStringList log = RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"km\"\n"
                                                   "ApplayGeo => 1.5 2 1 1; 1.6 2 1 2; 1.6 2.1 1 3\n"),
                                    QStringLiteral("cyrcle,new,close"));
    const QStringList tail = log.mid(log.indexOf("host\tstep\tcyrcle"));
    const QStringList expected = {
        "host\tstep\tcyrcle",
        "execute\tApplayMap24",
        "host\tApplayMap\t1.5\t2\t0",
        "host\tApplayMap\t1.6\t2\t0",
        "host\tApplayMap\t1.6\t2.1\t0",
        "host\tApplayMap\t1.5\t2\t1",
        "host\tobject\t2\t4",
        "host\tstep\tnew",
        "execute\tNewObject",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(tail, expected) << log.join('\n').toStdString();
}

TEST(HostMode, StepsReachTheWindowsMenuItemsAndFieldsByName)
{
    // "Реверс координат" from the menu, then the object goes back reversed;
    // a control the window lacks is named in the log.
    const QStringList log = RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"
                                                   "ApplayGeo => 1 2 1 1; 3 4 1 2\n"),
                                    QStringLiteral("text=EDUgol:90,focus=EDLine,text=EDNone:1,menu=MNRevers,send,close"));
    const QStringList tail = log.mid(log.indexOf("host\tstep\ttext=EDNone:1"));
    const QStringList expected = {
        "host\tstep\ttext=EDNone:1",
        "host\tno control\tEDNone",
        "host\tstep\tmenu=MNRevers",
        "host\tstep\tsend",
        "execute\tApplayMap12",
        "host\tApplayMap\t3\t4\t0",
        "host\tApplayMap\t1\t2\t1",
        "host\tobject\t1\t2",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(tail, expected) << log.join('\n').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
