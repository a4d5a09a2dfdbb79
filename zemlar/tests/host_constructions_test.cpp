// The constructions of the construction window all the way to the GIS: the
// stand-in loads libzemlar.so, picks the menu item, answers the dialogs and
// logs every command the window sends and every node it hands over. One row
// per run.
#include "host_run.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

const QString kPlane = QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n");

// A 250 m line running north; one table row of the strip window: the picket 0
// with 10 m to the left and 15 m to the right.
const QString kStripLine = kPlane + "ApplayGeo => 1000 2000; 1250 2000\n";
const QString kStripTable = QStringLiteral("menu=MNOtvod,cell=SGxy:0:0:пк0,cell=SGxy:0:1:10,cell=SGxy:0:2:15,");

const std::vector<HostCase> kCases = {
    {
        .name = "RectangleFromThreeCorners",
        .scenario = kPlane + "ApplayGeo => 0 0; 0 10; 3 14\n",
        .steps = "menu=MNRectangle,close",
        .from = "menu=MNRectangle",
        .expected = {
            "host\tstep\tmenu=MNRectangle",
            "execute\tApplayMap25",
            "host\tApplayMap\t0\t0\t0",
            "host\tApplayMap\t0\t10\t0",
            "host\tApplayMap\t5\t10\t0",
            "host\tApplayMap\t5\t0\t0",
            "host\tApplayMap\t0\t0\t1",
            "host\tobject\t2\t5",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        // The grid holds the sizes; the base line runs north from (0, 0).
        .name = "PlotsAlongTheBaseLineSelectedOnTheMap",
        .scenario = kPlane + "ApplayGeo => 10 20; 0 30\n",
        .steps = "select=0 0;100 0,menu=MNProject,close",
        .from = "menu=MNProject",
        .expected = {
            "host\tstep\tmenu=MNProject",
            "execute\tGetCoordSys",
            "host\tSetCoordSys\tNonEarth Units \"m\"",
            "execute\tApplayGeo",
            "host\tApplayGeo\t2",
            "execute\tNewObject",
            "execute\tApplayMap25",
            "host\tApplayMap\t0\t0\t0",
            "host\tApplayMap\t10\t0\t0",
            "host\tApplayMap\t10\t20\t0",
            "host\tApplayMap\t0\t20\t0",
            "host\tApplayMap\t0\t0\t1",
            "host\tobject\t2\t5",
            "host\tTerminateObj",
            "execute\tNewObject",
            "execute\tApplayMap25",
            "host\tApplayMap\t10\t0\t0",
            "host\tApplayMap\t20\t0\t0",
            "host\tApplayMap\t20\t30\t0",
            "host\tApplayMap\t10\t30\t0",
            "host\tApplayMap\t10\t0\t1",
            "host\tobject\t2\t5",
            "host\tTerminateObj",
            "execute\tNewObject",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "OffsetLineFromItsDialog",
        .scenario = kPlane + "ApplayGeo => 1000 2000; 1100 2000\n",
        .steps = "text=EDPosition:5,menu=MNClone,ok,close",
        .from = "menu=MNClone",
        .expected = {
            "host\tstep\tmenu=MNClone",
            "host\tdialog\tОгибание",
            "host\tstep\tok",
            "execute\tNewObject",
            "execute\tApplayMap12",
            "host\tApplayMap\t1000\t2005\t0",
            "host\tApplayMap\t1100\t2005\t1",
            "host\tobject\t1\t2",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "AxisStrip",
        .scenario = kPlane + "ApplayGeo => 1000 2000; 1100 2000\n",
        .steps = "text=EDLine:10,menu=MNCloneTo,close",
        .from = "menu=MNCloneTo",
        .expected = {
            "host\tstep\tmenu=MNCloneTo",
            "execute\tNewObject",
            "execute\tApplayMap25",
            "host\tApplayMap\t1000\t2010\t0",
            "host\tApplayMap\t1100\t2010\t0",
            "host\tApplayMap\t1100\t1990\t0",
            "host\tApplayMap\t1000\t1990\t0",
            "host\tApplayMap\t1000\t2010\t1",
            "host\tobject\t2\t5",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "AxisStripRefusesTheClosedOutline",
        .scenario = kPlane + "ApplayGeo => 0 0; 10 0; 10 10; 0 10; 0 0\n",
        .steps = "text=EDLine:10,menu=MNCloneTo,ok,close",
        .from = "menu=MNCloneTo",
        .expected = {
            "host\tstep\tmenu=MNCloneTo",
            "host\tmessage\tОбъект не линейный.",
            "host\tstep\tok",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "StripWindowBuildsPickets",
        .scenario = kStripLine,
        .steps = kStripTable + "click=RBPiket,click=BitBtn1,close",
        .from = "click=BitBtn1",
        .expected = {
            "host\tstep\tclick=BitBtn1",
            "execute\tNewObject",
            "execute\tApplayMap14",
            "host\tApplayMap\t1000\t2000\t0",
            "host\tApplayMap\t1100\t2000\t0",
            "host\tApplayMap\t1200\t2000\t0",
            "host\tApplayMap\t1250\t2000\t1",
            "host\tobject\t1\t4",
            "execute\tRebuildObject",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
        .contains = {"host\tdialog\tПостроение полосы отвода"},
    },
    {
        .name = "StripWindowBuildsTheOutline",
        .scenario = kStripLine,
        .steps = kStripTable + "click=BitBtn1,close",
        .from = "click=BitBtn1",
        .expected = {
            "host\tstep\tclick=BitBtn1",
            "execute\tNewObject",
            "execute\tApplayMap25",
            "host\tApplayMap\t1000\t1990\t0",
            "host\tApplayMap\t1250\t1990\t0",
            "host\tApplayMap\t1250\t2015\t0",
            "host\tApplayMap\t1000\t2015\t0",
            "host\tApplayMap\t1000\t1990\t1",
            "host\tobject\t2\t5",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        // Cancel fetches the GIS's object again.
        .name = "StripWindowCancelFetchesTheObjectAgain",
        .scenario = kStripLine,
        .steps = "menu=MNOtvod,cancel,close",
        .from = "cancel",
        .expected = {
            "host\tstep\tcancel",
            "execute\tGetCoordSys",
            "host\tSetCoordSys\tNonEarth Units \"m\"",
            "execute\tApplayGeo",
            "host\tApplayGeo\t2",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "GridStepAndStepZero",
        .scenario = kPlane,
        .steps = "menu=MNSetka,ok,menu=MNSetka,text=EDDecimal:0,ok,close",
        .from = "menu=MNSetka",
        .expected = {
            "host\tstep\tmenu=MNSetka",
            "host\tdialog\tСетка",
            "host\tstep\tok",
            "execute\tSetka      1000",
            "host\tstep\tmenu=MNSetka",
            "host\tdialog\tСетка",
            "host\tstep\ttext=EDDecimal:0",
            "host\tstep\tok",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
    {
        .name = "SheetNameOfTheFirstNode",
        .scenario = "GetCoordSys => Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 "
                    "(GK зона 7, Пулково 1942)\n"
                    "ApplayGeo => 6181000 7413000\n",
        .steps = "menu=MNTrap,text=LBoxMashtab:100000,ok,read=EDDecimal,ok,"
                 "text=LBoxMashtab:1000000,ok,read=EDDecimal,ok,cancel,close",
        .from = "menu=MNTrap",
        .expected = {
            "host\tstep\tmenu=MNTrap",
            "host\tdialog\tМасштаб",
            "host\tstep\ttext=LBoxMashtab:100000",
            "host\tstep\tok",
            "host\tdialog\tТрапеция",
            "host\tstep\tread=EDDecimal",
            "host\tread\tEDDecimal\tN-37-004",
            "host\tstep\tok",
            "host\tdialog\tМасштаб",
            "host\tstep\ttext=LBoxMashtab:1000000",
            "host\tstep\tok",
            "host\tdialog\tТрапеция",
            "host\tstep\tread=EDDecimal",
            "host\tread\tEDDecimal\tN-37",
            "host\tstep\tok",
            "host\tdialog\tМасштаб",
            "host\tstep\tcancel",
            "host\tstep\tclose",
            "execute\tCloseGeo",
        },
    },
};

class HostConstructions : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostConstructions, GivesTheLog)
{
    CheckHostCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, HostConstructions, ::testing::ValuesIn(kCases), HostCaseName);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
