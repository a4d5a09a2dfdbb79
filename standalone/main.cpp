// Zemlar: the stand-alone construction program. Its one start-up input is
// the topic under which the GIS's program that started it answers.
#include "standalone/builder_form.h"
#include "standalone/cpl_applet.h"

#include "platform/fonts.h"
#include "platform/messages.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    plat::InstallQtRussian();
    // No title of its own: message boxes carry the program's name.
    plat::SetAppTitle(QStringLiteral("Zemlar"));
    zemlar_program::CreateAppletList();

    const QStringList args = QApplication::arguments();
    QPointer<zemlar_program::TBuilder> builder = new zemlar_program::TBuilder(args.size() > 1 ? args.at(1) : QString());
    builder->setAttribute(Qt::WA_DeleteOnClose);
    builder->show();
    const int rc = QApplication::exec();
    delete builder.data();
    zemlar_program::FreeAppletList();
    return rc;
}
