// The tools input, select, insert, ruler, circles and the plan drag and
// band; the move and offset tools are in move_tools.cpp. They see the
// window only through PlanHost.
#include "plan_tools.h"

#include "entry_bar.h"
#include "plan_geometry.h"
#include "rubberband.h"

#include "survey/angles.h"
#include "survey/circle_by_area.h"
#include "survey/circle_intersection.h"
#include "survey/geo_edit.h"
#include "survey/geometry.h"
#include "survey/params.h"
#include "survey/plane_points.h"
#include "survey/undo.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <QLineEdit>
#include <cmath>

namespace geodesy {

namespace {

// The point under the cursor: hit type 2, no cycling, no selection; sets HitIndex.
const TGeoPoint *PointUnderCursor(int x, int y, TGeoObj **owner = nullptr)
{
    TGeoObj *o = FindObjectAt(x, y, htPoint, false, false);
    if (owner)
        *owner = o;
    // The record is looked up by the row the search has just stored, so a caller that still needs
    // the earlier HitIndex must save it first, as the insert tool does with k.
    return o ? o->Point(Drawing().HitIndex) : nullptr;
}

// The last record of an object and the one before it (empty rows passed over).
void LastTwo(const TGeoObj &o, TGeoPoint *&secondLast, TGeoPoint *&last)
{
    // Walks DimGeo from the end, skipping null rows. With one record only secondLast stays null,
    // and with none both do; callers test this before they take a direction.
    secondLast = last = nullptr;
    for (auto it = o.DimGeo.rbegin(); it != o.DimGeo.rend(); ++it)
        if (*it) {
            if (!last)
                last = it->get();
            else {
                secondLast = it->get();
                return;
            }
        }
}

} // namespace

int HitType(Qt::KeyboardModifiers m)
{
    // Each held key adds its own flag by bitwise or, e.g. Shift with Alt gives htObject | htPoint.
    return (m & Qt::ShiftModifier ? htObject : 0) | (m & Qt::AltModifier ? htPoint : 0) |
           (m & Qt::ControlModifier ? htSegment : 0);
}

// ------------------------------------------------------------------ input

bool TInputTool::Down(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    // Circle-by-area mode takes over the press while an object is active. Every path through it
    // returns false, so the caption is left as it is.
    if (d.ActiveObj && Circle().CircleActive) {
        // Circle-by-area placement: no caption update.
        double cX = 0, cY = 0;
        if (m.button == Qt::LeftButton && m.modifiers == Qt::NoModifier) {
            cX = m.X;
            cY = m.Y;
        } else if (m.button == Qt::RightButton && m.modifiers == Qt::NoModifier) {
            const TGeoPoint *p = PointUnderCursor(m.x, m.y);
            if (!p)
                return false;
            cX = p->X;
            cY = p->Y;
        } else {
            return false;
        }
        MakeCircleByArea(cX, cY);
        // The object last in ObjList is repainted by its screen rectangle, which is kept in
        // InvalidRect; with an empty list nothing is repainted.
        if (!d.ObjList.empty()) {
            d.InvalidRect = host_.ObjScreenRect(*d.ObjList.back());
            host_.InvalidateRect(d.InvalidRect);
        }
        return false;
    }
    // Without an active object the press does nothing, but true still lets the caption update.
    if (d.ActiveObj)
        InputToolDown(m);
    return true;
}

void TInputTool::InputToolDown(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    TEntryBar &entry = host_.Entry();
    // The options are copied once per press, so the controls read here stay fixed for the whole
    // cut.
    const PlanToolOptions opt = host_.ToolOptions();
    TGeoObj *active = d.ActiveObj;
    double X = m.X, Y = m.Y;

    if (m.button == Qt::LeftButton && m.modifiers != Qt::NoModifier) {
        // Intersection with a side of another object.
        TGeoObj *obj = FindObjectAt(m.x, m.y, htSegment, false, false);
        // The hit row must name a record of obj; a miss or an out-of-range HitIndex ends the press
        // before undo is saved or anything changes.
        if (!obj || d.HitIndex < 0 || d.HitIndex >= obj->Count())
            return;
        const int row = d.HitIndex;
        const TGeoPoint *A = obj->Point(row);
        // The side runs from the hit row to the next one. On a closed object the last row wraps to
        // row 0, e.g. with 4 rows, row 3 pairs with row 0; on an open object's last row nextRow is
        // -1.
        const int nextRow = row + 1 < obj->Count() ? row + 1 : (obj->Closed ? 0 : -1);
        const TGeoPoint *B = obj->Point(nextRow);
        if (!A || !B)
            return; // an empty row: no side to cut
        // With insertIntoOther, obj is passed so the cut point goes into the side's own object as
        // well.
        TGeoObj *alsoInto = opt.insertIntoOther ? obj : nullptr;
        // Undo is saved and the browser editor switched off before the point is added.
        SaveUndo();
        active->BrowserEditorOff();
        TGeoPoint *secondLast = nullptr, *last = nullptr;
        LastTwo(*active, secondLast, last);
        // Continuing needs two records, since the last side's direction comes from the two last
        // non-empty rows; with one record the ordinary cut below is used.
        if (opt.continueLastSide && secondLast) {
            // Continue the last side: a guide point 100 m beyond the last point.
            const GroundXY q =
                PolarPoint(last->X, last->Y, DirAngle(last->X - secondLast->X, last->Y - secondLast->Y), 100.0);
            AddIntersectionPoint(alsoInto, false, q.X, q.Y, A->X, A->Y, B->X, B->Y);
        } else {
            AddIntersectionPoint(alsoInto, opt.perpendicular, X, Y, A->X, A->Y, B->X, B->Y);
        }
        // ActiveObj is read again instead of reusing active, and it is refreshed only if an object
        // is still active after the cut.
        if (d.ActiveObj)
            d.ActiveObj->BrowserRefresh();
        return;
    }

    if (m.button == Qt::RightButton && m.modifiers == Qt::NoModifier) {
        // Snap to the point under the cursor.
        const TGeoPoint *P = PointUnderCursor(m.x, m.y);
        if (!P)
            return;
        const TNomer name = P->Nomer;
        double nX = P->X, nY = P->Y;
        // A locked length (Edit4) keeps the direction towards the snapped point but not its place:
        // the new point lies that far from the last record along the line to the snapped point.
        if (TEntryBar::Locked(entry.Edit4)) {
            TGeoPoint *secondLast = nullptr, *last = nullptr;
            LastTwo(*active, secondLast, last);
            if (last) {
                // The locked length towards the point, from the last point.
                const GroundXY q = PolarPoint(last->X, last->Y, DirAngle(P->X - last->X, P->Y - last->Y),
                                              TEntryBar::Number(entry.Edit4));
                nX = q.X;
                nY = q.Y;
            } else {
                nX = X; // nothing to measure from: the point goes where the click is
                nY = Y;
            }
        }
        active->AppendPoint(nX, nY);
        // The new record is found as the last non-empty row of whatever object is active after the
        // append, and it takes the snapped point's name.
        if (TGeoObj *a = d.ActiveObj) {
            TGeoPoint *secondLast = nullptr, *last = nullptr;
            LastTwo(*a, secondLast, last);
            if (last)
                last->Nomer = name;
        }
        return;
    }

    if (m.button == Qt::LeftButton && m.modifiers == Qt::NoModifier) {
        // Locked Edit1 and Edit2 replace the click's X and Y.
        if (TEntryBar::Locked(entry.Edit1))
            X = TEntryBar::Number(entry.Edit1);
        if (TEntryBar::Locked(entry.Edit2))
            Y = TEntryBar::Number(entry.Edit2);
        TGeoPoint *secondLast = nullptr, *last = nullptr;
        LastTwo(*active, secondLast, last);
        // A locked angle (Edit3) or length (Edit4) places the point from the last record instead
        // of the click. The angle is read even when only the length is locked.
        if ((TEntryBar::Locked(entry.Edit3) || TEntryBar::Locked(entry.Edit4)) && last) {
            const double b = StrToAngle(entry.Edit3->text().toStdString());
            double dir = b;
            // With a previous side, NextSideDirection turns the typed angle into a direction
            // relative to that side under Params().RightAngles; with one record the angle is used
            // as the direction itself.
            if (secondLast)
                dir = NextSideDirection(DirAngle(last->X - secondLast->X, last->Y - secondLast->Y), b,
                                        Params().RightAngles);
            // Only directions at or above 360 are folded: 370 becomes 10, and a negative direction
            // is left as it is.
            while (dir >= 360.0)
                dir -= 360.0;
            const GroundXY q = PolarPoint(last->X, last->Y, dir, TEntryBar::Number(entry.Edit4));
            // Both coordinates pass through CheckedFinite before the append.
            X = plat::CheckedFinite(q.X);
            Y = plat::CheckedFinite(q.Y);
        }
        active->AppendPoint(X, Y);
    }
}

// The rubber line follows the mouse, and the entry bar shows the side to it.
static bool RubberLineMove(PlanHost &form, const PlanMouse &m)
{
    TGeoObj *a = Drawing().ActiveObj;
    // With no record there is nothing to stretch from; false leaves the move to the plan drag and
    // band.
    if (!a || a->Count() == 0)
        return false;
    form.DrawRubberLine();
    const int n = a->Count();
    // The cursor is wrapped as a point so the entry bar can show the side from the last record to
    // it. The side before is passed as the previous one when there are two or more records.
    TGeoPoint cursor = ZeroPoint();
    cursor.X = m.X;
    cursor.Y = m.Y;
    form.Entry().ShowEntryValues(n >= 2 ? a->Point(n - 2) : nullptr, a->Point(n - 1), false, &cursor);
    return true;
}

bool TInputTool::Move(const PlanMouse &m)
{
    return RubberLineMove(host_, m);
}

// ------------------------------------------------------------------ select

bool TSelectTool::Down(const PlanMouse &m)
{
    SelectToolDown(m);
    return true;
}

void TSelectTool::SelectToolDown(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    // Every press starts with no drag; only the no-modifier branch hands the press to the view
    // tool, which may start one.
    view_.Panning = false;
    if (m.modifiers != Qt::NoModifier) {
        if (m.button == Qt::LeftButton) {
            if (d.ActiveObj)
                d.ActiveObj->SetPassive();
            // Selection and cycling are on here, unlike the snaps; the kind of hit follows the
            // held keys through HitType.
            d.ActiveObj = FindObjectAt(m.x, m.y, HitType(m.modifiers), true, true);
            host_.RedrawObject(d.ActiveObj);
            if (d.ToolMode == tmSelect) {
                const TGeoObj *a = d.ActiveObj;
                // For a circle, the radius shown is the distance from its first record, the
                // centre, to the rim point (Fx, Fy).
                if (a && a->Kind == okCircle) {
                    const TGeoPoint *c = a->Records().empty() ? nullptr : a->Records().front();
                    host_.ShowCirclePanel(c ? std::hypot(a->Fx - c->X, a->Fy - c->Y) : 0.0);
                } else {
                    host_.HideCirclePanel();
                }
            }
        } else if (m.button == Qt::RightButton && d.ActiveObj) {
            // The fixed form of the selection: 1, 2, 3 <-> 4, 8, 12.
            TGeoObj *a = d.ActiveObj;
            // A State above 3 is divided by 4, otherwise it is multiplied: 12 becomes 3 and 2
            // becomes 8. The object is then deselected.
            a->State = a->State > 3 ? uint8_t(a->State / 4) : uint8_t(a->State * 4);
            host_.RedrawObject(a);
            d.ActiveObj = nullptr;
        }
    } else {
        view_.Down(m);
    }

    TGeoObj *a = d.ActiveObj;
    // The entry bar shows the hit row with its neighbours only for objects of more than two
    // records; otherwise its fields are freed.
    if (a && a->Count() > 2) {
        const int n = a->Count();
        const int h = d.HitIndex;
        try {
            // On a closed object row 0 takes the last row as previous and the last row takes row 0
            // as next; an open object has no neighbour there.
            const TGeoPoint *previous = h > 0 ? a->Point(h - 1) : (h == 0 && a->Closed ? a->Point(n - 1) : nullptr);
            const TGeoPoint *next = h + 1 < n ? a->Point(h + 1) : (a->Closed ? a->Point(0) : nullptr);
            const TGeoPoint *current = a->Point(h);
            host_.Entry().ShowEntryValues(previous, current, true, next);
            const bool inRows = h >= 0 && h < n;
            // A hit row outside the records, or one the browser does not select, falls back to row
            // 0.
            if (!inRows || (a->Browser && !a->Browser->SelectRecordRow(h)))
                d.HitIndex = 0;
        } catch (const plat::GeoError &) {
            d.HitIndex = 0; // the entry bar could not be filled: the first row
        }
    } else {
        host_.Entry().FreeAll();
    }
}

// ------------------------------------------------------------------ insert

bool TInsertTool::Down(const PlanMouse &m)
{
    const TGeoObj *a = Drawing().ActiveObj;
    // Inserting needs a side, so at least two records.
    if (a && a->Count() > 1)
        InsertToolDown(m);
    return true;
}

void TInsertTool::InsertToolDown(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    TGeoObj *active = d.ActiveObj;
    const int n = active->Count();
    // A HitIndex that starts no side falls to n - 2, e.g. 3 with five records, which is the side
    // from row 3 to row 4.
    if (d.HitIndex + 1 >= n || d.HitIndex < 0)
        d.HitIndex = n - 2; // into the last side

    if (m.button == Qt::LeftButton && m.modifiers == Qt::NoModifier) {
        active->InsertActive(d.HitIndex, m.X, m.Y);
    } else if (m.button == Qt::RightButton && m.modifiers == Qt::NoModifier) {
        // k is saved because PointUnderCursor overwrites HitIndex; it is restored after the press.
        const int k = d.HitIndex;
        TGeoObj *owner = nullptr;
        const TGeoPoint *P = PointUnderCursor(m.x, m.y, &owner);
        // Points of the active object itself are not snapped into it.
        if (P && owner != active)
            active->InsertActive(k, P->X, P->Y);
        d.HitIndex = k;
    } else if (m.button == Qt::LeftButton) {
        // The intersection of the active object's side k with another object's side.
        const int k = d.HitIndex;
        const TGeoPoint *A = active->Point(k);
        const TGeoPoint *B = active->Point(k + 1);
        // This search replaces HitIndex with obj's row, so the active side stays in k and the
        // other side is read from the new HitIndex.
        TGeoObj *obj = FindObjectAt(m.x, m.y, htSegment, false, false);
        const int row = d.HitIndex;
        if (obj && obj != active && A && B && row >= 0 && row < obj->Count()) {
            const TGeoPoint *C = obj->Point(row);
            const TGeoPoint *D = obj->Point(row + 1 < obj->Count() ? row + 1 : (obj->Closed ? 0 : -1));
            double iX = 0, iY = 0;
            // Empty rows have no side to cut.
            if (C && D &&
                IntersectLines(iX, iY, false, C->X, C->Y, D->X, D->Y, A->X, A->Y, B->X, B->Y, true) &&
                std::isfinite(iX) && std::isfinite(iY)) {
                // The new record sits at k + 1 and is marked selected only if the count grew, e.g.
                // from 5 to 6.
                const int before = active->Count();
                active->InsertActive(k, iX, iY);
                if (active->Count() > before)
                    if (TGeoPoint *p = active->Point(k + 1))
                        p->Selected = 1;
                if (host_.ToolOptions().insertIntoOther) {
                    obj->BrowserEditorOff();
                    // In the other object the point goes after its hit row, between C and D.
                    TGeoPoint *p = obj->InsertPoint(row + 1);
                    p->X = iX;
                    p->Y = iY;
                    host_.RedrawObject(obj);
                    obj->BrowserRefresh();
                }
            }
        }
        d.HitIndex = k;
    }
}

// ------------------------------------------------------------------ ruler

bool TRulerTool::Down(const PlanMouse &m)
{
    if (Drawing().ActiveObj)
        RulerDown(m);
    return true;
}

void TRulerTool::RulerDown(const PlanMouse &m)
{
    TGeoObj *ruler = Drawing().ActiveObj;
    if (m.modifiers != Qt::NoModifier)
        return;
    if (m.button == Qt::RightButton) {
        const TGeoPoint *P = PointUnderCursor(m.x, m.y);
        if (!P)
            return;
        ruler->AppendPoint(P->X, P->Y);
    } else if (m.button == Qt::LeftButton) {
        ruler->AppendPoint(m.X, m.Y);
    } else {
        return;
    }
    const std::vector<TGeoPoint *> pts = ruler->Records();
    // A single point has no side yet, so the lengths wait for the second one.
    if (pts.size() < 2)
        return;
    // last keeps the final side and sum all of them: (0,0), (3,4), (3,10) give 6 and 11.
    double sum = 0, last = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        last = std::hypot(pts[i]->X - pts[i - 1]->X, pts[i]->Y - pts[i - 1]->Y);
        sum += last;
    }
    host_.ShowRulerLengths(last, sum);
}

