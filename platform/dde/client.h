#pragma once
// Client side of the link between programs: one conversation with a service
// under a topic. Requests wait for their reply in a nested event loop (see
// wait.h); a missing reply, a closed conversation or the time limit give an
// empty text. Texts travel as Windows-1251 bytes; the QString forms convert
// at this edge.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace plat::dde {

class Link;
enum class CloseReason;
struct Frame;

class DdeClient : public QObject {
    Q_OBJECT
public:
    explicit DdeClient(QObject *parent = nullptr);
    ~DdeClient() override;

    // Drops any open conversation, then connects to `service` under `topic`.
    // When nothing listens for the service, starts the program named like it
    // (looked up on PATH, the topic as its one argument) and waits up to the
    // time limit for the service to appear. The one connection that succeeds
    // carries the conversation: the server sees no other. False on any
    // failure, including a topic the server refuses.
    bool Connect(const QString &service, const QString &topic);
    // Whether Connect may start the service's program (on by default).
    void SetStartsProgram(bool starts) { startsProgram_ = starts; }

    bool IsConnected() const;
    QString Service() const { return service_; }
    QString Topic() const { return topic_; }

    // Closes the conversation from this side; Disconnected is not emitted.
    void Close();

    // Sends the item and waits for the reply (time limit: TimeoutMs()).
    // RequestBytes gives the reply as sent; Request gives the text up to its
    // first zero byte. An item Windows-1251 cannot hold throws GeoError.
    QByteArray RequestBytes(const QByteArray &item);
    // The same, but nothing at all when no Reply came (time-out or a closed
    // conversation), so that a caller can tell that from an empty reply.
    std::optional<QByteArray> RequestReply(const QByteArray &item);
    QString Request(const QString &item);

    // Sends a command and returns at once: its id, or 0 when not sent.
    std::uint32_t ExecuteBytes(const QByteArray &command);
    std::uint32_t Execute(const QString &command);
    // How a wait for the acknowledgement of an execute or poke ended.
    enum class Ack {
        Handled,    // the server handled it
        Refused,    // the server answered that it did not
        Unanswered, // no answer: the time ran out, the conversation closed or nothing was sent
    };
    // Waits for the acknowledgement of the execute or poke `id`; with
    // `answered`, also until that holds (the server's answer by other means,
    // such as its calls into this process), which counts as Handled. Only the
    // acknowledgement with this id ends the wait: a late one of an earlier
    // command is not taken for it.
    Ack AwaitAck(std::uint32_t id, const std::function<bool()> &answered = {});
    // How many acknowledgements this client has received, late ones included
    // (those of executes whose waits had ended).
    std::uint64_t AcksReceived() const { return acksReceived_; }
    // Waits for the acknowledgement of the execute or poke `id`: true when the
    // server handled it, false when it did not, the conversation closed or
    // the time ran out.
    bool WaitForAck(std::uint32_t id) { return AwaitAck(id) == Ack::Handled; }
    bool ExecuteAndWait(const QString &command);

    // Sends a text into the server's item; returns its id (0: not sent).
    std::uint32_t PokeBytes(const QByteArray &item, const QByteArray &data);
    std::uint32_t Poke(const QString &item, const QString &text);

signals:
    // An acknowledgement came, for any execute or poke of this client (late
    // ones included), as it is read.
    void Acknowledged(quint32 id, bool handled);
    // The server ended the conversation. Queued: it arrives from the event
    // loop after any wait it ended has returned.
    void Disconnected();
    // This side closed the conversation because the server broke it: a
    // malformed or oversized frame, a frame a server never sends, or more
    // left unread than kMaxUnsent. Queued like Disconnected.
    void Broken();

private:
    bool Greet(int descriptor, const QByteArray &service, const QByteArray &topic);
    bool StartProgram(const QString &service, const QString &topic);
    void OnFrame(Frame &&frame);
    void OnClosed(CloseReason reason);
    std::uint32_t Send(int type, const QByteArray &a, const QByteArray *b);

    std::unique_ptr<Link> link_;
    QString service_;
    QString topic_;
    bool startsProgram_ = true;
    bool accepted_ = false;
    int handshake_ = 0; // 0 waiting, 1 accepted, -1 refused
    std::uint32_t nextId_ = 0;
    std::uint64_t generation_ = 0;
    std::set<std::uint32_t> awaitingReply_;
    std::map<std::uint32_t, QByteArray> replies_;
    std::map<std::uint32_t, int> acks_; // id -> -1 pending, 0 not handled, 1 handled
    std::uint64_t acksReceived_ = 0;
};

} // namespace plat::dde
