// gis-standin: plays the GIS over the link for tests and demonstrations.
#include "standin.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    if (!standin.Start(error)) {
        std::fprintf(stderr, "gis-standin: %s\n", error.toUtf8().constData());
        return 2;
    }
    return app.exec();
}