bool TRulerTool::Move(const PlanMouse &m)
{
    return RubberLineMove(host_, m);
}

// ------------------------------------------------------------------ circles

bool TCirclesTool::Down(const PlanMouse &m)
{
    if (!Drawing().ActiveObj)
        return true;
    // A right press with no point under it returns false without touching the circle; this also
    // guarantees that CirclesDown finds a point.
    if (m.modifiers == Qt::NoModifier && m.button == Qt::RightButton && !PointUnderCursor(m.x, m.y))
        return false; // nothing to centre on: no caption update
    CirclesDown(m);
    return true;
}

void TCirclesTool::CirclesDown(const PlanMouse &m)
{
    TGeoObj *active = Drawing().ActiveObj;
    double X = m.X, Y = m.Y;
    if (m.modifiers == Qt::NoModifier) {
        if (m.button == Qt::RightButton) {
            const TGeoPoint *P = PointUnderCursor(m.x, m.y);
            X = P->X; // found: the caller checked
            Y = P->Y;
        }
        // The centre is the circle's first record. (Fx, Fy) holds a point on its rim and is set to
        // the centre here.
        TGeoPoint *c = active->AddPoint();
        c->X = X;
        c->Y = Y;
        active->Fx = X; // radius 0 until the mouse moves
        active->Fy = Y;
        host_.InvalidatePoint(active, c);
        return;
    }
    // The common point of the circles drawn so far, on the side of the click,
    // becomes a point object of its own; the circles are gone afterwards.
    // Circles that give no point (fewer than two, two on one centre, two
    // that miss each other by far) leave the plan as it was, silently.
    try {
        // X and Y go in as the click and come back as the common point; false leaves the plan
        // unchanged.
        if (!IntersectCircles(Drawing(), X, Y))
            return;
        // A circle still being drawn (its centre pressed, not yet released)
        // was one of those intersected and is gone with them.
        if (!Drawing().ActiveObj)
            NewActiveObj();
        active = Drawing().ActiveObj;
        TGeoPoint *p = active->AddPoint();
        p->X = X;
        p->Y = Y;
        // The common point is stored as a one-record plain object and finished, and a fresh active
        // object is opened for the next circle.
        active->Kind = okPlain;
        FinishActiveObj();
        NewActiveObj();
        host_.InvalidatePoint(nullptr, nullptr);
    } catch (const plat::GeoError &) {
    }
}

