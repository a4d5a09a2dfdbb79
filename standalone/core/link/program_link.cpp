/*
 * Carries both sides of the program's link with the GIS. GisExchange wraps one client
 * conversation: Open connects, Request returns the reply cut at its first zero byte, and Deliver
 * only reports whether an answer came. StartMapInfoLink asks for the window handle, then the
 * folder, then loads the zone list. ProgramServer publishes its item and turns each poke into
 * Windows-1251 bytes. It holds back grid-changing pokes while a command runs, and writes a pair's
 * answer back into the item.
 */
#include "program_link.h"

#include "platform/command.h"
#include "platform/dde/client.h"
#include "platform/dde/server.h"
#include "platform/qt_text.h"
#include "standalone/core/program_numbers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace standalone {

GisExchange::GisExchange() : client_(std::make_unique<plat::dde::DdeClient>()) {}

GisExchange::~GisExchange() = default;

std::unique_ptr<GisExchange> GisExchange::Open(const QString &topic)
{
    std::unique_ptr<GisExchange> e(new GisExchange);
    if (!e->client_->Connect(QStringLiteral("MapInfo"), topic))
        return nullptr;
    return e;
}

std::string GisExchange::Request(const std::string &text)
{
    QByteArray reply = client_->RequestBytes(QByteArray(text.data(), qsizetype(text.size())));
    // Anything from the first zero byte on is dropped, so a terminator never reaches the parsers;
    // a reply without one is kept whole.
    const qsizetype zero = reply.indexOf('\0');
    if (zero >= 0)
        reply.truncate(zero);
    return reply.toStdString();
}

bool GisExchange::Deliver(const std::string &text)
{
    return client_->RequestReply(QByteArray(text.data(), qsizetype(text.size()))).has_value();
}

void GisExchange::Close()
{
    client_->Close();
}

bool StartMapInfoLink(GisExchange &exchange, ProgramSystems &systems, StartLink &link)
{
    const long long wnd = ParseMapinfoWndReply(exchange.Request(kRequestMapinfoWnd));
    if (wnd == 0)
        return false;
    const std::optional<std::string> dir = ParseSetLinkReply(exchange.Request(kRequestSetLink));
    if (!dir)
        return false;
    // The link is written only after both replies have parsed. The result of LoadZoneList is
    // ignored, so a projection file that cannot be opened still counts as a successful start.
    link.MapInfoWnd = wnd;
    link.MapInfoDir = *dir;
    LoadZoneList(systems, link.MapInfoDir);
    return true;
}

// ---------------------------------------------------------------- server

ProgramServer::ProgramServer(PokeTarget &target, const QString &service, QObject *parent)
    : QObject(parent), target_(target),
      server_(std::make_unique<plat::dde::DdeServer>(service.isEmpty() ? ProgramServiceName() : service))
{
    server_->AddTopic(QString::fromLatin1(kServerTopic));
    server_->SetItem(QString::fromLatin1(kServerTopic), QString::fromLatin1(kServerItem),
                     QString::fromLatin1(kServerItemInitial));
    server_->OnPoke([this](const QString &topic, const QString &item, const QString &text) {
        if (topic == QLatin1String(kServerTopic) && item == QLatin1String(kServerItem))
            Poked(text);
    });
}

ProgramServer::~ProgramServer() = default;

QString ProgramServer::ProgramServiceName()
{
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The name up to its first ".", e.g. "prog.exe" gives "prog".
    return file.section(QLatin1Char('.'), 0, 0);
}

bool ProgramServer::Register()
{
    return server_->Register();
}

QString ProgramServer::Service() const
{
    return server_->Service();
}

QString ProgramServer::ItemText() const
{
    return server_->Item(QString::fromLatin1(kServerTopic), QString::fromLatin1(kServerItem));
}

void ProgramServer::Poked(const QString &text)
{
    std::string poked;
    try {
        const QByteArray bytes = plat::ToCp1251(text);
        poked = bytes.toStdString();
    } catch (...) {
        return; // a text the code page cannot hold is no text of the GIS
    }
    // Pokes that change the grid wait until the running command has returned;
    // pairs and captions are answered at once.
    if (plat::CommandDepth() > 0 && PokeWaitsForCommand(poked, target_.BuildChecked())) {
        // The window may be destroyed before the idle call runs; the QPointer then turns the
        // deferred run into nothing. The text is captured by value because the caller's string is
        // gone by then.
        QPointer<ProgramServer> self(this);
        plat::WhenIdle([self, poked] {
            if (self)
                self->Run(poked);
        });
        return;
    }
    Run(poked);
}

void ProgramServer::Run(const std::string &poked)
{
    std::optional<std::string> answer;
    plat::RunCommand([&] { answer = HandlePoke(target_, poked, LocaleSeparator()); });
    // HandlePoke gives an answer only for a pair; it goes back from Windows-1251 into the item,
    // where the GIS reads it.
    if (answer)
        server_->SetItem(QString::fromLatin1(kServerTopic), QString::fromLatin1(kServerItem),
                         plat::FromCp1251(QByteArray(answer->data(), qsizetype(answer->size()))));
}

} // namespace standalone
