/*
 * Turns the construction program's export requests into log lines and pokes a peer's item.
 * ProgramObjects gathers "Y X" point texts and part ends over any number of "AddObj" requests. The
 * "ApplayObj" request that follows adds its own pairs, formats the whole object and clears the
 * state for the next one. PokeAndRead builds a new client for each poke, and ParseTimedPokes reads
 * the file of timed pokes.
 */
#include "program_peer.h"

#include "scenario.h"

#include "platform/dde/client.h"
#include "platform/numbers.h"

#include <QByteArray>

namespace standin {

namespace {
// Width of one coordinate field in characters; a pair is two of them, so a 60-character "AddObj"
// tail carries two points.
constexpr int kField = 15;
constexpr int kPair = 2 * kField;
} // namespace

bool ProgramObjects::IsExport(const QString &command)
{
    return command.startsWith(QLatin1String("AddObj")) || command.startsWith(QLatin1String("ApplayObj"));
}

bool ProgramObjects::AddPairs(const QString &pairs)
{
    if (pairs.size() % kPair != 0)
        return false;
    for (qsizetype at = 0; at < pairs.size(); at += kPair) {
        const QString y = pairs.mid(at, kField);
        QString x = pairs.mid(at + kField, kField);
        // A "0" opening the second field marks its point as the last of a part: the digit is
        // blanked so the trimmed text drops it, and the index the point is about to take is
        // recorded.
        if (x.startsWith(QLatin1Char('0'))) {
            x[0] = QLatin1Char(' ');
            partEnds_.push_back(int(points_.size()));
        }
        points_ << y.trimmed() + QLatin1Char(' ') + x.trimmed();
    }
    return true;
}

std::optional<QString> ProgramObjects::Take(const QString &command)
{
    if (command.startsWith(QLatin1String("AddObj"))) {
        if (!AddPairs(command.mid(6)))
            return QStringLiteral("error\tbad AddObj\t") + command;
        return std::nullopt;
    }
    if (!command.startsWith(QLatin1String("ApplayObj")) || command.size() < 11)
        return std::nullopt;
    // The main program's object headers carry ";": not ours.
    if (command.contains(QLatin1Char(';')))
        return std::nullopt;
    const QChar kind = command[9];
    // The count is a single digit, so one "ApplayObj" carries at most 9 pairs; a non-digit gives
    // -1 and is refused.
    const int count = command[10].digitValue();
    const QString pairs = command.mid(11);
    QString line;
    if (count < 0 || pairs.size() != count * kPair || !AddPairs(pairs)) {
        line = QStringLiteral("error\tbad ApplayObj\t") + command;
    } else {
        QString parts;
        int start = 0;
        // The last point always closes the final part. An end below start is skipped, as when the
        // last point already ended a part: ends {1, 2} over three points give "p0, p1 | p2".
        partEnds_.push_back(int(points_.size()) - 1);
        for (int end : partEnds_) {
            if (end < start)
                continue;
            if (!parts.isEmpty())
                parts += QStringLiteral(" | ");
            parts += points_.mid(start, end - start + 1).join(QStringLiteral(", "));
            start = end + 1;
        }
        line = QStringLiteral("object\t%1\t%2\t%3").arg(kind).arg(points_.size()).arg(parts);
    }
    points_.clear();
    partEnds_.clear();
    return line;
}

bool PokeAndRead(const QString &service, const QString &topic, const QString &item, const QString &text,
                 QString &itemAfter)
{
    plat::dde::DdeClient peer;
    peer.SetStartsProgram(false);
    if (!peer.Connect(service, topic))
        return false;
    peer.WaitForAck(peer.Poke(item, text));
    itemAfter = peer.Request(item);
    peer.Close();
    return true;
}

bool ParseTimedPokes(const QByteArray &content, std::vector<TimedPoke> &pokes, QString &error)
{
    int lineNo = 0;
    for (const QByteArray &raw : content.split('\n')) {
        ++lineNo;
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        TimedPoke p;
        const plat::NumberReading ms = plat::ReadNumber(line.left(blank).toStdString());
        // blank <= 0 refuses a line with no blank or one that starts with a blank; line numbers
        // count skipped lines too.
        if (blank <= 0 || !ms.ok() || ms.value < 0 || ms.value > 3600000 ||
            !SplitAtColon(line.mid(blank + 1), p.item, p.text)) {
            error = QStringLiteral("строка %1: ждётся «МС ЭЛЕМЕНТ:ТЕКСТ»").arg(lineNo);
            return false;
        }
        p.ms = int(ms.value);
        pokes.push_back(p);
    }
    return true;
}

} // namespace standin
