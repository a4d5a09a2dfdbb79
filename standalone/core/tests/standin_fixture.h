#pragma once
// The fixture of the tests that run gis-standin beside the construction
// program's link: a folder for the stand-in's files, the stand-in process
// (stopped after the test), the messages shown, and the stand-in's log (one
// line per command, poke or rebuilt object, appended while it runs).
#include "platform/dde/wait.h"
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"
#include "platform/testing/standin_process.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace standalone::testing {

class StandinTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QProcess standin;
    QStringList messages;

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages));
    }
    void TearDown() override
    {
        plat::testing::StopStandinProcess(standin);
        plat::SetMessagePresenter(nullptr);
    }

    QString LogPath() const { return dir.filePath(QStringLiteral("gis.log")); }
    QStringList Log() const
    {
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Waits (serving events) up to `ms` until the log has `count` lines
    // starting with `head`; gives the last such line (empty when there are
    // fewer).
    QString WaitForLog(const QString &head, int count = 1, int ms = 30000)
    {
        QString found;
        const bool enough = plat::dde::WaitUntil(
            [&] {
                int n = 0;
                for (const QString &line : Log())
                    if (line.startsWith(head)) {
                        found = line;
                        ++n;
                    }
                return n >= count;
            },
            ms, 20);
        return enough ? found : QString();
    }
};

} // namespace standalone::testing
