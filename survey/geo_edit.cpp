/*
 * Edits the drawing's objects: adding, inserting, moving and deleting point records, hit-testing
 * points, sides and objects under the cursor, starting and finishing the edited object
 * (ActiveObj), adding an intersection point, and fitting the view. Rows of DimGeo may be empty, so
 * counts and first/last lookups skip null rows. FindObjectAt leaves the matched row in HitIndex,
 * which AddIntersectionPoint reads and the tools pass to MoveActive.
 */
#include "geo_edit.h"

#include "geometry.h"
#include "undo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool Same(const TGeoPoint &p, double X, double Y)
{
    return p.X == X && p.Y == Y;
}

// First and last non-empty rows give null when every row is empty, so callers make sure a record
// exists first.
const TGeoPoint *FirstRecord(const TGeoObj &o)
{
    for (const auto &p : o.DimGeo)
        if (p)
            return p.get();
    return nullptr;
}

const TGeoPoint *LastRecord(const TGeoObj &o)
{
    for (auto it = o.DimGeo.rbegin(); it != o.DimGeo.rend(); ++it)
        if (*it)
            return it->get();
    return nullptr;
}

int RecordCount(const TGeoObj &o)
{
    return int(std::count_if(o.DimGeo.begin(), o.DimGeo.end(), [](const auto &p) { return p != nullptr; }));
}

} // namespace

void SetSaveUndoHook(SaveUndoFn fn)
{
    Drawing().SaveUndoHook = fn;
}

void TakeUndoSnapshot()
{
    if (SaveUndoFn hook = Drawing().SaveUndoHook)
        hook();
    else
        SaveUndo();
}

// ---------------------------------------------------------------- selection

void TGeoObj::SelectAll(uint8_t value)
{
    for (auto &p : DimGeo)
        if (p)
            p->Selected = value;
}

void TGeoObj::SetActive()
{
    // Editing starts from an open line; a click on the first point in AppendPoint closes it again.
    Closed = false;
    State = stEdited;
    SelectAll(1);
    DrawingState &d = Drawing();
    d.view().InvalidateRect(d.view().ObjScreenRect(*this));
}

void TGeoObj::SetPassive()
{
    State = stPassive;
    SelectAll(0);
    DrawingState &d = Drawing();
    d.view().InvalidateRect(d.view().ObjScreenRect(*this));
}

// ---------------------------------------------------------------- points

void TGeoObj::AppendPoint(double X, double Y)
{
    DrawingState &d = Drawing();
    const int records = RecordCount(*this);
    if (Kind == okCircle) {
        if (records > 0)
            return; // a circle has its one centre point
        Kind = okPlain;
    }
    if (records > 0) {
        if (Same(*LastRecord(*this), X, Y))
            return;
        // Closing needs more than two records and any tool but the ruler. No record is added and
        // no undo snapshot is taken; with the ruler, the same click adds a new record.
        if (records > 2 && d.ToolMode != tmRuler && Same(*FirstRecord(*this), X, Y)) {
            // A click on the first point closes the outline.
            Closed = true;
            d.view().ReturnToSelectTool();
            BrowserRefresh();
            return;
        }
    }
    // The snapshot comes before AddPoint, so undo returns to the object without the point.
    TakeUndoSnapshot();
    TGeoPoint *p = AddPoint();
    p->X = X;
    p->Y = Y;
    p->Selected = 1;
    AutoInc();
    d.view().InvalidatePoint(this, p);
    BrowserRefresh();
}

void TGeoObj::InsertActive(int index, double X, double Y)
{
    // Valid index is 0..Count()-2, and the new row goes between rows index and index+1. With 5
    // rows, index 3 is accepted and index 4 refused.
    if (index < 0 || index + 1 >= Count())
        return; // at the end AppendPoint is used
    TGeoPoint *before = DimGeo[size_t(index)].get();
    TGeoPoint *after = DimGeo[size_t(index) + 1].get();
    // A point coinciding with either neighbour is refused; an empty neighbour row is not compared.
    if ((before && Same(*before, X, Y)) || (after && Same(*after, X, Y)))
        return;
    BrowserEditorOff();
    TakeUndoSnapshot();
    if (after)
        after->Selected = 0;
    TGeoPoint *p = InsertPoint(index + 1);
    p->X = X;
    p->Y = Y;
    p->Selected = 1;
    AutoInc();
    Drawing().view().InvalidatePoint(this, p);
    BrowserRefresh();
}

