// The link between two processes: this test is one end, gis-standin (or a
// fake GIS program) the other.
#include "platform/command.h"
#include "platform/dde/client.h"
#include "platform/dde/frame.h"
#include "platform/dde/server.h"
#include "platform/dde/socket_dir.h"
#include "platform/dde/wait.h"
#include "scripted_peer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace plat::dde;

namespace {

// Builds the path with the same helpers the server uses, so the tests follow whatever
// XDG_RUNTIME_DIR is at the moment. An unusable name gives "".
QString SocketFile(const QString &service)
{
    return QString::fromStdString(SocketPath(SocketDir(), service.toStdString()));
}

bool WaitListening(const QString &service, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms with qWait so that the event loop, and with it any in-process server,
    // keeps running; gives false once ms have passed.
    while (t.elapsed() < ms) {
        if (ProbeSocket(SocketFile(service).toStdString()) == Probe::Listening)
            return true;
        QTest::qWait(20);
    }
    return false;
}

// A gis-standin child with its standard streams redirected; ended at scope exit.
struct Standin {
    // Holds the scenario, log and stderr files of the child for the life of the object.
    QTemporaryDir dir;
    QProcess process;
    QString log;
    // Initialised before the constructor body starts the child, so it records whether some other
    // server already listens on the name. Ready then fails instead of testing against that other
    // server.
    bool alone = ProbeSocket(SocketFile("MapInfo").toStdString()) != Probe::Listening;

    explicit Standin(const QByteArray &scenario, QStringList extra = {}, QString topic = "Geo.mbx")
    {
        const QString file = dir.filePath("scenario.txt");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(scenario);
        f.close();
        log = dir.filePath("log.txt");
        // A null standard input keeps the child from waiting on input. Its stderr stays in the
        // temporary folder, where it can be read after a failure.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(dir.filePath("stderr.txt"));
        // The topic goes last, after any extra options of the case.
        process.start(GIS_STANDIN, QStringList{"--scenario", file, "--log", log, "--idle-exit", "60000"} + extra << topic);
    }
    // No other listener, the child started, and its socket accepting connections, each within 30
    // s.
    bool Ready() { return alone && process.waitForStarted(30000) && WaitListening("MapInfo"); }
    QStringList LogLines()
    {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        // SkipEmptyParts drops the empty entry after the final newline.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ~Standin()
    {
        // Asks the child to end first and kills it only after 3 s; the last wait reaps it before
        // the temporary folder goes.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
};

// Sets an environment variable for a scope.
struct ScopedEnv {
    const char *name;
    QByteArray saved;
    // The old value is read before the new one is set, so the destructor puts it back.
    ScopedEnv(const char *name, const QByteArray &value) : name(name), saved(qgetenv(name)) { qputenv(name, value); }
    ~ScopedEnv() { qputenv(name, saved); }
};

struct TimeoutEnv : ScopedEnv {
    explicit TimeoutEnv(const char *ms) : ScopedEnv("DDE_TIMEOUT_MS", ms) {}
};

} // namespace

TEST(Link, RequestsExecutesAndPokesAreAnsweredAndLoggedInOrder)
{
    // Lines read "item => reply": a trailing * matches a prefix, and an exact line wins over a
    // prefix line listed earlier (ApplayObj7;2 below). [delay=ms] holds the answer back.
    Standin gis("# replies of the GIS\n"
                "SetLink => SetLinkOk/opt/gis/\n"
                "ApplayObj* => ApplayObjOk\n"
                "ApplayObj7;2 => exact wins\n"
                "GetInfoLayers => TСлой_1 FДороги \n"
                "[delay=400] StartDig => \n");
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));

    EXPECT_EQ(client.Request("SetLink"), "SetLinkOk/opt/gis/");
    EXPECT_EQ(client.Request("ApplayObj12;1"), "ApplayObjOk");
    EXPECT_EQ(client.Request("ApplayObj7;2"), "exact wins");
    EXPECT_EQ(client.Request("GetInfoLayers"), "TСлой_1 FДороги ");
    // RequestBytes gives the reply undecoded, so these bytes are the wire encoding the existing
    // comment names, not UTF-8.
    EXPECT_EQ(client.RequestBytes("GetInfoLayers").left(5), QByteArray("T\xD1\xEB\xEE\xE9")); // Windows-1251
    // An item no line matches gives an empty reply.
    EXPECT_EQ(client.Request("Unknown"), "");

    // The acknowledgement comes only when the handler (with its delay) is done.
    QElapsedTimer t;
    t.start();
    // Execute returns at once with a nonzero id and does not wait for the 400 ms delay. Id 0 means
    // nothing was sent, as after a hang-up.
    const auto id = client.Execute("StartDig");
    EXPECT_NE(id, 0u);
    EXPECT_LT(t.elapsed(), 300);
    EXPECT_TRUE(client.WaitForAck(id));
    EXPECT_GE(t.elapsed(), 400);
    // A second wait on the same id fails because the first one consumed its acknowledgement.
    EXPECT_FALSE(client.WaitForAck(id)); // taken already

    EXPECT_TRUE(client.WaitForAck(client.Poke("DdeItemName", "точка 1,5")));
    EXPECT_EQ(client.Request("DdeItemName"), "точка 1,5");

    // Each frame was handled once and in order, with the poke before the request that reads it
    // back.
    EXPECT_EQ(gis.LogLines(), (QStringList{
                                  "request\tSetLink",
                                  "request\tApplayObj12;1",
                                  "request\tApplayObj7;2",
                                  "request\tGetInfoLayers",
                                  "request\tGetInfoLayers",
                                  "request\tUnknown",
                                  "execute\tStartDig",
                                  "poke\tDdeItemName\tточка 1,5",
                                  "request\tDdeItemName",
                              }));
}

TEST(Link, TimeOutGivesEmptyAndALateReplyIsNotTakenForTheNext)
{
    // With --wrong 3 the third request gets a wrong answer: Slow is 1, Fast is 2 and the second
    // Fast is 3.
    Standin gis("[delay=4000] Slow => late\nFast => fast\n", {"--wrong", "3"});
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    {
        TimeoutEnv shortWait("300");
        QElapsedTimer t;
        t.start();
        // The limit is 300 ms and the answer is 4 s away, so the empty result comes well before
        // 2.5 s.
        EXPECT_EQ(client.Request("Slow"), "");
        EXPECT_LT(t.elapsed(), 2500);
    }
    EXPECT_TRUE(client.IsConnected());
    // The late reply to Slow comes back on the same conversation, but the client matches replies
    // by id, so it drops it.
    EXPECT_EQ(client.Request("Fast"), "fast"); // not "late"
    EXPECT_EQ(client.Request("Fast"), "WrongAnswer");
}

