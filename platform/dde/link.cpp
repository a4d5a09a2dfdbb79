#include "link.h"

#include <QLocalSocket>
#include <QPointer>
#include <sys/socket.h>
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
}

Link::~Link()
{
    onFrame = nullptr;
    onClosed = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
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
        Frame frame;
        for (;;) {
            const auto status = decoder_.Next(frame);
            if (status == FrameDecoder::Status::NeedMore)
                break;
            if (status == FrameDecoder::Status::Failed) {
                Break();
                return;
            }
            if (onFrame)
                onFrame(std::move(frame));
            if (!self || !open_)
                return;
        }
    }
}

void Link::Lost(CloseReason reason)
{
    if (!open_)
        return;
    open_ = false;
    socket_->disconnect(this);
    // A close of our own lets what is written go out first; a broken
    // conversation is dropped with whatever it still holds.
    if (reason == CloseReason::Ours)
        socket_->disconnectFromServer();
    else
        socket_->abort();
    if (onClosed)
        onClosed(reason);
}

} // namespace plat::dde
