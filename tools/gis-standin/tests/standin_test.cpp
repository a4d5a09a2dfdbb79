#include "scenario.h"
#include "standin.h"

#include "platform/dde/client.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>

using namespace standin;

TEST(Scenario, EntriesMatchExactlyOrByPrefixWithExactFirst)
{
    Scenario s;
    QString error;
    ASSERT_TRUE(s.Parse("# comment\r\n"
                        "\n"
                        "ApplayObj* => ApplayObjOk\r\n"
                        "Apply* => first prefix\n"
                        "ApplayObj7;2 => exact \n"
                        "[delay=250] [poke=DdeItemName:Cursor 1:2] Slow => a => b\n"
                        "Star\\* => literal star\n"
                        "[hangup] Drop => never sent\n"
                        "* => anything else\n",
                        "s.txt", error))
        << error.toStdString();
    // "ApplayObj12;1" matches both prefixes and takes the earlier one. "ApplayObj7;2" is matched
    // exactly even though a prefix stands before it. Only the first " => " splits an entry, so
    // "Slow" replies "a => b". "Star\*" is a literal star, so "StarX" falls through to "*". The
    // empty command also matches "*".
    struct {
        const char *command;
        const char *reply;
    } cases[] = {
        {"ApplayObj12;1", "ApplayObjOk"},
        {"ApplayObj7;2", "exact "}, // exact beats an earlier prefix; blanks kept
        {"ApplyX", "first prefix"},
        {"Slow", "a => b"},
        {"Star*", "literal star"},
        {"StarX", "anything else"},
        {"", "anything else"},
    };
    for (const auto &c : cases) {
        const ScenarioEntry *e = s.Find(c.command);
        ASSERT_NE(e, nullptr) << c.command;
        EXPECT_EQ(e->reply, c.reply) << c.command;
    }
    // The bracketed options before the command fill the entry: a delay of 250 ms, and a poke split
    // at its first colon into item "DdeItemName" and text "Cursor 1:2". Without "[hangup]", hangup
    // stays false.
    const ScenarioEntry *slow = s.Find("Slow");
    EXPECT_EQ(slow->delayMs, 250);
    EXPECT_EQ(slow->pokeItem, "DdeItemName");
    EXPECT_EQ(slow->pokeText, "Cursor 1:2");
    EXPECT_EQ(slow->line, 6);
    EXPECT_FALSE(slow->hangup);
    EXPECT_TRUE(s.Find("Drop")->hangup);

    // A second Parse replaces the earlier entries, so the old catch-all "*" no longer answers.
    // Matching is exact and case-sensitive: neither "SetLink2" nor "setlink" finds an entry.
    ASSERT_TRUE(s.Parse("SetLink => SetLinkOk\n", "s.txt", error));
    EXPECT_EQ(s.Find("SetLink2"), nullptr);
    EXPECT_EQ(s.Find("setlink"), nullptr);
}

TEST(Scenario, AnErrorNamesTheFileAndLine)
{
    // Each message has the form "file:line: text", and the line count includes blank and comment
    // lines. The separator needs its blanks, so "A=>1" is refused. A delay must be a whole number
    // of zero or more. An unknown option, an unclosed "[" and a poke without a colon are refused
    // too.
    struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"A => 1\n\nno arrow here\n", "s.txt:3: нет разделителя « => »"},
        {"A=>1\n", "s.txt:1: нет разделителя « => »"},
        {"# c\n => reply\n", "s.txt:2: пустая команда"},
        {"[delay=abc] A => 1\n", "s.txt:1: неверная задержка «abc»"},
        {"[delay=-5] A => 1\n", "s.txt:1: неверная задержка «-5»"},
        {"[delay=1.5] A => 1\n", "s.txt:1: неверная задержка «1.5»"},
        {"[slow] A => 1\n", "s.txt:1: неизвестный параметр «slow»"},
        {"[delay=5 A => 1\n", "s.txt:1: незакрытая скобка «[»"},
        {"[poke=NoColon] A => 1\n", "s.txt:1: в «poke» нужно ЭЛЕМЕНТ:ТЕКСТ"},
    };
    for (const auto &c : cases) {
        Scenario s;
        QString error;
        EXPECT_FALSE(s.Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
        // A failed parse leaves no entries behind.
        EXPECT_TRUE(s.Entries().empty());
    }
}

