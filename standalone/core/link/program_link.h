#pragma once
// The construction program's link with the GIS. As a client it talks to the
// service "MapInfo" under the topic it was started with; every exchange
// opens a conversation of its own, so an exchange that starts while another
// waits (a poke handled during a request) never closes the other's
// conversation. As a server it offers the item "DdeItemName" under the topic
// "DdeBuilder" of a service named after the program file.
#include "standalone/core/gis_texts.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>

namespace plat::dde {
class DdeClient;
class DdeServer;
}

namespace standalone {

// One exchange with the GIS: connected by Open, closed when destroyed.
class GisExchange {
public:
    // Connects to "MapInfo" under `topic` (the platform starts the GIS when
    // nothing listens); nullptr when that fails.
    static std::unique_ptr<GisExchange> Open(const QString &topic);
    ~GisExchange();

    // Sends the request (Windows-1251 bytes) and gives the reply up to its
    // first zero byte; empty when there is none within the time limit.
    std::string Request(const std::string &text);
    // Sends a request whose reply is not read; true when the GIS answered it
    // (an empty reply counts), false on a time-out or a closed conversation.
    bool Deliver(const std::string &text);
    void Close();

private:
    GisExchange();
    std::unique_ptr<plat::dde::DdeClient> client_;
};

// What the start-up link learnt.
struct StartLink {
    long long MapInfoWnd = 0;
    std::string MapInfoDir; // UTF-8
};
// "MapinfoWnd", "SetLink" and the zone list, on a connected exchange; false
// when either reply is missing or wrong (nothing is changed then).
bool StartMapInfoLink(GisExchange &exchange, ProgramSystems &systems, StartLink &link);

// The program's server.
class ProgramServer : public QObject {
    Q_OBJECT
public:
    // `service` empty: the program file's name up to its first ".".
    explicit ProgramServer(PokeTarget &target, const QString &service = {}, QObject *parent = nullptr);
    ~ProgramServer() override;

    static QString ProgramServiceName();

    // Starts listening; false when the service cannot be registered.
    bool Register();
    QString Service() const;
    // The item's text (UTF-8 from Windows-1251): the last poke or answer.
    QString ItemText() const;

private:
    void Poked(const QString &text);
    void Run(const std::string &poked);

    PokeTarget &target_;
    std::unique_ptr<plat::dde::DdeServer> server_;
};

} // namespace standalone
