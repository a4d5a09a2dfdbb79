#pragma once
// The stream of executes the construction window sends the GIS, and to which
// of them each of the GIS's calls belongs.
//
// The GIS builds its map from the stream: each "ApplayMap" replaces the
// object it is building, "NewObject" starts the next. So the stream must be
// what a GIS in time would get, in the order the user's actions made it,
// however late the GIS answers. The rule:
// - One queue. Every execute (sends, fetches, "NewObject", "RecalcTables",
//   "StartDig", "Step", "CloseGeo", ...) waits in it and goes to the GIS one
//   at a time: the next is handed over once the GIS has finished the one
//   before. The GIS's calls belong to the execute it is handling.
// - Each execute carries a copy of what the GIS's calls during it read: a
//   send its object, systems and unit; a recalculation its shift, key,
//   systems, clause and raster mode. A fetch fills the current object.
// - An acknowledgement finishes the execute it acknowledges, and only that
//   one. A send or fetch acknowledged before any of its calls stays open
//   until its calls are complete (the announced pulls; mode 0) and the
//   handler that made them has returned, or until no further call has come
//   for one time limit; a recalculation so acknowledged, whose calls have
//   no count, until no further call has come for one limit.
// - What a call asks the window to send (the "NewObject" of TerminateObj)
//   goes right after the execute the call belongs to, ahead of the executes
//   queued since; nothing of a closed window goes after its "CloseGeo".
// - The calls of a recalculation answer from the copy of the last one
//   handed over, until the next is: the zone and meridian its first point
//   settles hold for the rest of it, and go back to the window where its
//   systems have not changed since. GetAngle(0, 0) and GetMK read that copy
//   only while it is with the GIS or was finished less than a limit ago (and
//   after the window has closed); otherwise the window's current key.
// - A step of a command waits for its execute to be finished. Each sign of
//   life of the GIS (an acknowledgement or any call) starts the limit again;
//   when it runs out the step is given up, and so is every request of the
//   command. The calls of a request given up, or of a window that has
//   closed, change nothing the user has; its sends still go from their
//   copies, and its replies still go.
// - The stream outlives the window: what the user sent before closing goes
//   out exactly and in order, then "CloseGeo". A window opened meanwhile
//   sends after it; only a GIS that holds an execute and shows no life for a
//   whole limit has the old stream's waiting requests dropped. What is then
//   passed over (the execute it holds, the old "CloseGeo") no longer holds
//   the stream, and is finished by its acknowledgement or once a limit has
//   passed with no call of it (a pull, GetNomer, TerminateObj), counted from
//   when it was passed over or from its last call.
// No widgets and no link here: the link is the narrow interface below.
#include "survey/geo_point.h"

#include "construction/recalc_key.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace construction {

// The coordinate systems a pair is converted with between the window and the
// GIS: the two selections, their zones and meridians and the GIS's unit.
struct PairSystems {
    int Source = -1, Dest = -1;
    double SZone = 0.0, SL0 = 0.0, DZone = 0.0, DL0 = 0.0;
    int UnitFactor = 1;
    bool operator==(const PairSystems &) const = default;
};

// A pair of the window's system into the GIS's system and units, in place.
// The conversion may settle a zone or meridian it was left to find; it does
// so in `systems`.
void ToGis(PairSystems &systems, double &X, double &Y);
// A pair of the GIS (its units, its system) into the window's, in place.
void FromGis(PairSystems &systems, double &X, double &Y);

// An object as it went to the GIS: what the GIS takes of each slot (place,
// section, name) and the systems the slots go out with. An empty slot has
// no section and no place.
struct SentObject {
    std::vector<double> X, Y;
    std::vector<std::int32_t> Section; // kEmptySlot: the slot was empty
    // The names of the named nodes only (most nodes have none): slot, name.
    std::vector<std::pair<int, TNomer>> Names;
    PairSystems Systems;

    static constexpr std::int32_t kEmptySlot = INT32_MIN;
    std::size_t Size() const { return X.size(); }
    bool Present(std::size_t i) const { return Section[i] != kEmptySlot; }
    // The name of slot i; empty for none.
    std::string_view Name(int i) const;
    std::size_t Bytes() const;
};

