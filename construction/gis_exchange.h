#pragma once
// What the construction window has asked of the GIS, and to which request
// each of the GIS's calls belongs. The window asks with executes and the GIS
// answers by calling the library's exports, on the window's own thread and
// whenever it gets round to it. So:
// - At most one send ("ApplayMap" + type + count) and one fetch ("GetCoordSys",
//   "ApplayGeo") are with the GIS at a time; later ones wait here, in order,
//   until the one before is finished.
// - A send carries a copy of the object as it was when it was sent, with the
//   systems to convert it with: the GIS pulls that copy node by node, whatever
//   the grid holds by then. A fetch fills the current object through a cursor
//   of its own.
// - A request a command waited for and gave up on (or left behind when it
//   ended) is abandoned until its acknowledgement comes: the calls that belong
//   to it change nothing the user has.
// No widgets and no link here: the model's host hands the executes over and
// runs the waits.
#include "survey/geo_point.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace construction {

class BuilderHost;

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

// A slot of an object as it went to the GIS: what the GIS takes of a node.
struct SentNode {
    bool Present = false; // false: the slot was empty
    int Section = 0;
    double X = 0.0, Y = 0.0;
    TNomer Nomer;
};

// An object as it went to the GIS: the slots that were sent and the systems
// they go out with.
struct SentObject {
    std::vector<SentNode> Slots;
    PairSystems Systems;
};

// Whom a call of the GIS belongs to.
enum class CallOwner {
    None,      // no request of the window asks for it
    Live,      // a request the window still waits for or never waited for
    Abandoned, // a request the window gave up: the call changes nothing
};

class GisExchange {
public:
    explicit GisExchange(BuilderHost &host) : host_(host) {}

    // How many requests of one kind may wait behind the open one; a send or
    // fetch that finds the queue full is dropped.
    static constexpr std::size_t kMaxQueued = 1024;

    // Forgets every request (a new window).
    void Reset();

    // ---- requests. `waited`: a step of a command, which waits until the GIS
    // has answered (the host's event loop runs meanwhile) and may give up.
    // Each returns whether the step was answered (always true unless waited).
    bool Send(const std::string &command, SentObject object, bool waited);
    // "GetCoordSys", and with `transfer` "ApplayGeo" behind it.
    bool Fetch(bool transfer, bool waited);
    // A command that only its acknowledgement answers ("NewObject").
    bool Execute(const std::string &command, bool waited);

    // ---- the GIS's calls
    // SetCoordSys.
    CallOwner SystemAnswer();
    // ApplayGeo mode 1 (`end` false) or 0: the live fetch's transfer gives its
    // cursor, the slot the node goes to (mode 0: the number of nodes that came).
    CallOwner TransferCall(bool end, int &cursor);
    // The node of mode 1 is in its slot: the cursor moves on.
    void NodeTaken();
    // ApplayMap: the next node of the open send, converted with the systems it
    // was sent with. A pull with no node left (or no send open) gives the
    // caller's pair, converted, and Flag 1. `current` are the window's
    // systems; a live send's conversion settles in them what it settled in
    // its own, where nothing changed them since.
    void Pull(double &X, double &Y, std::int32_t &Flag, PairSystems &current);
    // The name GetNomer gives: of the node of the send the GIS is working on
    // (the open one, or the last one until it is acknowledged), empty for no
    // such node; false when there is no such send (the current object
    // answers then).
    bool NameFromSend(int index, std::string_view &name) const;
    // TerminateObj acts unless the send the GIS is working on (open, or
    // taken and not yet acknowledged) is one the window gave up.
    bool AbandonedSendOpen() const;

    // The link acknowledged execute `id`.
    void Acknowledged(std::uint32_t id);
    // The outermost command has returned: what it left with the GIS is
    // abandoned, and the next command waits afresh.
    void CommandEnded();

    // ---- for the window's tests
    int GiveUps() const { return giveUps_; }
    // Sends and fetches with the GIS or waiting to go.
    std::size_t Outstanding() const { return sends_.size() + fetches_.size(); }
    std::size_t Dropped() const { return dropped_; }

private:
    enum class Kind { Send, Fetch };
    struct Request {
        std::uint64_t serial = 0;
        std::vector<std::string> commands;
        std::vector<std::uint32_t> ids; // once handed over, one per command
        bool open = false;              // handed over
        bool trailing = false;          // acknowledged, its answer still to come
        bool waited = false;            // a step of the running command
        bool abandoned = false;
        SentObject object; // a send's copy
        PairSystems taken; // the window's systems the copy agrees with
        int cursor = 0;    // next node pulled, or next slot filled
        bool systemDone = false, transferDone = false; // a fetch's parts
        bool transfer = false;                         // a fetch with "ApplayGeo"
    };
    using Queue = std::deque<Request>;

    Queue &QueueOf(Kind kind) { return kind == Kind::Send ? sends_ : fetches_; }
    bool Issue(Kind kind, Request request);
    // Hands the queue's first request over when nothing of its kind is open.
    void HandOver(Queue &queue);
    void ScheduleHandOver(Queue &queue);
    // Closes the queue's open request (the first): its last node taken, its
    // answer complete, or the GIS done with it (`gisDone`: acknowledged, or
    // never sent).
    void Close(Queue &queue, bool gisDone);
    bool Closed(const Queue &queue, std::uint64_t serial) const;
    Request *Open(Queue &queue);
    // The fetch whose transfer the GIS's nodes go to: the open one, or one
    // acknowledged before its nodes came.
    Request *TransferFetch();
    const Request *Open(const Queue &queue) const;
    std::uint32_t ExecuteNow(const std::string &command);
    // Waits for a step; false when it was given up.
    bool AwaitStep(const std::function<bool()> &answered);
    void GiveUp();
    // The requests the command waited for are given up; `commandEnds`: and
    // no step of it waits any more.
    void AbandonWaited(bool commandEnds);
    void SawLife();

    BuilderHost &host_;
    Queue sends_, fetches_;
    // The send the GIS worked on last, until its acknowledgement (or, when
    // it was acknowledged before its nodes were taken, until the next).
    std::optional<Request> lastSend_;
    // A fetch no command waited for, acknowledged before its nodes came.
    std::optional<Request> trailingFetch_;
    std::uint64_t serial_ = 0;
    bool handOverPending_[2] = {false, false};
    // The running command: its executes, those acknowledged, the GIS's signs
    // of life (acknowledgements and answering calls) and whether a step was
    // given up.
    std::set<std::uint32_t> commandIds_, awaited_, acked_;
    std::uint64_t life_ = 0;
    bool lost_ = false, lifeSinceGiveUp_ = false;
    int giveUps_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace construction
