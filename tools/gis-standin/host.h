#pragma once
// Host mode of the GIS stand-in: loads the construction library, opens its
// window through OpenZemlar and answers the window's executes with the
// export calls the GIS's program makes:
//   "GetCoordSys"          -> SetCoordSys(the scenario's reply to GetCoordSys)
//   "ApplayGeo"            -> ApplayGeo mode 1 per node of the current object
//                             (the scenario's reply to ApplayGeo: nodes
//                             "X Y SECTION POINT" separated by ";"), then mode 0
//   "ApplayMap" + T + N    -> N calls of ApplayMap; the object they build is
//                             logged and becomes the current object
// Every other command is only logged (by the stand-in).
#include <QLibrary>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace standin {

struct HostNode {
    double x = 0.0, y = 0.0;
    int section = 1, point = 1;
};

// Nodes "X Y SECTION POINT; ..." (SECTION and POINT may be left out: 1 and
// the node's place). False for text that does not read.
bool ParseNodes(const QString &text, std::vector<HostNode> &nodes);

class Host {
public:
    using Logger = std::function<void(const QString &)>;
    Host(QString library, QString gisDir, QString appDir, Logger log);

    // Loads the library and resolves the twelve exports; false with a reason.
    bool Load(QString &error);
    // Calls OpenZemlar and logs its result.
    int Open();
    // Answers one execute. `reply` is the scenario's reply for the command.
    void Answer(const QString &command, const QString &coordSys, const QString &objectText);
    // Runs the steps after opening: "send", "new", "close", "cyrcle". Each
    // step waits until the link has been quiet for `stepMs` milliseconds, so
    // a slow window never has a step overtake the exchange it started.
    void RunSteps(const QStringList &steps, int stepMs);
    // Something arrived over the link: the next step waits for quiet again.
    void Activity();
    // True while a call into the library (opening, a step) is in progress.
    bool Busy() const { return busy_ > 0; }

private:
    using ApplayGeoFn = void (*)(int32_t, double *, double *, int32_t, int32_t);
    using ApplayMapFn = void (*)(double *, double *, int32_t *);
    using SetCoordSysFn = void (*)(const char *);
    using OpenZemlarFn = int16_t (*)(int32_t, const char *, const char *);
    using VoidFn = void (*)();

    void RunStep(const QString &step);

    QLibrary lib_;
    QStringList steps_;
    int busy_ = 0;
    QTimer *quiet_ = nullptr;
    QString gisDir_, appDir_;
    Logger log_;
    ApplayGeoFn applayGeo_ = nullptr;
    ApplayMapFn applayMap_ = nullptr;
    SetCoordSysFn setCoordSys_ = nullptr;
    OpenZemlarFn openZemlar_ = nullptr;
    VoidFn terminateObj_ = nullptr;
    VoidFn cyrcleObj_ = nullptr;
    std::vector<HostNode> current_; // the object the map last received
    bool haveCurrent_ = false;
};

} // namespace standin
