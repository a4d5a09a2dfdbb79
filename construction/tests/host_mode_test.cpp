// The whole road: the GIS stand-in loads libzemlar.so, opens the window,
// answers its commands with the exports, has the object sent back and closes
// the window. Its log is the command sequence the GIS saw.
#include "host_run.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
