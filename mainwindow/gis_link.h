#pragma once
// The main window's one conversation with the GIS: service "MapInfo", the
// topic from the command line; every exchange is a request whose item is the
// command text and whose reply is the returned text.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace geodesy {

class GisLink : public QObject {
    Q_OBJECT
public:
    ~GisLink() override = default;

    // Opens the conversation, dropping any previous one. False when nobody
    // answers (the implementation may start the GIS and try once more).
    virtual bool Connect(const QString &service, const QString &topic) = 0;
    virtual bool Connected() const = 0;
    // Sends a request and waits for its reply (text up to its first zero
    // byte). Without a conversation, on failure or after the time limit the
    // reply is empty. Sockets, timers and paints are served while it waits.
    virtual QString Request(const QString &item) = 0;
    // Ends the conversation from our side; PeerClosed is not emitted for it.
    virtual void Close() = 0;

signals:
    // The GIS ended the conversation.
    void PeerClosed();
    // Our side closed the conversation because the GIS broke it (a malformed
    // or oversized frame): the program goes on without the link. The link
    // has already arranged for the user to be told, after the running command.
    void Broken();
};

// A link with nobody at the other end: every connect fails.
class NoGisLink : public GisLink {
    Q_OBJECT
public:
    bool Connect(const QString &, const QString &) override { return false; }
    bool Connected() const override { return false; }
    QString Request(const QString &) override { return {}; }
    void Close() override {}
};

// The reply to "SetLink" shows a living link when it has 8 characters or more.
inline bool LinkAlive(const QString &reply)
{
    return reply.size() >= 8;
}

// The link the program uses when the window is built without one.
std::unique_ptr<GisLink> MakeDefaultGisLink();

} // namespace geodesy
