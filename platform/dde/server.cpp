#include "server.h"

#include "link.h"
#include "socket_dir.h"

#include "platform/qt_text.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace plat::dde {
namespace {

std::string Bytes(const QByteArray &b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// A text field: its bytes up to the first zero byte.
QString Text(const std::string &s)
{
    return FromCp1251(QByteArray(s.data(), static_cast<qsizetype>(std::min(s.size(), s.find('\0')))));
}

// Connections waiting to be taken.
constexpr int kBacklog = 64;
// How long the server pauses taking connections when it cannot drop them.
constexpr int kAcceptPauseMs = 100;

int OpenReserve()
{
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

// One accepted connection: first the topic handshake, then frames queued and
// handled one by one from the event loop.
class ServerConversation : public QObject {
public:
    ServerConversation(DdeServer *server, int descriptor)
        : server_(server), link_(new Link(descriptor, this))
    {
        link_->onFrame = [this](Frame &&f) { Receive(std::move(f)); };
        link_->onClosed = [this](CloseReason reason) { Closed(reason); };
        if (!link_->IsOpen())
            Closed(CloseReason::Peer); // the descriptor could not be taken over
        else if (!link_->PeerIsUs())
            link_->Close();
    }

    void Hangup() { link_->Close(); }
    bool Open() const { return link_->IsOpen(); }

private:
    void Receive(Frame &&frame)
    {
        if (!accepted_) {
            Handshake(frame);
            return;
        }
        if (frame.type != FrameType::Request && frame.type != FrameType::Execute &&
            frame.type != FrameType::Poke) {
            link_->Break();
            return;
        }
        const std::size_t size = FrameSize(frame);
        if (queue_.size() >= kMaxUnhandledFrames || queuedBytes_ + size > kMaxUnhandled) {
            // A peer sending faster than it is served: only its own
            // conversation ends.
            queue_.clear();
            queuedBytes_ = 0;
            link_->Break();
            return;
        }
        queuedBytes_ += size;
        queue_.push_back(std::move(frame));
        Schedule();
    }

    static std::size_t FrameSize(const Frame &frame)
    {
        std::size_t size = kFrameHeader + kMinFrameBody;
        for (const std::string &f : frame.fields)
            size += 4 + f.size();
        return size;
    }

    void Handshake(const Frame &frame)
    {
        if (frame.type != FrameType::Hello || frame.id != 0) {
            link_->Break();
            return;
        }
        const QString service = Text(frame.fields[0]);
        topic_ = Text(frame.fields[1]);
        Frame answer;
        if (service.compare(server_->service_, Qt::CaseInsensitive) == 0 && server_->topics_.contains(topic_)) {
            answer.type = FrameType::Accept;
            accepted_ = true;
            link_->Send(answer);
            QPointer<DdeServer> server(server_);
            const QString topic = topic_;
            QMetaObject::invokeMethod(server_, [server, topic] {
                if (server)
                    emit server->ConversationOpened(topic);
            }, Qt::QueuedConnection);
        } else {
            answer.type = FrameType::Refuse;
            link_->Send(answer);
            link_->Close();
        }
    }

    void Schedule()
    {
        if (scheduled_ || queue_.empty())
            return;
        scheduled_ = true;
        QMetaObject::invokeMethod(this, [this] { HandleOne(); }, Qt::QueuedConnection);
    }

    // One frame per queued call. The next one is scheduled before the handler
    // runs: a handler that waits for a peer lets later frames of the same
    // conversation be answered meanwhile (each answer carries its own id).
    // Frames that came whole before the peer hung up are still handled; their
    // answers go nowhere.
    void HandleOne()
    {
        scheduled_ = false;
        if (queue_.empty())
            return;
        Frame frame = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= std::min(queuedBytes_, FrameSize(frame));
        Schedule();
        QPointer<ServerConversation> self(this);
        QPointer<DdeServer> server(server_);
        ++handling_;
        bool late = false;
        std::function<LateAnswer()> outer = std::exchange(server_->running_, [this, &frame, &late] {
            LateAnswer answer = Later(frame);
            late = late || answer.send_;
            return answer;
        });
        Frame answer = Handle(frame);
        if (server)
            server->running_ = std::move(outer);
        if (!self)
            return;
        --handling_;
        if (!late)
            Send(answer);
        End();
    }

    void Send(Frame &answer)
    {
        if (link_->IsOpen() && !link_->Send(answer) && link_->IsOpen()) {
            // A reply too large for one frame goes out as "no data".
            answer.fields = {answer.type == FrameType::Reply ? std::string() : std::string(1, '\0')};
            link_->Send(answer);
        }
    }

    // The answer of `frame` given later, once.
    LateAnswer Later(const Frame &frame)
    {
        LateAnswer late;
        if (frame.type != FrameType::Request && frame.type != FrameType::Execute)
            return late;
        QPointer<ServerConversation> self(this);
        const bool request = frame.type == FrameType::Request;
        const std::uint32_t id = frame.id;
        const QString item = request ? Text(frame.fields[0]) : QString();
        late.send_ = std::make_shared<std::function<void(const std::optional<QString> &, bool)>>(
            [self, request, id, item](const std::optional<QString> &text, bool handled) {
                if (!self)
                    return;
                Frame answer;
                answer.id = id;
                if (request) {
                    answer.type = FrameType::Reply;
                    const QString reply = text ? *text : self->server_->Item(self->topic_, item);
                    answer.fields.push_back(Bytes(ToCp1251(reply)));
                } else {
                    answer.type = FrameType::Ack;
                    answer.fields.push_back(std::string(1, handled ? '\1' : '\0'));
                }
                self->Send(answer);
            });
        return late;
    }

    // Runs the server's handler for one frame and gives the answer to send.
    // An exception from a handler counts as "not handled" (empty reply).
    Frame Handle(const Frame &frame)
    {
        QPointer<DdeServer> server(server_);
        Frame answer;
        answer.id = frame.id;
        const QString topic = topic_;
        if (frame.type == FrameType::Request) {
            answer.type = FrameType::Reply;
            std::string data;
            try {
                const QString item = Text(frame.fields[0]);
                std::optional<QString> reply;
                if (server->onRequest_) {
                    auto handler = server->onRequest_;
                    reply = handler(topic, item);
                }
                if (server && !reply)
                    reply = server->Item(topic, item);
                if (reply)
                    data = Bytes(ToCp1251(*reply));
            } catch (...) {
                data.clear();
            }
            answer.fields.push_back(std::move(data));
        } else {
            answer.type = FrameType::Ack;
            bool handled = false;
            try {
                if (frame.type == FrameType::Execute) {
                    if (server->onExecute_) {
                        auto handler = server->onExecute_;
                        handled = handler(topic, Text(frame.fields[0]));
                    }
                } else {
                    const QString item = Text(frame.fields[0]);
                    const QString text = Text(frame.fields[1]);
                    server->items_[topic][item] = text;
                    handled = true;
                    if (server->onPoke_) {
                        auto handler = server->onPoke_;
                        handler(topic, item, text);
                    }
                }
            } catch (...) {
                handled = false;
            }
            answer.fields.push_back(std::string(1, handled ? '\1' : '\0'));
        }
        return answer;
    }

    // The peer hanging up ends the conversation once the frames it sent
    // before have been handled; a close of the server's own, or for a broken
    // protocol, drops them.
    void Closed(CloseReason reason)
    {
        if (reason != CloseReason::Peer) {
            queue_.clear();
            queuedBytes_ = 0;
        }
        closed_ = true;
        End();
    }

    void End()
    {
        if (!closed_ || ended_ || !queue_.empty() || handling_ > 0)
            return;
        ended_ = true;
        QPointer<DdeServer> server(server_);
        const QString topic = topic_;
        const bool wasAccepted = accepted_;
        accepted_ = false;
        // Leave the socket's notification (and any handler running) first.
        QMetaObject::invokeMethod(server_, [server, topic, wasAccepted, self = QPointer<ServerConversation>(this)] {
            if (!server)
                return;
            if (self)
                server->Remove(self);
            if (wasAccepted)
                emit server->ConversationClosed(topic);
        }, Qt::QueuedConnection);
    }

    DdeServer *server_;
    Link *link_;
    QString topic_;
    bool accepted_ = false;
    bool scheduled_ = false;
    bool closed_ = false; // the link is closed; frames already queued may still wait
    bool ended_ = false;
    int handling_ = 0; // handlers running, one inside another's wait
    std::deque<Frame> queue_;
    std::size_t queuedBytes_ = 0;
};

void LateAnswer::Reply(const std::optional<QString> &text) const
{
    if (send_ && *send_)
        std::exchange(*send_, nullptr)(text, true);
}

void LateAnswer::Acknowledge(bool handled) const
{
    if (send_ && *send_)
        std::exchange(*send_, nullptr)(std::nullopt, handled);
}

DdeServer::DdeServer(const QString &service, QObject *parent) : QObject(parent), service_(service) {}

LateAnswer DdeServer::AnswerLater()
{
    return running_ ? running_() : LateAnswer{};
}

DdeServer::~DdeServer()
{
    for (auto *c : conversations_) {
        c->Hangup();
        delete c; // a handler still running above notices through its QPointer
    }
    conversations_.clear();
    if (listener_ >= 0) {
        delete notifier_;
        close(listener_);
        // Our own socket file: remove it so a later server need not probe
        // it, unless another server has put its own in its place.
        const std::string path = path_.toStdString();
        if (FileIdOf(path) == FileId{device_, inode_})
            unlink(path.c_str());
    }
    if (reserve_ >= 0)
        close(reserve_);
}

bool DdeServer::Register()
{
    if (listener_ >= 0) {
        error_ = QStringLiteral("already registered");
        return false;
    }
    const std::string dir = SocketDir();
    const std::string path = SocketPath(dir, service_.toStdString());
    if (path.empty()) {
        error_ = QStringLiteral("unusable service name");
        return false;
    }
    std::string why;
    if (!PrepareSocketDir(dir, &why)) {
        error_ = QStringLiteral("socket folder %1: %2").arg(QString::fromStdString(dir), QString::fromStdString(why));
        return false;
    }
    switch (ProbeSocket(path)) {
    case Probe::Missing:
        break;
    case Probe::Refused:
        // Left over by a server that died: remove it, but only a socket.
        if (!IsSocketFile(path) || unlink(path.c_str()) != 0) {
            error_ = QStringLiteral("cannot remove stale socket");
            return false;
        }
        break;
    case Probe::Listening:
    case Probe::Busy:
        error_ = QStringLiteral("service already served");
        return false;
    case Probe::Other:
        error_ = QStringLiteral("socket path is not usable");
        return false;
    }
    const int listener = ListenSocket(path, kBacklog);
    if (listener < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const FileId id = FileIdOf(path);
    listener_ = listener;
    device_ = id.device;
    inode_ = id.inode;
    path_ = QString::fromStdString(path);
    if (reserve_ < 0)
        reserve_ = OpenReserve();
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DdeServer::Accept);
    return true;
}

bool DdeServer::IsRegistered() const
{
    return listener_ >= 0;
}

void DdeServer::AddTopic(const QString &topic)
{
    topics_.insert(topic);
}

void DdeServer::SetItem(const QString &topic, const QString &item, const QString &text)
{
    items_[topic][item] = text;
}

QString DdeServer::Item(const QString &topic, const QString &item) const
{
    return items_.value(topic).value(item);
}

int DdeServer::ConversationCount() const
{
    int n = 0;
    for (auto *c : conversations_)
        n += c->Open() ? 1 : 0;
    return n;
}

void DdeServer::CloseAll()
{
    const auto all = conversations_;
    for (auto *c : all)
        c->Hangup();
}

void DdeServer::Accept()
{
    for (;;) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            conversations_.push_back(new ServerConversation(this, fd));
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that connection is gone; take the next
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            if (DropOne())
                continue;
            return;
        default:
            return; // EAGAIN: none left waiting
        }
    }
}

// Out of descriptors: the reserve makes room to take the oldest waiting
// connection and hang up on it at once, so its client fails now instead of
// waiting for an answer; true when one was dropped, false when none is
// left (or taking them paused). When even that is
// impossible, taking connections pauses for a moment; they wait in the queue
// (or are refused when it is full) and the server goes on once descriptors
// are free again.
bool DdeServer::DropOne()
{
    if (reserve_ >= 0) {
        close(reserve_);
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        if (fd >= 0)
            close(fd);
        reserve_ = OpenReserve();
        if (reserve_ >= 0) {
            if (fd >= 0)
                return true;
            // Accepting fails for want of a descriptor before it looks at the
            // queue: with one free, an empty queue shows.
            if (error == EAGAIN || error == EWOULDBLOCK)
                return false;
        }
    }
    notifier_->setEnabled(false);
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
        if (reserve_ < 0)
            reserve_ = OpenReserve();
        notifier_->setEnabled(true);
        Accept();
    });
    return false;
}

void DdeServer::Remove(ServerConversation *conversation)
{
    conversations_.remove(conversation);
    conversation->deleteLater();
}

} // namespace plat::dde
