/*
 * Connects the main window's menu and button handlers to traverse solving, coordinate shifting,
 * printing and the point table. Each "&Расчитать как ..." handler ignores the window and passes
 * its TraverseItem kind to SolveSelected, which works on the current selection. The table, shift
 * and print handlers use the window as the parent or owner of the table, the prompts and the
 * preview.
 */
#include "traverse_commands.h"

#include "browser.h"
#include "catalogue_source.h"
#include "geo_commands.h"
#include "geo_form.h"

#include "platform/messages.h"

namespace geodesy {

void SBBrowserClick(TGeoForm &form)
{
    // The form takes the table only when the QWidget overload returns one; a null result leaves
    // the form's browser unchanged.
    if (TBrowser *table = SBBrowserClick(static_cast<QWidget *>(&form)))
        form.SetBrowserForm(table);
}

void MNPoligonClick(TGeoForm &)
{
    SolveSelected(TraverseItem::Polygon);
}

void MNHodClick(TGeoForm &)
{
    SolveSelected(TraverseItem::OpenTraverse);
}

void MNInsClick(TGeoForm &)
{
    SolveSelected(TraverseItem::Insertion);
}

void MNZasClick(TGeoForm &)
{
    SolveSelected(TraverseItem::Polar);
}

void MNVisClick(TGeoForm &)
{
    SolveSelected(TraverseItem::Hanging);
}

void MNKoorClick(TGeoForm &)
{
    SolveSelected(TraverseItem::CoordinateTie);
}

void MNOgzClick(TGeoForm &)
{
    SolveSelected(TraverseItem::InverseProblem);
}

void MNAzimutClick(TGeoForm &)
{
    SolveSelected(TraverseItem::ByAzimuths);
}

void MNChangeXYClick(TGeoForm &form)
{
    QString dX, dY;
    // A refused or dismissed shift prompt ends the command before any coordinate is changed.
    if (!form.AskCoordinateShift(dX, dY))
        return;
    // The yes/no question is a callback, so ShiftCoordinates decides whether and when it is asked.
    ShiftCoordinates(dX.toStdString(), dY.toStdString(),
                     [&form] { return plat::AskYesNoOrDismiss(QStringLiteral("Изменить все объекты?"), &form); });
}

void MNPrintClick(TGeoForm &form)
{
    PrintSelected(form.WordApp, [&form] { ShowCataloguePreview(&form); });
}

} // namespace geodesy