TEST(Standin, DefaultRepliesOfTheGisProgram)
{
    // "ApplayObj" must be followed by digits and then exactly ";1" or ";2", with nothing after. A
    // header with no digits, ";3" or a trailing "x" gets no default reply. "SetLink" is answered
    // only when it stands alone.
    const struct {
        const char *command;
        const char *reply; // nullptr: none
    } cases[] = {
        {"SetLink", "SetLinkOk"},          {"CheckGeoPoints", "CheckGeoPointsOk"},
        {"ApplayObj0;1", "ApplayObjOk"},   {"ApplayObj123;2", "ApplayObjOk"},
        {"ApplayObj;0П1:000", nullptr},    {"ApplayObj12;3", nullptr},
        {"ApplayObj12;1x", nullptr},       {"SetLinkX", nullptr},
        {"ApplayPoint 1:2>a", nullptr},    {"GetWnd", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> r = DefaultReply(QString::fromUtf8(c.command));
        EXPECT_EQ(r.has_value(), c.reply != nullptr) << c.command;
        if (r && c.reply) {
            EXPECT_EQ(*r, QString::fromUtf8(c.reply)) << c.command;
        }
    }
}

TEST(Standin, TransferFixtures)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray bytes;
    QString error;
    // Five numbers give 5 × 8 = 40 bytes. A "#" comment may follow numbers on the same line, and
    // "1e3" is read as 1000.
    ASSERT_TRUE(TransferBytes(write("a.txt", "# two points\n2 10.5 -20\n  1e3 4 # end\n"), bytes, error));
    ASSERT_EQ(bytes.size(), 5 * 8);
    double v[5];
    // Reading the bytes back as doubles assumes the machine running the test is little-endian,
    // like the file format.
    std::memcpy(v, bytes.constData(), sizeof v);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], 10.5);
    EXPECT_EQ(v[2], -20.0);
    EXPECT_EQ(v[3], 1000.0);

    // A ".bin" fixture is taken by its extension, not by its content.
    ASSERT_TRUE(TransferBytes(write("b.bin", "\x01\x02\x03"), bytes, error));
    EXPECT_EQ(bytes, QByteArray("\x01\x02\x03")) << "a binary fixture is taken as it is";

    EXPECT_FALSE(TransferBytes(write("c.txt", "1 2\n3 x4\n"), bytes, error));
    // The message ends with the file name, the line of the bad token (2) and the token itself.
    EXPECT_TRUE(error.endsWith("c.txt:2: не число «x4»")) << error.toStdString();
}

TEST(Standin, CommandLineErrorsAndABrokenScenarioAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.txt");
    QFile f(bad);
    f.open(QIODevice::WriteOnly);
    f.write("SetLink => SetLinkOk\n[delay=x] GetWnd => 1\n");
    f.close();
    // Every refusal exits with code 2 and writes its reason to standard error. "--help" exits with
    // 0 and prints the help, which mentions "--idle-exit", to standard output.
    struct {
        QStringList args;
        int code;
        QString stderrPart;
    } cases[] = {
        {{"--scenario", bad, "Geo.mbx"}, 2, bad + ":2: неверная задержка «x»"},
        {{"--scenario", dir.filePath("missing.txt"), "Geo.mbx"}, 2, "missing.txt: не удаётся открыть файл"},
        {{}, 2, "не указана ни одна тема"},
        {{"--idle-exit", "soon", "T"}, 2, "неверное число «soon» для --idle-exit"},
        {{"--bogus", "T"}, 2, "неизвестный параметр --bogus"},
        {{"T", "--log"}, 2, "параметру --log нужно значение"},
        {{"--host-steps", "send,press=X", "T"}, 2, "неизвестный шаг «press=X»"},
        {{"--help"}, 0, ""},
    };
    for (const auto &c : cases) {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(GIS_STANDIN, c.args);
        ASSERT_TRUE(p.waitForFinished(120000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(' ').toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.stderrPart)) << err.toStdString();
        if (c.code == 0) {
            EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("--idle-exit"));
        }
    }
}