// What the GIS's calls during a recalculation of its tables read: the kind
// (1 shift and convert, 2 the key), the shift, "Поменять X Y", the key, the
// systems, the destination clause and the raster handling.
struct RecalcCopy {
    int Kind = 0;
    double ShiftX = 0.0, ShiftY = 0.0;
    bool ChangeXY = false;
    PairSystems Systems;
    std::optional<std::string> Clause; // UTF-8; none: the clause could not be taken
    int RasterMode = 1;
    // The key, reduced; KeyError is what carrying a point raises without one.
    std::optional<KeyTransform> Key;
    std::string KeyError;
    // GetAngle(0, 0) and GetMK: the key's angle and scale (none: 0 and 1).
    std::optional<double> KeyAngle, KeyScale;
    double Angle() const { return KeyAngle ? -*KeyAngle : 0.0; }
    double Scale() const { return KeyScale.value_or(1.0); }

    // A table point (X northing, Y easting, metres) into the destination:
    // `kind` 1 shifts and converts it, any other carries it by the key. The
    // first point settles a zone or meridian left to be found, in `Systems`.
    void TablePoint(int kind, double &X, double &Y);
};

// The link as the stream needs it.
class GisLink {
public:
    virtual ~GisLink() = default;
    // Hands a command to the GIS, an execute: its id, or 0 when nothing was
    // sent (the link is down).
    virtual std::uint32_t Execute(const std::string & /*command*/) { return 0; }
    // Runs the event loop until `until` holds, the link's time limit has
    // passed or the link is gone; a limit that runs out is judged once the
    // events already waiting have been handled. The GIS's calls arrive
    // meanwhile.
    virtual void Wait(const std::function<bool()> & /*until*/) {}
    // Lets the events already waiting run once.
    virtual void LetPendingThrough() {}
    // Runs `action` from the event loop, once the handler that asks for it
    // has returned.
    virtual void Later(std::function<void()> action) { action(); }
    // Runs `action` once the handler of the GIS making the current call has
    // returned to the event loop it was called from (a handler that runs a
    // loop of its own holds it), or once the window starts a wait of its own.
    virtual void AfterHandler(std::function<void()> action) { Later(std::move(action)); }
    // Runs `action` from the event loop once the link's time limit has passed
    // (nothing, where there is no event loop).
    virtual void AfterLimit(std::function<void()> /*action*/) {}
    // The stream has nothing more for the GIS and no window will add to it:
    // "CloseGeo" has gone.
    virtual void StreamEnded() {}
};

// Whom a call of the GIS belongs to.
enum class CallOwner {
    None,      // no execute of the stream asks for it: it acts on the current object
    Live,      // an execute of the open window the window has not given up
    Abandoned, // one the window gave up, or one of a window that has closed
};

class GisExchange {
public:
    explicit GisExchange(GisLink &link) : link_(link) {}
    GisExchange(const GisExchange &) = delete;
    GisExchange &operator=(const GisExchange &) = delete;

    // The copies waiting to go are bounded: beyond it a waiting send the GIS
    // would replace anyway (the next waiting execute is a send of the same
    // object) is dropped first; when nothing can go that way the new request
    // is refused.
    static constexpr std::size_t kMaxWaitingBytes = std::size_t(64) << 20;

    // ---- the window. A window attaches when it opens; `transferEnded` ends
    // a fetch of it that its acknowledgement (or silence) finished without
    // mode 0, with the number of nodes that came.
    void Attach(std::function<void(int)> transferEnded);
    // The window has closed: its requests' answers change nothing any more,
    // its sends still go, and "CloseGeo" goes last.
    void Detach();
    bool Attached() const { return owner_ != 0; }
    // Whether a window has ever sent over this stream.
    bool EverAttached() const { return owners_ != 0; }

