#include "construction/gis_exchange.h"

#include "construction/builder_model.h"
#include "construction/coord_systems.h"

#include <algorithm>

namespace construction {

void ToGis(PairSystems &s, double &X, double &Y)
{
    double x = X, y = Y;
    ConvertBetweenSystems(s.Dest, s.Source, s.DZone, s.DL0, s.SZone, s.SL0, x, y);
    X = x / s.UnitFactor;
    Y = y / s.UnitFactor;
}

void FromGis(PairSystems &s, double &X, double &Y)
{
    X = X * s.UnitFactor;
    Y = Y * s.UnitFactor;
    double x = X, y = Y;
    ConvertBetweenSystems(s.Source, s.Dest, s.SZone, s.SL0, s.DZone, s.DL0, x, y);
    X = x;
    Y = y;
}

void GisExchange::Reset()
{
    sends_.clear();
    fetches_.clear();
    lastSend_.reset();
    trailingFetch_.reset();
    handOverPending_[0] = handOverPending_[1] = false;
    commandIds_.clear();
    awaited_.clear();
    acked_.clear();
    lost_ = lifeSinceGiveUp_ = false;
}

// ---------------------------------------------------------------- requests

bool GisExchange::Send(const std::string &command, SentObject object, bool waited)
{
    Request r;
    r.commands = {command};
    r.taken = object.Systems;
    r.object = std::move(object);
    r.waited = waited;
    return Issue(Kind::Send, std::move(r));
}

bool GisExchange::Fetch(bool transfer, bool waited)
{
    Request r;
    r.commands = {"GetCoordSys"};
    if (transfer)
        r.commands.push_back("ApplayGeo");
    r.transfer = transfer;
    r.waited = waited;
    return Issue(Kind::Fetch, std::move(r));
}

bool GisExchange::Issue(Kind kind, Request request)
{
    Queue &queue = QueueOf(kind);
    if (queue.size() > kMaxQueued) {
        // A GIS that never finishes what it was given gets nothing more.
        ++dropped_;
        return false;
    }
    request.serial = ++serial_;
    const std::uint64_t serial = request.serial;
    const bool waited = request.waited;
    queue.push_back(std::move(request));
    if (queue.size() == 1)
        HandOver(queue);
    if (!waited)
        return true;
    // The queue may have moved on (or been reset) meanwhile: the request is
    // found by its serial.
    return AwaitStep([this, kind, serial] { return Closed(QueueOf(kind), serial); });
}

bool GisExchange::Execute(const std::string &command, bool waited)
{
    const std::uint32_t id = ExecuteNow(command);
    if (!waited || id == 0)
        return true;
    awaited_.insert(id);
    const bool answered = AwaitStep([this, id] { return acked_.count(id) > 0; });
    awaited_.erase(id);
    acked_.erase(id);
    return answered;
}

std::uint32_t GisExchange::ExecuteNow(const std::string &command)
{
    const std::uint32_t id = host_.Execute(command);
    if (id != 0)
        commandIds_.insert(id);
    return id;
}

void GisExchange::HandOver(Queue &queue)
{
    while (!queue.empty() && !queue.front().open) {
        const std::uint64_t serial = queue.front().serial;
        queue.front().open = true;
        if (&queue == &fetches_)
            trailingFetch_.reset();
        const std::size_t n = queue.front().commands.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string command = queue.front().commands[i];
            const std::uint32_t id = ExecuteNow(command);
            // A GIS that answers before the execute returns may have
            // finished the request, and the queue has moved on.
            if (queue.empty() || queue.front().serial != serial)
                return;
            queue.front().ids.push_back(id);
            if (id == 0) {
                // Not sent (the link is down): nothing will answer it.
                Close(queue, true);
                break;
            }
        }
        if (!queue.empty() && queue.front().serial == serial)
            return;
    }
}

