#pragma once
// One end of a conversation: a local socket that reads and writes frames.
// Internal to the link; the client and the server are built on it.
#include "frame.h"

#include <QObject>
#include <functional>

class QLocalSocket;

namespace plat::dde {

// Why a conversation ended.
enum class CloseReason {
    Ours,   // this side closed it (Close)
    Peer,   // the other side hung up, or the socket failed
    Broken, // this side closed it because the other broke the protocol or left too much unread
};

class Link : public QObject {
public:
    // Takes the connected socket over.
    explicit Link(QLocalSocket *socket, QObject *parent = nullptr);
    // Takes a connected socket descriptor over (closed again when unusable).
    explicit Link(int descriptor, QObject *parent = nullptr);
    ~Link() override;

    // True when the process at the other end runs under our user id.
    bool PeerIsUs() const;
    bool IsOpen() const { return open_; }
    // False when the link is closed or the frame cannot be encoded. A frame
    // that would leave more than kMaxUnsent unread by the peer breaks the link.
    bool Send(const Frame &frame);
    // Closes the socket; onClosed runs once, from here or when the peer hangs up.
    void Close();
    // Closes the socket because the peer broke the protocol.
    void Break();

    // Called for every whole frame, from the socket's read notification:
    // receivers only store or queue, they never run handlers from here.
    // Frames the peer sent whole before it hung up still come, in order,
    // before onClosed, from Send too when a write is what finds the peer
    // gone; a frame the close cut short is dropped. A close of this side's
    // own, or a broken frame, drops what is unread.
    std::function<void(Frame &&)> onFrame;
    std::function<void(CloseReason)> onClosed;

private:
    void Watch();
    void ReadAll();
    void Deliver();
    void TakeRest();
    void Lost(CloseReason reason);

    QLocalSocket *socket_;
    // A second descriptor of the socket, for reading what the peer sent
    // before it hung up (-1: none could be had).
    int rest_ = -1;
    FrameDecoder decoder_;
    bool open_ = true;
    bool delivering_ = false;
    bool closePending_ = false; // closed; onClosed waits for the frames still to deliver
    CloseReason reason_ = CloseReason::Ours;
};

} // namespace plat::dde
