// What the GIS keeps when the construction window closes (and opens again)
// while its executes are still with the GIS or waiting, when the GIS's
// acknowledgement reaches the window before its calls, and when it holds a
// step long but keeps calling: each case compares the GIS's map, names and
// table points with what the user sent, written down.
#include "late_gis.h"
#include "zemlar/gis_conversation.h"

#include "survey/ui/tests/ui_test_support.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// The outline the GIS hands over, sent as it is ("→") and closed ("Z").
const Pairs kOutline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const Object kSentOpen = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 1}};
const Object kSentClosed = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 1}};
const Pairs kTable = {{1000, 2000}, {1100, 2000}, {1100, 2100}, {1000, 2100}};
const Pairs kShifted = {{1010, 1995}, {1110, 1995}, {1110, 2095}, {1010, 2095}};

class CloseTest : public GisFixture, public ::testing::Test {
protected:
    TBuilder *w = nullptr;

    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // Opens the window on the GIS's outline and lets the GIS become `kind`.
    void OpenAs(const GisKind &kind, bool terminates)
    {
        gis.objects = {kOutline, kOutline, kOutline};
        gis.terminates = terminates;
        w = Open(kOutline, GIS_TEST_DIR);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(Quiet());
        gis.Forget();
        gis.Become(kind);
    }
    void Click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    void Z()
    {
        QWidget *target = VisibleEditor(w);
        QTest::keyClick(target ? target : static_cast<QWidget *>(w->DGxy), Qt::Key_Z);
    }
    // The close box.
    void Close()
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = nullptr;
    }
    std::size_t Outstanding() { return GisConversation::Instance().Exchange().Outstanding(); }
    bool Quiet()
    {
        return QTest::qWaitFor([&] { return gis.Idle() && Outstanding() == 0; }, 120000);
    }
};

// "→", "Z", "→", then the close box, all while the GIS still holds the first
// send: it takes every object from its copy after the window has gone, and
// each TerminateObj of it still starts the next object before "CloseGeo".
TEST_F(CloseTest, ClosedWithSendsQueued)
{
    GisKind late{"DeferEverySend"};
    late.lateWhen = [](const QString &command, int) { return command.startsWith(QLatin1String("ApplayMap")); };
    late.delay = Delay::Defer;
    late.times = 1.5;
    OpenAs(late, true);
    Click(w->SpeedButton1);
    Z();
    Click(w->SpeedButton1);
    ASSERT_GE(Outstanding(), 3u) << "the sends are still queued";
    Close();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(gis.received.join(QLatin1Char('|')).toStdString(),
              "ApplayMap14|NewObject|ApplayMap25|NewObject|ApplayMap25|NewObject|CloseGeo");
    EXPECT_EQ(Text(gis.map), Text({kSentOpen, kSentClosed, kSentClosed}));
}

// The GIS acknowledges on receipt and makes its calls half a limit later,
// once the window has read the acknowledgement: its pulls, then
// TerminateObj in the same handler, belong to the send; its map holds each
// object the user sent, in the user's order.
TEST_F(CloseTest, AcknowledgementReadBeforeTheCalls)
{
    GisKind first{"AcknowledgesFirstCallsLater"};
    first.acks = Acks::FirstThenCalls;
    first.times = 0.5;
    first.namesBetween = true;
    OpenAs(first, true);
    // The object's nodes carry names: the GIS asks them between its pulls.
    const char *names[] = {"A1", "A2", "A3", "A4"};
    for (int i = 0; i < 4; ++i)
        w->Model().Obj().Point(i)->Nomer.setBytes(names[i]);
    Click(w->SpeedButton1);
    Z();
    Click(w->SpeedButton1);
    ASSERT_TRUE(Quiet());
    Close();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(gis.received.join(QLatin1Char('|')).toStdString(),
              "ApplayMap14|NewObject|ApplayMap25|NewObject|ApplayMap25|NewObject|CloseGeo");
    EXPECT_EQ(Text(gis.map), Text({kSentOpen, kSentClosed, kSentClosed}));
    // Each node named as it was sent, the closing node as the first; the
    // grid was cleared by the first TerminateObj long before the last pull.
    EXPECT_EQ(gis.names.join(QLatin1Char(' ')).toStdString(), "A1 A2 A3 A4 A1 A2 A3 A4 A1 A1 A2 A3 A4 A1");
}

