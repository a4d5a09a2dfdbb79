/*
 * Reads the scenario text into entries and looks up the entry for a command. Each line loses its
 * bracketed options to ReadOptions, is split at the first " => " into pattern and reply, and a
 * trailing "*" makes it a prefix rule. Any error clears every entry, so a failed parse leaves an
 * empty scenario. Find looks at exact entries first and then at prefix ones in file order.
 */
#include "scenario.h"

#include "platform/numbers.h"

#include <QFile>

namespace standin {
namespace {

// The blanks are part of the separator, so "A=>B" is refused; a reply may itself contain " => "
// because only the first one splits.
const QString kArrow = QStringLiteral(" => ");

// Reads the options in brackets at the head of a line; false with a reason.
bool ReadOptions(QString &rest, ScenarioEntry &entry, QString &reason)
{
    while (rest.startsWith('[')) {
        const auto close = rest.indexOf(']');
        if (close < 0) {
            reason = QStringLiteral("незакрытая скобка «[»");
            return false;
        }
        const QString option = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        // Blanks between options and before the command are dropped, so "[delay=5]  X" gives the
        // command "X".
        while (rest.startsWith(' '))
            rest.remove(0, 1);
        const auto eq = option.indexOf('=');
        // Without "=", eq is -1 and left(-1) yields the whole option, so "delay" alone falls
        // through as unknown, and only a bare "hangup" matches.
        const QString key = option.left(eq);
        const QString value = eq < 0 ? QString() : option.mid(eq + 1);
        if (key == QLatin1String("delay") && eq >= 0) {
            const auto r = plat::ReadNumber(value.toStdString());
            // The delay must be a whole number of milliseconds from 0 to 600000; "1.5" and "-1"
            // fail.
            if (value.isEmpty() || r.badPos != 0 || r.value < 0 || r.value > 600000 || r.value != static_cast<int>(r.value)) {
                reason = QStringLiteral("неверная задержка «%1»").arg(value);
                return false;
            }
            entry.delayMs = static_cast<int>(r.value);
        } else if (key == QLatin1String("poke") && eq >= 0) {
            if (!SplitAtColon(value, entry.pokeItem, entry.pokeText)) {
                reason = QStringLiteral("в «poke» нужно ЭЛЕМЕНТ:ТЕКСТ");
                return false;
            }
        } else if (option == QLatin1String("hangup")) {
            entry.hangup = true;
        } else {
            reason = QStringLiteral("неизвестный параметр «%1»").arg(option);
            return false;
        }
    }
    return true;
}

} // namespace

bool SplitAtColon(const QString &value, QString &name, QString &text)
{
    const auto colon = value.indexOf(':');
    if (colon <= 0)
        return false;
    name = value.left(colon);
    text = value.mid(colon + 1);
    return true;
}

bool Scenario::Parse(const QByteArray &text, const QString &name, QString &error)
{
    entries_.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        if (line.endsWith('\r'))
            line.chop(1);
        // Only a "#" in the first column starts a comment; an indented "#" line is read as a
        // command.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const int lineNo = static_cast<int>(i + 1);
        auto fail = [&](const QString &reason) {
            error = QStringLiteral("%1:%2: %3").arg(name).arg(lineNo).arg(reason);
            entries_.clear();
            return false;
        };
        ScenarioEntry entry;
        entry.line = lineNo;
        QString reason;
        if (!ReadOptions(line, entry, reason))
            return fail(reason);
        const auto arrow = line.indexOf(kArrow);
        if (arrow < 0)
            return fail(QStringLiteral("нет разделителя « => »"));
        entry.pattern = line.left(arrow);
        entry.reply = line.mid(arrow + kArrow.size());
        // A pattern ending in "\*" becomes an exact one ending in "*"; a lone "*" leaves an empty
        // prefix that matches every command.
        if (entry.pattern.endsWith(QLatin1String("\\*"))) {
            entry.pattern.chop(2);
            entry.pattern += '*';
        } else if (entry.pattern.endsWith('*')) {
            entry.pattern.chop(1);
            entry.prefix = true;
        }
        if (entry.pattern.isEmpty() && !entry.prefix)
            return fail(QStringLiteral("пустая команда"));
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool Scenario::Load(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: не удаётся открыть файл").arg(fileName);
        return false;
    }
    return Parse(file.readAll(), fileName, error);
}

const ScenarioEntry *Scenario::Find(const QString &command) const
{
    for (const auto &e : entries_)
        if (!e.prefix && e.pattern == command)
            return &e;
    for (const auto &e : entries_)
        if (e.prefix && command.startsWith(e.pattern))
            return &e;
    return nullptr;
}

} // namespace standin