    // ---- requests. `waited`: a step of a command, which waits until the GIS
    // has finished it (the event loop runs meanwhile) and may give up. Each
    // returns whether the step was finished (always true unless waited);
    // false also when the request was refused.
    // A send; `object` is the window's object it is a copy of (sends of the
    // same object replace each other on the GIS's map).
    bool Send(const std::string &command, SentObject object, std::uint64_t objectId, bool waited);
    // "GetCoordSys", and with `transfer` "ApplayGeo" behind it.
    bool Fetch(bool transfer, bool waited);
    // Any other command; a recalculation carries the copy its calls read.
    bool Execute(const std::string &command, bool waited = false, std::shared_ptr<const RecalcCopy> recalc = {});
    // What a call of the GIS asks the window to send: right after the execute
    // the call belongs to (at the end when it belongs to none).
    void Reply(const std::string &command);
    // An empty copy to fill, with the room of one the GIS is done with: a
    // large object's copy is then not allocated (and its pages not touched
    // anew) at every send.
    SentObject SpareCopy();

    // ---- the GIS's calls
    // SetCoordSys.
    CallOwner SystemAnswer();
    // ApplayGeo mode 1 (`end` false) or 0: the slot the node goes to (mode 0:
    // the number of nodes that came).
    CallOwner TransferCall(bool end, int &cursor);
    // The node of mode 1 is in its slot: the cursor moves on.
    void NodeTaken();
    // ApplayMap: the next node of the send the GIS is handling, converted
    // with the systems it was sent with. A pull with no node left (or no
    // send) gives the caller's pair, converted, and Flag 1. `current`: the
    // window's systems (null when no window is open); a live send's
    // conversion settles in them what it settled in its own, where nothing
    // changed them since: true when it did so.
    bool Pull(double &X, double &Y, std::int32_t &Flag, PairSystems *current);
    // The name GetNomer gives from the send the GIS is handling (empty for no
    // such node); false when it handles no send (the current object answers).
    bool NameFromSend(int index, std::string_view &name);
    // Whom a call such as TerminateObj belongs to: the execute the GIS is
    // handling.
    CallOwner OwnerOfCall();
    // What a recalculation's calls read: the copy of the last "RecalcTables"
    // or "ResetObject" handed over, before its acknowledgement and after,
    // until the next is handed over; null before any.
    const RecalcCopy *Recalc() const { return lastRecalc_.get(); }
    // The key GetAngle(0, 0) and GetMK answer: the last recalculation's copy
    // while it is with the GIS or was finished less than a limit ago, and
    // after the window has closed; otherwise null, and the window's current
    // key answers. The call counts as one of the recalculation's.
    const RecalcCopy *KeyCall();
    // ApplayGeo mode 3 (shift and convert) or 4 (the key): a table point in
    // the GIS's units, as that recalculation asks; before any, as `fallback`
    // asks (none: the point stays and false is returned). `current`: the
    // window's systems (null when no window is open); a zone the point
    // settles goes into them as a send's does.
    bool TablePoint(int mode, double &X, double &Y, PairSystems *current,
                    const std::shared_ptr<const RecalcCopy> &fallback = {});
    // Raster(FileName, Mode) the same way; false when there is no copy.
    bool Raster(const std::string &fileName, int mode, PairSystems *current,
                const std::shared_ptr<const RecalcCopy> &fallback, int &result);
    // Any call of the GIS: a sign of life.
    void CallCame() { SawLife(); }

    // The link acknowledged execute `id` (of either status).
    void Acknowledged(std::uint32_t id);
    // The conversation is gone: nothing more will be answered.
    void LinkLost();
    // The outermost command has returned: what it left with the GIS is
    // given up, and the next command waits afresh.
    void CommandEnded();

    // ---- for tests
    int GiveUps() const { return giveUps_; }
    // Executes with the GIS or waiting to go.
    std::size_t Outstanding() const { return items_.size(); }
    // Sends and fetches acknowledged before their calls, still open.
    std::size_t OpenAfterAcknowledgement() const;
    std::size_t Dropped() const { return dropped_; }
    std::size_t WaitingBytes() const { return waitingBytes_; }

private:
    enum class Kind { Plain, System, Transfer, Send, Recalc, Close };
    struct Item {
        std::uint64_t serial = 0;
        std::string command;
        Kind kind = Kind::Plain;
        std::shared_ptr<const SentObject> object;
        std::shared_ptr<const RecalcCopy> recalc;
        std::uint64_t objectId = 0;
        std::uint64_t owner = 0;    // the window that made it (0: none)
        std::uint64_t replyTo = 0;  // a reply to a call during that execute
        bool waited = false;        // a step of the running command
        bool abandoned = false;     // given up by its command
        bool open = false;          // handed over
        bool passed = false;        // open, but no longer holding the stream
        bool called = false;        // a call of it came
        bool ackedEarly = false;    // acknowledged before any of its calls
        bool complete = false;      // its calls are complete
        bool ending = false;        // complete: finished once the handler returns
        bool watched = false;       // its silence is being watched
        std::uint32_t id = 0;
        int cursor = 0;             // next node pulled, or next slot filled
        std::uint64_t callStamp = 0;
        std::uint64_t handedAt = 0; // its place among the executes handed over
        int announced = 0;          // the nodes a send announces
        PairSystems systems, taken; // a send's systems, and the window's they agree with
        std::size_t bytes = 0;      // what it holds while it waits
    };

