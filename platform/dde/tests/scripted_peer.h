#pragma once
// A service for link tests that speaks the wire format by hand, in the test's
// own process: it counts connections, accepts every Hello, answers requests
// from a table, and can answer with any bytes at all (a broken frame) or hang
// up. Served by the event loop, so a client's wait in the same process lets
// it answer.
#include "platform/dde/frame.h"
#include "platform/dde/socket_dir.h"

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace plat::dde::testing {

class ScriptedPeer : public QObject {
public:
    // What the peer does with a request for an item.
    struct Answer {
        QByteArray reply;      // the Reply's data
        QByteArray raw;        // when not empty: these bytes instead of a Reply
        bool hangUp = false;   // close the conversation instead of answering
    };

    int connections = 0;       // every connection taken, with or without Hello
    QStringList requests;      // the items asked, in order
    QHash<QByteArray, Answer> answers;
    // False: executes and pokes are never acknowledged, as by a peer that has
    // stopped answering.
    bool acknowledges = true;
    // Runs for every item once it is recorded, before any answer.
    std::function<void(const QByteArray &item)> onItem;

    // Starts listening for `service` in the socket folder of the test.
    bool Listen(const QString &service)
    {
        const std::string dir = SocketDir();
        if (!PrepareSocketDir(dir))
            return false;
        const QString path = QString::fromStdString(SocketPath(dir, service.toStdString()));
        QLocalServer::removeServer(path);
        connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = server_.nextPendingConnection()) {
                ++connections;
                auto c = std::make_unique<Conversation>();
                c->socket = s;
                Conversation *raw = c.get();
                connect(s, &QLocalSocket::readyRead, this, [this, raw] { Read(*raw); });
                conversations_.push_back(std::move(c));
            }
        });
        return server_.listen(path);
    }
    void Stop() { server_.close(); }

    // The conversations still open.
    int Open() const
    {
        int n = 0;
        for (const auto &c : conversations_)
            n += c->socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
        return n;
    }

    // Bytes of one frame as this peer would send it.
    static QByteArray Encoded(const Frame &frame)
    {
        std::string out;
        EncodeFrame(frame, out);
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }

private:
    struct Conversation {
        QLocalSocket *socket = nullptr;
        FrameDecoder decoder;
    };

    void Read(Conversation &c)
    {
        const QByteArray bytes = c.socket->readAll();
        c.decoder.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        Frame f;
        while (c.decoder.Next(f) == FrameDecoder::Status::Ready) {
            if (f.type == FrameType::Hello) {
                c.socket->write(Encoded({FrameType::Accept, 0, {}}));
                continue;
            }
            const QByteArray item(f.fields[0].data(), static_cast<qsizetype>(f.fields[0].size()));
            requests << QString::fromLatin1(item);
            if (onItem)
                onItem(item);
            if (!acknowledges && f.type != FrameType::Request)
                continue;
            const Answer a = answers.value(item);
            if (a.hangUp) {
                c.socket->disconnectFromServer();
                return;
            }
            if (!a.raw.isEmpty()) {
                c.socket->write(a.raw);
                continue;
            }
            if (f.type == FrameType::Request)
                c.socket->write(Encoded({FrameType::Reply, f.id, {a.reply.toStdString()}}));
            else
                c.socket->write(Encoded({FrameType::Ack, f.id, {std::string(1, '\1')}}));
        }
    }

    QLocalServer server_;
    std::vector<std::unique_ptr<Conversation>> conversations_;
};

} // namespace plat::dde::testing
