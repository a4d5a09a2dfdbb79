// The constructions of the construction window all the way to the GIS: the
// stand-in loads libzemlar.so, picks the menu item, answers the dialogs and
// logs every command the window sends and every node it hands over.
#include "host_run.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Every scenario but the sheet-name one starts with this answer, so the window works in a plan
// system in metres and the expected coordinates come back unscaled.
const QString kPlane = QStringLiteral("GetCoordSys => NonEarth Units \"m\"\n");

// The log from the line of the step `step` on.
QStringList From(const QStringList &log, const QString &step)
{
    // Drops the log before the first line that logs the step `step`, so that opening, fetching and
    // earlier steps stay out of the comparison; `step` must match the logged step text exactly,
    // arguments included.
    return log.mid(log.indexOf(QStringLiteral("host\tstep\t") + step));
}

// Of the three corners, the third lies 5 from the second (3² + 4² = 5²), so the expected rectangle
// has sides 10 and 5 and is laid from (0, 0) through (0, 10). Its five nodes repeat the first at
// the end, and only that last one carries the flag 1.
TEST(HostConstructions, RectangleFromThreeCorners)
{
    const QStringList log = RunHost(kPlane + "ApplayGeo => 0 0; 0 10; 3 14\n", QStringLiteral("menu=MNRectangle,close"));
    const QStringList expected = {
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
    };
    // The whole log goes with a failure, since `From` hides what came before the step.
    EXPECT_EQ(From(log, "menu=MNRectangle"), expected) << log.join('\n').toStdString();
}

// Each row of ApplayGeo is one grid row and gives one rectangle. The second rectangle starts at x
// 10, where the first ends.
TEST(HostConstructions, PlotsAlongTheBaseLineSelectedOnTheMap)
{
    // The grid holds the sizes; the base line runs north from (0, 0).
    const QStringList log = RunHost(kPlane + "ApplayGeo => 10 20; 0 30\n",
                                    QStringLiteral("select=0 0;100 0,menu=MNProject,close"));
    // Each plotted rectangle is sent between NewObject and TerminateObj, and a last NewObject
    // follows the final one.
    const QStringList expected = {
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
    };
    EXPECT_EQ(From(log, "menu=MNProject"), expected) << log.join('\n').toStdString();
}

// A 5 in the offset field moves the line (1000, 2000)–(1100, 2000) to y 2005; the dialog is logged
// before OK sends it.
TEST(HostConstructions, OffsetLineFromItsDialog)
{
    const QStringList log = RunHost(kPlane + "ApplayGeo => 1000 2000; 1100 2000\n",
                                    QStringLiteral("text=EDPosition:5,menu=MNClone,ok,close"));
    const QStringList expected = {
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
    };
    EXPECT_EQ(From(log, "menu=MNClone"), expected) << log.join('\n').toStdString();
}

// A line gets a strip 10 wide on each side, so y 2010 and 1990. An outline whose last node repeats
// its first is refused with a message, and nothing is sent to the GIS.
TEST(HostConstructions, AxisStripAndTheClosedOutlineItRefuses)
{
    const QStringList strip = RunHost(kPlane + "ApplayGeo => 1000 2000; 1100 2000\n",
                                      QStringLiteral("text=EDLine:10,menu=MNCloneTo,close"));
    const QStringList expected = {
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
    };
    EXPECT_EQ(From(strip, "menu=MNCloneTo"), expected) << strip.join('\n').toStdString();

    const QStringList closed = RunHost(kPlane + "ApplayGeo => 0 0; 10 0; 10 10; 0 10; 0 0\n",
                                       QStringLiteral("text=EDLine:10,menu=MNCloneTo,ok,close"));
    const QStringList refused = {
        "host\tstep\tmenu=MNCloneTo",
        "host\tmessage\tОбъект не линейный.",
        "host\tstep\tok",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(From(closed, "menu=MNCloneTo"), refused) << closed.join('\n').toStdString();
}

// Both runs fill the same single table row; they differ only in whether RBPiket is clicked first.
TEST(HostConstructions, StripWindowBuildsPicketsOrTheOutline)
{
    // A 250 m line running north; one table row: the picket 0 with 10 m to
    // the left and 15 m to the right.
    const QString scenario = kPlane + "ApplayGeo => 1000 2000; 1250 2000\n";
    const QString table = QStringLiteral("menu=MNOtvod,cell=SGxy:0:0:пк0,cell=SGxy:0:1:10,cell=SGxy:0:2:15,");
    const QStringList pickets = RunHost(scenario, table + "click=RBPiket,click=BitBtn1,close");
    // Pickets fall every 100 m along the 250 m line and at its end, so four nodes at x 1000, 1100,
    // 1200 and 1250, followed by RebuildObject.
    const QStringList picketsWanted = {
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
    };
    EXPECT_EQ(From(pickets, "click=BitBtn1"), picketsWanted) << pickets.join('\n').toStdString();
    // The dialog line comes before the click, so it is checked apart from the slice.
    EXPECT_TRUE(pickets.contains("host\tdialog\tПостроение полосы отвода"));

    const QStringList outline = RunHost(scenario, table + "click=BitBtn1,close");
    // Without pickets the outline has 10 m on the left at y 1990 and 15 m on the right at y 2015.
    const QStringList outlineWanted = {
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
    };
    EXPECT_EQ(From(outline, "click=BitBtn1"), outlineWanted) << outline.join('\n').toStdString();

    // Cancel fetches the GIS's object again.
    const QStringList cancelled = RunHost(scenario, QStringLiteral("menu=MNOtvod,cancel,close"));
    const QStringList cancelWanted = {
        "host\tstep\tcancel",
        "execute\tGetCoordSys",
        "host\tSetCoordSys\tNonEarth Units \"m\"",
        "execute\tApplayGeo",
        "host\tApplayGeo\t2",
        "host\tstep\tclose",
        "execute\tCloseGeo",
    };
    EXPECT_EQ(From(cancelled, "cancel"), cancelWanted) << cancelled.join('\n').toStdString();
}

// OK on the grid dialog sends Setka with 1000 in its field. With the field set to 0, OK sends no
// command at all.
TEST(HostConstructions, GridStepAndStepZero)
{
    const QStringList log = RunHost(kPlane, QStringLiteral("menu=MNSetka,ok,menu=MNSetka,text=EDDecimal:0,ok,close"));
    const QStringList expected = {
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
    };
    EXPECT_EQ(From(log, "menu=MNSetka"), expected) << log.join('\n').toStdString();
}

// This scenario uses an Earth projection rather than kPlane, because the sheet name is read from
// the node's place on the earth.
TEST(HostConstructions, SheetNameOfTheFirstNode)
{
    const QStringList log =
        RunHost(QStringLiteral("GetCoordSys => Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 "
                               "(GK зона 7, Пулково 1942)\n"
                               "ApplayGeo => 6181000 7413000\n"),
                QStringLiteral("menu=MNTrap,text=LBoxMashtab:100000,ok,read=EDDecimal,ok,"
                               "text=LBoxMashtab:1000000,ok,read=EDDecimal,ok,cancel,close"));
    // At 1:100000 the first node's sheet reads N-37-004, and at 1:1000000 N-37. Cancelling the
    // third scale dialog sends nothing.
    const QStringList expected = {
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
    };
    EXPECT_EQ(From(log, "menu=MNTrap"), expected) << log.join('\n').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is made before gtest takes its flags, and it lives until every test
    // has run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