void GisExchange::ScheduleHandOver(Queue &queue)
{
    const int k = &queue == &sends_ ? 0 : 1;
    if (queue.empty() || handOverPending_[k])
        return;
    // The GIS's handler that finished the request may still be running (a
    // GetNomer after the last node): the next request goes once it has
    // returned.
    handOverPending_[k] = true;
    host_.Later([this, k] {
        handOverPending_[k] = false;
        HandOver(k == 0 ? sends_ : fetches_);
    });
}

void GisExchange::Close(Queue &queue, bool gisDone)
{
    if (queue.empty() || !queue.front().open)
        return;
    Request &r = queue.front();
    // A request no command waited for, acknowledged before its answer came,
    // still takes its answer: some GISes acknowledge first and answer after.
    const bool sent = !r.ids.empty() && r.ids.back() != 0;
    const bool answerToCome = &queue == &sends_ ? std::size_t(r.cursor) < r.object.Slots.size()
                                                : r.transfer && !r.transferDone;
    r.trailing = gisDone && sent && !r.waited && !r.abandoned && answerToCome;
    if (&queue == &sends_) {
        // A send finished by its last node may still be in the GIS's hands
        // (its names asked for) until its acknowledgement.
        if (gisDone && !r.trailing)
            lastSend_.reset();
        else
            lastSend_ = std::move(r);
    } else if (r.trailing) {
        trailingFetch_ = std::move(r);
    }
    queue.pop_front();
    ScheduleHandOver(queue);
}

bool GisExchange::Closed(const Queue &queue, std::uint64_t serial) const
{
    return std::none_of(queue.begin(), queue.end(), [serial](const Request &r) { return r.serial == serial; });
}

GisExchange::Request *GisExchange::Open(Queue &queue)
{
    return !queue.empty() && queue.front().open ? &queue.front() : nullptr;
}

const GisExchange::Request *GisExchange::Open(const Queue &queue) const
{
    return !queue.empty() && queue.front().open ? &queue.front() : nullptr;
}

// ---------------------------------------------------------------- waiting

// A step waits until it is answered. Each acknowledgement of one of the
// command's executes and each call answering one of its steps starts the time
// limit again. When the limit runs out the step is given up, and with it every
// request of the command still with the GIS or waiting to go. After that a
// step waits only once the GIS has answered or acknowledged something of the
// command again; until then it only lets the events already waiting run.
bool GisExchange::AwaitStep(const std::function<bool()> &answered)
{
    if (answered())
        return true;
    if (lost_ && !lifeSinceGiveUp_) {
        host_.LetPendingThrough();
        return answered();
    }
    for (;;) {
        const std::uint64_t life = life_;
        host_.Wait([&] { return answered() || life_ != life; });
        if (answered())
            return true;
        if (life_ == life)
            break;
    }
    GiveUp();
    return false;
}

void GisExchange::GiveUp()
{
    ++giveUps_;
    lost_ = true;
    lifeSinceGiveUp_ = false;
    AbandonWaited(false);
}

void GisExchange::AbandonWaited(bool commandEnds)
{
    // The send whose nodes the GIS has taken is in its hands until its
    // acknowledgement: what its handling does after them belongs to it too.
    if (lastSend_ && lastSend_->waited)
        lastSend_->abandoned = true;
    for (Queue *q : {&sends_, &fetches_})
        for (Request &r : *q)
            if (r.waited) {
                r.abandoned = true;
                r.waited = !commandEnds;
            }
}

void GisExchange::SawLife()
{
    ++life_;
    if (lost_)
        lifeSinceGiveUp_ = true;
}

void GisExchange::CommandEnded()
{
    AbandonWaited(true);
    commandIds_.clear();
    acked_.clear();
    lost_ = lifeSinceGiveUp_ = false;
}

