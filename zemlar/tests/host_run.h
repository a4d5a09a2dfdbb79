#pragma once
// Runs the GIS stand-in in host mode over a scenario and steps and gives its
// log, the command sequence the GIS saw; HostCase is one such run as a row of
// a table, with the log it must give.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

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

// The log's numbers to a micrometre: a perpendicular's foot carries the
// rounding of the angles it is found by.
inline QStringList Rounded(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        QStringList fields = line.split('\t');
        for (QString &f : fields) {
            bool ok = false;
            const double v = f.toDouble(&ok);
            if (ok)
                f = QString::number(std::round(v * 1e6) / 1e6 + 0.0, 'g', 15);
        }
        out << fields.join('\t');
    }
    return out;
}

// One run of the stand-in and what its log must show.
struct HostCase {
    std::string name;     // the test's name
    QString scenario;     // the stand-in's answers
    QString steps;        // --host-steps
    QString from;         // the log is compared from the line of this step on; empty: the whole log
    QStringList expected; // the log from there
    Files files = {};     // written into the run's folder first
    QStringList extra = {};
    Files after = {};           // files read back after the run, with the bytes they must hold
    bool rounded = false;       // numbers compared to a micrometre
    QStringList contains = {};  // lines the log must hold besides
};

inline void PrintTo(const HostCase &c, std::ostream *os)
{
    *os << c.name;
}

inline void CheckHostCase(const HostCase &c)
{
    Files after = c.after;
    const QStringList log = RunHost(c.scenario, c.steps, c.files, c.extra, &after);
    QStringList tail = c.from.isEmpty() ? log : log.mid(log.indexOf(QStringLiteral("host\tstep\t") + c.from));
    if (c.rounded)
        tail = Rounded(tail);
    EXPECT_EQ(tail, c.expected) << log.join('\n').toStdString();
    for (const QString &line : c.contains)
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.join('\n').toStdString();
    for (qsizetype i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].second, c.after[i].second) << after[i].first.toStdString();
}

// The case's name for gtest.
inline std::string HostCaseName(const ::testing::TestParamInfo<HostCase> &info)
{
    return info.param.name;
}
