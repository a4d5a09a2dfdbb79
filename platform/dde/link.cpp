#include "link.h"

#include <QLocalSocket>
#include <QPointer>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <vector>
#include <unistd.h>

namespace plat::dde {

Link::Link(QLocalSocket *socket, QObject *parent) : QObject(parent), socket_(socket)
{
    Watch();
}

Link::Link(int descriptor, QObject *parent) : QObject(parent), socket_(new QLocalSocket)
{
    if (!socket_->setSocketDescriptor(descriptor))
        close(descriptor);
    Watch();
}

void Link::Watch()
{
    socket_->setParent(this);
    connect(socket_, &QLocalSocket::readyRead, this, &Link::ReadAll);
    connect(socket_, &QLocalSocket::disconnected, this, [this] { Lost(CloseReason::Peer); });
    connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
        if (e != QLocalSocket::OperationError)
            Lost(CloseReason::Peer);
    });
    if (socket_->state() != QLocalSocket::ConnectedState)
        open_ = false;
    else
        rest_ = static_cast<int>(fcntl(static_cast<int>(socket_->socketDescriptor()), F_DUPFD_CLOEXEC, 0));
}

Link::~Link()
{
    onFrame = nullptr;
    onClosed = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    if (rest_ >= 0)
        close(rest_);
}

bool Link::PeerIsUs() const
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    const auto fd = socket_->socketDescriptor();
    if (fd < 0 || getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

bool Link::Send(const Frame &frame)
{
    if (!open_)
        return false;
    std::string bytes;
    if (!EncodeFrame(frame, bytes))
        return false;
    // A peer that does not read what it asked for must not make us hold it
    // without bound.
    if (static_cast<std::size_t>(socket_->bytesToWrite()) + bytes.size() > kMaxUnsent) {
        Break();
        return false;
    }
    if (socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
    socket_->flush();
    return true;
}

void Link::Close()
{
    if (!open_)
        return;
    socket_->flush();
    Lost(CloseReason::Ours);
}

void Link::Break()
{
    Lost(CloseReason::Broken);
}

void Link::ReadAll()
{
    QPointer<Link> self(this);
    while (self && open_ && socket_->bytesAvailable() > 0) {
        const QByteArray chunk = socket_->read(64 * 1024);
        if (chunk.isEmpty())
            break;
        decoder_.Feed(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        Deliver();
    }
}

// Hands every whole frame the decoder holds to onFrame; once the link is
// closed, then onClosed. A receiver may close or break the link, or send on
// it and so find it closed: a loop further up goes on with what is left.
void Link::Deliver()
{
    if (delivering_)
        return;
    QPointer<Link> self(this);
    delivering_ = true;
    Frame frame;
    while (open_ || (closePending_ && reason_ == CloseReason::Peer)) {
        const auto status = decoder_.Next(frame);
        if (status == FrameDecoder::Status::NeedMore)
            break;
        if (status == FrameDecoder::Status::Failed) {
            Break();
            break;
        }
        if (onFrame)
            onFrame(std::move(frame));
        if (!self)
            return;
    }
    delivering_ = false;
    if (closePending_) {
        closePending_ = false;
        if (onClosed)
            onClosed(reason_);
    }
}

// The peer has hung up: what it sent before that, in the socket's buffer and
// still in the system's, goes to the decoder before the socket is dropped.
// The system's part is read through a descriptor of our own: a write that
// finds the peer gone has the socket close its descriptor at once.
void Link::TakeRest()
{
    const QByteArray held = socket_->readAll();
    decoder_.Feed(held.constData(), static_cast<std::size_t>(held.size()));
    if (rest_ < 0)
        return;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = recv(rest_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        decoder_.Feed(buffer.data(), static_cast<std::size_t>(n));
    }
}

void Link::Lost(CloseReason reason)
{
    if (!open_) {
        // Closing or breaking the link while the frames of a peer that hung
        // up are still delivered ends the delivery, and the close is told
        // as this side's.
        if (reason != CloseReason::Peer && closePending_)
            reason_ = reason;
        return;
    }
    open_ = false;
    reason_ = reason;
    closePending_ = true;
    socket_->disconnect(this);
    if (reason == CloseReason::Peer)
        TakeRest();
    if (rest_ >= 0) {
        close(rest_);
        rest_ = -1;
    }
    // A close of our own lets what is written go out first; a broken
    // conversation is dropped with whatever it still holds.
    if (reason == CloseReason::Ours)
        socket_->disconnectFromServer();
    else
        socket_->abort();
    Deliver();
}

} // namespace plat::dde
