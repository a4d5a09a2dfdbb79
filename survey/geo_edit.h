#pragma once
// Editing on the plan: the hit test, the edited object, the view fit. The
// operations of single objects are members of TGeoObj (geo_object.h).
#include "geo_object.h"

// Hit types of FindObjectAt: Shift finds objects, Alt points, Ctrl segments.
enum : int {
    htObject = 1,
    htPoint = 2,
    htSegment = 4,
};

// The object at a client position, or nullptr; sets HitIndex to the row hit
// (the first row of a segment). With afterActive the search goes on after
// ActiveObj (objects) or after its row HitIndex (points, segments). With
// doSelect the hit is selected: the whole object (State 3), the point's
// selection flipped (State 1), or the segment's ends by the toggle rule (State 2).
TGeoObj *FindObjectAt(int screenX, int screenY, int hitType, bool afterActive, bool doSelect);

// New Selected values of a segment's ends P and Q when it is toggled.
void ToggleSegmentEnds(uint8_t &p, uint8_t &q);

// Makes the current object passive and starts a new edited one (State 255).
void NewActiveObj();

// Ends editing of ActiveObj: decides Closed (a last point repeating the first
// is dropped and closes the outline), destroys an object without points,
// makes it passive, and frees the undo snapshots.
void FinishActiveObj();

// Appends to ActiveObj the intersection of the line from its last point
// through (X2, Y2) (or, with `perpendicular`, the perpendicular from its last
// point) with the picked segment (X3, Y3)-(X4, Y4); unless the main window's
// "Искать везде" is ticked the point must lie on the segment. When the
// segment belongs to segObj (its first row in HitIndex) the point is inserted
// there too. An edited object without points starts its line at the origin.
// Nothing changes when the lines do not meet.
void AddIntersectionPoint(TGeoObj *segObj, bool perpendicular, double X2, double Y2, double X3, double Y3,
                          double X4, double Y4);

// The extent of the points the view is fitted to: those with finite
// coordinates.
struct PointExtent {
    double xMax = -999999999.0, yMax = -999999999.0, xMin = 999999999.0, yMin = 999999999.0;
    bool any = false;
    void Add(double x, double y);
    void Add(const TGeoObj &o);
    void Add(const PointExtent &e);
};

// Fit the view to all objects, or to ActiveObj (all objects when it has no
// points). The margin (pixels) stays clear at the top. A window without room
// below the margin leaves the view as it is.
void ZoomToAll(int width, int height, int margin);
void ZoomToActive(int width, int height, int margin);
// The same for the drawing's window: its client size, with its tool bar's
// height as the margin (GeoView).
void ZoomToAll();
void ZoomToActive();
// ZoomToAll with the extent of all objects already known to the caller, who
// has just gone over every point.
void ZoomToAll(const PointExtent &all);

// Undo snapshots of the edited object are kept by the geometry routines; the
// editing operations take one through the drawing state's SaveUndoHook before
// they change points: SaveUndo (survey/undo.h) unless a hook is set (nullptr
// sets SaveUndo back). A new drawing state has no hook.
using SaveUndoFn = void (*)();
void SetSaveUndoHook(SaveUndoFn fn);
void TakeUndoSnapshot();
