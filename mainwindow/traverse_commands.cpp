#include "traverse_commands.h"

#include "browser.h"
#include "catalogue_source.h"
#include "geo_commands.h"
#include "geo_form.h"
#include "survey_hooks.h"

#include "platform/messages.h"

#include <QLabel>
#include <QLineEdit>

void SBBrowserClick(TGeoForm &form)
{
    if (TBrowser *table = SBBrowserClick(static_cast<QWidget *>(&form)))
        form.BrowserForm = table;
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
    PrintSelected(form.WordApp, [&form] { ShowCataloguePreview(&form); });
}