// "Изменить координаты" with 10 / -5, and the close box before the GIS has
// walked its table: every table point comes back shifted, however the GIS
// gets to it.
TEST_F(CloseTest, TableWalkedAfterTheWindowClosed)
{
    struct Case {
        const char *name;
        Delay delay;
        Acks acks;
        double times, gap;
    };
    const Case cases[] = {
        {"late, its loop running", Delay::Defer, Acks::Prompt, 1.5, 0},
        {"nested", Delay::Nest, Acks::Prompt, 1.5, 0},
        {"acknowledged first, walked later", Delay::None, Acks::FirstThenCalls, 0.5, 0},
        {"closed part-way through the walk", Delay::None, Acks::Prompt, 0, 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GisKind kind{c.name};
        kind.lateWhen = [](const QString &command, int) { return command.startsWith(QLatin1String("RecalcTables")); };
        kind.delay = c.delay;
        kind.acks = c.acks;
        kind.times = c.times;
        kind.tableGap = c.gap;
        OpenAs(kind, false);
        gis.table = kTable;
        TBuilder *window = w;
        WhenModal([window](QWidget *d) {
            QTest::keyClicks(window->EDX, QStringLiteral("10"));
            QTest::keyClicks(window->EDY, QStringLiteral("-5"));
            auto *ok = d->findChild<QPushButton *>("OkButton");
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        // Part-way: the window closes once the first point has come back.
        std::size_t closedAt = 0;
        gis.duringNest = [this, &closedAt] {
            if (w && gis.tablePoints.size() == 1) {
                closedAt = gis.tablePoints.size();
                Close();
            }
        };
        Pick(w, "MNChange");
        if (c.gap == 0) {
            ASSERT_TRUE(gis.tablePoints.empty()) << "the GIS has not walked the table yet";
            Close();
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w == nullptr; }, 60000));
            ASSERT_EQ(closedAt, 1u) << "closed part-way";
        }
        ASSERT_TRUE(Quiet());
        gis.duringNest = nullptr;
        EXPECT_EQ(gis.tablePoints, kShifted);
        EXPECT_EQ(gis.received.back(), QStringLiteral("CloseGeo"));
    }
}

// A backlog of sends, the close box, and the window opened again at once,
// against a GIS that answers every execute within the limit, nesting in its
// handler or acknowledging first: every send reaches it whole, then the old
// "CloseGeo", then the new window's fetch; nothing is dropped.
TEST_F(CloseTest, ReopenedBehindABacklog)
{
    struct Case {
        const char *name;
        Delay delay;
        Acks acks;
        int pullDelta = 0;
    };
    const Case cases[] = {
        {"nests 0.7 limits", Delay::Nest, Acks::Prompt},
        {"defers 0.7 limits", Delay::Defer, Acks::Prompt},
        {"acknowledges first, calls 0.7 limits later", Delay::None, Acks::FirstThenCalls},
        // Each send then waits a limit of silence for its last pull: the
        // window holds the next execute back, the GIS holds nothing.
        {"acknowledges first, pulls one node fewer", Delay::None, Acks::FirstThenCalls, -1},
    };
    // Room for the GIS's own work within each limit on a busy machine.
    Limit("1000");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GisKind kind{c.name};
        kind.lateWhen = [](const QString &, int) { return true; };
        kind.delay = c.delay;
        kind.acks = c.acks;
        kind.times = 0.7;
        kind.pullDelta = c.pullDelta;
        OpenAs(kind, false);
        Click(w->SpeedButton1);
        Z();
        for (int i = 0; i < 3; ++i)
            Click(w->SpeedButton1);
        ASSERT_GE(Outstanding(), 4u) << "a backlog";
        Close();
        w = Open(kOutline, GIS_TEST_DIR);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(Quiet());
        Close();
        ASSERT_TRUE(Quiet());
        EXPECT_EQ(GisConversation::Instance().Exchange().Dropped(), 0u);
        EXPECT_EQ(gis.received.join(QLatin1Char('|')).toStdString(),
                  "ApplayMap14|ApplayMap25|ApplayMap25|ApplayMap25|ApplayMap25|CloseGeo|"
                  "GetCoordSys|ApplayGeo|Step     4|CloseGeo");
        if (c.pullDelta == 0) {
            EXPECT_EQ(Text(gis.built), Text({kSentOpen, kSentClosed, kSentClosed, kSentClosed, kSentClosed}));
        }
    }
}

