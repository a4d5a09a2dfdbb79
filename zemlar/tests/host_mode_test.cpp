// The whole road: the GIS stand-in loads libzemlar.so, opens the window,
// answers its commands with the exports, has the object sent back and closes
// the window. Its log is the command sequence the GIS saw. One row per run.
#include "host_run.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Two objects parted by a byte 1; each record "P1 100.00 200.00 5.20"
// gives the number, X, Y and an elevation that differs from node to node.
const QByteArray kImportData("P1 100.00 200.00 5.20\r\n"
                             "P2 110.00 200.00 6.70\r\n"
                             "\x01"
                             "P3 300.00 400.00 5.20\r\n"
                             "P4 300.00 410.00 7.90\r\n");

QByteArray ImportTemplate()
{
    QByteArray tpl("\r\n0\r\n");
    tpl += "P" + QByteArray(20, '\x01') + "\r\n";
    for (const char *cell : {"1 2", "", "", "", "4 6", "11 6", "", "", "18 4", ""})
        tpl += QByteArray(cell) + "\r\n";
    return tpl;
}

const QByteArray kPlanTab("!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"plan.TIF\"\r\n"
                          "  Type \"RASTER\"\r\n"
                          "  (1000,2000) (0,0) Label \"Pt 1\",\r\n"
                          "  (1100,2000) (100,0) Label \"Pt 2\",\r\n"
                          "  (1100,1900) (100,100) Label \"Pt 3\",\r\n"
                          "  (1000,1900) (0,100) Label \"Pt 4\"\r\n"
                          "  CoordSys Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0\r\n"
                          "  Units \"m\"\r\n");
const QByteArray kNoCoordSysTab("Definition Table\r\n  Type \"RASTER\"\r\n  (10,20) (0,0) Label \"Pt 1\"\r\n");
const QByteArray kKeyPlanTab("Definition Table\r\n  Type \"RASTER\"\r\n  (0,100) (0,0) Label \"Pt 1\",\r\n"
                             "  CoordSys NonEarth Units \"m\"\r\n");

// The GIS's square, and the log of the window opening on it (its system and
// nodes fetched, its step sent), sending it back and closing.
const QString kSquare("GetCoordSys => NonEarth Units \"m\"\n"
                      "ApplayGeo => 0 0 1 1; 10 0 1 2; 10 10 2 1; 0 0 2 2\n");