TEST(Link, NestedWaitsOnOneConversationEachTakeTheirOwnAnswer)
{
    Standin gis("[delay=4000] Outer => outer\nInner => inner\n");
    ASSERT_TRUE(gis.Ready());
    TimeoutEnv longWait("30000");
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    QString inner;
    QElapsedTimer t;
    t.start();
    qint64 innerAt = 0;
    // The timer fires inside the outer Request's wait, so Inner is sent and waited for nested;
    // each wait takes only the reply carrying its own id.
    QTimer::singleShot(100, [&] {
        inner = client.Request("Inner");
        innerAt = t.elapsed();
    });
    EXPECT_EQ(client.Request("Outer"), "outer");
    EXPECT_EQ(inner, "inner");
    // Inner is answered while Outer's 4 s delay still runs, so the other end serves later frames
    // while a delayed one is pending.
    EXPECT_LT(innerAt, 3000); // answered while the outer handler still waited
}

TEST(Link, AClientFreedDuringItsOwnWaitEndsTheWaitSafely)
{
    Standin gis("[delay=5000] Slow => late\n");
    ASSERT_TRUE(gis.Ready());
    auto *client = new DdeClient;
    ASSERT_TRUE(client->Connect("MapInfo", "Geo.mbx"));
    // The client is deleted from inside its own wait; Request has to end that wait without using
    // the freed object, well before the 5 s delay.
    QTimer::singleShot(50, [&] { delete client; });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(client->Request("Slow"), "");
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(Link, HangUpDuringAWaitGivesEmptyAndADisconnectAfterTheCommand)
{
    // With --hangup-on 2 the second command makes the other end hang up instead of answering.
    Standin gis("SetLink => SetLinkOk\n", {"--hangup-on", "2"});
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    bool closedWindow = false;
    // The handler itself defers its work with WhenIdle; the checks below show that this work runs
    // only after the command, not in a nested loop inside it.
    QObject::connect(&client, &DdeClient::Disconnected, [&] { plat::WhenIdle([&] { closedWindow = true; }); });
    QSignalSpy spy(&client, &DdeClient::Disconnected);

    QString first, second;
    qint64 elapsed = 0;
    // The lambda runs as one command: the second Request's wait ends on the hang-up, Disconnected
    // is not emitted inside it, and the deferred work waits even across the nested qWait.
    plat::RunCommand([&] {
        first = client.Request("SetLink");
        QElapsedTimer t;
        t.start();
        second = client.Request("SetLink");
        elapsed = t.elapsed();
        EXPECT_EQ(spy.count(), 0); // queued: not inside the wait it ended
        QTest::qWait(50);            // a nested loop of the same command
        EXPECT_FALSE(closedWindow);
    });
    EXPECT_EQ(first, "SetLinkOk");
    EXPECT_EQ(second, "");
    EXPECT_LT(elapsed, 1500);
    EXPECT_FALSE(client.IsConnected());
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(closedWindow);
    // Once disconnected, a request gives "" and Execute gives id 0; nothing reconnects.
    EXPECT_EQ(client.Request("SetLink"), "");
    EXPECT_EQ(client.Execute("X"), 0u);
}

// RequestReply tells an empty reply from none: a time-out and a hang-up give
// nothing. The stand-in's scenario hangs up on one command and goes on
// serving new conversations.
TEST(Link, AnEmptyReplyIsAReplyAndAHangUpIsNone)
{
    // [hangup] Drop* hangs up on any item starting with Drop instead of replying, and the other
    // end goes on serving new conversations.
    Standin gis("Empty => \n[delay=4000] Slow => late\n[hangup] Drop* => never\nNewGeoObj => NewGeoObjOk\n");
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    // An empty reply is an engaged optional holding empty bytes, unlike the nullopt of a time-out
    // or a hang-up.
    EXPECT_EQ(client.RequestReply("Empty"), std::optional<QByteArray>(QByteArray()));
    {
        TimeoutEnv shortWait("300");
        EXPECT_EQ(client.RequestReply("Slow"), std::nullopt);
    }
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.RequestReply("Drop1"), std::nullopt);
    EXPECT_FALSE(client.IsConnected());

    DdeClient again;
    ASSERT_TRUE(again.Connect("MapInfo", "Geo.mbx"));
    EXPECT_EQ(again.RequestReply("NewGeoObj"), std::optional<QByteArray>("NewGeoObjOk"));
    // "hangup" is logged after the request that caused it, and the new conversation is logged
    // after that.
    EXPECT_EQ(gis.LogLines(), (QStringList{"request\tEmpty", "request\tSlow", "request\tDrop1", "hangup",
                                           "request\tNewGeoObj"}));
}

TEST(Link, AnOversizedFrameClosesOnlyItsOwnConversation)
{
    Standin gis("SetLink => SetLinkOk\n");
    ASSERT_TRUE(gis.Ready());
    DdeClient good;
    ASSERT_TRUE(good.Connect("MapInfo", "Geo.mbx"));

    // A bare QLocalSocket writes bytes the client library would never encode.
    QLocalSocket raw;
    raw.connectToServer(SocketFile("MapInfo"));
    ASSERT_TRUE(raw.waitForConnected(2000));
    std::string hello;
    ASSERT_TRUE(EncodeFrame({FrameType::Hello, 0, {"MapInfo", "Geo.mbx"}}, hello));
    raw.write(hello.data(), hello.size());
    ASSERT_TRUE(raw.waitForReadyRead(2000));
    // Byte 4 is the type byte after the four-byte length of the answer.
    EXPECT_EQ(raw.readAll().at(4), char(FrameType::Accept));
    // One byte over the limit lets the server refuse on the length alone; the 1024 bytes after it
    // are never taken as a frame.
    const quint32 length = kMaxFrameBody + 1;
    raw.write(reinterpret_cast<const char *>(&length), 4); // little-endian host
    raw.write(QByteArray(1024, '\4'));
    raw.flush();
    // Either closed already or closed within 3 s.
    EXPECT_TRUE(raw.state() == QLocalSocket::UnconnectedState || raw.waitForDisconnected(3000));

    // The other conversation still works, and the log shows that nothing of the oversized frame
    // was handled.
    EXPECT_EQ(good.Request("SetLink"), "SetLinkOk");
    EXPECT_EQ(gis.LogLines(), QStringList{"request\tSetLink"});
}

