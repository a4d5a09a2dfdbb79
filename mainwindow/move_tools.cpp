// The move tool (shift or turn the selected points of the active object in
// one of five ways) and the offset tool (a polyline parallel to selected
// sides, appended to the object being drawn).
#include "plan_tools.h"

#include "plan_geometry.h"

#include "survey/angles.h"
#include "survey/geo_edit.h"
#include "survey/offset_line.h"
#include "survey/plane_points.h"
#include "survey/undo.h"
#include "survey/ui/trap_form.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>

namespace geodesy {

namespace {

// The cases of MoveToolDown compare opt.movePlace against these values by their default numbering,
// so mpFree is 0 and mpRotation is 4; reordering the list changes which option picks which way of
// moving.
enum MovePlace { mpFree, mpParallel, mpAlongSide, mpFromPoint, mpRotation };

// The row of `o` nearest to (X, Y); of equally near rows the later one when
// `laterOnTie`, else the first. -1 without records.
int NearestRow(const TGeoObj &o, double X, double Y, bool laterOnTie)
{
    int best = -1;
    // A row farther than this starting distance is never picked, and if no row is nearer, the
    // result stays -1.
    double bestDist = 999999999.0;
    for (int i = 0; i < o.Count(); ++i) {
        const TGeoPoint *p = o.Point(i);
        if (!p)
            continue;
        const double dist = std::hypot(p->X - X, p->Y - Y);
        // With laterOnTie, `<=` lets an equally near later row replace the earlier one: if rows 2
        // and 4 are both 5 away, the result is 4, and without laterOnTie it is 2.
        if (laterOnTie ? dist <= bestDist : dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

// Turns every record of `o` except row `skip` about (cX, cY) by `alpha` degrees.
void Rotate(TGeoObj &o, double cX, double cY, double alpha, int skip)
{
    // A `skip` of -1 matches no row, so every point is turned; this is how the whole object is
    // rotated.
    for (int i = 0; i < o.Count(); ++i) {
        TGeoPoint *p = o.Point(i);
        if (!p || i == skip)
            continue;
        const GroundXY q = RotatePoint(p->X, p->Y, cX, cY, alpha);
        p->X = q.X;
        p->Y = q.Y;
    }
}

QRect ToQRect(const ScreenRect &r)
{
    // ScreenRect's Right and Bottom lie one past the last pixel, while QRect's corner points are
    // inclusive, so Left 10 and Right 20 become a QRect covering pixels 10 to 19.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

} // namespace

void TCloneTool::PNCloneOkClick()
{
    DrawingState &d = Drawing();
    const PlanToolOptions opt = host_.ToolOptions();
    const double distance = plat::ReadNumber(opt.offsetDistance.toStdString()).value;
    // Only exactly zero is rejected, so a negative distance passes on to BuildOffsetLine.
    if (distance == 0.0)
        throw plat::GeoError("Нулевое расстояние переноса");
    if (!d.ActiveObj)
        throw plat::GeoError("Нет объектов для огибания");
    // Objects in the stSegments or stObject state are counted as chosen; the offset needs exactly
    // one of them.
    int chosen = 0;
    for (const auto &o : d.ObjList)
        if (o->State == stSegments || o->State == stObject)
            ++chosen;
    if (chosen != 1)
        throw plat::GeoError("Для огибания должен быть выбран один объект");
    // Option value 1 flips the side to -1 and turns the placement by 180 degrees; any other value
    // keeps side 1 and 0 degrees.
    const int direction = opt.offsetOrientation == 1 ? -1 : 1;
    const double placement = opt.offsetPlacement == 1 ? 180.0 : 0.0;
    BuildOffsetLine(direction, placement, distance);
    // The bordered object goes passive and the object held aside becomes active again; HeldObj may
    // be null, so the refresh is guarded.
    d.ActiveObj->SetPassive();
    d.ActiveObj = d.HeldObj;
    d.HeldObj = nullptr;
    if (d.ActiveObj)
        d.ActiveObj->BrowserRefresh();
    host_.InvalidatePoint(nullptr, nullptr);
    host_.BackToInputTool();
}

bool TMoveTool::Down(const PlanMouse &m)
{
    MoveToolDown(m);
    return true;
}

void TMoveTool::MoveToolDown(const PlanMouse &m)
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    // The map-sheet window takes the presses without an active object; its
    // errors show over it, as it stays on top of this window.
    if (!a) {
        if (TTrap *trap = TrapForm())
            plat::RunCommand([&] { trap->SetPoint(m.X, m.Y); }, trap);
        return;
    }
    if (a->Count() == 0)
        return;
    const int n = a->Count();
    // A stale or unset hit index falls back to the last row: with 3 rows, an index of 5 or -1
    // becomes 2.
    if (d.HitIndex >= n || d.HitIndex < 0)
        d.HitIndex = n - 1;
    const int h = d.HitIndex;
    const PlanToolOptions opt = host_.ToolOptions();
    const double dist = plat::ReadNumber(opt.moveValue.toStdString()).value;
    double cX = m.X, cY = m.Y;
    const TGeoPoint *A = a->Point(h);

    const GroundXY click{cX, cY};
    auto moveTo = [&](const GroundXY &q) { a->MoveActive(h, q.X, q.Y); };

    switch (opt.movePlace) {
    case mpFree:
        if (m.button == Qt::LeftButton) {
            a->MoveActive(h, cX, cY);
        } else if (m.button == Qt::RightButton) {
            // A right click snaps the point onto an existing point under the cursor. d.HitIndex is
            // read as that point's row, then set back to h.
            TGeoObj *owner = FindObjectAt(m.x, m.y, htPoint, false, false);
            const TGeoPoint *P = owner ? owner->Point(d.HitIndex) : nullptr;
            if (P) {
                if (owner == a)
                    a->State = stEdited;
                const double pX = P->X, pY = P->Y;
                a->MoveActive(h, pX, pY);
                d.HitIndex = h;
            }
        }
        break;
    case mpParallel: {
        // A side needs more than single points, so states up to stPoints do nothing here.
        if (a->State <= stPoints || !A)
            break;
        // The side runs from the hit row to its neighbour. With 4 rows and h = 3, that is row 0
        // when the object is closed and row 2 when it is open.
        const TGeoPoint *B = (h == n - 1 && a->Closed) ? a->Point(0)
                             : h + 1 < n               ? a->Point(h + 1)
                             : h > 0                   ? a->Point(h - 1)
                                                       : nullptr;
        if (!B || dist <= 0)
            break;
        moveTo(ParallelMove(Ground(*A), Ground(*B), click, dist));
        break;
    }
    case mpAlongSide: {
        // Both neighbours wrap around: for h = 0, the previous row is n - 1.
        const TGeoPoint *previous = a->Point(h > 0 ? h - 1 : n - 1);
        const TGeoPoint *next = a->Point(h < n - 1 ? h + 1 : 0);
        if (!A || !previous || !next)
            break;
        moveTo(AlongSideMove(Ground(*A), Ground(*previous), Ground(*next), click, dist));
        break;
    }
    case mpFromPoint: {
        const TGeoPoint *N = a->Point(NearestRow(*a, cX, cY, true));
        if (!A || !N)
            break;
        moveTo(AwayFromPointMove(Ground(*A), Ground(*N), dist));
        break;
    }
    case mpRotation: {
        double alpha = StrToAngle(opt.moveValue.toStdString());
        // The extent is taken before turning, so the repaint below covers both the old and the new
        // position.
        const ScreenRect before = host_.ObjScreenRect(*a);
        // Single points turn about the hit point, which itself stays put; a whole object turns
        // about the click.
        if (a->State == stPoints) {
            const TGeoPoint *C = A;
            if (!C)
                break; // an empty row has no centre
            if (alpha == 0.0) {
                // The angle that turns the nearest point onto the ray towards the click.
                bool found = true;
                // A right click measures towards an existing point under the cursor instead of the
                // click. Any button other than left or right measures nothing.
                if (m.button == Qt::RightButton) {
                    TGeoObj *owner = FindObjectAt(m.x, m.y, htPoint, false, false);
                    const TGeoPoint *P = owner ? owner->Point(d.HitIndex) : nullptr;
                    d.HitIndex = h;
                    found = P != nullptr;
                    if (P) {
                        cX = P->X;
                        cY = P->Y;
                    }
                } else if (m.button != Qt::LeftButton) {
                    found = false;
                }
                const TGeoPoint *N = a->Point(NearestRow(*a, cX, cY, false));
                if (!found || !N)
                    break; // nothing to measure the angle from: nothing moves
                alpha = TurnOntoRay(Ground(*C), Ground(*N), {cX, cY});
            }
            // The undo state is saved before any coordinate changes, so an undo restores the
            // points as they were before the turn.
            SaveUndo();
            a->BrowserEditorOff();
            Rotate(*a, C->X, C->Y, alpha, h);
        } else if (a->State == stObject) {
            SaveUndo();
            a->BrowserEditorOff();
            Rotate(*a, cX, cY, alpha, -1);
        } else {
            break;
        }
        host_.RepaintObject(a, ToQRect(JoinRects(before, host_.ObjScreenRect(*a))));
        a->BrowserRefresh();
        break;
    }
    default:
        break;
    }
}

} // namespace geodesy
