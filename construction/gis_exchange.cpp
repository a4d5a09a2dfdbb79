#include "construction/gis_exchange.h"

#include "construction/coord_systems.h"
#include "construction/raster_tab.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

namespace construction {

void ToGis(PairSystems &s, double &X, double &Y)
{
    double x = X, y = Y;
    ConvertBetweenSystems(s.Dest, s.Source, s.DZone, s.DL0, s.SZone, s.SL0, x, y);
    // Metres need no division (an exact one, but a slow one for each node).
    if (s.UnitFactor != 1) {
        x /= s.UnitFactor;
        y /= s.UnitFactor;
    }
    X = x;
    Y = y;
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

// ---------------------------------------------------------------- copies

std::string_view SentObject::Name(int i) const
{
    const auto at = std::lower_bound(Names.begin(), Names.end(), i,
                                     [](const std::pair<int, TNomer> &n, int slot) { return n.first < slot; });
    return at != Names.end() && at->first == i ? at->second.bytes() : std::string_view();
}

std::size_t SentObject::Bytes() const
{
    return sizeof(SentObject) + X.capacity() * sizeof(double) + Y.capacity() * sizeof(double) +
           Section.capacity() * sizeof(std::int32_t) + Names.capacity() * sizeof(Names[0]);
}

void RecalcCopy::TablePoint(int kind, double &X, double &Y)
{
    double x = X, y = Y;
    if (kind == 1) {
        PairSystems &s = Systems;
        x += ShiftX;
        y += ShiftY;
        ConvertBetweenSystems(s.Source, s.Dest, s.SZone, s.SL0, s.DZone, s.DL0, x, y);
    } else {
        if (!Key)
            throw plat::GeoError(KeyError);
        Key->Apply(x, y);
    }
    X = x;
    Y = y;
}

namespace {

// Raster(FileName, Mode) of a recalculation: mode 0 reconciles the folder's
// raster tables, any other re-registers the file's control points through
// the recalculation's conversion.
int RecalcRaster(RecalcCopy &r, const std::string &fileName, int mode)
{
    if (mode == 0) {
        ReconcileRasters(fileName, r.RasterMode);
        return 0;
    }
    return ReRegisterRaster(
        fileName, r.RasterMode, [&r](double &x, double &y) { r.TablePoint(r.Kind, x, y); },
        [&r] {
            if (!r.Clause)
                plat::ThrowListIndex(0);
            return plat::Utf8ToCp1251(*r.Clause);
        });
}

} // namespace

// ---------------------------------------------------------------- the window

void GisExchange::Attach(std::function<void(int)> transferEnded)
{
    owner_ = ++owners_;
    transferEnded_ = std::move(transferEnded);
    closeDone_ = false;
    if (!recalcLive_)
        lastRecalc_.reset();
    lost_ = lifeSinceGiveUp_ = false;
    // What a closed window left with the GIS goes first.
    if (!items_.empty())
        WatchOldStream();
}

void GisExchange::Detach()
{
    if (owner_ == 0)
        return;
    for (Item &it : items_)
        if (it.waited) {
            it.waited = false;
            it.abandoned = true;
        }
    Item close;
    close.command = "CloseGeo";
    close.kind = Kind::Close;
    close.owner = owner_;
    owner_ = 0;
    transferEnded_ = {};
    lost_ = lifeSinceGiveUp_ = false;
    Enqueue(std::move(close), true);
}

// ---------------------------------------------------------------- requests

bool GisExchange::Send(const std::string &command, SentObject object, std::uint64_t objectId, bool waited)
{
    Item it;
    it.command = command;
    it.kind = Kind::Send;
    it.systems = it.taken = object.Systems;
    // "ApplayMap" + type digit + count.
    const char *digits = command.data() + std::min<std::size_t>(command.size(), 10);
    std::from_chars(digits, command.data() + command.size(), it.announced);
    it.complete = it.announced <= 0;
    it.object = std::make_shared<const SentObject>(std::move(object));
    it.objectId = objectId;
    it.waited = waited;
    const std::uint64_t serial = Enqueue(std::move(it));
    if (serial == 0)
        return false;
    return !waited || AwaitStep(serial);
}

bool GisExchange::Fetch(bool transfer, bool waited)
{
    Item system;
    system.command = "GetCoordSys";
    system.kind = Kind::System;
    system.waited = waited;
    const std::uint64_t first = Enqueue(std::move(system));
    if (first == 0)
        return false;
    std::uint64_t last = first;
    if (transfer) {
        Item nodes;
        nodes.command = "ApplayGeo";
        nodes.kind = Kind::Transfer;
        nodes.waited = waited;
        last = Enqueue(std::move(nodes));
        if (last == 0)
            return false;
    }
    return !waited || AwaitStep(last);
}

bool GisExchange::Execute(const std::string &command, bool waited, std::shared_ptr<const RecalcCopy> recalc)
{
    Item it;
    it.command = command;
    it.kind = recalc ? Kind::Recalc : Kind::Plain;
    it.recalc = std::move(recalc);
    it.waited = waited;
    const std::uint64_t serial = Enqueue(std::move(it));
    if (serial == 0)
        return false;
    return !waited || AwaitStep(serial);
}

SentObject GisExchange::SpareCopy()
{
    // The buffers keep their size too: a copy of the same length as the
    // last one is written over in place.
    SentObject copy = std::move(spare_);
    spare_ = SentObject{};
    copy.Names.clear();
    return copy;
}

void GisExchange::Reply(const std::string &command)
{
    Item it;
    it.command = command;
    Enqueue(std::move(it), true);
}

std::uint64_t GisExchange::Enqueue(Item item, bool reply)
{
    pulling_ = nullptr;
    item.serial = ++serial_;
    if (item.owner == 0)
        item.owner = owner_;
    if (item.object)
        item.bytes = item.object->Bytes();
    else
        item.bytes = sizeof(Item) + item.command.size() + (item.recalc ? sizeof(RecalcCopy) : 0);
    if (reply) {
        // Right after the execute the call belongs to, and after the replies
        // to it already there; a reply is never refused, only dropped when
        // that execute's window has had its "CloseGeo" handed over.
        const Item *of = item.kind == Kind::Close ? nullptr : OpenOf(Kind::Plain, true);
        if (!of || item.kind == Kind::Close) {
            items_.push_back(std::move(item));
        } else if (of->owner <= closedOwner_) {
            // Nothing of a window goes after its "CloseGeo".
            ++dropped_;
            return 0;
        } else {
            const std::uint64_t to = of->serial;
            auto at = std::find_if(items_.begin(), items_.end(), [to](const Item &i) { return i.serial == to; });
            if (item.owner == owner_ && at->owner != owner_)
                item.owner = at->owner;
            item.replyTo = to;
            ++at;
            while (at != items_.end() && (at->open || at->replyTo == to))
                ++at;
            items_.insert(at, std::move(item));
        }
    } else {
        if (!Admit(item)) {
            ++dropped_;
            return 0;
        }
        items_.push_back(std::move(item));
    }
    const std::uint64_t serial = serial_;
    waitingBytes_ += Find(serial)->bytes;
    Pump();
    return serial;
}

bool GisExchange::Admit(const Item &item)
{
    const auto waiting = [](const Item &i) { return !i.open; };
    // An execute with nothing waiting before it always goes.
    if (std::none_of(items_.begin(), items_.end(), waiting))
        return true;
    // A waiting send followed by a waiting send of the same object, nothing
    // between: the GIS would replace the first with the second.
    const auto sameObject = [](const Item &a, const Item &b) {
        return a.kind == Kind::Send && b.kind == Kind::Send && !a.open && !b.open && a.owner == b.owner &&
               a.objectId == b.objectId && b.replyTo == 0;
    };
    while (waitingBytes_ + item.bytes > kMaxWaitingBytes) {
        auto drop = items_.end();
        for (auto i = items_.begin(); i != items_.end(); ++i) {
            const auto next = std::next(i);
            const bool superseded =
                next != items_.end() ? sameObject(*i, *next) : (sameObject(*i, item) && item.owner == owner_);
            if (superseded) {
                drop = i;
                break;
            }
        }
        if (drop == items_.end())
            return false;
        waitingBytes_ -= drop->bytes;
        ++dropped_;
        pulling_ = nullptr;
        items_.erase(drop);
    }
    return true;
}

void GisExchange::Pump()
{
    if (pumping_)
        return;
    pumping_ = true;
    for (;;) {
        if (std::any_of(items_.begin(), items_.end(), [](const Item &i) { return i.open && !i.passed; }))
            break;
        auto next = std::find_if(items_.begin(), items_.end(), [](const Item &i) { return !i.open; });
        if (next == items_.end())
            break;
        const std::uint64_t serial = next->serial;
        const std::uint32_t id = HandOver(*next);
        Item *it = Find(serial);
        if (!it)
            continue; // finished while it was handed over
        if (id == 0) {
            // Not sent (the link is down): nothing will answer it.
            Finish(serial);
            continue;
        }
        // A GIS in the same thread may have acknowledged it before the
        // execute returned.
        if (const auto early = std::find(earlyAcks_.begin(), earlyAcks_.end(), id); early != earlyAcks_.end()) {
            earlyAcks_.erase(early);
            Acknowledged(id);
        }
    }
    pumping_ = false;
}

std::uint32_t GisExchange::HandOver(Item &item)
{
    item.open = true;
    pulling_ = nullptr;
    waitingBytes_ -= item.bytes;
    item.bytes = 0;
    item.handedAt = ++handovers_;
    if (item.kind == Kind::Recalc) {
        // Its calls may come after its acknowledgement, and after the window
        // has closed: they read this copy until the next one is handed over.
        lastRecalc_ = std::make_shared<RecalcCopy>(*item.recalc);
        recalcOwner_ = item.owner;
        recalcSerial_ = item.serial;
        recalcTaken_ = item.recalc->Systems;
        recalcLive_ = true;
    }
    if (item.kind == Kind::Close)
        closedOwner_ = std::max(closedOwner_, item.owner);
    if (item.kind == Kind::Send)
        lastSystems_ = item.systems;
    const std::uint64_t serial = item.serial;
    const std::string command = item.command; // the item may go while it is sent
    const std::uint32_t id = link_.Execute(command);
    if (Item *it = Find(serial))
        it->id = id;
    return id;
}

void GisExchange::SchedulePump()
{
    if (pumpPending_)
        return;
    pumpPending_ = true;
    // The GIS's handler that finished an execute may still be running: the
    // next goes once it has returned.
    link_.Later([this] {
        pumpPending_ = false;
        Pump();
    });
}

void GisExchange::Finish(std::uint64_t serial)
{
    const auto at = std::find_if(items_.begin(), items_.end(), [serial](const Item &i) { return i.serial == serial; });
    if (at == items_.end())
        return;
    // Only this one: another still open is one the GIS may still be
    // handling (the outer one of a nested handler), and keeps its copy.
    pulling_ = nullptr;
    Item it = std::move(*at);
    items_.erase(at);
    waitingBytes_ -= it.bytes;
    if (it.object && it.object.use_count() == 1)
        spare_ = std::move(*std::const_pointer_cast<SentObject>(it.object));
    // A fetch its acknowledgement ended without mode 0 ends as mode 0
    // would, with the nodes that came.
    if (it.kind == Kind::Transfer && !it.complete && it.cursor > 0 && OwnerOf(it) == CallOwner::Live &&
        transferEnded_)
        transferEnded_(it.cursor);
    if (it.kind == Kind::Close && it.owner == closedOwner_)
        closeDone_ = true;
    if (it.kind == Kind::Recalc && it.serial == recalcSerial_)
        link_.AfterLimit([this, serial = it.serial] {
            if (recalcSerial_ == serial)
                recalcLive_ = false;
        });
    EndIfClosed();
    SchedulePump();
}

// "CloseGeo" of the last window is finished, no window is open and nothing
// is left: the conversation can end.
void GisExchange::EndIfClosed()
{
    if (closeDone_ && owner_ == 0 && items_.empty()) {
        closeDone_ = false;
        link_.StreamEnded();
    }
}

const GisExchange::Item *GisExchange::Find(std::uint64_t serial) const
{
    for (const Item &i : items_)
        if (i.serial == serial)
            return &i;
    return nullptr;
}

GisExchange::Item *GisExchange::Find(std::uint64_t serial)
{
    return const_cast<Item *>(std::as_const(*this).Find(serial));
}

const GisExchange::Item *GisExchange::OpenOf(Kind kind, bool any) const
{
    const Item *last = nullptr;
    for (const Item &i : items_)
        if (i.open && (any || i.kind == kind) && (!last || i.handedAt > last->handedAt))
            last = &i;
    return last;
}

GisExchange::Item *GisExchange::OpenOf(Kind kind, bool any)
{
    return const_cast<Item *>(std::as_const(*this).OpenOf(kind, any));
}

CallOwner GisExchange::OwnerOf(const Item &item) const
{
    if (item.abandoned || owner_ == 0 || item.owner != owner_)
        return CallOwner::Abandoned;
    return CallOwner::Live;
}

// ---------------------------------------------------------------- waiting

// A step waits until its execute is finished. Each sign of life of the GIS
// (an acknowledgement, a call) starts the time limit again. When the limit
// runs out the step is given up, and with it every request of the command
// still with the GIS or waiting to go. After that a step waits only once the
// GIS has shown life again; until then it only lets the events already
// waiting run.
bool GisExchange::AwaitStep(std::uint64_t serial)
{
    const auto finished = [this, serial] { return Find(serial) == nullptr; };
    if (finished())
        return true;
    if (lost_ && !lifeSinceGiveUp_) {
        link_.LetPendingThrough();
        if (finished())
            return true;
        GiveUp(false);
        return false;
    }
    for (;;) {
        const std::uint64_t life = life_;
        link_.Wait([&] { return finished() || life_ != life; });
        if (finished())
            return true;
        if (life_ == life)
            break;
    }
    GiveUp(true);
    return false;
}

void GisExchange::GiveUp(bool count)
{
    if (count)
        ++giveUps_;
    lost_ = true;
    lifeSinceGiveUp_ = false;
    for (Item &it : items_)
        if (it.waited)
            it.abandoned = true;
}

void GisExchange::SawLife()
{
    ++life_;
    if (lost_)
        lifeSinceGiveUp_ = true;
}

void GisExchange::CommandEnded()
{
    for (Item &it : items_)
        if (it.waited) {
            it.waited = false;
            it.abandoned = true;
        }
    lost_ = lifeSinceGiveUp_ = false;
}

void GisExchange::WatchOldStream()
{
    if (watching_)
        return;
    watching_ = true;
    link_.AfterLimit([this, life = life_, handed = handovers_] {
        watching_ = false;
        const auto old = [this](const Item &i) { return i.owner != owner_; };
        if (owner_ == 0 || std::none_of(items_.begin(), items_.end(), old))
            return;
        // Silence counts only while the GIS holds an execute it has not
        // finished, handed over before the limit began: quiet while the
        // window holds the next one back (an early acknowledgement's calls
        // awaited) is not the GIS's.
        const bool held = std::any_of(items_.begin(), items_.end(), [handed](const Item &i) {
            return i.open && !i.passed && !i.ackedEarly && i.handedAt <= handed;
        });
        if (life_ != life || !held) {
            WatchOldStream();
            return;
        }
        // The GIS has shown no sign of life for a whole limit: the old
        // stream's waiting requests go, and its "CloseGeo" is handed over at
        // once. It needs no call, so the GIS's late calls still belong to
        // the execute it was handling, whose copy stays until it is finished;
        // the new window's executes follow.
        pulling_ = nullptr;
        for (auto i = items_.begin(); i != items_.end();) {
            if (old(*i) && !i->open && i->kind != Kind::Close) {
                waitingBytes_ -= i->bytes;
                ++dropped_;
                i = items_.erase(i);
            } else {
                ++i;
            }
        }
        std::vector<std::uint64_t> passed;
        for (Item &i : items_)
            if (old(i) && i.open) {
                i.passed = true;
                passed.push_back(i.serial);
            }
        for (Item &i : items_)
            if (old(i) && !i.open) {
                i.passed = true;
                passed.push_back(i.serial);
                HandOver(i);
                break;
            }
        // What was passed over holds nothing, but is finished only by its
        // Ack or by a limit with no call of it, so that a GIS that never
        // answers it leaves no copy and no owner of its calls behind.
        for (const std::uint64_t serial : passed)
            if (Item *i = Find(serial); i && i->open)
                WatchSilence(*i);
        SchedulePump();
    });
}

// ---------------------------------------------------------------- calls

void GisExchange::Called(Item &item)
{
    item.called = true;
    item.callStamp = ++calls_;
    SawLife();
    if (item.ackedEarly)
        WatchSilence(item);
}

void GisExchange::CalledBeside(Item &item)
{
    if (item.passed)
        item.callStamp = ++calls_;
}

void GisExchange::Completed(Item &item)
{
    item.complete = true;
    if (!item.ackedEarly || item.ending)
        return;
    // Its calls are complete, but the handler that made them may go on with
    // calls of the same object (TerminateObj, GetNomer): it is finished once
    // that handler has returned.
    item.ending = true;
    link_.AfterHandler([this, serial = item.serial] { Finish(serial); });
}

// One watch at a time, however many calls come: when its limit has passed,
// a call since starts it again.
void GisExchange::WatchSilence(Item &item)
{
    if (item.watched)
        return;
    item.watched = true;
    link_.AfterLimit([this, serial = item.serial, stamp = item.callStamp] {
        Item *it = Find(serial);
        if (!it || !it->open || !(it->ackedEarly || it->passed))
            return;
        it->watched = false;
        if (it->callStamp != stamp)
            WatchSilence(*it);
        else
            Finish(serial);
    });
}

CallOwner GisExchange::SystemAnswer()
{
    Item *it = OpenOf(Kind::System);
    if (!it || it->complete)
        return CallOwner::None;
    Called(*it);
    it->complete = true;
    return OwnerOf(*it);
}

CallOwner GisExchange::TransferCall(bool end, int &cursor)
{
    Item *it = OpenOf(Kind::Transfer);
    if (!it || it->complete)
        return CallOwner::None;
    Called(*it);
    const CallOwner owner = OwnerOf(*it);
    cursor = it->cursor;
    if (end)
        Completed(*it);
    return owner;
}

void GisExchange::NodeTaken()
{
    if (Item *it = OpenOf(Kind::Transfer))
        ++it->cursor;
}

bool GisExchange::Pull(double &X, double &Y, std::int32_t &Flag, PairSystems *current)
{
    // Every node of a send comes by here: the send being handled is kept
    // at hand rather than looked for each time.
    if (!pulling_)
        pulling_ = OpenOf(Kind::Send);
    Item *it = pulling_;
    if (!it) {
        // No send: the caller's own pair, as past the last node.
        PairSystems s = current ? *current : lastSystems_;
        Flag = 1;
        ToGis(s, X, Y);
        return false;
    }
    Called(*it);
    const SentObject &o = *it->object;
    const std::size_t i = std::size_t(it->cursor++);
    const std::size_t n = o.Size();
    std::int64_t flag = Flag;
    if (i < n && o.Section[i] != SentObject::kEmptySlot) {
        X = o.X[i];
        Y = o.Y[i];
        flag = o.Section[i];
    }
    // The flag is the section step to the next node: any int sections, no overflow.
    flag = i + 1 < n && o.Section[i + 1] != SentObject::kEmptySlot ? std::int64_t(o.Section[i + 1]) - flag : 1;
    Flag = flag > INT32_MAX ? INT32_MAX : flag < INT32_MIN ? INT32_MIN : std::int32_t(flag);
    // What the conversion settles (a zone, its meridian) stays with the
    // window as well, unless its systems changed since the send.
    PairSystems &s = it->systems;
    const double sZone = s.SZone, sL0 = s.SL0, dZone = s.DZone, dL0 = s.DL0;
    std::exception_ptr failure;
    bool settled = false;
    try {
        ToGis(s, X, Y);
    } catch (...) {
        // The pull still counts: the next one takes the next node.
        failure = std::current_exception();
    }
    if ((sZone != s.SZone || sL0 != s.SL0 || dZone != s.DZone || dL0 != s.DL0) && current &&
        OwnerOf(*it) == CallOwner::Live && *current == it->taken) {
        *current = s;
        it->taken = s;
        settled = true;
    }
    if (it->cursor >= it->announced && !it->complete)
        Completed(*it);
    if (failure)
        std::rethrow_exception(failure);
    return settled;
}

bool GisExchange::NameFromSend(int index, std::string_view &name)
{
    Item *it = OpenOf(Kind::Send);
    if (!it)
        return false;
    CalledBeside(*it);
    const SentObject &o = *it->object;
    const bool node = index >= 0 && std::size_t(index) < o.Size() && o.Present(std::size_t(index));
    name = node ? o.Name(index) : std::string_view();
    return true;
}

CallOwner GisExchange::OwnerOfCall()
{
    Item *it = OpenOf(Kind::Plain, true);
    if (!it)
        return CallOwner::None;
    CalledBeside(*it);
    return OwnerOf(*it);
}

const RecalcCopy *GisExchange::KeyCall()
{
    if (Item *it = OpenOf(Kind::Recalc))
        Called(*it);
    // The window's own key once the recalculation is over; after the window
    // has closed there is only the last one.
    if (owner_ != 0 && !recalcLive_)
        return nullptr;
    return lastRecalc_.get();
}

RecalcCopy *GisExchange::RecalcFor(const std::shared_ptr<const RecalcCopy> &fallback, bool &live)
{
    if (Item *it = OpenOf(Kind::Recalc))
        Called(*it);
    if (lastRecalc_) {
        live = owner_ != 0 && recalcOwner_ == owner_;
        return lastRecalc_.get();
    }
    if (!fallback)
        return nullptr;
    // Before any recalculation: as the window stands now.
    spareRecalc_ = *fallback;
    recalcTaken_ = fallback->Systems;
    live = true;
    return &spareRecalc_;
}

// What a recalculation's point settled (a zone, its meridian) stays with the
// window too, unless its systems changed since the recalculation was given.
void GisExchange::RecalcSettled(const PairSystems &settled, bool live, PairSystems *current)
{
    if (live && current && !(settled == recalcTaken_) && *current == recalcTaken_) {
        *current = settled;
        recalcTaken_ = settled;
    }
}

bool GisExchange::TablePoint(int mode, double &X, double &Y, PairSystems *current,
                             const std::shared_ptr<const RecalcCopy> &fallback)
{
    bool live = false;
    RecalcCopy *r = RecalcFor(fallback, live);
    if (!r)
        return false;
    const double unit = r->Systems.UnitFactor;
    double x = X * unit, y = Y * unit;
    {
        const Settling settling{*this, *r, live, current};
        r->TablePoint(mode == 3 ? 1 : 2, x, y);
    }
    X = x / unit;
    Y = y / unit;
    if (mode == 3 && r->ChangeXY)
        std::swap(X, Y);
    return true;
}

bool GisExchange::Raster(const std::string &fileName, int mode, PairSystems *current,
                         const std::shared_ptr<const RecalcCopy> &fallback, int &result)
{
    bool live = false;
    RecalcCopy *r = RecalcFor(fallback, live);
    if (!r)
        return false;
    const Settling settling{*this, *r, live, current};
    result = RecalcRaster(*r, fileName, mode);
    return true;
}

std::size_t GisExchange::OpenAfterAcknowledgement() const
{
    return std::size_t(std::count_if(items_.begin(), items_.end(), [](const Item &i) { return i.open && i.ackedEarly; }));
}

// ---------------------------------------------------------------- the link

void GisExchange::Acknowledged(std::uint32_t id)
{
    SawLife();
    if (id == 0)
        return;
    Item *it = nullptr;
    for (Item &i : items_)
        if (i.open && i.id == id) {
            it = &i;
            break;
        }
    if (!it) {
        // A late acknowledgement of what is finished already, or one of the
        // execute being handed over.
        if (pumping_) {
            earlyAcks_.push_back(id);
            if (earlyAcks_.size() > 16)
                earlyAcks_.erase(earlyAcks_.begin());
        }
        return;
    }
    if ((it->kind == Kind::Send || it->kind == Kind::Transfer || it->kind == Kind::Recalc) && !it->called &&
        !it->complete) {
        // Acknowledged before any of its calls: they may still come.
        it->ackedEarly = true;
        WatchSilence(*it);
        return;
    }
    if (it->ending)
        return; // finished once the handler making its calls has returned
    Finish(it->serial);
}

void GisExchange::LinkLost()
{
    pulling_ = nullptr;
    items_.clear();
    recalcLive_ = false;
    waitingBytes_ = 0;
}

} // namespace construction
