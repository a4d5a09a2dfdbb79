#pragma once
// The stand-in's script: which reply each command gets.
//
//   # a comment; blank lines are skipped
//   [delay=MS] [poke=ITEM:TEXT] [hangup] COMMAND => REPLY
//
// COMMAND is matched exactly; a COMMAND ending in "*" matches every command
// that starts with the text before the "*" ("\*" is a literal star). An
// exact entry wins over prefix rules; among prefix rules the first in the
// file wins. REPLY runs to the end of the line, blanks included. "delay"
// holds the answer back; "poke" first pokes TEXT into ITEM of the peer named
// with --peer; "hangup" then ends every conversation instead of answering,
// and the stand-in goes on serving new ones. Commands that match nothing get
// an empty reply.
#include <QString>
#include <optional>
#include <vector>

namespace standin {

// Splits "NAME:TEXT" at its first colon; false when NAME would be empty.
bool SplitAtColon(const QString &value, QString &name, QString &text);

struct ScenarioEntry {
    QString pattern;
    bool prefix = false;
    QString reply;
    int delayMs = 0;
    QString pokeItem; // empty: no poke
    QString pokeText;
    bool hangup = false;
    int line = 0;
};

class Scenario {
public:
    // Parses UTF-8 text; on error returns false and sets `error` to
    // "<name>:<line>: <reason>".
    bool Parse(const QByteArray &text, const QString &name, QString &error);
    bool Load(const QString &fileName, QString &error);

    const ScenarioEntry *Find(const QString &command) const;
    const std::vector<ScenarioEntry> &Entries() const { return entries_; }

private:
    std::vector<ScenarioEntry> entries_;
};

} // namespace standin
