#pragma once
// Host mode of the GIS stand-in: loads the construction library, opens its
// window through OpenZemlar and answers the window's executes with the
// export calls the GIS's program makes:
//   "GetCoordSys"          -> SetCoordSys(the scenario's reply to GetCoordSys)
//   "ApplayGeo"            -> ApplayGeo mode 1 per node of the current object
//                             (the scenario's reply to ApplayGeo: nodes
//                             "X Y SECTION POINT" separated by ";"), then mode 0
//   "ApplayMap" + T + N    -> N calls of ApplayMap; the object they build is
//                             logged and becomes the current object; while
//                             the plots are built (menu=MNProject) the
//                             program then calls TerminateObj, starting a
//                             new object for the next plot
//   "RecalcTables" + M + C + B + clause
//                          -> with a tables folder (SetTablesDir): when C is 1,
//                             every point of each table "*.pts" (lines "X Y")
//                             through ApplayGeo mode 4 (M 4) or 3 (M 0 or 3),
//                             the table rewritten with 6 decimals; then Raster(file, 1) per
//                             raster table "*.TAB", a copy it made replacing
//                             the table; and when a result asked for the
//                             summary (3 or more), Raster(folder, 0)
// Every other command is only logged (by the stand-in).
//
// After opening it runs steps, as the user and the GIS's program would:
//   send            clicks "Переслать в MapInfo"
//   new, cyrcle     call TerminateObj, CyrcleObj
//   close           closes the window
//   text=NAME:TEXT  sets the text of the window's entry field NAME
//   focus=NAME      gives the focus to the window's control NAME
//   menu=NAME       triggers the window's menu item NAME
//   click=NAME      clicks the window's button NAME
//   click=NAME:FILE clicks it and picks FILE in the file dialog it opens
//   map=X Y         a click on the map while digitising: ApplayGeo mode 2
//                   (the "ApplayMap..." it causes is served before the next step)
//   peresec=KIND:NX NY AX AY BX BY
//                   the segment A-B picked for an intersection: Peresec; a
//                   point found is digitised as a click
//   ok, cancel      closes the modal dialog or message box in front with its
//                   OK (Cancel) button
//   read=NAME       logs the text of the entry field NAME
//   cell=NAME:ROW:COL:TEXT  types TEXT into a cell of the table NAME
//   select=NODES    the user selects another object on the map: NODES
//                   ("X Y [SECTION POINT]; ...") answer the next ApplayGeo
//   unload          the GIS's program unloads the library (dlclose), once the
//                   window a close step closed is gone and the library has
//                   hung up ("CloseGeo" acknowledged)
//   unload-now      unloads it at once, whatever it still has for the GIS
//   pause=LIMITS    the next step waits until LIMITS link time limits
//                   (DDE_TIMEOUT_MS) have passed, the event loop running
//   load            loads the library again and opens its window
// Between an unload and a load the executes that still come get no calls,
// and every other step is only logged, with "host\tnot loaded".
// text=NAME:TEXT on a list picks its line TEXT. Every modal dialog and
// message box is logged as it opens, and the steps go on inside it.
// (NAME is the control's or menu item's object name, such as EDUgol or MNRevers;
// the windows the construction window owns are searched too.) While a step
// shows a modal dialog, the next steps work its controls (OkButton, ...).
#include <QDeadlineTimer>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace standin {

class ModalWatch;

struct HostNode {
    double x = 0.0, y = 0.0;
    int section = 1, point = 1;
};

// Nodes "X Y SECTION POINT; ..." (SECTION and POINT may be left out: 1 and
// the node's place). False for text that does not read.
bool ParseNodes(const QString &text, std::vector<HostNode> &nodes);

// The steps of a comma-separated list; a backslash before a comma makes it part of the step.
QStringList SplitSteps(const QString &list);
// True for a step the host knows (a name, or a NAME=... form it takes).
bool ValidStep(const QString &step);

class Host {
public:
    using Logger = std::function<void(const QString &)>;
    Host(QString library, QString gisDir, QString appDir, Logger log);
    // Removes its watch of modal dialogs and its step timer with it: a later
    // host in the same process sees nothing of this one.
    ~Host();

    // Loads the library and resolves the twelve exports; false with a reason.
    bool Load(QString &error);
    // Calls OpenZemlar and logs its result.
    int Open();
    // Answers one execute. `reply` is the scenario's reply for the command.
    void Answer(const QString &command, const QString &coordSys, const QString &objectText);
    // The folder of the GIS's tables that "RecalcTables" walks (empty: none).
    void SetTablesDir(const QString &dir) { tablesDir_ = dir; }
    // Whether the library still has a conversation with the GIS; an unload
    // step waits until it has none.
    void SetConversationOpen(std::function<bool()> open) { conversationOpen_ = std::move(open); }
    // Runs the steps after opening (above). Each step waits until the link
    // has been quiet for `stepMs` milliseconds, so a slow window never has a
    // step overtake the exchange it started.
    void RunSteps(const QStringList &steps, int stepMs);
    // Something arrived over the link: the next step waits for quiet again.
    void Activity();
    // True while a call into the library (opening, a step) is in progress.
    bool Busy() const { return busy_ > 0; }
    // True while steps are still to run.
    bool StepsLeft() const { return !steps_.isEmpty(); }
    // A close step has closed the window and it is not destroyed yet: what
    // it sends on closing is still to come.
    bool ClosePending() const { return closing_ && !closing_->isVisible(); }
    // A close step has closed the window and it is destroyed.
    bool WindowDestroyed() const { return closedByStep_ && !closing_; }

private:
    // The library's twelve exports.
    struct Exports {
        void (*ApplayGeo)(int32_t, double *, double *, int32_t, int32_t) = nullptr;
        double (*GetMK)() = nullptr;
        double (*GetAngle)(double, double) = nullptr;
        void (*GetNomer)(int32_t, char *) = nullptr;
        void (*CyrcleObj)() = nullptr;
        void (*TerminateObj)() = nullptr;
        void (*CheckRaster)(const char *) = nullptr;
        int32_t (*Raster)(const char *, int32_t) = nullptr;
        void (*SetCoordSys)(const char *) = nullptr;
        int32_t (*Peresec)(double *, double *, double *, double *, double *, double *, double *, double *,
                           int32_t) = nullptr;
        void (*ApplayMap)(double *, double *, int32_t *) = nullptr;
        int16_t (*OpenZemlar)(int32_t, const char *, const char *) = nullptr;
    };

    friend class ModalWatch;
    void RunStep(const QString &step);
    void Digitise(const QString &kind, const QString &argument);
    void Click(double x, double y);
    void RecalcTables(const QString &command);
    // Whether `step` must wait: a pause not over, or an unload before the
    // closed window's conversation has ended.
    bool Held(const QString &step) const;
    void Unload();

    QLibrary lib_;
    QStringList steps_;
    int busy_ = 0;
    bool closedByStep_ = false;
    QPointer<QWidget> closing_; // the window a close step closed, until it is destroyed
    std::unique_ptr<QTimer> quiet_;
    std::unique_ptr<ModalWatch> modalWatch_;
    int plotting_ = 0; // a plots step is running
    QString gisDir_, appDir_;
    QString tablesDir_;
    Logger log_;
    Exports exports_;
    bool unloaded_ = false;         // an unload step unloaded the library
    std::function<bool()> conversationOpen_;
    QDeadlineTimer pause_;          // the end of a pause step
    std::vector<HostNode> current_; // the object the map last received
    bool haveCurrent_ = false;
};

} // namespace standin