bool TCirclesTool::Move(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    // Only a circle with its centre placed and no other record follows the mouse.
    if (!a || a->Count() != 1 || !a->Point(0))
        return false;
    // The radius follows the cursor.
    const TGeoPoint &c = *a->Point(0);
    // r0 and r1 are the old and new radii in screen pixels. The repainted square spans the larger
    // one plus one pixel, so both the old and the new circle are redrawn.
    const double r0 = std::hypot(c.X - a->Fx, c.Y - a->Fy) / d.ViewScale;
    a->Fx = m.X;
    a->Fy = m.Y;
    const double r1 = std::hypot(c.X - a->Fx, c.Y - a->Fy) / d.ViewScale;
    host_.ShowCircleRadius(r1 * d.ViewScale);
    const double half = std::max(r0, r1) + 1.0;
    // Ground to screen: screen x grows with Y from ViewLeft, and screen y grows as X falls from
    // ViewTop.
    const double cx = (c.Y - d.ViewLeft) / d.ViewScale, cy = (d.ViewTop - c.X) / d.ViewScale;
    const int side = ScreenPx(2.0 * half);
    host_.RepaintObject(a, QRect(ScreenPx(cx - half), ScreenPx(cy - half), side, side).adjusted(-1, -1, 1, 1));
    return true;
}