TEST(Link, ARefusedTopicIsAFailedConnectionAndStartsNothing)
{
    Standin gis("", {}, "Geo.mbx");
    ASSERT_TRUE(gis.Ready());
    QTemporaryDir bin;
    const QString marker = bin.filePath("started");
    // A fake program named like the service leaves a marker when run, so the test can tell whether
    // Connect started a program.
    QFile script(bin.filePath("MapInfo"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());

    DdeClient client;
    // A refused topic is a failed connection; unlike a missing service, it starts no program.
    EXPECT_FALSE(client.Connect("MapInfo", "Other.mbx"));
    EXPECT_FALSE(client.IsConnected());
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(marker));
    // The same client then connects to the accepted topic, so the refusal left nothing behind.
    EXPECT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    qputenv("PATH", path);
}

TEST(Link, ProgramNamedLikeTheServiceIsStartedWithTheTopicWhenNothingListens)
{
    QTemporaryDir bin;
    const QString args = bin.filePath("args");
    const QString scenario = bin.filePath("scenario.txt");
    QFile s(scenario);
    s.open(QIODevice::WriteOnly);
    s.write("SetLink => SetLinkOk\n");
    s.close();
    QFile script(bin.filePath("MapInfo"));
    script.open(QIODevice::WriteOnly);
    // The script records the argument count and the first argument, sleeps 0.3 s so the service
    // appears only later, then execs the child with the topic as its sole argument.
    script.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + args.toUtf8() + "'\nsleep 0.3\nexec '" +
                 QByteArray(GIS_STANDIN) + "' --idle-exit 5000 --hangup-on 2 --scenario '" + scenario.toUtf8() + "' \"$1\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    TimeoutEnv slowStart("8000"); // a loaded machine may start the program slowly

    DdeClient client;
    // A topic with spaces, a semicolon and shell syntax; "1|…" in the args file shows it arrived
    // as exactly one argument, unchanged.
    ASSERT_TRUE(client.Connect("MapInfo", "Мой проект; $(rm).mbx"));
    EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
    QFile a(args);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(a.readAll()), "1|Мой проект; $(rm).mbx\n");
    // Bye is the second command, so --hangup-on 2 makes the started program hang up and, through
    // its idle exit, end.
    EXPECT_EQ(client.Request("Bye"), ""); // the started stand-in hangs up and ends
    QElapsedTimer gone;
    gone.start();
    // Waits until the socket stops accepting, so the part below runs with nothing listening.
    while (ProbeSocket(SocketFile("MapInfo").toStdString()) == Probe::Listening && gone.elapsed() < 5000)
        QTest::qWait(20);
    client.Close();

    // Without such a program nothing is waited for.
    qputenv("PATH", QByteArray("/nonexistent"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(client.Connect("Absent", "Geo.mbx"));
    EXPECT_LT(t.elapsed(), 500);
    qputenv("PATH", path);
}

TEST(Link, APokeIsServedWhileTheClientWaitsForItsOwnRequest)
{
    // This process serves the topic, and the child pokes it in the middle of answering the
    // client's request, through --peer.
    DdeServer builder("Zemlar");
    builder.AddTopic("DdeBuilder");
    builder.SetItem("DdeBuilder", "DdeItemName", "Cursor00000477.70200000001088.678000");
    ASSERT_TRUE(builder.Register());
    QStringList seen;
    builder.OnPoke([&](const QString &topic, const QString &item, const QString &text) {
        // Waiting() tells whether a wait is running, so the log shows that the poke handler ran
        // inside the client's Request wait.
        seen << topic + "|" + item + "|" + text + (Waiting() ? "|during a wait" : "");
        // The handler overwrites the item after the poke has stored its text, and the final Item
        // check shows the handler's value wins.
        builder.SetItem(topic, item, "answer " + text);
    });

    QSignalSpy opened(&builder, &DdeServer::ConversationOpened);
    QSignalSpy closed(&builder, &DdeServer::ConversationClosed);
    // [poke=item:text] makes the child poke the peer before it answers Ask; the text keeps its two
    // leading spaces.
    Standin gis("[poke=DdeItemName:  100.5  200.25] Ask => Done\n", {"--peer", "Zemlar:DdeBuilder"});
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    EXPECT_EQ(client.Request("Ask"), "Done");
    EXPECT_EQ(seen, QStringList{"DdeBuilder|DdeItemName|  100.5  200.25|during a wait"});
    EXPECT_EQ(builder.Item("DdeBuilder", "DdeItemName"), "answer   100.5  200.25");
    // The stand-in connects for its poke and hangs up again.
    QTest::qWait(100);
    // The signals are queued, so they are counted only after the qWait above has let them through.
    EXPECT_EQ(opened.count(), 1);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), "DdeBuilder");
    EXPECT_EQ(builder.ConversationCount(), 0);
}

TEST(Link, ClientAndServerInOneProcessAsInTheGisHost)
{
    // The execute handler refuses "Unknown". The request handler throws for "Fail" and otherwise
    // gives nothing, which falls back to the item's text, never set here.
    DdeServer gis("InProcess");
    gis.AddTopic("Zemlar.mbx");
    QStringList handled;
    gis.OnExecute([&](const QString &, const QString &command) {
        handled << command;
        return command != "Unknown";
    });
    gis.OnRequest([&](const QString &, const QString &item) -> std::optional<QString> {
        if (item == "Fail")
            throw std::runtime_error("handler failed");
        return std::nullopt;
    });
    ASSERT_TRUE(gis.Register());
    DdeClient client;
    ASSERT_TRUE(client.Connect("InProcess", "Zemlar.mbx"));
    // The handler runs in this process inside the client's wait, and returning true makes the
    // acknowledgement Handled.
    EXPECT_TRUE(client.ExecuteAndWait("StartDig"));
    EXPECT_EQ(handled, QStringList{"StartDig"}); // ran before the acknowledgement
    EXPECT_FALSE(client.ExecuteAndWait("Unknown"));
    // The exception from the handler gives an empty reply, and the conversation stays open.
    EXPECT_EQ(client.Request("Fail"), ""); // a failing handler gives no data
    EXPECT_TRUE(client.IsConnected());
}