// The GIS takes the user's send but never acknowledges it, and the user
// closes the window and opens it again. A limit of silence passes the send
// over and the new window's fetch follows; a limit with no call of the send
// lets it go. The GIS's own TerminateObj then starts a new object in the new
// window, and once that window has closed the conversation ends.
TEST_F(CloseTest, ASendNeverAcknowledgedIsLetGo)
{
    GisKind never{"NeverAcknowledgesTheSend"};
    never.acks = Acks::Never;
    OpenAs(never, false);
    Click(w->SpeedButton1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gis.built.size() == 1 && gis.Idle(); }, 60000));
    gis.Become(GisKind{"InTime"});
    Close();
    w = Open(kOutline, GIS_TEST_DIR);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Quiet()) << "the send never acknowledged is let go";
    w->Model().Obj().Point(0)->Nomer.setBytes("C1");
    char name[13] = {};
    GetNomer(0, name);
    EXPECT_STREQ(name, "C1") << "the current object's node";
    TerminateObj();
    EXPECT_EQ(Rows(w), Pairs{}) << "the grid cleared";
    ASSERT_TRUE(Quiet());
    Close();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(gis.received.join(QLatin1Char('|')).toStdString(),
              "ApplayMap14|CloseGeo|GetCoordSys|ApplayGeo|Step     4|NewObject|CloseGeo");
    EXPECT_EQ(Text(gis.map), Text({kSentOpen}));
    EXPECT_TRUE(QTest::qWaitFor([] { return !GisConversation::Instance().IsConnected(); }, 60000))
        << "the conversation ends";
}

// A GIS that holds a step of a command well past the limit, asking node
// names meanwhile: each of its calls is a sign of life, so the command waits
// for it and the GIS gets every plot. Held at the fetch of the base line, a
// give-up would cost the whole command: no sizes filled in, an empty map.
TEST_F(CloseTest, EveryCallIsASignOfLife)
{
    for (const char *held : {"NewObject", "ApplayGeo"}) {
        SCOPED_TRACE(held);
        gis.objects = {kSizes, kBaseLine};
        gis.terminates = true;
        w = Open(kSizes, GIS_TEST_DIR);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(Quiet());
        gis.Forget();
        GisKind asking{"HoldsAStepAskingNames"};
        asking.lateWhen = [held](const QString &command, int ordinal) {
            return ordinal == 1 && command == QLatin1String(held);
        };
        asking.delay = Delay::Defer;
        asking.times = 2.5;
        asking.namesEvery = 0.3;
        gis.Become(asking);
        const int giveUps = w->Model().Exchange().GiveUps();
        Pick(w, "MNProject");
        EXPECT_EQ(Rows(w), kFilledSizes);
        Settle(w);
        EXPECT_EQ(Text(gis.map), Text(ExpectedPlots()));
        EXPECT_EQ(gis.built, ExpectedPlots());
        EXPECT_EQ(w->Model().Exchange().GiveUps(), giveUps);
        Close();
        ASSERT_TRUE(Quiet());
        gis.Become(GisKind{"InTime"});
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
