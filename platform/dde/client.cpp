/*
 * Runs the client end of one conversation over a local socket. Connect finds the service's
 * listener, or starts its program, and Greet wraps the socket in a Link and trades a Hello for an
 * Accept or a Refuse. Send numbers each Request, Execute or Poke. The Link's callbacks feed
 * OnFrame and OnClosed, which fill replies_ and acks_, record the handshake, then call WakeWaits
 * so the nested waits in Greet, RequestReply and AwaitAck check again. Close, Greet and the
 * destructor bump generation_, and a wait that sees it change gives up.
 */
#include "client.h"

#include "link.h"
#include "socket_dir.h"
#include "wait.h"

#include "platform/qt_text.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

namespace plat::dde {
namespace {

std::string Bytes(const QByteArray &b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Acks remembered for executes nobody waits for; older ones are dropped.
constexpr std::size_t kMaxRememberedAcks = 1024;

} // namespace

DdeClient::DdeClient(QObject *parent) : QObject(parent) {}

DdeClient::~DdeClient()
{
    // Bumping the generation and waking lets any wait still nested in a call on this object
    // return.
    ++generation_;
    WakeWaits();
}

bool DdeClient::IsConnected() const
{
    // A link is open before the handshake ends; only an accepted topic counts as connected, so
    // Send numbers no frame during Greet.
    return link_ && link_->IsOpen() && accepted_;
}

void DdeClient::Close()
{
    // A wait begun on the old conversation sees a new generation and stops; the maps it looks in
    // are cleared below.
    ++generation_;
    if (link_) {
        // Clearing the callbacks first keeps this close from reaching OnClosed, so no Disconnected
        // or Broken is emitted for it.
        link_->onClosed = nullptr;
        link_->onFrame = nullptr;
        link_->Close();
        // Never destroy a link inside its own notification.
        link_.release()->deleteLater();
    }
    accepted_ = false;
    awaitingReply_.clear();
    replies_.clear();
    acks_.clear();
    WakeWaits();
}

bool DdeClient::Connect(const QString &service, const QString &topic)
{
    Close();
    service_ = service;
    topic_ = topic;
    QByteArray serviceBytes, topicBytes;
    // A name Windows-1251 cannot hold makes the conversion throw, which becomes a plain failure
    // before any socket is touched.
    try {
        serviceBytes = ToCp1251(service);
        topicBytes = ToCp1251(topic);
    } catch (...) {
        return false;
    }
    const std::string dir = SocketDir();
    const std::string path = SocketPath(dir, service.toStdString());
    if (path.empty())
        return false;

    // One connection per conversation: every attempt that reaches a listener
    // is the conversation itself, so the server never sees one closed
    // without a Hello. A wait checks its condition more than once: once
    // connected (or failed for good) nothing is tried again.
    int descriptor = -1;
    Probe reached = Probe::Missing;
    auto attempt = [&](bool waitForListener) {
        // Once a descriptor is held or the folder proved unusable, the condition reports done
        // without trying again, so a second connection is never made.
        if (descriptor >= 0 || reached == Probe::Other)
            return true;
        const DirCheck check = CheckSocketDir(dir);
        if (check == DirCheck::Missing)
            reached = Probe::Missing;
        else if (check != DirCheck::Ok)
            reached = Probe::Other;
        else
            reached = ConnectSocket(path, descriptor);
        if (reached == Probe::Busy)
            return false; // a listener with a full queue: try again shortly
        // Without waitForListener every outcome but Busy ends the first wait at once. With it,
        // Missing and Refused keep the second wait going while the started program comes up.
        // Example: a first try that gets Refused ends the first wait, starts the program, and the
        // second wait retries until a listener answers or the time runs out.
        return !waitForListener || (reached != Probe::Missing && reached != Probe::Refused);
    };
    QPointer<DdeClient> self(this);
    WaitUntil([&] { return attempt(false); }, TimeoutMs(), 20);
    // Only a service nobody serves leads to starting its program; Busy or Other at the time limit
    // falls through to the Listening check and fails.
    if (reached == Probe::Missing || reached == Probe::Refused) {
        if (!self || !startsProgram_ || !StartProgram(service, topic))
            return false;
        WaitUntil([&] { return attempt(true); }, TimeoutMs(), 100);
    }
    // The nested waits can run code that deletes this client; the descriptor then belongs to no
    // Link yet and must be closed here.
    if (!self) {
        if (descriptor >= 0)
            close(descriptor);
        return false;
    }
    if (reached != Probe::Listening)
        return false;
    // The socket folder is ours alone; a file there that is no socket of its
    // own (a symlink to one elsewhere) is not connected to.
    if (!IsSocketFile(path)) {
        close(descriptor);
        return false;
    }
    return Greet(descriptor, serviceBytes, topicBytes);
}

bool DdeClient::Greet(int descriptor, const QByteArray &service, const QByteArray &topic)
{
    link_ = std::make_unique<Link>(descriptor);
    if (!link_->IsOpen() || !link_->PeerIsUs()) {
        Close();
        return false;
    }
    // The handshake wait captures this generation, so a Close or Connect from inside the wait ends
    // it.
    const std::uint64_t generation = ++generation_;
    handshake_ = 0;
    link_->onFrame = [this](Frame &&f) { OnFrame(std::move(f)); };
    link_->onClosed = [this](CloseReason reason) { OnClosed(reason); };

    Frame hello;
    hello.type = FrameType::Hello;
    // The Hello keeps the frame's default id of 0, the id OnFrame requires on the Accept.
    hello.fields = {Bytes(service), Bytes(topic)};
    if (!link_->Send(hello)) {
        Close();
        return false;
    }
    QPointer<DdeClient> self(this);
    WaitUntil([&] { return !self || generation_ != generation || handshake_ != 0; }, TimeoutMs());
    if (!self)
        return false;
    // A refusal, a closed link (OnClosed turns a pending handshake into -1) or the time limit all
    // end here. accepted_ is set only on success, so until then OnFrame treats frames as handshake
    // answers.
    if (generation_ != generation || handshake_ != 1) {
        Close();
        return false;
    }
    accepted_ = true;
    return true;
}

bool DdeClient::StartProgram(const QString &service, const QString &topic)
{
    // The program is found by the service's name; it gets the topic as its one argument and the
    // null device for its standard streams.
    const QString program = QStandardPaths::findExecutable(service);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({topic});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

void DdeClient::OnFrame(Frame &&frame)
{
    // Before acceptance only one Accept with id 0 or one Refuse is allowed, and only while no
    // answer has come; anything else breaks the link.
    if (!accepted_) {
        if (handshake_ == 0 && frame.id == 0 && frame.type == FrameType::Accept)
            handshake_ = 1;
        else if (handshake_ == 0 && frame.type == FrameType::Refuse)
            handshake_ = -1;
        else if (link_)
            link_->Break(); // anything else before the answer breaks the protocol
        WakeWaits();
        return;
    }
    switch (frame.type) {
    case FrameType::Reply:
        // A reply whose wait already ended is no longer in awaitingReply_ and is dropped;
        // fields[0] exists because the decoder checked the field count.
        if (awaitingReply_.count(frame.id))
            replies_[frame.id] = QByteArray(frame.fields[0].data(), static_cast<qsizetype>(frame.fields[0].size()));
        break;
    case FrameType::Ack: {
        ++acksReceived_;
        // The decoder guarantees an Ack field of exactly one byte. Only a pending entry is
        // updated, so an answered id keeps its state.
        const bool handled = frame.fields[0][0] == 1;
        if (auto it = acks_.find(frame.id); it != acks_.end() && it->second < 0)
            it->second = handled ? 1 : 0;
        QPointer<DdeClient> self(this);
        emit Acknowledged(frame.id, handled);
        // A slot connected to Acknowledged may delete this client, so nothing of it is touched
        // after that.
        if (!self)
            return;
        break;
    }
    default:
        // A server sends nothing else: the conversation is broken.
        if (link_)
            link_->Break();
        return;
    }
    WakeWaits();
}

void DdeClient::OnClosed(CloseReason reason)
{
    // A pending handshake is marked refused so Greet's wait ends. Only an accepted conversation
    // reports its end, and queued, so the signal arrives after the woken waits return.
    const bool wasAccepted = accepted_;
    accepted_ = false;
    if (handshake_ == 0)
        handshake_ = -1;
    WakeWaits();
    if (!wasAccepted || reason == CloseReason::Ours)
        return;
    if (reason == CloseReason::Broken)
        QMetaObject::invokeMethod(this, &DdeClient::Broken, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(this, &DdeClient::Disconnected, Qt::QueuedConnection);
}

std::uint32_t DdeClient::Send(int type, const QByteArray &a, const QByteArray *b)
{
    if (!IsConnected())
        return 0;
    // Id 0 means "not sent" and is the handshake's id, so the counter skips it when it wraps past
    // 4294967295.
    if (++nextId_ == 0)
        ++nextId_;
    Frame frame;
    frame.type = static_cast<FrameType>(type);
    frame.id = nextId_;
    frame.fields.push_back(Bytes(a));
    if (b)
        frame.fields.push_back(Bytes(*b));
    if (frame.type != FrameType::Request) {
        // acks_ is ordered by id, so the entry dropped to stay within kMaxRememberedAcks is the
        // one with the smallest id.
        if (acks_.size() >= kMaxRememberedAcks)
            acks_.erase(acks_.begin());
        acks_[frame.id] = -1;
    } else {
        awaitingReply_.insert(frame.id);
    }
    if (!link_->Send(frame)) {
        awaitingReply_.erase(frame.id);
        acks_.erase(frame.id);
        return 0;
    }
    return frame.id;
}

QByteArray DdeClient::RequestBytes(const QByteArray &item)
{
    return RequestReply(item).value_or(QByteArray());
}

std::optional<QByteArray> DdeClient::RequestReply(const QByteArray &item)
{
    const std::uint32_t id = Send(static_cast<int>(FrameType::Request), item, nullptr);
    if (id == 0)
        return std::nullopt;
    QPointer<DdeClient> self(this);
    const std::uint64_t generation = generation_;
    auto settled = [&] {
        // A closed link also ends the wait; replies_ is read afterwards, so a reply stored just
        // before the close is still returned.
        return !self || generation_ != generation || !IsConnected() || replies_.count(id);
    };
    WaitUntil(settled, TimeoutMs());
    if (!self || generation_ != generation)
        return std::nullopt;
    // The id stops being awaited whether or not a reply came, so a later reply is discarded by
    // OnFrame.
    awaitingReply_.erase(id);
    auto it = replies_.find(id);
    if (it == replies_.end())
        return std::nullopt;
    QByteArray reply = std::move(it->second);
    replies_.erase(it);
    return reply;
}

QString DdeClient::Request(const QString &item)
{
    QByteArray reply = RequestBytes(ToCp1251(item));
    // Example: reply bytes 'a', 'b', 0, 'c' give the text "ab".
    if (const auto zero = reply.indexOf('\0'); zero >= 0)
        reply.truncate(zero);
    return FromCp1251(reply);
}

std::uint32_t DdeClient::ExecuteBytes(const QByteArray &command)
{
    return Send(static_cast<int>(FrameType::Execute), command, nullptr);
}

std::uint32_t DdeClient::Execute(const QString &command)
{
    return ExecuteBytes(ToCp1251(command));
}

DdeClient::Ack DdeClient::AwaitAck(std::uint32_t id, const std::function<bool()> &answered)
{
    // An id never sent, evicted from acks_, or already awaited (the entry is erased below) is
    // unknown: each acknowledgement can be awaited once.
    if (id == 0 || !acks_.count(id))
        return Ack::Unanswered;
    QPointer<DdeClient> self(this);
    const std::uint64_t generation = generation_;
    auto settled = [&] {
        if (!self || generation_ != generation)
            return true;
        auto it = acks_.find(id);
        return it == acks_.end() || it->second >= 0 || !IsConnected() || (answered && answered());
    };
    WaitUntil(settled, TimeoutMs());
    if (!self || generation_ != generation)
        return Ack::Unanswered;
    auto it = acks_.find(id);
    if (it == acks_.end())
        return Ack::Unanswered;
    const int state = it->second;
    acks_.erase(it);
    // No Ack came, but the caller's own check holds: the server answered by other means, which
    // counts as handled.
    if (state < 0 && answered && answered())
        return Ack::Handled;
    return state == 1 ? Ack::Handled : state == 0 ? Ack::Refused : Ack::Unanswered;
}

bool DdeClient::ExecuteAndWait(const QString &command)
{
    return WaitForAck(Execute(command));
}

std::uint32_t DdeClient::PokeBytes(const QByteArray &item, const QByteArray &data)
{
    return Send(static_cast<int>(FrameType::Poke), item, &data);
}

std::uint32_t DdeClient::Poke(const QString &item, const QString &text)
{
    return PokeBytes(ToCp1251(item), ToCp1251(text));
}

} // namespace plat::dde