const QStringList kRound = {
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

// Two such rounds, the library unloaded by the step `unload` between them
// and the host running on for one and a half link time limits before it
// loads the library again.
QStringList RoundsAroundAnUnload(const QString &unload)
{
    return kRound +
           QStringList{"host\tstep\t" + unload, "host\tunloaded", "host\tstep\tpause=1.5", "host\tstep\tload"} +
           kRound;
}

const std::vector<HostCase> kCases = {
    {
        .name = "OpenFetchSendAndClose",
        .scenario = kSquare,
        .steps = "send,close",
        .from = "",
        .expected = kRound,
    },
    {
        // The GIS works in kilometres; the window keeps metres and gives kilometres back.
        .name = "KilometresAndTheClosedOutline",
        .scenario = "GetCoordSys => NonEarth Units \"km\"\n"
                    "ApplayGeo => 1.5 2 1 1; 1.6 2 1 2; 1.6 2.1 1 3\n",
        .steps = "cyrcle,new,close",
        .from = "cyrcle",
        .expected = {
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
        },
    },
    {
        // "Реверс координат" from the menu, then the object goes back reversed;
        // a control the window lacks is named in the log.
        .name = "StepsReachTheWindowsMenuItemsAndFieldsByName",
        .scenario = "GetCoordSys => NonEarth Units \"m\"\n"
                    "ApplayGeo => 1 2 1 1; 3 4 1 2\n",
        .steps = "text=EDUgol:90,focus=EDLine,text=EDNone:1,menu=MNRevers,send,close",
        .from = "text=EDNone:1",
        .expected = {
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
        },
    },
    {
        // The elevations split nothing: each object goes as one section.
        .name = "TemplateImportSendsEachObjectToTheGis",
        .scenario = "GetCoordSys => NonEarth Units \"m\"\n",
        .steps = "menu=MNText,click=BitBtn6:{dir}/points.txt,click=BitBtn1:{dir}/points.TPL,click=BitBtn4,close",
        .from = "click=BitBtn4",
        .expected = {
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
        },
        .files = {{"points.txt", kImportData}, {"points.TPL", ImportTemplate()}},
    },
    {
        // "Построение" marked, digitising started; the first two clicks stay as
        // they are (the focus is in the grid), the third is laid off at 90
        // degrees and 50 m from the typed angle and line. Then a perpendicular
        // picked on a new object and the right angle the next click builds.
        .name = "DigitisedClicksBuildTheObjectOnTheMap",
        .scenario = "GetCoordSys => NonEarth Units \"m\"\n",
        .steps = "menu=MNBuild,click=SpeedButton5,map=0 0,map=100 0,text=EDUgol:90,text=EDLine:50,focus=EDLine,"
                 "map=100 30,new,peresec=1:5 5 0 0 0 10,map=3 6,close",
        .from = "click=SpeedButton5",
        .expected = {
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
        },
        .rounded = true,
    },
    {
        // Source and destination plan: mode 0; "Изменять объекты" is on at start
        // and "Изменять размер" is ticked. Every table point goes through mode 3,
        // every raster table through Raster.
        .name = "TablesAndRastersFollowTheShiftOfIzmenitKoordinaty",
        .scenario = "GetCoordSys => NonEarth Units \"m\"\n",
        .steps = "menu=MNChange,text=EDX:10,text=EDY:-5,click=CBBounds,click=OkButton,close",
        .from = "click=OkButton",
        .expected = {
            "host\tstep\tclick=OkButton",
            "execute\tRecalcTables011NonEarth Units \"m\"",
            "host\ttable\tpoints.pts\t3\t2",
            "host\tRaster\tnocs.TAB\t0",
            "host\tRaster\tplan.TAB\t2",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
        .files = {{"points.pts", "1000 2000\n-5 2.5\n"},
                  {"plan.TAB", kPlanTab},
                  {"plan.TIF", ""},
                  {"nocs.TAB", kNoCoordSysTab}},
        .extra = {"--tables", "{dir}"},
        .after = {{"points.pts", "1010.000000 1995.000000\n5.000000 -2.500000\n"},
                  {"plan.TAB", "!table\r\n!version 300\r\n\r\nDefinition Table\r\n  File \"plan.TIF\"\r\n"
                               "  Type \"RASTER\"\r\n"
                               "  (995.0000000000,2010.0000000000)  (0,0) Label \"Pt 1\",\r\n"
                               "  (1095.0000000000,2010.0000000000)  (100,0) Label \"Pt 2\",\r\n"
                               "  (1095.0000000000,1910.0000000000)  (100,100) Label \"Pt 3\",\r\n"
                               "  (995.0000000000,1910.0000000000)  (0,100) Label \"Pt 4\"\r\n"
                               "  CoordSys NonEarth Units \"m\"\r\n"},
                  {"nocs.TAB", kNoCoordSysTab},
                  {"nocs_.TAB", "Definition Table\r\n  Type \"RASTER\"\r\n"
                                "  (5.0000000000,30.0000000000)  (0,0) Label \"Pt 1\"\r\n"}},
    },
    {
        // The object's nodes in pairs: old (10,10) is new (1000,2000), old
        // (110,110) new (1100,2100). "Расчет" and OK in the key window send mode 4.
        .name = "TablesAndRastersFollowTheKeyOfTheNodePairs",
        .scenario = "GetCoordSys => NonEarth Units \"m\"\n"
                    "ApplayGeo => 10 10 1 1; 1000 2000 1 2; 110 110 1 3; 1100 2100 1 4\n",
        .steps = "menu=MNRecalc,click=Button3,click=BitBtn1,close",
        .from = "click=BitBtn1",
        .expected = {
            "host\tstep\tclick=BitBtn1",
            "execute\tRecalcTables410NonEarth Units \"m\"",
            "host\ttable\tpoints.pts\t4\t1",
            "host\tRaster\tplan.TAB\t2",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
        .files = {{"points.pts", "100 0\n"}, {"plan.TAB", kKeyPlanTab}, {"plan.TIF", ""}},
        .extra = {"--tables", "{dir}"},
        .after = {{"points.pts", "1090.000000 1990.000000\n"},
                  {"plan.TAB", "Definition Table\r\n  Type \"RASTER\"\r\n"
                               "  (1990.0000000000,1090.0000000000)  (0,0) Label \"Pt 1\",\r\n"
                               "  CoordSys NonEarth Units \"m\"\r\n"}},
    },
    {
        // The GIS's program unloads the library once "CloseGeo" is
        // acknowledged and runs on for one and a half link time limits (what
        // the library left with the application object would have fired by
        // then); loaded again, the window fetches the GIS's object and sends
        // it back.
        .name = "UnloadedAfterCloseGeoTheHostRunsOnAndLoadsItAgain",
        .scenario = kSquare,
        .steps = "send,close,unload,pause=1.5,load,send,close",
        .from = "",
        .expected = RoundsAroundAnUnload("unload"),
    },
    {
        // The GIS takes its time over the closed window's "CloseGeo", and the
        // library is unloaded meanwhile: the stream the window left is still
        // going (its last execute unacknowledged, the conversation open) when
        // the code goes. The host runs on; the library loaded again opens
        // its window and sends.
        .name = "UnloadedWhileTheClosedWindowsStreamDrains",
        .scenario = kSquare + "[delay=5000] CloseGeo => \n",
        .steps = "send,close,unload-now,pause=1.5,load,send,close",
        .from = "",
        .expected = RoundsAroundAnUnload("unload-now"),
    },
};

class HostMode : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostMode, GivesTheLog)
{
    CheckHostCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, HostMode, ::testing::ValuesIn(kCases), HostCaseName);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
