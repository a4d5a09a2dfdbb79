#pragma once
// One end of a conversation: a local socket that reads and writes frames.
// Internal to the link; the client and the server are built on it.
#include "frame.h"

#include <QObject>
#include <functional>

class QLocalSocket;

namespace plat::dde {

class Link : public QObject {
public:
    // Takes the connected socket over.
    explicit Link(QLocalSocket *socket, QObject *parent = nullptr);
    ~Link() override;

    // True when the process at the other end runs under our user id.
    bool PeerIsUs() const;
    bool IsOpen() const { return open_; }
    // False when the link is closed or the frame cannot be encoded.
    bool Send(const Frame &frame);
    // Closes the socket; onClosed runs once, from here or when the peer hangs up.
    void Close();

    // Called for every whole frame, from the socket's read notification:
    // receivers only store or queue, they never run handlers from here.
    std::function<void(Frame &&)> onFrame;
    std::function<void()> onClosed;

private:
    void ReadAll();
    void Lost(bool graceful);

    QLocalSocket *socket_;
    FrameDecoder decoder_;
    bool open_ = true;
};

} // namespace plat::dde
