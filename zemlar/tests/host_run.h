#pragma once
// Runs the GIS stand-in in host mode over a scenario and steps and gives its
// log, the command sequence the GIS saw.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Files to write into the run's folder first; "{dir}" in the steps and in
// the extra arguments is that folder. The files named in `after` are read
// back when the stand-in has finished.
using Files = QList<QPair<QString, QByteArray>>;

inline QStringList RunHost(const QString &scenario, QString steps, const Files &files = {}, QStringList extra = {},
                    Files *after = nullptr)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    for (const auto &[name, bytes] : files) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    steps.replace(QStringLiteral("{dir}"), dir.path());
    extra.replaceInStrings(QStringLiteral("{dir}"), dir.path());
    QFile s(dir.filePath("scenario.txt"));
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(scenario.toUtf8());
    s.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(GIS_STANDIN),
            QStringList{"--host", ZEMLAR_LIBRARY, "--gis-dir", GIS_TEST_DIR, "--app-dir", dir.path() + "/",
             "--scenario", s.fileName(), "--log", dir.filePath("log"), "--host-steps", steps, "--step-ms", "400",
             "--idle-exit", "1500"} + extra + QStringList{"Zemlar.mbx"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    for (qsizetype i = 0; after && i < after->size(); ++i) {
        QFile f(dir.filePath((*after)[i].first));
        (*after)[i].second = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QFile log(dir.filePath("log"));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly));
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}
