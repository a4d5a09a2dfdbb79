#include "zemlar/gis_conversation.h"

#include "platform/command.h"
#include "platform/dde/client.h"
#include "platform/dde/wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace zemlar {
namespace {

QPointer<GisConversation> g_conversation;

} // namespace

GisConversation &GisConversation::Instance()
{
    if (!g_conversation) {
        // Lives with the application object: a host that ends it ends the
        // conversation too.
        g_conversation = new GisConversation;
        g_conversation->setParent(QCoreApplication::instance());
    }
    return *g_conversation;
}

GisConversation *GisConversation::Existing()
{
    return g_conversation.data();
}

GisConversation::GisConversation() : client_(new plat::dde::DdeClient(this))
{
    QObject::connect(client_, &plat::dde::DdeClient::Acknowledged, this,
                     [this](quint32 id, bool) { exchange_.Acknowledged(id); });
    // Nothing more will be answered over a conversation that has gone (unless
    // the news comes after a new one has started).
    const auto lost = [this] {
        if (!connecting_ && !client_->IsConnected())
            exchange_.LinkLost();
    };
    QObject::connect(client_, &plat::dde::DdeClient::Disconnected, this, lost);
    QObject::connect(client_, &plat::dde::DdeClient::Broken, this, lost);
    // What a command left with the GIS is given up when it returns, and the
    // next command waits for the GIS afresh.
    plat::AfterEachCommand(this, [this] { exchange_.CommandEnded(); });
}

GisConversation::~GisConversation() = default;

bool GisConversation::Open()
{
    // A GIS that hung up since the last window is seen to have first.
    if (client_->IsConnected())
        plat::dde::LetPendingThrough();
    if (client_->IsConnected())
        return true;
    exchange_.LinkLost();
    connecting_ = true;
    const bool ok = client_->Connect(QStringLiteral("MapInfo"), QStringLiteral("Zemlar.mbx"));
    connecting_ = false;
    return ok;
}

bool GisConversation::IsConnected() const
{
    return client_->IsConnected();
}

std::uint32_t GisConversation::Execute(const std::string &command)
{
    if (!client_->IsConnected())
        return 0;
    // A command the code page cannot carry is not sent.
    std::uint32_t id = 0;
    plat::RunSilently([&] { id = client_->Execute(QString::fromStdString(command)); });
    return id;
}

// The GIS answers through the exports, which run while this waits; a
// conversation that goes away answers nothing more.
void GisConversation::Wait(const std::function<bool()> &until)
{
    const QPointer<plat::dde::DdeClient> link(client_);
    plat::dde::WaitUntil([&] { return until() || !link || !link->IsConnected(); }, plat::dde::TimeoutMs());
}

void GisConversation::LetPendingThrough()
{
    plat::dde::LetPendingThrough();
}

void GisConversation::Later(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void GisConversation::AfterHandler(std::function<void()> action)
{
    RunAtLevel(QThread::currentThread()->loopLevel(), plat::dde::WaitDepth(),
               std::make_shared<std::function<void()>>(std::move(action)));
}

// Runs the action from an event loop no deeper than `level`, the one that
// ran the handler asking for it: a handler that runs a loop of its own
// (a GIS that waits inside its handler) has not returned while that runs.
// A wait of the window's own begun since is no such loop.
void GisConversation::RunAtLevel(int level, int waits, std::shared_ptr<std::function<void()>> action)
{
    QMetaObject::invokeMethod(this, [this, level, waits, action] {
        if (QThread::currentThread()->loopLevel() > level && plat::dde::WaitDepth() <= waits) {
            // Looked at again a moment later, without spinning meanwhile.
            QTimer::singleShot(5, this, [this, level, waits, action] { RunAtLevel(level, waits, action); });
            return;
        }
        (*action)();
    }, Qt::QueuedConnection);
}

void GisConversation::AfterLimit(std::function<void()> action)
{
    QTimer::singleShot(plat::dde::TimeoutMs(), this, std::move(action));
}

void GisConversation::StreamEnded()
{
    // "CloseGeo" has gone and no window sends any more.
    client_->Close();
}

} // namespace zemlar