TEST(Standin, IdleExitEndsTheProgram)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    // With no client, the 200 ms idle time passes and the program ends normally with code 0.
    p.start(GIS_STANDIN, {"--idle-exit", "200", "--service", "IdleProbe", "T"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(Standin, OptionsFillTheirFields)
{
    Options o;
    QString error;
    // "--peer Geo:Zem" is split at the colon into service and topic. Host steps are split at
    // commas: "\," keeps a comma inside "text=EDUgol:12,5", and the empty step between ",," is
    // dropped. "-h" sets help. The words that are not options become the topics, in order.
    ASSERT_TRUE(ParseArguments({"--service", "S", "--idle-exit", "20", "--no-defaults", "--peer", "Geo:Zem",
                                "--host-steps", "send,text=EDUgol:12\\,5,,menu=MNRevers", "-h", "A", "B"},
                               o, error))
        << error.toStdString();
    EXPECT_EQ(o.service, "S");
    EXPECT_EQ(o.idleExitMs, 20);
    EXPECT_FALSE(o.defaults);
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.peerService, "Geo");
    EXPECT_EQ(o.peerTopic, "Zem");
    EXPECT_EQ(o.hostSteps, (QStringList{"send", "text=EDUgol:12,5", "menu=MNRevers"}));
    EXPECT_EQ(o.topics, (QStringList{"A", "B"}));
}

TEST(HostSteps, OnlyKnownStepsAreTaken)
{
    // A "text=" step may give empty text after the colon, and "click=" may add a file after a
    // colon. "map=" takes exactly two numbers. "peresec=" takes a number, a colon and five
    // numbers. "pause=" takes a single positive number.
    for (const char *good : {"send", "new", "cyrcle", "close", "text=EDUgol:90", "text=EDLine:", "focus=EDLine",
                             "menu=MNRevers", "click=BitBtn4", "click=BitBtn6:/tmp/a.txt", "map=100 -30.5",
                             "peresec=1:5 5 0 0 0 10", "ok", "cancel", "read=EDDecimal", "select=0 0;10 0",
                             "cell=SGxy:0:1:10", "unload", "unload-now", "load", "pause=1.5", "pause=2"})
        EXPECT_TRUE(ValidStep(QString::fromLatin1(good))) << good;
    // Step names are case-sensitive. "pause=0", a "map" with one or three numbers, and a "peresec"
    // without its leading number are refused.
    for (const char *bad : {"", "Send", "text=EDUgol", "text=:90", "focus=", "menu", "click=", "press=SpeedButton1", "=x",
                            "map=100", "map=1 2 3", "map=1 y", "peresec=5 5 0 0 0 10", "peresec=a:5 5 0 0 0 10",
                            "peresec=1:5 5 0 0 0", "OK", "read=", "Unload", "unload=now", "pause", "pause=",
                            "pause=0", "pause=-1", "pause=x", "pause=1 2"})
        EXPECT_FALSE(ValidStep(QString::fromLatin1(bad))) << bad;
}

// The generic steps reach the window's controls and menu items by their
// object names; a name the window lacks is logged.
TEST(HostSteps, FieldsFocusAndMenuItemsByName)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Землар"));
    auto *angle = new QLineEdit(&window);
    angle->setObjectName(QStringLiteral("EDUgol"));
    auto *line = new QLineEdit(&window);
    line->setObjectName(QStringLiteral("EDLine"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(angle);
    layout->addWidget(line);
    QMenu *menu = new QMenu(&window);
    QAction *revers = menu->addAction(QStringLiteral("Реверс координат"));
    revers->setObjectName(QStringLiteral("MNRevers"));
    int triggered = 0;
    QObject::connect(revers, &QAction::triggered, [&] { ++triggered; });
    window.show();

    QStringList log;
    // The library is never loaded here. Host is only used to run steps against widgets of this
    // process and to report through the logging callback.
    Host host(QStringLiteral("unused"), {}, {}, [&](const QString &l) { log << l; });
    host.RunSteps(SplitSteps(QStringLiteral("text=EDUgol:12\\,5,focus=EDLine,menu=MNRevers,focus=EDNone")), 1);
    // The wait spins the event loop until the line for the missing control "EDNone" is logged.
    // Four steps give five log lines, and that line is the last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("host\tno control\tEDNone")); }, 120000))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.size(), 5) << log.join('\n').toStdString();
    // The escaped comma reaches the field as a plain comma.
    EXPECT_EQ(angle->text(), QStringLiteral("12,5"));
    EXPECT_EQ(window.focusWidget(), line);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(log.last(), QStringLiteral("host\tno control\tEDNone"));
}

// A click step presses a button by name, in the window or in one it owns,
// and picks its file in the file dialog the button opens.
TEST(HostSteps, ClickAndTheFileDialogItOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("points.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Землар"));
    // The buttons live in a dialog owned by the main window, not in the main window itself.
    auto *owned = new QDialog(&window); // a window the construction window owns
    auto *choose = new QPushButton(QStringLiteral("&Файл"), owned);
    choose->setObjectName(QStringLiteral("BitBtn6"));
    auto *off = new QPushButton(QStringLiteral("Чтение"), owned);
    off->setObjectName(QStringLiteral("BitBtn1"));
    off->setEnabled(false);
    QStringList chosen;
    int clicks = 0;
    QObject::connect(choose, &QPushButton::clicked, [&] {
        ++clicks;
        QFileDialog d(owned, QStringLiteral("Открыть файл"));
        d.setFileMode(QFileDialog::ExistingFiles);
        // The non-native dialog is a Qt widget, so the click step can reach it and pick the file.
        // It also logs the dialog by its title.
        d.setOption(QFileDialog::DontUseNativeDialog);
        if (d.exec() == QDialog::Accepted)
            chosen = d.selectedFiles();
    });
    window.show();
    owned->show();

    QStringList log;
    Host host(QStringLiteral("unused"), {}, {}, [&](const QString &l) { log << l; });
    // BitBtn1 is disabled, so its click is refused and logged instead of pressed.
    host.RunSteps(SplitSteps(QStringLiteral("click=BitBtn6:") + file + QStringLiteral(",click=BitBtn1")), 1);
    // The two steps, the file dialog as it opens, and the refused click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("host\tdisabled\tBitBtn1")); }, 120000))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.size(), 4) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("host\tdialog\tОткрыть файл"))) << log.join('\n').toStdString();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(chosen, QStringList{file});
    EXPECT_EQ(log.last(), QStringLiteral("host\tdisabled\tBitBtn1"));
}

// A host takes its watch of dialogs and its steps with it when it goes: a
// dialog opened later is logged once, by the host then running, and a step
// the old one had left never runs.
TEST(HostSteps, AHostGoneLeavesNoWatchOrStepBehind)
{
    QStringList gone;
    // The first host is destroyed before any window or dialog exists. Its pending "ok" step must
    // neither run later nor log anything.
    auto old = std::make_unique<Host>(QStringLiteral("unused"), QString(), QString(), [&](const QString &l) { gone << l; });
    old->RunSteps({QStringLiteral("ok")}, 1);
    old.reset();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Землар"));
    window.show();
    auto *dialog = new QDialog(&window);
    dialog->setWindowTitle(QStringLiteral("Параметры"));
    dialog->setModal(true);
    QStringList log;
    // Only this host sees the modal dialog. It logs the dialog first, and its "ok" step then
    // accepts it.
    Host host(QStringLiteral("unused"), {}, {}, [&](const QString &l) { log << l; });
    host.RunSteps({QStringLiteral("ok")}, 1);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 120000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(log, (QStringList{QStringLiteral("host\tdialog\tПараметры"), QStringLiteral("host\tstep\tok")}));
    EXPECT_TRUE(gone.isEmpty()) << gone.join('\n').toStdString();
}

// A late answer comes from the stand-in's event loop. Meanwhile a window of
// its own process (as the construction window it hosts) takes its clicks and
// its close, and an execute sent behind the late one is answered after it.
TEST(Standin, ALateAnswerLeavesTheHostedWindowItsInputAndAnswersInOrder)
{
    QTemporaryDir dir;
    QFile scenario(dir.filePath("scenario.txt"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    // The text after " => " is a single blank. The Held delay of 15 s is far longer than the rest
    // of the test waits before checking, so Held stays unanswered.
    scenario.write("[delay=15000] Held => \n[delay=300] Late => \nNext => \n");
    scenario.close();
    Options options;
    options.service = QStringLiteral("LateProbe");
    options.topics = {QStringLiteral("Zemlar.mbx")};
    options.scenarioFile = scenario.fileName();
    Standin standin(options);
    QString error;
    ASSERT_TRUE(standin.Start(error)) << error.toStdString();

    // Late, then Next: acknowledged in that order, Late after its delay.
    {
        plat::dde::DdeClient gis;
        ASSERT_TRUE(gis.Connect(options.service, options.topics[0]));
        QList<quint32> acks;
        QObject::connect(&gis, &plat::dde::DdeClient::Acknowledged, [&](quint32 id, bool) { acks << id; });
        QElapsedTimer t;
        t.start();
        // Next has no delay but arrives behind Late, so its acknowledgement comes only after
        // Late's 300 ms.
        const quint32 late = gis.Execute("Late"), next = gis.Execute("Next");
        ASSERT_TRUE(QTest::qWaitFor([&] { return acks.size() == 2; }, 60000));
        EXPECT_GE(t.elapsed(), 300);
        EXPECT_EQ(acks, (QList<quint32>{late, next}));
    }

    // Held back for long: the window takes a click and its close meanwhile,
    // and nothing sent behind it is answered before it.
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Переслать в MapInfo"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    plat::dde::DdeClient gis;
    ASSERT_TRUE(gis.Connect(options.service, options.topics[0]));
    gis.Execute("Held");
    gis.Execute("Next");
    // The user acts as soon as both have arrived, from the event loop.
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The count runs across both connections: Late and Next from the first, then Held and
        // Next, make 4. From then on both executes of the second pair have arrived.
        if (acted || standin.CommandCount() < 4)
            return;
        acted = true;
        // The click and the close come from a timer in the event loop while Held's answer is
        // pending. This shows the held answer does not block the loop.
        QTest::mouseClick(button, Qt::LeftButton);
        window.close();
    });
    poll.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return acted && clicks == 1 && !window.isVisible(); }, 60000))
        << "acted " << acted << ", clicks " << clicks << ", window shown " << window.isVisible();
    // Neither execute has been acknowledged: Held's delay is still running, and Next waits in the
    // queue behind it.
    EXPECT_EQ(gis.AcksReceived(), 0u) << "Held is still held back, and Next waits behind it";
}

