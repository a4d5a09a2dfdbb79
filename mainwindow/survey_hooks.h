#pragma once
// The plan operations of the survey library that the main window calls but
// that are not in survey/ yet: fitting the view, ending the edit of the active
// object, deleting the ruler line and drawing one object. Each is the one
// place to switch over to the survey routine once it exists; until then they
// do the least the window needs (fitting works in full, drawing draws nothing).
#include "survey/geo_object.h"

class QPainter;
class QString;
class QWidget;

namespace hooks {

// Fits the view to every point of ObjList (or, with `activeOnly`, to
// ActiveObj when it has points), leaving `margin` pixels free at the top.
// No points: scale 1.0 with the ground origin at the left edge under the margin.
void ZoomToAll(DrawingState &d, int width, int height, int margin);
void ZoomToActive(DrawingState &d, int width, int height, int margin);

// Ends the edit of ActiveObj (not yet: clears ActiveObj and the undo snapshots).
void FinishActiveObj(DrawingState &d);

// Removes the active ruler line.
void DeleteActiveRuler(DrawingState &d);

// Draws one object on the plan (not yet: nothing).
void DrawObject(QPainter &painter, TGeoObj &obj);

// Shows a hidden panel of `owner` as a small modal dialog with OK and Cancel
// below it; true when closed with OK. The panel goes back to its place hidden.
bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption);

} // namespace hooks