// A handler on the client's own thread that is busy past the client's time
// limit: the client's wait counts as run out when its limit comes, so the
// handler waiting inside it sees the count grow; but the wait is judged only
// once the handler has returned and what it sent has been read, so its
// acknowledgement is taken.
TEST(Link, AWaitThatRunsOutUnderABusyHandlerTakesWhatItSent)
{
    TimeoutEnv shortWait("300");
    DdeServer gis("InProcess");
    gis.AddTopic("Zemlar.mbx");
    QStringList handled;
    gis.OnExecute([&](const QString &, const QString &command) {
        if (command == "Slow") {
            const int before = WaitsTimedOut();
            // The limit here is 100 times the 300 ms time-out; the count grows only when the
            // client's AwaitAck, which this handler runs inside, reaches its own limit.
            EXPECT_TRUE(WaitUntil([&] { return WaitsTimedOut() > before; }, 100 * TimeoutMs()));
        }
        handled << command;
        return true;
    });
    ASSERT_TRUE(gis.Register());
    DdeClient client;
    ASSERT_TRUE(client.Connect("InProcess", "Zemlar.mbx"));
    const int timedOut = WaitsTimedOut();
    EXPECT_EQ(client.AwaitAck(client.Execute("Slow")), DdeClient::Ack::Handled);
    // Exactly one wait ran out, yet AwaitAck still gives Handled: its result is judged after the
    // handler's acknowledgement was read.
    EXPECT_EQ(WaitsTimedOut(), timedOut + 1);
    EXPECT_EQ(handled, QStringList{"Slow"});
}

// An acknowledgement that comes after its wait has run out is counted and
// reported, but never taken for a later execute's.
TEST(Link, ALateAcknowledgementIsOnlyCounted)
{
    TimeoutEnv shortWait("300");
    plat::dde::testing::ScriptedPeer gis;
    // "Slow" (id 1) is answered only behind "Fast" (id 2), together with it;
    // an acknowledgement for an id never sent comes first.
    gis.answers["Slow"].raw = plat::dde::testing::ScriptedPeer::Encoded({FrameType::Ack, 99, {std::string(1, '\1')}});
    gis.answers["Fast"].raw = plat::dde::testing::ScriptedPeer::Encoded({FrameType::Ack, 1, {std::string(1, '\1')}}) +
                              plat::dde::testing::ScriptedPeer::Encoded({FrameType::Ack, 2, {std::string(1, '\1')}});
    ASSERT_TRUE(gis.Listen("InProcess"));
    DdeClient client;
    ASSERT_TRUE(client.Connect("InProcess", "Zemlar.mbx"));
    std::vector<quint32> reported;
    QObject::connect(&client, &DdeClient::Acknowledged, [&](quint32 id, bool) { reported.push_back(id); });
    // Slow (id 1) runs out Unanswered. Fast's answer then brings ids 1 and 2: id 1 is late and
    // only counted and signalled, while id 2 makes Fast Handled. The three acknowledgements are
    // reported in the order they arrived.
    EXPECT_EQ(client.AwaitAck(client.Execute("Slow")), DdeClient::Ack::Unanswered);
    EXPECT_EQ(client.AwaitAck(client.Execute("Fast")), DdeClient::Ack::Handled);
    EXPECT_EQ(client.AcksReceived(), 3u);
    EXPECT_EQ(reported, (std::vector<quint32>{99, 1, 2}));
}

// A peer that answers an execute by other means (here: a flag its handler
// sets, as the GIS calls back into the library) but never acknowledges it.
TEST(Link, AWaitForAnAcknowledgementAlsoEndsOnTheCallersOwnAnswer)
{
    TimeoutEnv shortWait("300");
    plat::dde::testing::ScriptedPeer gis;
    // The peer never acknowledges; onItem runs for each item it gets, and WakeWaits makes a
    // running wait check its condition again.
    gis.acknowledges = false;
    int callsBack = 0;
    gis.onItem = [&](const QByteArray &item) {
        callsBack += item == "CallBack";
        WakeWaits();
    };
    ASSERT_TRUE(gis.Listen("InProcess"));
    DdeClient client;
    ASSERT_TRUE(client.Connect("InProcess", "Zemlar.mbx"));
    const int timedOut = WaitsTimedOut();
    for (const char *command : {"CallBack", "Nothing"}) {
        const int before = callsBack;
        // The condition given to AwaitAck. For CallBack it turns true, so the wait ends Handled
        // with no time-out counted; for Nothing it stays false, so the wait runs out and is
        // counted once.
        const auto called = [&] { return callsBack > before; };
        const bool callsBackNow = std::string_view(command) == "CallBack";
        EXPECT_EQ(client.AwaitAck(client.Execute(command), called),
                  callsBackNow ? DdeClient::Ack::Handled : DdeClient::Ack::Unanswered);
        EXPECT_EQ(WaitsTimedOut(), timedOut + (callsBackNow ? 0 : 1));
    }
    // No acknowledgement came at all: both results came from the condition or from the time-out.
    EXPECT_EQ(client.AcksReceived(), 0u);
}

TEST(Link, RegisteringChecksTheFolderAndTheSocketAlreadyThere)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir base("/tmp/ddeXXXXXX");
    ASSERT_TRUE(base.isValid());
    // A private runtime folder makes the socket folder base/dde.
    qputenv("XDG_RUNTIME_DIR", base.path().toUtf8());
    const QString dde = base.filePath("dde");

    QTemporaryDir elsewhere("/tmp/ddeXXXXXX");
    chmod(elsewhere.path().toUtf8(), 0700);
    // dde is a symlink to a 0700 folder of ours; the folder check uses lstat, so Register still
    // refuses it.
    ASSERT_EQ(symlink(elsewhere.path().toUtf8(), dde.toUtf8()), 0);
    {
        DdeServer server("MapInfo");
        EXPECT_FALSE(server.Register()) << "a symlinked folder";
    }
    QFile::remove(dde);
    ASSERT_TRUE(QDir().mkdir(dde));
    // Mode 0750 lets the group enter. The server refuses the folder, and so does a client, which
    // here may not start a program either.
    chmod(dde.toUtf8(), 0750);
    {
        DdeServer server("MapInfo");
        EXPECT_FALSE(server.Register()) << "a folder others may enter";
        DdeClient client;
        client.SetStartsProgram(false);
        EXPECT_FALSE(client.Connect("MapInfo", "T"));
    }
    chmod(dde.toUtf8(), 0700);
    {
        // A file that is not a socket is never removed.
        QFile other(dde + "/MapInfo");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("keep");
        other.close();
        DdeServer server("MapInfo");
        EXPECT_FALSE(server.Register());
        EXPECT_TRUE(QFile::exists(dde + "/MapInfo"));
        QFile::remove(dde + "/MapInfo");
    }
    // A stale socket file is replaced; a live server is not.
    {
        // Binding and closing without listen leaves a stale socket file that nobody serves.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        const std::string p = (dde + "/MapInfo").toStdString();
        std::strcpy(addr.sun_path, p.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        ::close(fd);
    }
    DdeServer first("MapInfo");
    first.AddTopic("T");
    // The stale file is replaced.
    EXPECT_TRUE(first.Register()) << first.ErrorText().toStdString();
    DdeServer second("MapInfo");
    // The first server is live, so the second one fails.
    EXPECT_FALSE(second.Register());
    DdeClient client;
    EXPECT_TRUE(client.Connect("MapInfo", "T"));
    // An item that was never set gives an empty reply.
    EXPECT_EQ(client.Request("nothing"), "");
    qputenv("XDG_RUNTIME_DIR", saved);
}