void GisExchange::Acknowledged(std::uint32_t id)
{
    if (commandIds_.erase(id)) {
        if (awaited_.count(id))
            acked_.insert(id);
        SawLife();
    }
    if (lastSend_ && !lastSend_->ids.empty() && lastSend_->ids.back() == id)
        lastSend_.reset();
    for (Queue *q : {&sends_, &fetches_}) {
        Request *r = Open(*q);
        if (!r)
            continue;
        // The GIS handles its executes in order: the last one acknowledged,
        // it is done with the request, given up or not.
        if (r->ids.size() == r->commands.size() && r->ids.back() == id) {
            Close(*q, true);
            continue;
        }
        if (q == &fetches_ && !r->ids.empty() && r->ids.front() == id)
            r->systemDone = true;
    }
}

// ---------------------------------------------------------------- calls

CallOwner GisExchange::SystemAnswer()
{
    Request *r = Open(fetches_);
    if (!r)
        return CallOwner::None;
    if (r->abandoned)
        return CallOwner::Abandoned;
    if (r->systemDone)
        return CallOwner::None;
    r->systemDone = true;
    if (r->waited)
        SawLife();
    if (!r->transfer)
        Close(fetches_, false);
    return CallOwner::Live;
}

GisExchange::Request *GisExchange::TransferFetch()
{
    if (Request *r = Open(fetches_))
        return r;
    return trailingFetch_ ? &*trailingFetch_ : nullptr;
}

CallOwner GisExchange::TransferCall(bool end, int &cursor)
{
    Request *r = TransferFetch();
    if (!r || !r->transfer)
        return CallOwner::None;
    if (r->abandoned)
        return CallOwner::Abandoned;
    if (r->transferDone)
        return CallOwner::None;
    if (r->waited)
        SawLife();
    cursor = r->cursor;
    if (end) {
        r->transferDone = true;
        if (r->trailing)
            trailingFetch_.reset();
        else
            Close(fetches_, false);
    }
    return CallOwner::Live;
}

void GisExchange::Pull(double &X, double &Y, std::int32_t &Flag, PairSystems &current)
{
    Request *r = Open(sends_);
    if (!r && lastSend_ && lastSend_->trailing)
        r = &*lastSend_;
    if (!r) {
        // No send open: the caller's own pair, as past the last node.
        PairSystems s = lastSend_ ? lastSend_->object.Systems : current;
        Flag = 1;
        ToGis(s, X, Y);
        return;
    }
    const auto &slots = r->object.Slots;
    const std::size_t i = std::size_t(r->cursor++);
    if (i < slots.size() && slots[i].Present) {
        X = slots[i].X;
        Y = slots[i].Y;
        Flag = slots[i].Section;
    }
    if (i + 1 < slots.size() && slots[i + 1].Present)
        Flag = slots[i + 1].Section - Flag;
    else
        Flag = 1;
    if (r->waited)
        SawLife();
    const bool live = !r->abandoned;
    const bool last = std::size_t(r->cursor) >= slots.size();
    // What the conversion settles (the meridian of a zone it found) stays
    // with the window as well, unless its systems changed since the send.
    // A send given up stays open until its acknowledgement: the calls its
    // handling makes after the nodes (TerminateObj) are its too.
    const auto finish = [&] {
        if (live && current == r->taken) {
            current = r->object.Systems;
            r->taken = current;
        }
        if (live && last && r->open && !r->trailing)
            Close(sends_, false);
    };
    try {
        ToGis(r->object.Systems, X, Y);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void GisExchange::NodeTaken()
{
    if (Request *r = TransferFetch())
        ++r->cursor;
}

bool GisExchange::NameFromSend(int index, std::string_view &name) const
{
    const Request *r = Open(sends_);
    if (!r && lastSend_)
        r = &*lastSend_;
    if (!r)
        return false;
    const auto &slots = r->object.Slots;
    const bool node = index >= 0 && std::size_t(index) < slots.size() && slots[size_t(index)].Present;
    name = node ? slots[size_t(index)].Nomer.bytes() : std::string_view();
    return true;
}

bool GisExchange::AbandonedSendOpen() const
{
    const Request *r = Open(sends_);
    if (!r && lastSend_)
        r = &*lastSend_;
    return r && r->abandoned;
}

} // namespace construction
