#pragma once
// The GIS stand-in: serves a service (normally "MapInfo") on the topics it is
// given, answers from a scenario, logs every command, and misbehaves on cue.
#include "host.h"
#include "program_peer.h"
#include "scenario.h"

#include "platform/dde/server.h"

#include <QFile>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace standin {

struct Options {
    QString service = QStringLiteral("MapInfo");
    QStringList topics;
    QString scenarioFile;
    QString logFile;
    int idleExitMs = 0;  // 0: never
    int hangupOn = 0;    // hang up on receiving this command (1-based); 0: never
    int wrongOn = 0;     // answer this command with a wrong text; 0: never
    QString peerService; // target of the scenario's pokes
    QString peerTopic;
    QString transferFixture; // copied afresh for every "ApplayGeo"; its path is the reply
    QString transferDir;     // where the copies go (empty: the temporary folder)
    QString layers;          // reply to "GetInfoLayers" (null: none)
    QString timedPokes;      // file of pokes into the peer at set times
    bool defaults = true;    // the usual replies of the GIS program (see DefaultReply)
    bool help = false;
    // Host mode: the construction library to load and drive.
    QString hostLibrary;
    QString gisDir;       // handed to OpenZemlar as the GIS folder (holds MapInfow.prj)
    QString appDir;       // handed to OpenZemlar as the application folder
    QStringList hostSteps; // after opening: send, new, cyrcle, close
    QString tablesDir;     // the GIS's tables that "RecalcTables" walks
    int stepMs = 300;
};

// Reads the command line (without the program name). False with a message.
bool ParseArguments(const QStringList &args, Options &options, QString &error);
QString HelpText();

// What the GIS program answers when the scenario says nothing: "SetLinkOk"
// to "SetLink", "CheckGeoPointsOk" to "CheckGeoPoints", "ApplayObjOk" to an
// object header "ApplayObj<number>;1" or ";2"; nothing otherwise.
std::optional<QString> DefaultReply(const QString &command);

// A transfer file from a fixture: the bytes of a ".bin" fixture as they are;
// otherwise the fixture is text of numbers (blanks, line ends, "#" comments)
// written as 8-byte little-endian reals. False with a message.
bool TransferBytes(const QString &fixture, QByteArray &bytes, QString &error);

// The reply the stand-in gives when told to answer wrongly.
inline const char *const kWrongReply = "WrongAnswer";

// A delay of the scenario holds an answer back without waiting: it comes
// from the event loop once the time has passed, so a window the stand-in
// hosts keeps its clicks and its closes meanwhile. Executes are answered one
// at a time in the order they came: one that arrives while another's answer
// is held back is answered after it. Requests are answered as they come, a
// delayed one once its time has passed.
class Standin : public QObject {
public:
    explicit Standin(Options options, QObject *parent = nullptr);
    // Loads the scenario, opens the log and registers the service.
    bool Start(QString &error);
    int CommandCount() const { return count_; }
    // Host mode: loads the library and opens its window (after Start).
    bool StartHost(QString &error);

private:
    enum class Kind { Request, Execute, Poke };
    // Common part of every command: counts, logs, hangs up on cue.
    // Returns false when the stand-in hung up.
    bool Receive(Kind kind, const QString &item, const QString &text = {});
    // A scenario entry's poke, before its delay.
    void Poke(const ScenarioEntry &entry);
    // After its delay: the idle time starts again and, with a hang-up, every
    // conversation ends; false then (the command gets no answer).
    bool Conclude(const ScenarioEntry &entry);
    // In host mode, the export calls that answer an execute.
    void AnswerExecute(const QString &command);
    // Starts the delay of the first held execute (after its poke); when it
    // has passed, AnswerHeldExecute answers it and starts the next.
    void NextExecute();
    void AnswerHeldExecute();
    void Log(const QString &line);
    void Hangup();
    // Pokes into the peer's item, reads it back and logs both.
    void PokePeer(const QString &item, const QString &text);
    bool StartTimedPokes(QString &error);
    // Writes a fresh transfer file and gives its path (empty on failure).
    QString WriteTransferFile();

    Options options_;
    Scenario scenario_;
    QFile log_;
    std::unique_ptr<plat::dde::DdeServer> server_;
    std::unique_ptr<Host> host_;
    QTimer idle_;
    int count_ = 0;
    QByteArray transfer_;
    int transferCount_ = 0;
    ProgramObjects objects_;
    int timedLeft_ = 0; // timed pokes not yet sent
    // Executes waiting for their answer, the first one's delay running.
    struct HeldExecute {
        QString command;
        plat::dde::LateAnswer answer;
    };
    std::deque<HeldExecute> executes_;
    QTimer held_;              // the first one's delay
    std::uint64_t hangups_ = 0; // hang-ups of the scenario so far
    int heldRequests_ = 0;     // requests whose delay is running
};

} // namespace standin
