// The whole road: the GIS stand-in loads libzemlar.so, opens the window,
// answers its commands with the exports, has the object sent back and closes
// the window. Its log is the command sequence the GIS saw.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Files to write into the run's folder first; "{dir}" in the steps is that folder.
using Files = QList<QPair<QString, QByteArray>>;

QStringList RunHost(const QString &scenario, QString steps, const Files &files = {})
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    for (const auto &[name, bytes] : files) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    steps.replace(QStringLiteral("{dir}"), dir.path());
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

TEST(HostMode, TemplateImportSendsEachObjectToTheGis)
{
    // Two objects parted by a byte 1; each record "P1 100.00 200.00 5.20"
    // gives the number, X, Y and an elevation that differs from node to node.
    const QByteArray data("P1 100.00 200.00 5.20\r\n"
                          "P2 110.00 200.00 6.70\r\n"
                          "\x01"
                          "P3 300.00 400.00 5.20\r\n"
                          "P4 300.00 410.00 7.90\r\n");
    QByteArray tpl("\r\n0\r\n");
    tpl += "P" + QByteArray(20, '\x01') + "\r\n";
    for (const char *cell : {"1 2", "", "", "", "4 6", "11 6", "", "", "18 4", ""})
        tpl += QByteArray(cell) + "\r\n";
    const QStringList log = RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"),
                                    QStringLiteral("menu=MNText,click=BitBtn6:{dir}/points.txt,"
                                                   "click=BitBtn1:{dir}/points.TPL,click=BitBtn4,close"),
                                    {{"points.txt", data}, {"points.TPL", tpl}});
    const QStringList tail = log.mid(log.indexOf("host\tstep\tclick=BitBtn4"));
    // The elevations split nothing: each object goes as one section.
    const QStringList expected = {
        "host\tstep\tclick=BitBtn4",
        "execute\tNewObject",
        "execute\tApplayMap12",
        "host\tApplayMap\t100\t200\t0",
        "host\tApplayMap\t110\t200\t1",
        "host\tobject\t1\t2",
        "execute\tNewObject",
        "execute\tApplayMap12",
        "host\tApplayMap\t300\t400\t0",
        "host\tApplayMap\t300\t410\t1",
        "host\tobject\t1\t2",
        "execute\tNewObject",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(tail, expected) << log.join('\n').toStdString();
}

// The log's numbers to a micrometre: a perpendicular's foot carries the
// rounding of the angles it is found by.
QStringList Rounded(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        QStringList fields = line.split('\t');
        for (QString &f : fields) {
            bool ok = false;
            const double v = f.toDouble(&ok);
            if (ok)
                f = QString::number(std::round(v * 1e6) / 1e6 + 0.0, 'g', 15);
        }
        out << fields.join('\t');
    }
    return out;
}

TEST(HostMode, DigitisedClicksBuildTheObjectOnTheMap)
{
    // "Построение" marked, digitising started; the first two clicks stay as
    // they are (the focus is in the grid), the third is laid off at 90
    // degrees and 50 m from the typed angle and line. Then a perpendicular
    // picked on a new object and the right angle the next click builds.
    const QStringList log = RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"),
                                    QStringLiteral("menu=MNBuild,click=SpeedButton5,map=0 0,map=100 0,"
                                                   "text=EDUgol:90,text=EDLine:50,focus=EDLine,map=100 30,"
                                                   "new,peresec=1:5 5 0 0 0 10,map=3 6,close"));
    const QStringList tail = Rounded(log.mid(log.indexOf("host\tstep\tclick=SpeedButton5")));
    const QStringList expected = {
        "host\tstep\tclick=SpeedButton5",
        "execute\tStartDig",
        "host\tstep\tmap=0 0",
        "host\tApplayGeo\t2\t0\t0",
        "execute\tApplayMap01",
        "host\tApplayMap\t0\t0\t1",
        "host\tobject\t0\t1",
        "host\tstep\tmap=100 0",
        "host\tApplayGeo\t2\t100\t0",
        "execute\tApplayMap12",
        "host\tApplayMap\t0\t0\t0",
        "host\tApplayMap\t100\t0\t1",
        "host\tobject\t1\t2",
        "host\tstep\ttext=EDUgol:90",
        "host\tstep\ttext=EDLine:50",
        "host\tstep\tfocus=EDLine",
        "host\tstep\tmap=100 30",
        "host\tApplayGeo\t2\t100\t50",
        "execute\tApplayMap13",
        "host\tApplayMap\t0\t0\t0",
        "host\tApplayMap\t100\t0\t0",
        "host\tApplayMap\t100\t50\t1",
        "host\tobject\t1\t3",
        "host\tstep\tnew",
        "execute\tNewObject",
        "host\tstep\tperesec=1:5 5 0 0 0 10",
        "host\tPeresec\t1\t0\t5\t5\t5",
        "host\tApplayGeo\t2\t0\t5",
        "execute\tApplayMap01",
        "host\tApplayMap\t0\t5\t1",
        "host\tobject\t0\t1",
        "host\tstep\tmap=3 6",
        "host\tApplayGeo\t2\t50\t5",
        "execute\tApplayMap12",
        "host\tApplayMap\t0\t5\t0",
        "host\tApplayMap\t50\t5\t1",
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
