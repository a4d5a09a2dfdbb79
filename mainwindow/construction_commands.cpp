/*
 * Dispatches the construction menu's handlers to survey routines. The inaccessible-distance and
 * resection items hand their solver to SolveActive. The construction items call their builders,
 * and some then switch to the select tool.
 */
#include "construction_commands.h"

#include "geo_commands.h"
#include "geo_form.h"
#include "plan_canvas.h"

#include "shared_windows/otvod_form.h"
#include "survey/plan_constructions.h"
#include "survey/resection.h"
#include "survey/triangles.h"

#include "platform/geo_error.h"

namespace geodesy {

void N1Click(TGeoForm &)
{
    SolveActive(SolveInaccessibleByAngle);
}

void N2Click(TGeoForm &)
{
    SolveActive(SolveInaccessibleByAngles);
}

void MNPotenotClick(TGeoForm &)
{
    SolveActive(SolveResection);
}

void MNPolyTriangleClick(TGeoForm &form)
{
    BuildTriangleChain();
    // The chain is wholly selected: the select tool shows it.
    form.SBSelectButtonClick();
    form.Canvas()->setCursor(Qt::ArrowCursor);
}

void MNProjectClick(TGeoForm &form)
{
    // The select tool is chosen only when the plots were built.
    if (BuildRectangularPlots())
        form.SBSelectButtonClick();
}

void MNRectangleClick(TGeoForm &)
{
    SquareRectangle();
}

void MNBuildClick(TGeoForm &)
{
    AssembleObjects();
}

void MNOtvodClick(TGeoForm &form)
{
    if (!Drawing().ActiveObj)
        throw plat::GeoError("Нет активного объекта");
    bool built = false;
    {
        // The dialog lives in its own scope, so it is destroyed before the plan is repainted.
        TOtvod dialog(OtvodRecordSizeMain);
        built = dialog.exec() == QDialog::Accepted;
    }
    if (built)
        form.InvalidatePoint(nullptr);
}

} // namespace geodesy
