#pragma once
// Server side of the link between programs: a service name, the topics it
// accepts, and items that peers poke and read. Handlers never run inside a
// socket notification: whole frames are queued and handled from the event
// loop, one frame per queued call, so a handler may itself send a request and
// wait; frames arriving meanwhile are handled from that wait.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace plat::dde {

class ServerConversation;

// The answer of a request or execute whose handler left it for later
// (DdeServer::AnswerLater). Copies share it: the first Reply or Acknowledge
// sends it, later ones do nothing, and so does one after the conversation
// has ended.
class LateAnswer {
public:
    // A request's reply: `text`, or with none the item's text.
    void Reply(const std::optional<QString> &text) const;
    // An execute's acknowledgement: whether it was handled.
    void Acknowledge(bool handled) const;

private:
    friend class ServerConversation;
    std::shared_ptr<std::function<void(const std::optional<QString> &, bool)>> send_;
};

class DdeServer : public QObject {
    Q_OBJECT
public:
    explicit DdeServer(const QString &service, QObject *parent = nullptr);
    ~DdeServer() override;

    // Starts listening. False when the service name is unusable, the socket
    // folder is unsafe, or another live server already serves the name;
    // ErrorText() then says why (for logs, not for users). Once listening the
    // server keeps its socket until it is destroyed: connections it cannot
    // take (the process is out of descriptors) are hung up on at once.
    bool Register();
    bool IsRegistered() const;
    QString ErrorText() const { return error_; }
    QString Service() const { return service_; }

    // Topics the server accepts; a client naming another topic is refused.
    void AddTopic(const QString &topic);

    // A request answers with the handler's text; when there is no handler or
    // it gives nothing, with the item's text (empty when never set).
    using RequestHandler = std::function<std::optional<QString>(const QString &topic, const QString &item)>;
    // An execute is acknowledged when the handler returns: handled when it
    // returns true. Without a handler every execute is refused.
    using ExecuteHandler = std::function<bool(const QString &topic, const QString &command)>;
    // A poke first stores the text as the item's text, then runs the handler.
    using PokeHandler = std::function<void(const QString &topic, const QString &item, const QString &text)>;
    void OnRequest(RequestHandler handler) { onRequest_ = std::move(handler); }
    void OnExecute(ExecuteHandler handler) { onExecute_ = std::move(handler); }
    void OnPoke(PokeHandler handler) { onPoke_ = std::move(handler); }
    // Called by a request or execute handler: its frame is not answered when
    // the handler returns (what it returns is then ignored) but through the
    // LateAnswer, from wherever the event loop runs that. Later frames of the
    // conversation are handled meanwhile, as during a handler's wait. Outside
    // a request or execute handler it gives an answer that sends nothing.
    LateAnswer AnswerLater();

    // Item texts per topic.
    void SetItem(const QString &topic, const QString &item, const QString &text);
    QString Item(const QString &topic, const QString &item) const;

    int ConversationCount() const;
    // Hangs up every conversation.
    void CloseAll();

signals:
    // Queued, like the client's Disconnected.
    void ConversationOpened(const QString &topic);
    void ConversationClosed(const QString &topic);

private:
    friend class ServerConversation;
    void Accept();
    bool DropOne();
    void Remove(ServerConversation *conversation);

    QString service_;
    QString path_;
    QString error_;
    int listener_ = -1;
    // Kept open so that one connection can still be taken and dropped when
    // the process has run out of descriptors.
    int reserve_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    unsigned long long device_ = 0, inode_ = 0; // of our socket file
    QSet<QString> topics_;
    QHash<QString, QHash<QString, QString>> items_;
    RequestHandler onRequest_;
    ExecuteHandler onExecute_;
    PokeHandler onPoke_;
    std::list<ServerConversation *> conversations_;
    // The frame whose handler runs now (the innermost, when one runs inside
    // another's wait); AnswerLater takes its answer out of its hands.
    std::function<LateAnswer()> running_;
};

} // namespace plat::dde
