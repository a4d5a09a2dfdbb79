// gis-standin: plays the GIS over the link for tests and demonstrations.
#include "standin.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <memory>
#include <cstdio>

int main(int argc, char **argv)
{
    // Host mode loads a library with windows: the application object must be
    // the widget one, made before the library is loaded.
    bool host = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--host") == 0)
            host = true;
    std::unique_ptr<QCoreApplication> appHolder(host ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication &app = *appHolder;
    QStringList args = app.arguments();
    args.removeFirst();

    standin::Options options;
    QString error;
    if (!standin::ParseArguments(args, options, error)) {
        std::fprintf(stderr, "gis-standin: %s\n", error.toUtf8().constData());
        return 2;
    }
    if (options.help) {
        std::fputs(standin::HelpText().toUtf8().constData(), stdout);
        return 0;
    }
    standin::Standin standin(options);
    if (!standin.Start(error) || !standin.StartHost(error)) {
        std::fprintf(stderr, "gis-standin: %s\n", error.toUtf8().constData());
        return 2;
    }
    return app.exec();
}