int main(int argc, char **argv)
{
    // The QApplication must exist before the tests that build widgets or spin the event loop.
    // Tests defined after main still register at static initialisation.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(HostNodes, NodesOfTheCurrentObjectAreRead)
{
    std::vector<HostNode> nodes;
    // Nodes are separated by ";" and blanks around them are ignored. Each node is "x y" optionally
    // followed by a section and a point.
    ASSERT_TRUE(ParseNodes(QStringLiteral("1 2 1 1; 3.5 -4 2 7;5 6"), nodes));
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].x, 3.5);
    EXPECT_EQ(nodes[1].y, -4);
    EXPECT_EQ(nodes[1].section, 2);
    EXPECT_EQ(nodes[1].point, 7);
    // Section and point left out: section 1, the node's place.
    EXPECT_EQ(nodes[2].section, 1);
    EXPECT_EQ(nodes[2].point, 3);
    // An empty string is accepted and clears the earlier nodes.
    EXPECT_TRUE(ParseNodes(QString(), nodes));
    EXPECT_TRUE(nodes.empty());
    // A node must have exactly two or exactly four numbers, and all must be numbers.
    for (const char *bad : {"1", "1 2 3", "x 2", "1 2 1 1 9"})
        EXPECT_FALSE(ParseNodes(QString::fromLatin1(bad), nodes)) << bad;
}