bool TCirclesTool::Up(const PlanMouse &)
{
    const TGeoObj *a = Drawing().ActiveObj;
    // A press taken by the view tool, or an object that is not a bare centre, is left to the plan
    // drag and band.
    if (view_.Panning || !a || a->Count() != 1)
        return false;
    FinishActiveObj();
    NewActiveObj(); // the next circle
    view_.EndPress();
    return true;
}

// ------------------------------------------------------------------ plan drag and band

bool TViewTool::Down(const PlanMouse &m)
{
    if (m.button == Qt::LeftButton) {
        // Only the left button starts a drag; the right one starts the RBScale band.
        Panning = true;
        panButton_ = Qt::LeftButton;
        PanStartX = m.x;
        PanStartY = m.y;
    } else if (m.button == Qt::RightButton) {
        host_.ScaleBand().MouseDown(m.x, m.y);
    }
    return true;
}

QRect TViewTool::PanLineRect() const
{
    // An empty rectangle when no line is drawn, which Move uses to skip erasing.
    if (!panLine_)
        return {};
    const ScreenPoint c = host_.CursorPosition();
    // The rectangle from the start to the cursor is normalized for any drag direction and grown by
    // 2 pixels on every side.
    return QRect(QPoint(PanStartX, PanStartY), QPoint(c.x, c.y)).normalized().adjusted(-2, -2, 2, 2);
}