namespace {
// Counts key and mouse presses. Close events are counted and ignored, so the window stays open and
// can be closed again.
class InputCounter : public QWidget {
public:
    int input = 0;
    int closes = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++input; }
    void mousePressEvent(QMouseEvent *) override { ++input; }
    void closeEvent(QCloseEvent *e) override
    {
        ++closes;
        e->ignore();
    }
};
} // namespace

TEST(Link, UserInputAndClosesAreDroppedWhileAWaitRuns)
{
    Standin gis("[delay=400] Slow => ok\n");
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    InputCounter w;
    w.show();
    auto post = [&] {
        // Posted events pass through the event queue, so those posted during the wait are exactly
        // the ones the wait filters.
        QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&w, new QCloseEvent);
    };
    bool timerRan = false;
    QTimer::singleShot(50, [&] {
        timerRan = true;
        post();
    });
    // The timer fires inside the 400 ms wait and posts the events there.
    EXPECT_EQ(client.Request("Slow"), "ok");
    EXPECT_TRUE(timerRan);
    QTest::qWait(50);
    // The events were dropped, not put off until after the wait.
    EXPECT_EQ(w.input, 0);
    EXPECT_EQ(w.closes, 0);

    post(); // after the wait the same events arrive again
    QTest::qWait(50);
    EXPECT_EQ(w.input, 2);
    EXPECT_EQ(w.closes, 1);
}