    std::uint64_t Enqueue(Item item, bool reply = false);
    bool Admit(const Item &item);
    // Hands the next waiting execute over when nothing holds the stream.
    void Pump();
    void SchedulePump();
    // Opens a waiting execute and sends it: its id (0: not sent).
    std::uint32_t HandOver(Item &item);
    void Finish(std::uint64_t serial);
    Item *Find(std::uint64_t serial);
    const Item *Find(std::uint64_t serial) const;
    // The open execute of a kind the GIS's calls belong to (`any`: of any
    // kind): the one handed over last. A GIS that handles an execute inside
    // the handler of another makes the inner one's calls first; once that is
    // finished, the calls belong to the outer one again.
    Item *OpenOf(Kind kind, bool any = false);
    const Item *OpenOf(Kind kind, bool any = false) const;
    CallOwner OwnerOf(const Item &item) const;
    void Called(Item &item);
    // GetNomer or TerminateObj during an execute: for one passed over with
    // the old stream, a call of it that keeps it from being finished by silence.
    void CalledBeside(Item &item);
    // A send or fetch acknowledged early finishes once complete or silent.
    void Completed(Item &item);
    void WatchSilence(Item &item);
    void WatchOldStream();
    // Recalculation calls: the copy they read (the last one handed over, or
    // the fallback in `spareRecalc`), and whether what it settles goes to the window.
    RecalcCopy *RecalcFor(const std::shared_ptr<const RecalcCopy> &fallback, bool &live);
    void RecalcSettled(const PairSystems &settled, bool live, PairSystems *current);
    // Hands what the recalculation settled to the window as it goes out of
    // scope, also when the conversion fails part-way.
    struct Settling {
        GisExchange &x;
        const RecalcCopy &r;
        bool live;
        PairSystems *current;
        ~Settling() { x.RecalcSettled(r.Systems, live, current); }
    };
    void EndIfClosed();
    bool AwaitStep(std::uint64_t serial);
    // The requests the command waited for are given up; `count`: a give-up of its own.
    void GiveUp(bool count);
    void SawLife();

    GisLink &link_;
    std::deque<Item> items_; // open ones first, then those waiting, in order
    // OpenOf(Kind::Send), kept while the items stay as they are.
    Item *pulling_ = nullptr;
    std::uint64_t serial_ = 0, handovers_ = 0;
    // The last window whose "CloseGeo" has been handed over; and whether the
    // one of the window that closed last is finished.
    std::uint64_t closedOwner_ = 0;
    bool closeDone_ = false;
    std::uint64_t owner_ = 0, owners_ = 0;
    std::function<void(int)> transferEnded_;
    std::shared_ptr<RecalcCopy> lastRecalc_;
    std::uint64_t recalcOwner_ = 0, recalcSerial_ = 0;
    // The last recalculation may still be walked: it is with the GIS, or was
    // finished less than a limit ago. A window opened after that starts with none.
    bool recalcLive_ = false;
    PairSystems recalcTaken_; // the window's systems the last recalculation agrees with
    RecalcCopy spareRecalc_;  // the fallback's copy, while it is used
    SentObject spare_;
    PairSystems lastSystems_;
    bool pumpPending_ = false, pumping_ = false, watching_ = false;
    std::size_t waitingBytes_ = 0;
    std::vector<std::uint32_t> earlyAcks_;
    std::uint64_t life_ = 0, calls_ = 0;
    bool lost_ = false, lifeSinceGiveUp_ = false;
    int giveUps_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace construction
