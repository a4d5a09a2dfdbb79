// The whole road: the GIS stand-in loads libzemlar.so, opens the window,
// answers its commands with the exports, has the object sent back and closes
// the window. Its log is the command sequence the GIS saw.
#include "host_run.h"

#include <QCoreApplication>
#include <cmath>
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

TEST(HostMode, TablesAndRastersFollowTheShiftOfIzmenitKoordinaty)
{
    // Source and destination plan: mode 0; "Изменять объекты" is on at start
    // and "Изменять размер" is ticked. Every table point goes through mode 3,
    // every raster table through Raster.
    const QByteArray plan("!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"plan.TIF\"\r\n"
                          "  Type \"RASTER\"\r\n"
                          "  (1000,2000) (0,0) Label \"Pt 1\",\r\n"
                          "  (1100,2000) (100,0) Label \"Pt 2\",\r\n"
                          "  (1100,1900) (100,100) Label \"Pt 3\",\r\n"
                          "  (1000,1900) (0,100) Label \"Pt 4\"\r\n"
                          "  CoordSys Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0\r\n"
                          "  Units \"m\"\r\n");
    const QByteArray noCoordSys("Definition Table\r\n  Type \"RASTER\"\r\n  (10,20) (0,0) Label \"Pt 1\"\r\n");
    Files after{{"points.pts", {}}, {"plan.TAB", {}}, {"nocs.TAB", {}}, {"nocs_.TAB", {}}};
    const QStringList log =
        RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"),
                QStringLiteral("menu=MNChange,text=EDX:10,text=EDY:-5,click=CBBounds,click=OkButton,close"),
                {{"points.pts", "1000 2000\n-5 2.5\n"}, {"plan.TAB", plan}, {"plan.TIF", ""}, {"nocs.TAB", noCoordSys}},
                {"--tables", "{dir}"}, &after);
    const QStringList tail = log.mid(log.indexOf("host\tstep\tclick=OkButton"));
    const QStringList expected = {
        "host\tstep\tclick=OkButton",
        "execute\tRecalcTables011NonEarth Units \"m\"",
        "host\ttable\tpoints.pts\t3\t2",
        "host\tRaster\tnocs.TAB\t0",
        "host\tRaster\tplan.TAB\t2",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(tail, expected) << log.join('\n').toStdString();
    EXPECT_EQ(after[0].second, QByteArray("1010.000000 1995.000000\n5.000000 -2.500000\n"));
    EXPECT_EQ(after[1].second, QByteArray("!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"plan.TIF\"\r\n"
                                          "  Type \"RASTER\"\r\n"
                                          "  (995.0000000000,2010.0000000000)  (0,0) Label \"Pt 1\",\r\n"
                                          "  (1095.0000000000,2010.0000000000)  (100,0) Label \"Pt 2\",\r\n"
                                          "  (1095.0000000000,1910.0000000000)  (100,100) Label \"Pt 3\",\r\n"
                                          "  (995.0000000000,1910.0000000000)  (0,100) Label \"Pt 4\"\r\n"
                                          "  CoordSys NonEarth Units \"m\"\r\n"));
    EXPECT_EQ(after[2].second, noCoordSys);
    EXPECT_EQ(after[3].second, QByteArray("Definition Table\r\n  Type \"RASTER\"\r\n"
                                          "  (5.0000000000,30.0000000000)  (0,0) Label \"Pt 1\"\r\n"));
}

TEST(HostMode, TablesAndRastersFollowTheKeyOfTheNodePairs)
{
    // The object's nodes in pairs: old (10,10) is new (1000,2000), old
    // (110,110) new (1100,2100). "Расчет" and OK in the key window send mode 4.
    const QByteArray plan("Definition Table\r\n  Type \"RASTER\"\r\n  (0,100) (0,0) Label \"Pt 1\",\r\n"
                          "  CoordSys NonEarth Units \"m\"\r\n");
    Files after{{"points.pts", {}}, {"plan.TAB", {}}};
    const QStringList log =
        RunHost(QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n"
                               "ApplayGeo => 10 10 1 1; 1000 2000 1 2; 110 110 1 3; 1100 2100 1 4\n"),
                QStringLiteral("menu=MNRecalc,click=Button3,click=BitBtn1,close"),
                {{"points.pts", "100 0\n"}, {"plan.TAB", plan}, {"plan.TIF", ""}}, {"--tables", "{dir}"}, &after);
    const QStringList tail = log.mid(log.indexOf("host\tstep\tclick=BitBtn1"));
    const QStringList expected = {
        "host\tstep\tclick=BitBtn1",
        "execute\tRecalcTables410NonEarth Units \"m\"",
        "host\ttable\tpoints.pts\t4\t1",
        "host\tRaster\tplan.TAB\t2",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(tail, expected) << log.join('\n').toStdString();
    EXPECT_EQ(after[0].second, QByteArray("1090.000000 1990.000000\n"));
    EXPECT_EQ(after[1].second, QByteArray("Definition Table\r\n  Type \"RASTER\"\r\n"
                                          "  (1990.0000000000,1090.0000000000)  (0,0) Label \"Pt 1\",\r\n"
                                          "  CoordSys NonEarth Units \"m\"\r\n"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
