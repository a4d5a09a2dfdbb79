#include "zemlar/zemlar_exports.h"
#include "zemlar.h"

#include "construction/digitise.h"
#include "zemlar/builder_window.h"
#include "zemlar/gis_conversation.h"
#include "zemlar/host_application.h"
#include "platform/command.h"
#include "platform/cp1251.h"
#include "platform/dde/wait.h"
#include "platform/messages.h"
#include "survey/angles.h"

#include <QPointer>

namespace zemlar {
namespace {

// The one construction window; cleared when the window is destroyed.
QPointer<TBuilder> g_window;

// Runs an export's work on the open window: errors end the call with the
// error box, and nothing else escapes into the caller. A step of a command
// waiting for the GIS looks again at what it waits for once the call has
// returned (or failed).
template <class Fn>
void OnWindow(Fn &&fn)
{
    TBuilder *w = g_window.data();
    if (!w)
        return;
    // Every call of the GIS is a sign of life, whatever it belongs to.
    w->Model().Exchange().CallCame();
    struct Wake {
        ~Wake() { plat::dde::WakeWaits(); }
    };
    try {
        plat::RunCommand([&] {
            Wake wake;
            fn(*w);
        }, w);
    } catch (...) {
    }
}

// The calls that still answer once the window has closed: from the stream
// it left, silently.
template <class Fn>
void OnStream(Fn &&fn)
{
    GisConversation *c = GisConversation::Existing();
    if (!c || !c->Exchange().EverAttached())
        return;
    c->Exchange().CallCame();
    plat::RunSilently([&] {
        struct Wake {
            ~Wake() { plat::dde::WakeWaits(); }
        } wake;
        fn(c->Exchange());
    });
}

std::string FromHost(const char *text)
{
    return text ? plat::Cp1251ToUtf8(text) : std::string();
}

} // namespace

TBuilder *BuilderWindow()
{
    return g_window.data();
}

} // namespace zemlar

using zemlar::OnWindow;
using zemlar::TBuilder;

void ApplayGeo(int32_t Mode, double *X, double *Y, int32_t Section, int32_t PointNo)
{
    if (!X || !Y)
        return;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { w.Model().ApplayGeo(Mode, *X, *Y, Section, PointNo); });
        return;
    }
    // The window has closed: a recalculation it gave still walks the tables.
    if (Mode == 3 || Mode == 4)
        zemlar::OnStream([&](construction::GisExchange &x) { x.TablePoint(Mode, *X, *Y, nullptr); });
}

double GetMK(void)
{
    double r = 0.0;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { r = w.Model().GetMK(); });
        return r;
    }
    zemlar::OnStream([&](construction::GisExchange &x) {
        if (const construction::RecalcCopy *c = x.KeyCall())
            r = c->Scale();
    });
    return r;
}

double GetAngle(double A, double B)
{
    double r = 0.0;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { r = w.Model().GetAngle(A, B); });
        return r;
    }
    zemlar::OnStream([&](construction::GisExchange &x) {
        if (A != 0.0 || B != 0.0)
            r = DirAngle(B, A);
        else if (const construction::RecalcCopy *c = x.KeyCall())
            r = c->Angle();
    });
    return r;
}

void GetNomer(int32_t Index, char *Buf)
{
    if (!Buf)
        return;
    Buf[0] = 0;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { w.Model().GetNomer(Index, Buf); });
        return;
    }
    // The window has closed: a send of it the GIS is still taking names its nodes.
    zemlar::OnStream([&](construction::GisExchange &x) {
        std::string_view name;
        if (x.NameFromSend(Index, name))
            construction::WriteName(name, Buf);
    });
}

void CyrcleObj(void)
{
    OnWindow([](TBuilder &w) { w.Model().CyrcleObj(); });
}

void TerminateObj(void)
{
    if (zemlar::BuilderWindow()) {
        OnWindow([](TBuilder &w) { w.Model().TerminateObj(); });
        return;
    }
    // A send of a closed window built: the GIS's next object still starts,
    // before "CloseGeo".
    zemlar::OnStream([](construction::GisExchange &x) {
        if (x.OwnerOfCall() != construction::CallOwner::None)
            x.Reply("NewObject");
    });
}

void CheckRaster(const char *Dir)
{
    if (!Dir)
        return;
    const std::string dir = zemlar::FromHost(Dir);
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { w.CheckRaster(dir); });
        return;
    }
    zemlar::OnStream([&](construction::GisExchange &x) {
        int result = 0;
        x.Raster(dir, 0, nullptr, {}, result);
    });
}

int32_t Raster(const char *FileName, int32_t Mode)
{
    if (!FileName)
        return 0;
    const std::string name = zemlar::FromHost(FileName);
    int32_t r = 0;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { r = w.Raster(name, Mode); });
        return r;
    }
    zemlar::OnStream([&](construction::GisExchange &x) {
        int result = 0;
        if (x.Raster(name, Mode, nullptr, {}, result))
            r = result;
    });
    return r;
}

void SetCoordSys(const char *CoordSys)
{
    if (!CoordSys)
        return;
    const std::string clause = zemlar::FromHost(CoordSys);
    OnWindow([&](TBuilder &w) { w.Model().SetCoordSys(clause); });
}

int32_t Peresec(double *X, double *Y, double *NX, double *NY, double *AX, double *AY, double *BX, double *BY,
                int32_t Kind)
{
    if (!X || !Y || !NX || !NY || !AX || !AY || !BX || !BY)
        return 0;
    int32_t r = 0;
    OnWindow([&](TBuilder &w) { r = construction::Peresec(w.Model(), *X, *Y, *NX, *NY, *AX, *AY, *BX, *BY, Kind); });
    return r;
}

void ApplayMap(double *X, double *Y, int32_t *Flag)
{
    if (!X || !Y || !Flag)
        return;
    if (zemlar::BuilderWindow()) {
        OnWindow([&](TBuilder &w) { w.Model().ApplayMap(*X, *Y, *Flag); });
        return;
    }
    // The window has closed: the GIS still takes what it was sent.
    zemlar::OnStream([&](construction::GisExchange &x) { x.Pull(*X, *Y, *Flag, nullptr); });
}

int16_t OpenZemlar(int32_t ParentWnd, const char *MapInfoDir, const char *AppDir)
{
    using zemlar::g_window;
    try {
        // A host that is a Qt program brings its application object; any
        // other host gets one made here, on this first call rather than when
        // the library is loaded: a host that never opens the window needs no
        // display, and the loader could not be told that there is none.
        if (!zemlar::EnsureApplication())
            return 0;
        // Qt's own dialogs in Russian, unless the host has a translation in place.
        plat::InstallQtRussian();
        if (TBuilder *w = g_window.data()) {
            w->show();
            w->raise();
            w->activateWindow();
            return 1;
        }
        auto *w = new TBuilder(nullptr);
        if (!w->Linked()) {
            delete w;
            return 0;
        }
        g_window = w;
        w->HelpDoc = QString::fromStdString(zemlar::FromHost(AppDir)) +
                     QStringLiteral("Документация/ТрасвелСтарый.doc");
        w->MapInfoDir = QString::fromStdString(zemlar::FromHost(MapInfoDir));
        w->ParentWnd = ParentWnd;
        int16_t result = 0;
        plat::RunCommand([&] {
            w->FormShow();
            result = 1;
        }, w);
        return result;
    } catch (...) {
        return 0;
    }
}
