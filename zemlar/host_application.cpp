#include "zemlar/host_application.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QList>
#include <clocale>
#include <dlfcn.h>
#include <string>

namespace zemlar {
namespace {

// Asks the display server through the client library that Qt's platform
// itself connects with. The library stays loaded: the platform loads it again.
bool XServerAnswers()
{
    void *lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(lib, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(lib, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return false;
    // Without a server the result is a connection in error, which
    // xcb_disconnect leaves alone.
    void *connection = connect(nullptr, nullptr);
    const bool answers = connection && hasError(connection) == 0;
    disconnect(connection);
    return answers;
}

bool WaylandAnswers()
{
    // A socket handed over by the compositor can be taken once only: it is
    // left for the platform.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    void *lib = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    using Connect = void *(*)(const char *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(lib, "wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "wl_display_disconnect"));
    if (!connect || !disconnect)
        return false;
    void *display = connect(nullptr);
    if (!display)
        return false;
    disconnect(display);
    return true;
}

// Qt's Wayland platforms come in a package of their own; without the plugin
// the platform cannot start, however well the compositor answers.
bool PlatformPluginPresent(const QString &file)
{
    QStringList folders{qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"),
                        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")};
    for (const QString &root : qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts))
        folders << root + QStringLiteral("/platforms");
    for (const QString &folder : folders)
        if (!folder.isEmpty() && QFileInfo::exists(folder + '/' + file))
            return true;
    return false;
}

// Whether Qt's platform `name` (without its options) can start here. The
// offscreen and minimal platforms draw into memory: for them a display is
// always there. A platform this library does not know is not started.
bool PlatformStarts(const QByteArray &name)
{
    if (name == "offscreen" || name == "minimal")
        return true;
    if (name == "xcb")
        return XServerAnswers();
    if (name == "wayland")
        return PlatformPluginPresent(QStringLiteral("libqwayland-generic.so")) && WaylandAnswers();
    if (name == "wayland-egl")
        return PlatformPluginPresent(QStringLiteral("libqwayland-egl.so")) && WaylandAnswers();
    return false;
}

// The platforms Qt tries, in its order: those QT_QPA_PLATFORM names, else the
// desktop session's and then X.
QList<QByteArray> PlatformCandidates()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.split(';');
    QList<QByteArray> names;
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        names << "wayland";
    names << "xcb";
    return names;
}

bool DisplayAvailable()
{
    for (QByteArray candidate : PlatformCandidates()) {
        if (const qsizetype options = candidate.indexOf(':'); options >= 0)
            candidate.truncate(options);
        if (PlatformStarts(candidate.trimmed()))
            return true;
    }
    return false;
}

} // namespace

bool EnsureApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return qobject_cast<QApplication *>(app) != nullptr;
    if (!DisplayAvailable())
        return false;
    // The object keeps the arguments' addresses for its life, which is the
    // process's: it is never destroyed, as the host never knows of it.
    static int argc = 1;
    static char name[] = "zemlar";
    static char *argv[] = {name, nullptr};
    // Qt takes the user's locale for the whole process; the host keeps its own.
    const std::string hostLocale = std::setlocale(LC_ALL, nullptr);
    static QApplication *const app = new QApplication(argc, argv);
    std::setlocale(LC_ALL, hostLocale.c_str());
    // Closing the window ends nothing of the host's: a later OpenZemlar opens
    // it again on the same object.
    app->setQuitOnLastWindowClosed(false);
    plat::InstallFontSubstitutions();
    return app != nullptr;
}

} // namespace zemlar