void TGeoObj::MoveActive(int index, double X, double Y)
{
    // The tools pass HitIndex, which an earlier deletion can leave past the
    // end or on an empty row: then there is nothing to move by.
    const TGeoPoint *anchor = Point(index);
    if (!anchor)
        return;
    // The shift that takes the anchor to (X, Y) is applied to every selected point. Anchor (100,
    // 200) to (103, 198) moves each by dx 3, dy -2; the anchor itself moves only if it is
    // selected.
    const double dx = X - anchor->X;
    const double dy = Y - anchor->Y;
    TakeUndoSnapshot();
    GeoView &view = Drawing().view();
    for (auto &p : DimGeo) {
        if (!p || p->Selected == 0)
            continue;
        // Invalidated before and after the shift so both the old and the new position are
        // repainted.
        view.InvalidatePoint(this, p.get());
        p->X += dx;
        p->Y += dy;
        view.InvalidatePoint(this, p.get());
    }
    BrowserRefresh();
}

void DrawingState::DeleteLast(TGeoObj *obj)
{
    if (!obj || obj->DimGeo.empty())
        return;
    GeoView &v = view();
    TakeUndoSnapshot();
    v.InvalidatePoint(obj, obj->DimGeo.back().get());
    obj->DimGeo.pop_back();
    if (!obj->DimGeo.empty()) {
        obj->BrowserRefresh();
        return;
    }
    // Removing the last row deletes the object and ends the editing: no active object, and the
    // select tool again.
    DeleteObject(obj);
    ActiveObj = nullptr;
    v.ReturnToSelectTool();
    v.InvalidatePoint(nullptr, nullptr);
}

void DrawingState::DeleteActive(TGeoObj *obj)
{
    if (!obj)
        return;
    GeoView &v = view();
    obj->BrowserEditorOff();
    if (obj->Kind < okCircle)
        TakeUndoSnapshot();
    // The rectangle is taken before erasing, so the area of the removed points is repainted.
    InvalidRect = v.ObjScreenRect(*obj);
    auto &rows = obj->DimGeo;
    // Walks backwards so that erasing a row does not shift rows not yet visited; empty rows stay.
    for (size_t i = rows.size(); i-- > 0;)
        if (rows[i] && rows[i]->Selected != 0)
            rows.erase(rows.begin() + std::ptrdiff_t(i));
    obj->AutoInc();
    v.InvalidateRect(InvalidRect);
    const int records = RecordCount(*obj);
    if (records > 0) {
        if (obj->Closed && records < 3)
            obj->Closed = false;
        obj->BrowserRefresh();
        return;
    }
    if (ActiveObj == obj)
        ActiveObj = nullptr;
    DeleteObject(obj);
    if (CircleRadiusShown)
        v.HideToolPanels();
}

// ---------------------------------------------------------------- hit test

void ToggleSegmentEnds(uint8_t &p, uint8_t &q)
{
    // Ends are 0 unselected, 1 selected, and 3 for an end that was selected while the other was
    // not. (0,0) becomes (1,1) and back to (0,0); (1,0) becomes (3,1), and toggled again becomes
    // (1,0).
    const uint8_t oldP = p, oldQ = q;
    p = (oldP == 0 || oldP == 3) ? 1 : (oldQ == 0 ? 3 : 0);
    q = (oldQ == 0 || oldQ == 3) ? 1 : (oldP == 0 ? 3 : 0);
}

