// libzemlar.so in a host that is no Qt program: a C program with a GLib main
// loop (glib_host.c) loads it and plays the GIS's program, while gis-standin
// serves the GIS's end of the link and logs every command it receives.
#include "platform/testing/standin_process.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the host to its end under `env`; its standard output, or "crashed"
// and what it wrote to standard error when it did not end by itself.
QStringList RunHost(const QProcessEnvironment &env, const QStringList &extra = {})
{
    QProcess host;
    host.setProcessEnvironment(env);
    host.setStandardInputFile(QProcess::nullDevice());
    host.start(QStringLiteral(GLIB_HOST),
               QStringList{QStringLiteral(ZEMLAR_LIBRARY), QStringLiteral(GIS_TEST_DIR), "/tmp/"} + extra);
    EXPECT_TRUE(host.waitForFinished(120000));
    const QStringList out = QString::fromUtf8(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0)
        return QStringList{QStringLiteral("crashed")} + out + QStringList{QString::fromUtf8(host.readAllStandardError())};
    return out;
}

// The stand-in's log once it holds `count` lines.
QStringList LogUntil(const QString &path, qsizetype count)
{
    QStringList lines;
    const bool complete = QTest::qWaitFor([&] {
        QFile log(path);
        if (log.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        return lines.size() >= count;
    }, 60000);
    EXPECT_TRUE(complete) << lines.join('\n').toStdString();
    return lines;
}

// The host's calls up to the closed triangle, and the stand-in's log of
// them: opening fetches and sends the step; the closed triangle goes back.
const QStringList kHostCalls{"OpenZemlar 1", "SetCoordSys", "ApplayGeo 1 0 0", "ApplayGeo 1 10 0",
                             "ApplayGeo 1 10 10", "ApplayGeo 0", "CyrcleObj"};
const QStringList kOpenedAndClosed{"execute\tGetCoordSys", "execute\tApplayGeo", "execute\tStep     4",
                                   "execute\tApplayMap24"};

// The stand-in serves the GIS's end of the link and logs what it receives;
// the host draws offscreen, a display that is always there.
class GlibHostWithGis : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(plat::testing::StartStandinProcess(standin, QStringLiteral(GIS_STANDIN),
                                                       {"--log", log, "Zemlar.mbx"}));
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override { plat::testing::StopStandinProcess(standin); }

    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    QProcess standin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(GlibHostWithGis, TheWindowOpensAndTalksToTheGisFromTheHostsGlibLoop)
{
    EXPECT_EQ(RunHost(env), kHostCalls + QStringList{"done"});
    EXPECT_EQ(LogUntil(log, kOpenedAndClosed.size()), kOpenedAndClosed);
}

// The host unloads the library with its window open and runs its loop on for
// one and a half link time limits; loaded again, the library closes the
// polygon once more.
TEST_F(GlibHostWithGis, AHostThatUnloadsTheLibraryRunsOnAndLoadsItAgain)
{
    env.insert("DDE_TIMEOUT_MS", "2000");
    EXPECT_EQ(RunHost(env, {"3000"}), (kHostCalls + QStringList{"dlclose 0", "dlopen CyrcleObj", "done"}));
    const QStringList again = kOpenedAndClosed + QStringList{"execute\tApplayMap25"};
    EXPECT_EQ(LogUntil(log, again.size()), again);
}

// Without a display the window cannot open: OpenZemlar says so and the host
// goes on to its end.
TEST(GlibHostTest, WithoutADisplayOpenZemlarGivesZeroAndTheHostGoesOn)
{
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"})
        bare.remove(name);
    struct Case {
        const char *name;
        QList<QPair<QString, QString>> set;
    };
    const Case cases[] = {
        {"nothing set", {}},
        {"X asked for, none named", {{"QT_QPA_PLATFORM", "xcb"}}},
        {"an X display that is not there", {{"DISPLAY", ":987"}}},
        {"a Wayland session without a compositor", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-987"}}},
        {"a platform the library does not know", {{"QT_QPA_PLATFORM", "vnc"}}},
    };
    for (const Case &c : cases) {
        QProcessEnvironment env = bare;
        for (const auto &[name, value] : c.set)
            env.insert(name, value);
        EXPECT_EQ(RunHost(env), (QStringList{"OpenZemlar 0", "done"})) << c.name;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
