/*
 * Passes the main window's plan operations on to the survey library's routines, adapting their
 * arguments to the window's calls.
 */
#include "survey_hooks.h"

#include "survey/geo_edit.h"
#include "survey/ui/panel_modal.h"
#include "survey/ui/plan_painter.h"

#include <QPainter>
#include <cmath>

namespace geodesy {

namespace hooks {

void FinishActiveObj(DrawingState &)
{
    ::FinishActiveObj();
}

void DeleteActiveRuler(DrawingState &d)
{
    d.DeleteObject(d.ActiveObj);
}

void DrawObject(QPainter &painter, TGeoObj &obj)
{
    // The object draws through a QtPlanPainter built over the caller's painter.
    QtPlanPainter canvas(painter);
    obj.Draw(&canvas);
}

bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption)
{
    return ::ShowPanelModal(panel, owner, caption, true);
}

} // namespace hooks

} // namespace geodesy
