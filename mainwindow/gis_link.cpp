#include "gis_link.h"

#include "platform/command.h"
#include "platform/dde/client.h"
#include "platform/messages.h"

#include <QApplication>

namespace geodesy {

namespace {

// The conversation over the program's link (platform/dde): it starts the GIS
// when nothing serves it yet, waits with user input held back, and reports
// the GIS hanging up from the event loop, after the wait it ended. A
// conversation the GIS broke is only reported: the drawing stays open.
class DdeGisLink : public GisLink {
public:
    DdeGisLink()
    {
        connect(&client_, &plat::dde::DdeClient::Disconnected, this, &GisLink::PeerClosed);
        connect(&client_, &plat::dde::DdeClient::Broken, this, [this] {
            plat::WhenIdle([] { plat::ShowError(QStringLiteral("Связь с MapInfo прервана"), QApplication::activeWindow()); });
            emit Broken();
        });
    }
    bool Connect(const QString &service, const QString &topic) override { return client_.Connect(service, topic); }
    bool Connected() const override { return client_.IsConnected(); }
    QString Request(const QString &item) override { return client_.Request(item); }
    void Close() override { client_.Close(); }

private:
    plat::dde::DdeClient client_;
};

} // namespace

std::unique_ptr<GisLink> MakeDefaultGisLink()
{
    return std::make_unique<DdeGisLink>();
}

} // namespace geodesy
