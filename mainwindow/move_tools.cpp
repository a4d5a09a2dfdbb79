// The move tool (shift or turn the selected points of the active object in
// one of five ways) and the offset tool (a polyline parallel to selected
// sides, appended to the object being drawn).
#include "geo_form.h"
#include "plan_canvas.h"
#include "plan_geometry.h"
#include "radio_group.h"
#include "survey_hooks.h"

#include "survey/angles.h"
#include "survey/geo_edit.h"
#include "survey/offset_line.h"
#include "survey/undo.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace {

enum MovePlace { mpFree, mpParallel, mpAlongSide, mpFromPoint, mpRotation };

double Rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The row of `o` nearest to (X, Y); of equally near rows the later one when
// `laterOnTie`, else the first. -1 without records.
int NearestRow(const TGeoObj &o, double X, double Y, bool laterOnTie)
{
    int best = -1;
    double bestDist = 999999999.0;
    for (int i = 0; i < o.Count(); ++i) {
        const TGeoPoint *p = o.Point(i);
        if (!p)
            continue;
        const double dist = std::hypot(p->X - X, p->Y - Y);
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
    for (int i = 0; i < o.Count(); ++i) {
        TGeoPoint *p = o.Point(i);
        if (!p || i == skip)
            continue;
        const double r = std::hypot(p->X - cX, p->Y - cY);
        const double beta = DirAngle(p->X - cX, p->Y - cY);
        p->X = plat::CheckedFinite(cX + r * std::cos(Rad(beta + alpha)));
        p->Y = plat::CheckedFinite(cY + r * std::sin(Rad(beta + alpha)));
    }
}

QRect ToQRect(const ScreenRect &r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

} // namespace

void TGeoForm::SBMoveClick()
{
    DrawingState &d = Drawing();
    if (EndRuler()) {
        SBSelectClick();
        SBSelect->setChecked(true);
        return;
    }
    CurToolButton = SBMove;
    if (d.ToolMode == tmMove)
        return;
    HideToolPanels();
    d.ToolMode = tmMove;
    Canvas()->setCursor(Qt::CrossCursor);
    KeepPanelInside(PNMove);
    PNMove->show();
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBCloneClick()
{
    DrawingState &d = Drawing();
    if (EndRuler()) {
        SBSelectClick();
        SBSelect->setChecked(true);
        return;
    }
    if (d.ToolMode == tmOffset)
        return;
    HideToolPanels();
    if (!d.ActiveObj) {
        // Nothing to append the offset line to: the tool does not start.
        if (CurToolButton)
            CurToolButton->setChecked(true);
        return;
    }
    SaveUndo();
    d.ActiveObj->BrowserEditorOff();
    d.HeldObj = d.ActiveObj;
    d.ActiveObj = nullptr;
    d.ToolMode = tmOffset;
    KeepPanelInside(PNClone);
    PNClone->show();
    SetDefaultButton(PNCloneOk);
}

void TGeoForm::PNCloneOkClick()
{
    DrawingState &d = Drawing();
    const double distance = plat::ReadNumber(EDPosition->text().toStdString()).value;
    if (distance == 0.0)
        throw plat::GeoError("Нулевое расстояние переноса");
    if (!d.ActiveObj)
        throw plat::GeoError("Нет объектов для огибания");
    int chosen = 0;
    for (const auto &o : d.ObjList)
        if (o->State == stSegments || o->State == stObject)
            ++chosen;
    if (chosen != 1)
        throw plat::GeoError("Для огибания должен быть выбран один объект");
    const int direction = RGOrientation->ItemIndex() == 1 ? -1 : 1;
    const double placement = RGPlacement->ItemIndex() == 1 ? 180.0 : 0.0;
    BuildOffsetLine(direction, placement, distance);
    d.ActiveObj->SetPassive();
    d.ActiveObj = d.HeldObj;
    d.HeldObj = nullptr;
    if (d.ActiveObj)
        d.ActiveObj->BrowserRefresh();
    InvalidatePoint(nullptr, nullptr);
    SBDigitClick();
    SBDigit->setChecked(true);
}

void TGeoForm::MoveToolDown(Qt::MouseButton button, int x, int y)
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    // The trapezium window takes the presses without an active object once it exists.
    if (!a || a->Count() == 0)
        return;
    const int n = a->Count();
    if (d.HitIndex >= n || d.HitIndex < 0)
        d.HitIndex = n - 1;
    const int h = d.HitIndex;
    const double dist = plat::ReadNumber(Edit6->text().toStdString()).value;
    double cX = 0, cY = 0;
    d.ToGround(x, y, cX, cY);
    const TGeoPoint *A = a->Point(h);

    auto moveBy = [&](double direction) {
        a->MoveActive(h, A->X + dist * std::cos(Rad(direction)), A->Y + dist * std::sin(Rad(direction)));
    };

    switch (RGMovePlace->ItemIndex()) {
    case mpFree:
        if (button == Qt::LeftButton) {
            a->MoveActive(h, cX, cY);
        } else if (button == Qt::RightButton) {
            TGeoObj *owner = FindObjectAt(x, y, htPoint, false, false);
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
        if (a->State <= stPoints || !A)
            break;
        const TGeoPoint *B = (h == n - 1 && a->Closed) ? a->Point(0)
                             : h + 1 < n               ? a->Point(h + 1)
                             : h > 0                   ? a->Point(h - 1)
                                                       : nullptr;
        if (!B || dist <= 0)
            break;
        const double aC = DirAngle(cX - A->X, cY - A->Y);
        const double aS = DirAngle(A->X - B->X, A->Y - B->Y);
        double t = aS + 540.0 - aC;
        while (t >= 360.0)
            t -= 360.0;
        moveBy(t < 180.0 ? aS + 90.0 : aS + 270.0);
        break;
    }
    case mpAlongSide: {
        const TGeoPoint *previous = a->Point(h > 0 ? h - 1 : n - 1);
        const TGeoPoint *next = a->Point(h < n - 1 ? h + 1 : 0);
        if (!A || !previous || !next)
            break;
        const double toA = std::hypot(A->X - cX, A->Y - cY);
        const double s1 = std::hypot(previous->X - cX, previous->Y - cY) + toA;
        const double s2 = std::hypot(next->X - cX, next->Y - cY) + toA;
        const TGeoPoint *towards = s2 > s1 ? previous : next;
        moveBy(DirAngle(towards->X - A->X, towards->Y - A->Y));
        break;
    }
    case mpFromPoint: {
        const TGeoPoint *N = a->Point(NearestRow(*a, cX, cY, true));
        if (!A || !N)
            break;
        moveBy(DirAngle(A->X - N->X, A->Y - N->Y));
        break;
    }
    case mpRotation: {
        double alpha = StrToAngle(Edit6->text().toStdString());
        const ScreenRect before = ObjScreenRect(*a);
        if (a->State == stPoints) {
            const TGeoPoint *C = A;
            if (!C)
                break; // an empty row has no centre
            if (alpha == 0.0) {
                // The angle that turns the nearest point onto the ray towards the click.
                bool found = true;
                if (button == Qt::RightButton) {
                    TGeoObj *owner = FindObjectAt(x, y, htPoint, false, false);
                    const TGeoPoint *P = owner ? owner->Point(d.HitIndex) : nullptr;
                    d.HitIndex = h;
                    found = P != nullptr;
                    if (P) {
                        cX = P->X;
                        cY = P->Y;
                    }
                } else if (button != Qt::LeftButton) {
                    found = false;
                }
                const TGeoPoint *N = a->Point(NearestRow(*a, cX, cY, false));
                if (!found || !N)
                    break; // nothing to measure the angle from: nothing moves
                alpha = DirAngle(C->X - cX, C->Y - cY) - DirAngle(C->X - N->X, C->Y - N->Y);
            }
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
        RepaintObject(a, ToQRect(JoinRects(before, ObjScreenRect(*a))));
        a->BrowserRefresh();
        break;
    }
    default:
        break;
    }
}
