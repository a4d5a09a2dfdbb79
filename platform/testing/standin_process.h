#pragma once
// gis-standin as a child process of a test: started with its standard
// streams on /dev/null, waited for until its service answers, and stopped.
#include "platform/dde/socket_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace plat::testing {

// Starts `program` with `args`; true once `service` listens (a socket file
// left by an earlier stand-in does not count: it must answer).
inline bool StartStandinProcess(QProcess &process, const QString &program, const QStringList &args,
                                const QString &service = QStringLiteral("MapInfo"))
{
    process.setProgram(program);
    process.setArguments(args);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(30000))
        return false;
    const std::string socket = plat::dde::SocketPath(plat::dde::SocketDir(), service.toStdString());
    auto listening = [&] { return plat::dde::ProbeSocket(socket) == plat::dde::Probe::Listening; };
    QElapsedTimer t;
    t.start();
    while (!listening() && t.elapsed() < 20000)
        QThread::msleep(20);
    return listening();
}

// Ends the stand-in if it still runs.
inline void StopStandinProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

} // namespace plat::testing
