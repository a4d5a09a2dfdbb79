// geodesy: the main survey program. Its one start-up input is the topic of the
// GIS program that started it (first command-line argument).
#include "mainwindow/geo_form.h"

#include "platform/fonts.h"
#include "platform/messages.h"

#include <QApplication>
#include <QPointer>

using namespace geodesy;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    plat::InstallQtRussian();
    plat::SetAppTitle(QStringLiteral("Zurazudu"));

    const QStringList args = QApplication::arguments();
    QPointer<TGeoForm> form = new TGeoForm(args.size() > 1 ? args.at(1) : QString());
    form->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever other window is open.
    QObject::connect(form.data(), &QObject::destroyed, &app, &QCoreApplication::quit);
    form->show();
    const int rc = QApplication::exec();
    delete form.data(); // still there when the loop ended some other way
    return rc;
}
