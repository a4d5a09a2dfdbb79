#pragma once
// The stand-in's side of the stand-alone construction program: the objects
// it sends ("AddObj" batches closed by "ApplayObj") rebuilt into log lines,
// and pokes into its item "DdeItemName" with the item read back.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace standin {

// Rebuilds the objects of "AddObj" and "ApplayObj" requests. A pair is 30
// characters, easting then northing, each 15; a northing field that starts
// with "0" ends its part.
class ProgramObjects {
public:
    // Takes a request; for "ApplayObj" + kind + count + pairs returns the
    // log line of the finished object:
    //   object <TAB> kind <TAB> point count <TAB> parts "Y X, Y X | Y X ..."
    // nullopt for any other request (an "AddObj" only gathers).
    std::optional<QString> Take(const QString &command);
    // Whether the command is one of the program's export requests.
    static bool IsExport(const QString &command);

private:
    bool AddPairs(const QString &pairs);
    QStringList points_; // "Y X" texts of the object being sent
    std::vector<int> partEnds_;
};

// One poke into the program's item, read back: connects to `service` under
// `topic`, pokes `text` into `item`, waits for its acknowledgement, requests
// the item. False when the program could not be reached.
bool PokeAndRead(const QString &service, const QString &topic, const QString &item, const QString &text,
                 QString &itemAfter);

// Timed pokes: lines "MS ITEM:TEXT" (MS from the start; "#" comments).
struct TimedPoke {
    int ms = 0;
    QString item;
    QString text;
};
bool ParseTimedPokes(const QByteArray &content, std::vector<TimedPoke> &pokes, QString &error);

} // namespace standin