TEST(Link, AModalDialogOpenedDuringAWaitStillGetsItsInput)
{
    Standin gis("[delay=500] Slow => ok\n");
    ASSERT_TRUE(gis.Ready());
    DdeClient client;
    ASSERT_TRUE(client.Connect("MapInfo", "Geo.mbx"));
    InputCounter owner;
    owner.show();
    QString typed;
    int result = -1;
    QTimer::singleShot(30, [&] {
        // What a handler running during the wait might do: ask the user.
        QDialog dialog(&owner);
        auto *edit = new QLineEdit(&dialog);
        QTimer::singleShot(30, &dialog, [&] {
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
            // The key for the line edit reaches it; the key for the window behind the modal dialog
            // is dropped.
            QCoreApplication::postEvent(&owner, new QKeyEvent(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y"));
            QTimer::singleShot(30, &dialog, &QDialog::accept);
        });
        QTimer::singleShot(1500, &dialog, &QDialog::hide); // ends exec() should the accept be lost
        result = dialog.exec();
        typed = edit->text();
    });
    EXPECT_EQ(client.Request("Slow"), "ok");
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(typed, "x");
    EXPECT_EQ(owner.input, 0); // the window behind the dialog still gets nothing
}

namespace {

using plat::dde::testing::ScriptedPeer;

// A client that speaks the wire format by hand.
struct RawClient {
    QLocalSocket socket;
    FrameDecoder decoder;

    bool Connect(const QString &service)
    {
        socket.connectToServer(SocketFile(service));
        return socket.waitForConnected(2000);
    }
    void Send(const Frame &frame) { socket.write(ScriptedPeer::Encoded(frame)); socket.flush(); }
    // The next frame from the server, or nothing within `ms`.
    std::optional<Frame> Next(int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        Frame f;
        while (t.elapsed() < ms) {
            // Tries the decoder first, so a frame already buffered by an earlier read comes out at
            // once. qWait keeps the event loop, and with it an in-process server, running between
            // reads.
            if (decoder.Next(f) == FrameDecoder::Status::Ready)
                return f;
            QTest::qWait(10);
            const QByteArray bytes = socket.readAll();
            decoder.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
        return std::nullopt;
    }
};

std::string U32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Checks done once more after the limit, so a success at the last moment still counts.
bool WaitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

sockaddr_un Address(const QString &service)
{
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, SocketFile(service).toUtf8().constData());
    return addr;
}

// Reads from a blocking socket until one whole frame is in.
std::optional<Frame> ReadFrame(int fd, FrameDecoder &decoder)
{
    Frame f;
    for (;;) {
        const auto status = decoder.Next(f);
        if (status == FrameDecoder::Status::Ready)
            return f;
        // A decoding failure, the peer closing (n == 0) or a read error all give nothing; EINTR
        // only retries.
        if (status == FrameDecoder::Status::Failed)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        decoder.Feed(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

TEST(Link, TheClientTellsABrokenConversationFromTheServerHangingUp)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.Listen("Broken"));
    // A length one past the limit, followed by bytes that are never read as a body.
    const QByteArray tooLong = QByteArray::fromStdString(U32(kMaxFrameBody + 1)) + QByteArray(64, '\5');
    // A three-byte body is too short for any frame, and a Hello from the server is a frame the
    // client never expects; both count as broken. Bye only hangs up, which counts as a disconnect.
    peer.answers["Short"].raw = QByteArray::fromStdString(U32(3)) + "abc";
    peer.answers["Oversized"].raw = tooLong;
    peer.answers["Unexpected"].raw = ScriptedPeer::Encoded({FrameType::Hello, 0, {"MapInfo", "T"}});
    peer.answers["Bye"].hangUp = true;
    const struct {
        const char *item;
        bool broken;
    } cases[] = {{"Short", true}, {"Oversized", true}, {"Unexpected", true}, {"Bye", false}};
    for (const auto &c : cases) {
        DdeClient client;
        QSignalSpy broken(&client, &DdeClient::Broken);
        QSignalSpy hungUp(&client, &DdeClient::Disconnected);
        ASSERT_TRUE(client.Connect("Broken", "T")) << c.item;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(client.Request(c.item), "") << c.item;
        EXPECT_LT(t.elapsed(), 3000) << c.item;
        EXPECT_FALSE(client.IsConnected()) << c.item;
        // Neither signal comes inside the wait; both are queued until after it.
        EXPECT_EQ(broken.count() + hungUp.count(), 0) << "queued, after the wait: " << c.item;
        QTest::qWait(50);
        EXPECT_EQ(broken.count(), c.broken ? 1 : 0) << c.item;
        EXPECT_EQ(hungUp.count(), c.broken ? 0 : 1) << c.item;
    }
    // Closing from our side says nothing.
    DdeClient client;
    QSignalSpy broken(&client, &DdeClient::Broken);
    QSignalSpy hungUp(&client, &DdeClient::Disconnected);
    ASSERT_TRUE(client.Connect("Broken", "T"));
    // Closing from our side emits neither Broken nor Disconnected.
    client.Close();
    QTest::qWait(50);
    EXPECT_EQ(broken.count() + hungUp.count(), 0);
}

// A client may send its commands and hang up at once: the server still
// handles every frame that came whole, in order, before the conversation
// ends; a frame the close cut short is dropped.
TEST(Link, FramesSentBeforeTheClientHangsUpAreAllHandled)
{
    DdeServer server("Hasty");
    server.AddTopic("T");
    QStringList handled;
    std::vector<qsizetype> handledAtClose;
    server.OnExecute([&](const QString &, const QString &command) {
        handled << "execute " + command;
        return true;
    });
    server.OnPoke([&](const QString &, const QString &item, const QString &text) {
        handled << "poke " + item + "=" + text;
    });
    server.OnRequest([&](const QString &, const QString &item) -> std::optional<QString> {
        handled << "request " + item;
        return std::nullopt;
    });
    // Records how many frames were handled when the close arrived, which shows that the end comes
    // after every frame.
    QObject::connect(&server, &DdeServer::ConversationClosed, [&] { handledAtClose.push_back(handled.size()); });
    ASSERT_TRUE(server.Register());

    std::string whole;
    EncodeFrame({FrameType::Hello, 0, {"Hasty", "T"}}, whole);
    EncodeFrame({FrameType::Execute, 1, {"A"}}, whole);
    EncodeFrame({FrameType::Poke, 2, {"I", "x"}}, whole);
    EncodeFrame({FrameType::Request, 3, {"R"}}, whole);
    EncodeFrame({FrameType::Execute, 4, {"B"}}, whole);
    std::string cut;
    EncodeFrame({FrameType::Execute, 5, {"Cut short"}}, cut);
    const QStringList expected{"execute A", "poke I=x", "request R", "execute B"};
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {{"whole frames", whole}, {"and half a frame", whole + cut.substr(0, cut.size() / 2)}};
    for (const auto &c : cases) {
        handled.clear();
        handledAtClose.clear();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = Address("Hasty");
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)), 0) << c.what;
        // Everything is sent and the socket closed at once, so the server reads all of it only
        // after the peer has gone.
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        ::close(fd);
        // A generous limit for slow machines; the test fails only if the close never comes.
        ASSERT_TRUE(WaitFor([&] { return !handledAtClose.empty(); }, 120000)) << c.what;
        EXPECT_EQ(handled.join(" | ").toStdString(), expected.join(" | ").toStdString()) << c.what;
        EXPECT_EQ(handledAtClose, std::vector<qsizetype>{expected.size()}) << "the end comes last: " << c.what;
        EXPECT_EQ(server.ConversationCount(), 0) << c.what;
    }
}

// The same on the client's side: an answer the server sent before hanging up
// is still taken when the client finds the conversation closed by writing
// into it.
TEST(Link, AnAnswerSentBeforeTheServerHangsUpIsStillTaken)
{
    ASSERT_TRUE(PrepareSocketDir(SocketDir()));
    const std::string path = SocketFile("Brisk").toStdString();
    ::unlink(path.c_str());
    // A bare server built by hand on a thread, with blocking sockets, so that its answer and its
    // close are both in before the client reads.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = Address("Brisk");
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // The server: accepts the conversation, acknowledges one execute and
    // hangs up at once.
    std::thread server([listener] {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // A 120 s receive limit, so the thread's reads cannot hang forever if the client sends
        // nothing.
        timeval limit {120, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        FrameDecoder decoder;
        std::string out;
        if (ReadFrame(fd, decoder)) {
            EncodeFrame({FrameType::Accept, 0, {}}, out);
            ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (const auto execute = ReadFrame(fd, decoder)) {
                out.clear();
                EncodeFrame({FrameType::Ack, execute->id, {std::string(1, '\1')}}, out);
                ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        ::close(fd);
    });
    TimeoutEnv generous("120000");
    DdeClient client;
    client.SetStartsProgram(false);
    QSignalSpy hungUp(&client, &DdeClient::Disconnected);
    const bool connected = client.Connect("Brisk", "T");
    const std::uint32_t id = connected ? client.Execute("Ack and go") : 0;
    // After join, the Accept, the Ack and the close are all waiting in the client's socket.
    server.join(); // the answer and the close are in before the client reads
    ::close(listener);
    ::unlink(path.c_str());
    ASSERT_TRUE(connected);
    ASSERT_NE(id, 0u);
    // Writing into the closed conversation is how the client finds it closed; the acknowledgement
    // already received is still taken.
    client.Execute("Into the closed conversation");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.WaitForAck(id));
    EXPECT_TRUE(WaitFor([&] { return hungUp.count() == 1; }));
}

TEST(Link, OneConversationIsOneConnection)
{
    ScriptedPeer peer;
    ASSERT_TRUE(peer.Listen("Counted"));
    peer.answers["SetLink"].reply = "SetLinkOk";
    {
        DdeClient client;
        ASSERT_TRUE(client.Connect("Counted", "T"));
        EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
    }
    QTest::qWait(50);
    // connections counts the connections the peer accepted: the whole conversation used one.
    EXPECT_EQ(peer.connections, 1);

    // The same when the client first starts the program and waits for it:
    // the program here only leaves a mark, and the service appears a little
    // after it.
    QTemporaryDir bin;
    const QString marker = bin.filePath("started");
    QFile script(bin.filePath("Late"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n: > '" + marker.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv path("PATH", bin.path().toUtf8());
    TimeoutEnv slowStart("8000");

    ScriptedPeer late;
    late.answers["SetLink"].reply = "SetLinkOk";
    QTimer poll;
    // Polls for the marker, and 250 ms after the program has run the peer starts listening, so
    // Connect must start the program and then wait for the service.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFile::exists(marker)) {
            poll.stop();
            QTimer::singleShot(250, [&] { EXPECT_TRUE(late.Listen("Late")); });
        }
    });
    poll.start(20);
    DdeClient client;
    EXPECT_TRUE(client.Connect("Late", "T"));
    EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
    // Waiting for the late service still opened only one connection.
    EXPECT_EQ(late.connections, 1);
}

TEST(Link, TheServerCutsTextsAtTheFirstZeroByte)
{
    DdeServer server("Zeros");
    server.AddTopic("Geo.mbx");
    server.SetItem("Geo.mbx", "SetLink", "SetLinkOk");
    QStringList executed;
    server.OnExecute([&](const QString &, const QString &command) {
        executed << command;
        return true;
    });
    ASSERT_TRUE(server.Register());

    RawClient raw;
    ASSERT_TRUE(raw.Connect("Zeros"));
    // Both Hello fields carry a zero byte followed by more text; the topic is cut to Geo.mbx, an
    // accepted topic.
    raw.Send({FrameType::Hello, 0, {std::string("zeros\0junk", 10), std::string("Geo.mbx\0x", 9)}});
    auto answer = raw.Next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, FrameType::Accept);

    raw.Send({FrameType::Request, 1, {std::string("SetLink\0junk", 12)}});
    answer = raw.Next();
    ASSERT_TRUE(answer);
    // The request item is cut at the zero byte to SetLink, whose text is the reply.
    EXPECT_EQ(answer->fields, std::vector<std::string>{"SetLinkOk"});

    raw.Send({FrameType::Execute, 2, {std::string("StartDig\0junk", 13)}});
    raw.Send({FrameType::Poke, 3, {std::string("Item\0x", 6), std::string("text\0more", 9)}});
    // One answer for the execute and one for the poke.
    ASSERT_TRUE(raw.Next());
    ASSERT_TRUE(raw.Next());
    EXPECT_EQ(executed, QStringList{"StartDig"});
    // The poked text is stored cut at its zero byte, under the cut item name.
    EXPECT_EQ(server.Item("Geo.mbx", "Item"), "text");
}

TEST(Link, ASocketPathFillingTheWholeAddressWorksAndOneByteMoreIsRefused)
{
    QTemporaryDir base("/tmp/ddeXXXXXX");
    ASSERT_TRUE(base.isValid());
    ScopedEnv runtime("XDG_RUNTIME_DIR", base.path().toUtf8());
    // 107 bytes: sun_path minus its terminating zero.
    const std::size_t room = sizeof(sockaddr_un{}.sun_path) - 1; // the path and its zero byte
    const std::size_t used = SocketDir().size() + 1;
    // The name is as long as the room left after the folder and its slash, so the joined path
    // fills all 107 bytes.
    const QString longest(static_cast<qsizetype>(room - used), QLatin1Char('s'));
    ASSERT_EQ(SocketPath(SocketDir(), longest.toStdString()).size(), room);
    {
        DdeServer server(longest);
        server.AddTopic("T");
        server.SetItem("T", "SetLink", "SetLinkOk");
        ASSERT_TRUE(server.Register()) << server.ErrorText().toStdString();
        DdeClient client;
        client.SetStartsProgram(false);
        ASSERT_TRUE(client.Connect(longest, "T"));
        EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
    }
    // One byte more: SocketPath gives "" and Register fails with this text.
    DdeServer tooLong(longest + "s");
    EXPECT_FALSE(tooLong.Register());
    EXPECT_EQ(tooLong.ErrorText(), "unusable service name");
}

TEST(Link, TheServerKeepsListeningWhenDescriptorsRunOut)
{
    DdeServer server("Scarce");
    server.AddTopic("T");
    server.SetItem("T", "SetLink", "SetLinkOk");
    ASSERT_TRUE(server.Register());
    const std::string path = SocketFile("Scarce").toStdString();
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());

    // Sockets for the connections are made first; connecting takes no descriptor.
    std::vector<int> clients;
    // The client sockets are made before the limit is lowered; connecting them later needs no new
    // descriptor on this side.
    for (int i = 0; i < 8; ++i)
        clients.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int highest = 0;
    for (const QString &name : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System))
        highest = std::max(highest, name.toInt());
    rlimit lowered = saved;
    // The limit is set just above the highest open descriptor, and /dev/null then fills every free
    // slot until EMFILE, so the server's accept finds no descriptor left.
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 8;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    ASSERT_EQ(errno, EMFILE);

    for (int fd : clients) {
        const int r = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        // EAGAIN is a full backlog on a non-blocking Unix socket.
        EXPECT_TRUE(r == 0 || errno == EAGAIN) << std::strerror(errno);
    }
    QTest::qWait(300);
    EXPECT_TRUE(server.IsRegistered());
    EXPECT_TRUE(IsSocketFile(path));
    // Connections the server could not take are not left waiting.
    for (int fd : clients) {
        char c;
        // recv gives 0 for an orderly close: each connection the server could not keep was taken
        // and hung up on, not left in the queue.
        EXPECT_EQ(::recv(fd, &c, 1, MSG_DONTWAIT), 0) << "hung up";
        ::close(fd);
    }

    // The fillers are closed and the old limit restored before the server is used again.
    for (int fd : fillers)
        ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    DdeClient client;
    client.SetStartsProgram(false);
    ASSERT_TRUE(client.Connect("Scarce", "T"));
    EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
    // The only conversation left is this new one.
    EXPECT_EQ(server.ConversationCount(), 1);
}

