#pragma once
// The construction library's one conversation with the GIS ("MapInfo",
// topic "Zemlar.mbx") and the stream of executes that goes over it. Both
// outlive the construction window: what the user sent before closing it
// still reaches the GIS, then "CloseGeo", and only then does the
// conversation close. A window opened meanwhile sends after that
// "CloseGeo", on the same conversation.
#include "construction/gis_exchange.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace plat::dde {
class DdeClient;
}

namespace zemlar {

class GisConversation final : public QObject, public construction::GisLink {
public:
    // The library's conversation, made on first use (an application object
    // must exist by then).
    static GisConversation &Instance();
    // The conversation, if one was made.
    static GisConversation *Existing();

    // Connects unless the conversation is still open; false when the GIS
    // cannot be reached.
    bool Open();
    bool IsConnected() const;
    plat::dde::DdeClient *Client() const { return client_; }
    construction::GisExchange &Exchange() { return exchange_; }

    // construction::GisLink
    std::uint32_t Execute(const std::string &command) override;
    void Wait(const std::function<bool()> &until) override;
    void LetPendingThrough() override;
    void Later(std::function<void()> action) override;
    void AfterHandler(std::function<void()> action) override;
    void AfterLimit(std::function<void()> action) override;
    void StreamEnded() override;

private:
    GisConversation();
    ~GisConversation() override;
    void RunAtLevel(int level, int waits, std::shared_ptr<std::function<void()>> action);

    plat::dde::DdeClient *client_ = nullptr;
    bool connecting_ = false;
    construction::GisExchange exchange_{*this};
};

} // namespace zemlar
