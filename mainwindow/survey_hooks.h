#pragma once
// The plan operations of the survey library as the main window calls them:
// fitting the view, ending the edit of the active object, deleting the ruler
// line, drawing one object, and the modal panel. Each is the one place that
// binds the window to the survey routine.
#include "survey/geo_object.h"

class QPainter;
class QString;
class QWidget;

namespace hooks {

// Fits the view to every point of ObjList (or to ActiveObj when it has
// points), leaving `margin` pixels free at the top (survey ZoomToAll and
// ZoomToActive on the program's drawing state). A window with no room below
// the margin keeps its view.
void ZoomToAll(DrawingState &d, int width, int height, int margin);
void ZoomToActive(DrawingState &d, int width, int height, int margin);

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