TEST(Link, AServerEndingRemovesOnlyItsOwnSocketFile)
{
    auto first = std::make_unique<DdeServer>("Replaced");
    ASSERT_TRUE(first->Register());
    const std::string path = SocketFile("Replaced").toStdString();
    // Someone removes the file; a second server takes the name meanwhile.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    DdeServer second("Replaced");
    second.AddTopic("T");
    second.SetItem("T", "SetLink", "SetLinkOk");
    ASSERT_TRUE(second.Register());
    // The first server ends, finds a file with another device and inode, and leaves it alone.
    first.reset();
    EXPECT_TRUE(IsSocketFile(path));
    DdeClient client;
    client.SetStartsProgram(false);
    ASSERT_TRUE(client.Connect("Replaced", "T"));
    EXPECT_EQ(client.Request("SetLink"), "SetLinkOk");
}

TEST(Link, AClientThatNeverReadsIsHungUpOnAloneOnceTooMuchIsUnsent)
{
    DdeServer server("Flood");
    server.AddTopic("T");
    const QString big(4000000, QLatin1Char('x'));
    server.SetItem("T", "Big", big);
    server.SetItem("T", "SetLink", "SetLinkOk");
    int opened = 0, closed = 0;
    QObject::connect(&server, &DdeServer::ConversationOpened, [&] { ++opened; });
    QObject::connect(&server, &DdeServer::ConversationClosed, [&] { ++closed; });
    ASSERT_TRUE(server.Register());
    DdeClient good;
    ASSERT_TRUE(good.Connect("Flood", "T"));
    ASSERT_TRUE(WaitFor([&] { return opened == 1; }, 120000));

    // A peer that sends Hello and requests but never reads what comes back.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, SocketFile("Flood").toUtf8().constData());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    std::string frames;
    EncodeFrame({FrameType::Hello, 0, {"Flood", "T"}}, frames);
    // Enough requests that their replies exceed kMaxUnsent by the size of three big replies.
    const int requests = static_cast<int>(kMaxUnsent / big.size()) + 3;
    for (int id = 1; id <= requests; ++id)
        EncodeFrame({FrameType::Request, static_cast<std::uint32_t>(id), {"Big"}}, frames);
    // A blocking send; the request frames are small.
    ASSERT_EQ(::send(fd, frames.data(), frames.size(), 0), static_cast<ssize_t>(frames.size()));

    // The flooding conversation is taken, then closed once too much is unsent.
    EXPECT_TRUE(WaitFor([&] { return opened == 2 && closed == 1; }, 120000))
        << "the flooding conversation is closed";
    // Only the flooding conversation was closed.
    EXPECT_EQ(server.ConversationCount(), 1);
    EXPECT_TRUE(good.IsConnected());
    // A reply of 4 MB crosses the socket in many turns of the event loop,
    // which a busy machine makes slow: the request waits for it as long as
    // it takes, within a generous limit.
    TimeoutEnv generous("120000");
    EXPECT_EQ(good.Request("SetLink"), "SetLinkOk");
    EXPECT_EQ(good.RequestBytes("Big").size(), big.size());
    ::close(fd);
}

