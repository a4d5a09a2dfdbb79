#pragma once
// The plan operations of the survey library as the main window calls them:
// ending the edit of the active object, deleting the ruler line, drawing one
// object, and the modal panel. Each is the one place that binds the window to
// the survey routine. (The view is fitted by ZoomToAll and ZoomToActive of
// survey/geo_edit.h, which ask the window for its size.)
#include "survey/geo_object.h"

class QPainter;
class QString;
class QWidget;

namespace geodesy {

namespace hooks {

// Ends the edit of ActiveObj (survey FinishActiveObj).
void FinishActiveObj(DrawingState &d);

// Removes the active ruler line.
void DeleteActiveRuler(DrawingState &d);

// Draws one object on the plan with the painter's font, labels in PassiveColor.
void DrawObject(QPainter &painter, TGeoObj &obj);

// Shows a hidden panel of `owner` as a small modal dialog with the glyph OK
// and Cancel buttons below it (ShowPanelModal of survey/ui); true when closed
// with OK. The panel goes back to its parent hidden.
bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption);

} // namespace hooks

} // namespace geodesy