TGeoObj *FindObjectAt(int screenX, int screenY, int hitType, bool afterActive, bool doSelect)
{
    DrawingState &d = Drawing();
    double Xg = 0, Yg = 0;
    d.ToGround(screenX, screenY, Xg, Yg);
    // HitTolerance times ViewScale (ground units per pixel) is the reach on the ground. near()
    // tests a square of half-side t round the click, not a circle.
    const double t = DrawingState::HitTolerance * d.ViewScale;
    auto near = [&](const TGeoPoint &p) { return std::fabs(p.X - Xg) < t && std::fabs(p.Y - Yg) < t; };

    const int objects = int(d.ObjList.size());
    const int active = (afterActive && d.ActiveObj) ? d.IndexOf(d.ActiveObj) : -1;

    if (hitType == htObject) {
        // HitIndex becomes the row of the first point within reach and stays 0 when nothing is
        // hit.
        d.HitIndex = 0;
        for (int k = active + 1; k < objects; ++k) {
            TGeoObj *o = d.ObjList[size_t(k)].get();
            for (int j = 0; j < o->Count(); ++j) {
                const TGeoPoint *p = o->DimGeo[size_t(j)].get();
                if (p && near(*p)) {
                    d.HitIndex = j;
                    if (doSelect) {
                        o->SelectAll(1);
                        o->State = stObject;
                    }
                    return o;
                }
            }
        }
        return nullptr;
    }

    if (hitType != htPoint && hitType != htSegment)
        return nullptr;

    // Points and segments: from ActiveObj after its row HitIndex, later objects from row 0.
    const int firstObject = active >= 0 ? active : 0;
    // Resumes one row after HitIndex in the active object, and a negative HitIndex starts at row
    // 0. The int64 sum and the clamp keep HitIndex INT32_MAX from overflowing.
    const int firstRow = (active >= 0 && d.HitIndex >= 0) ? int(std::min<int64_t>(int64_t(d.HitIndex) + 1, INT32_MAX)) : 0;
    for (int k = firstObject; k < objects; ++k) {
        TGeoObj *o = d.ObjList[size_t(k)].get();
        const int n = o->Count();
        const int start = k == firstObject ? firstRow : 0;
        if (hitType == htPoint) {
            for (int j = start; j < n; ++j) {
                TGeoPoint *p = o->DimGeo[size_t(j)].get();
                if (p && near(*p)) {
                    d.HitIndex = j;
                    if (doSelect) {
                        p->Selected ^= 1;
                        o->State = stPoints;
                    }
                    return o;
                }
            }
            continue;
        }
        if (n < 2)
            continue;
        const int segments = o->Closed ? n : n - 1;
        for (int j = start; j < segments; ++j) {
            TGeoPoint *p = o->DimGeo[size_t(j)].get();
            TGeoPoint *q = o->DimGeo[size_t(j + 1 < n ? j + 1 : 0)].get();
            if (!p || !q)
                continue;
            const double pq = std::hypot(q->X - p->X, q->Y - p->Y);
            const double pg = std::hypot(Xg - p->X, Yg - p->Y);
            const double qg = std::hypot(Xg - q->X, Yg - q->Y);
            // The click must lie inside an ellipse with foci p and q, where the detour through it
            // exceeds the side by less than t. For side (0,0)-(10,0) and click (5,1): 2 x 5.099 -
            // 10 = 0.198.
            if (pg + qg - pq < t) {
                d.HitIndex = j;
                if (doSelect) {
                    ToggleSegmentEnds(p->Selected, q->Selected);
                    o->State = stSegments;
                }
                return o;
            }
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- edited object

void NewActiveObj()
{
    DrawingState &d = Drawing();
    // The previous edited object is made passive before the new one takes its place.
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    TGeoObj *o = d.NewObject(true);
    o->State = stEdited;
    d.ActiveObj = o;
}

void FinishActiveObj()
{
    DrawingState &d = Drawing();
    TGeoObj *o = d.ActiveObj;
    if (!o)
        return;
    d.view().DrawRubberLine();
    if (RecordCount(*o) > 2) {
        const TGeoPoint *first = FirstRecord(*o);
        const TGeoPoint *last = LastRecord(*o);
        // When the last record repeats the first, the repeat is dropped and the outline marked
        // closed. A first point with X exactly 0 is left as it is.
        if (last->X == first->X && last->Y == first->Y && first->X != 0.0) {
            // Removed by identity, searching from the end, since empty rows may follow the last
            // record.
            for (size_t i = o->DimGeo.size(); i-- > 0;)
                if (o->DimGeo[i].get() == last) {
                    o->DimGeo.erase(o->DimGeo.begin() + std::ptrdiff_t(i));
                    break;
                }
            o->Closed = true;
        }
    } else {
        o->Closed = false;
    }
    if (RecordCount(*o) == 0)
        d.DeleteObject(o);
    else
        o->SetPassive();
    d.ActiveObj = nullptr;
    d.UndoObj.reset();
}

// ---------------------------------------------------------------- intersection point

void AddIntersectionPoint(TGeoObj *segObj, bool perpendicular, double X2, double Y2, double X3, double Y3,
                          double X4, double Y4)
{
    DrawingState &d = Drawing();
    TGeoObj *active = d.ActiveObj;
    if (!active)
        return;
    GeoView &view = d.view();
    // Without points the line runs from the origin: a temporary record there.
    TGeoPoint *temporary = nullptr;
    // IntersectLines starts from the last record, so an empty active object gets a temporary
    // record marked with Selected 255, and the perpendicular mode is switched off.
    if (RecordCount(*active) == 0) {
        perpendicular = false;
        temporary = active->AddPoint();
        temporary->Selected = 255;
    }
    // Removes the temporary record by identity; both exits after it is added call this.
    auto dropTemporary = [&] {
        if (!temporary)
            return;
        auto &rows = active->DimGeo;
        for (size_t i = rows.size(); i-- > 0;)
            if (rows[i].get() == temporary) {
                rows.erase(rows.begin() + std::ptrdiff_t(i));
                break;
            }
        temporary = nullptr;
    };
    const TGeoPoint *last = LastRecord(*active);
    double X = 0, Y = 0;
    const bool met = IntersectLines(X, Y, perpendicular, last->X, last->Y, X2, Y2, X3, Y3, X4, Y4,
                                    !d.IntersectOffSegment);
    if (!met || !std::isfinite(X) || !std::isfinite(Y)) {
        dropTemporary();
        return;
    }
    // The picked segment gets the point too, after its first row.
    const int row = d.HitIndex;
    // The new point goes after row HitIndex of the picked segment and copies that row's selection,
    // or 0 for an empty row.
    if (segObj && row >= 0 && row < segObj->Count()) {
        const TGeoPoint *at = segObj->Point(row);
        segObj->BrowserEditorOff();
        TGeoPoint *p = segObj->InsertPoint(row + 1);
        p->X = X;
        p->Y = Y;
        p->Selected = at ? at->Selected : 0;
        segObj->AutoInc();
        view.InvalidateRect(view.ObjScreenRect(*segObj));
        segObj->BrowserRefresh();
    }
    // The temporary record goes before the real point is appended, so an object that was empty
    // ends with the intersection point alone.
    dropTemporary();
    TGeoPoint *p = active->AddPoint();
    p->X = X;
    p->Y = Y;
    p->Selected = 1;
    active->AutoInc();
    view.InvalidatePoint(active, p);
}

// ---------------------------------------------------------------- view fit

void PointExtent::Add(double x, double y)
{
    // Non-finite coordinates are ignored, so they never stretch the extent; any records that at
    // least one point was taken.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    any = true;
}

void PointExtent::Add(const TGeoObj &o)
{
    for (const auto &p : o.DimGeo)
        if (p)
            Add(p->X, p->Y);
}

void PointExtent::Add(const PointExtent &e)
{
    if (!e.any)
        return;
    xMax = std::max(xMax, e.xMax);
    yMax = std::max(yMax, e.yMax);
    xMin = std::min(xMin, e.xMin);
    yMin = std::min(yMin, e.yMin);
    any = true;
}

namespace {

void Fit(const PointExtent &b, int width, int height, int margin)
{
    DrawingState &d = Drawing();
    if (!b.any) {
        // Nothing to show: the bounds are the origin, whatever the window size.
        d.ViewScale = 1.0;
        d.ViewTop = margin * d.ViewScale;
        d.ViewLeft = 0.0;
        return;
    }
    const int room = height - margin;
    if (room <= 0 || width <= 0)
        return; // no room to fit the points into: the view stays
    // Ground units per pixel that each axis needs: X down the room left under the panel, Y across
    // the width. X range 200 over 400 gives 0.5 and Y range 100 over 500 gives 0.2, so the scale
    // is 0.5 and ViewLeft = yMin - (250 - 100) / 2, centring Y.
    const double h = std::fabs(b.xMax - b.xMin) / room;
    const double w = std::fabs(b.yMax - b.yMin) / width;
    if (h >= w) {
        d.ViewScale = h;
        d.ViewTop = b.xMax;
        d.ViewLeft = b.yMin - (h * width - (b.yMax - b.yMin)) / 2;
    } else {
        d.ViewScale = w;
        d.ViewLeft = b.yMin;
        d.ViewTop = b.xMax + (w * room - (b.xMax - b.xMin)) / 2;
    }
    // Points all on one spot give scale 0; 1 keeps divisions by ViewScale, as in TGeoObj::Draw,
    // defined.
    if (d.ViewScale == 0.0)
        d.ViewScale = 1.0;
    d.ViewTop += margin * d.ViewScale;
}

} // namespace

void ZoomToAll(int width, int height, int margin)
{
    PointExtent b;
    for (const auto &o : Drawing().ObjList)
        b.Add(*o);
    Fit(b, width, height, margin);
}

void ZoomToAll()
{
    GeoView &view = Drawing().view();
    ZoomToAll(view.ClientWidth(), view.ClientHeight(), view.InfoPanelHeight());
}

void ZoomToAll(const PointExtent &all)
{
    GeoView &view = Drawing().view();
    Fit(all, view.ClientWidth(), view.ClientHeight(), view.InfoPanelHeight());
}

void ZoomToActive()
{
    GeoView &view = Drawing().view();
    ZoomToActive(view.ClientWidth(), view.ClientHeight(), view.InfoPanelHeight());
}

void ZoomToActive(int width, int height, int margin)
{
    const TGeoObj *o = Drawing().ActiveObj;
    PointExtent b;
    if (o)
        b.Add(*o);
    // No active object, or one without a finite point, fits the whole drawing instead.
    if (!b.any) {
        ZoomToAll(width, height, margin);
        return;
    }
    Fit(b, width, height, margin);
}