TEST(Link, APeerSendingFasterThanItIsServedIsHungUpOnAlone)
{
    DdeServer server("Flood2");
    server.AddTopic("T");
    server.SetItem("T", "SetLink", "SetLinkOk");
    int opened = 0, closed = 0, pokes = 0;
    std::atomic<bool> floodIn = false, peerDone = false;
    std::atomic<int> peerSocket = -1;
    QObject::connect(&server, &DdeServer::ConversationOpened, [&] { ++opened; });
    QObject::connect(&server, &DdeServer::ConversationClosed, [&] { ++closed; });
    // The first command holds the server, as a handler busy elsewhere does,
    // until the peer has put its whole flood into the socket: nothing of it
    // is served meanwhile, so once the server reads again more frames wait
    // unhandled than it may hold, however the two threads are scheduled.
    // The wait serves no events, so a peer is never served while it sends.
    server.OnExecute([&](const QString &, const QString &command) {
        if (command == QLatin1String("Wait"))
            floodIn.wait(false);
        return true;
    });
    server.OnPoke([&](const QString &, const QString &, const QString &) { ++pokes; });
    ASSERT_TRUE(server.Register());
    DdeClient good;
    ASSERT_TRUE(good.Connect("Flood2", "T"));
    ASSERT_TRUE(WaitFor([&] { return opened == 1; }, 120000));

    // The peer writes from its own thread: the first command, then small
    // pokes, more than may wait unhandled. They fit in the socket's buffer
    // (about 18 bytes each); should the buffer fill all the same, the
    // server is let go at that point rather than never.
    const std::string path = SocketFile("Flood2").toStdString();
    std::thread peer([path, &floodIn, &peerDone, &peerSocket] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        peerSocket = fd;
        // Asks for a 1 MiB send buffer so the whole flood fits.
        const int buffer = 1 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0) {
            std::string frames;
            EncodeFrame({FrameType::Hello, 0, {"Flood2", "T"}}, frames);
            EncodeFrame({FrameType::Execute, 1, {"Wait"}}, frames);
            // kMaxUnhandledFrames plus 100 pokes, more than the server may hold unhandled.
            for (std::uint32_t id = 2; id < 2 + kMaxUnhandledFrames + 100; ++id)
                EncodeFrame({FrameType::Poke, id, {"C", ""}}, frames);
            std::size_t sent = 0;
            // Sends without blocking at first; on EAGAIN it switches to blocking sends and
            // releases the server so it reads again.
            int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
            while (sent < frames.size()) {
                const ssize_t n = ::send(fd, frames.data() + sent, frames.size() - sent, flags);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && errno == EAGAIN && (flags & MSG_DONTWAIT)) {
                    flags = MSG_NOSIGNAL; // the buffer is full: the server must read on
                    floodIn = true;
                    floodIn.notify_all();
                    continue;
                }
                if (n <= 0)
                    break; // hung up on
                sent += static_cast<std::size_t>(n);
            }
            floodIn = true;
            floodIn.notify_all();
            // Holds the conversation open until the server ends it.
            char buffer[256];
            // Reads until the server hangs up (0) or a read fails.
            while (::recv(fd, buffer, sizeof(buffer), 0) > 0) {
            }
        }
        ::close(fd);
        // Set again in case connect failed, so the execute handler never waits forever.
        floodIn = true;
        floodIn.notify_all();
        peerDone = true;
    });

    EXPECT_TRUE(WaitFor([&] { return closed == 1; }, 120000)) << "the flooding conversation is closed";
    EXPECT_EQ(opened, 2);
    // Pokes are served one by one while the command waits; the rest that
    // piled up went with the conversation.
    EXPECT_LT(pokes, static_cast<int>(kMaxUnhandledFrames) + 10);
    EXPECT_TRUE(WaitFor([&] { return peerDone.load(); }, 120000)) << "the peer's writes end once it is hung up on";
    if (!peerDone)
        ::shutdown(peerSocket, SHUT_RDWR); // a failed case still ends
    peer.join();
    EXPECT_TRUE(good.IsConnected());
    TimeoutEnv generous("120000");
    EXPECT_EQ(good.Request("SetLink"), "SetLinkOk");
}

int main(int argc, char **argv)
{
    // QApplication rather than QCoreApplication, since tests show widgets and dialogs.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
