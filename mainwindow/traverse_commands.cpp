#include "traverse_commands.h"

#include "browser.h"
#include "catalogue_source.h"
#include "geo_commands.h"
#include "geo_form.h"
#include "survey_hooks.h"

#include "platform/messages.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The word processor of the last print command: kept so that its document
// stays open for the user.
std::unique_ptr<plat::WordBasic> &WordApp()
{
    static std::unique_ptr<plat::WordBasic> word;
    return word;
}

} // namespace

void SBBrowserClick(TGeoForm &form)
{
    SBBrowserClick(static_cast<QWidget *>(&form));
}

void MNPoligonClick(TGeoForm &)
{
    SolvePolygons();
}

void MNHodClick(TGeoForm &)
{
    SolveOpenTraverses();
}

void MNChangeXYClick(TGeoForm &form)
{
    form.LBChangeX->setText(QStringLiteral("X"));
    form.LBChangeY->setText(QStringLiteral("Y"));
    if (!hooks::ShowPanelModal(form.PNChangeXY, &form, QStringLiteral("Изменить")))
        return;
    ShiftCoordinates(form.EDChangeX->text().toStdString(), form.EDChangeY->text().toStdString(),
                     [&form] { return plat::AskYesNo(QStringLiteral("Изменить все объекты?"), &form); });
}

void MNPrintClick(TGeoForm &form)
{
    PrintSelected(WordApp(), [&form] { ShowCataloguePreview(&form); });
}