bool TViewTool::Move(const PlanMouse &m)
{
    if (Panning && panButton_ == Qt::LeftButton) {
        // The drag line from the start to the cursor.
        const QRect old = PanLineRect();
        if (!old.isNull())
            host_.InvalidateOverlay(old);
        panLine_ = true;
        host_.CursorPosition() = {m.x, m.y};
        host_.InvalidateOverlay(PanLineRect());
    } else {
        host_.ScaleBand().MouseMove(m.x, m.y);
    }
    return true;
}

bool TViewTool::Up(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    if (Panning) {
        if (m.button == Qt::LeftButton) {
            if (panLine_) {
                host_.InvalidateOverlay(PanLineRect());
                panLine_ = false;
            }
            // The plan moves by the drag in ground units: dragging 10 pixels down at scale 0.5
            // raises ViewTop by 5, so the plan follows the mouse.
            d.ViewTop -= (PanStartY - m.y) * d.ViewScale;
            d.ViewLeft += (PanStartX - m.x) * d.ViewScale;
            // A click without movement repaints nothing.
            if (m.x != PanStartX || m.y != PanStartY)
                host_.InvalidatePoint(nullptr, nullptr);
        }
    } else {
        // Shift at the release turns the band into a selection.
        if (m.modifiers == Qt::ShiftModifier)
            Panning = true;
        host_.ScaleBand().MouseUp(m.x, m.y);
    }
    // Panning is cleared only here, after MouseUp, because RBScaleRubberband chooses selection or
    // zoom by it.
    EndPress();
    return true;
}

void TViewTool::EndPress()
{
    Panning = false;
    panButton_ = Qt::NoButton;
}

void TViewTool::RBScaleRubberband(const ScreenRect &r)
{
    DrawingState &d = Drawing();
    if (Panning) {
        // Select the objects with a point strictly inside the band.
        const PlanToolOptions opt = host_.ToolOptions();
        // Band to ground: its bottom gives the lowest X and its left edge the lowest Y, the
        // inverse of the screen mapping used by the circle tool.
        const double xLow = d.ViewTop - r.Bottom * d.ViewScale, xHigh = d.ViewTop - r.Top * d.ViewScale;
        const double yLow = d.ViewLeft + r.Left * d.ViewScale, yHigh = d.ViewLeft + r.Right * d.ViewScale;
        for (const auto &o : d.ObjList) {
            // Objects with Number 0 are never skipped; positive numbers use the options for new
            // objects, negative ones those for old. A one-record object counts as a point;
            // otherwise closed objects count as areas and open ones as lines.
            if (o->Number != 0) {
                const bool isNew = o->Number > 0;
                const bool point = o->Count() == 1;
                const PlanToolOptions::Kinds &skips = isNew ? opt.bandSkipsNew : opt.bandSkipsOld;
                if (point ? skips.points : o->Closed ? skips.areas : skips.lines)
                    continue;
            }
            bool inside = false;
            for (const auto &p : o->DimGeo)
                if (p && p->X > xLow && p->X < xHigh && p->Y > yLow && p->Y < yHigh) {
                    inside = true;
                    break;
                }
            if (!inside)
                continue;
            // Every point of the object is selected, and the object takes the fixed whole-object
            // state 12.
            o->SelectAll(1);
            o->State = 12;
        }
        host_.InvalidatePoint(nullptr, nullptr);
        return;
    }
    // Zoom to the band: its start corner becomes the top left of the window.
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    double k = 0;
    // The longer side of the band sets the factor: a 200 by 100 band in an 800 pixel wide window
    // gives k = 4. A band of no size leaves k at 0.
    if (w > h && w > 0)
        k = host_.ClientWidth() / w;
    else if (h >= w && h > 0)
        k = host_.ClientHeight() / h;
    else
        k = w > h ? w : h;
    // Only a band smaller than the window zooms, and the new scale must stay above 0.001 per
    // pixel.
    if (k > 1 && d.ViewScale / k > 0.001) {
        // The shift uses the old scale, so it must come before the division.
        d.ViewTop -= r.Top * d.ViewScale;
        d.ViewLeft += r.Left * d.ViewScale;
        d.ViewScale /= k;
        host_.InvalidatePoint(nullptr, nullptr);
    }
}

} // namespace geodesy
