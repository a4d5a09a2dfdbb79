// The mouse tools of the plan: tool buttons, press, movement and release for
// input, select, insert, ruler and circles, the plan drag and the band of
// RBScale (zoom or selection). The move and offset tools are in move_tools.cpp.
#include "geo_form.h"
#include "plan_canvas.h"
#include "plan_geometry.h"
#include "rubberband.h"
#include "survey_hooks.h"

#include "survey/angles.h"
#include "survey/circle_by_area.h"
#include "survey/geo_edit.h"
#include "survey/geometry.h"
#include "survey/params.h"
#include "survey/undo.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace {

constexpr Qt::KeyboardModifiers kHitKeys = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

// The hit type of FindObjectAt for the held keys: Shift objects, Alt points,
// Ctrl segments; two or three together find nothing.
int HitType(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? htObject : 0) | (m & Qt::AltModifier ? htPoint : 0) |
           (m & Qt::ControlModifier ? htSegment : 0);
}

double Number(const QLineEdit *edit)
{
    return plat::ReadNumber(edit->text().toStdString()).value;
}

// The point under the cursor: hit type 2, no cycling, no selection; sets HitIndex.
const TGeoPoint *PointUnderCursor(int x, int y, TGeoObj **owner = nullptr)
{
    TGeoObj *o = FindObjectAt(x, y, htPoint, false, false);
    if (owner)
        *owner = o;
    return o ? o->Point(Drawing().HitIndex) : nullptr;
}

double Rad(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The last record of an object and the one before it (empty rows passed over).
void LastTwo(const TGeoObj &o, TGeoPoint *&secondLast, TGeoPoint *&last)
{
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

QString Fixed(double v, int decimals)
{
    return QString::fromStdString(plat::FormatFixed(v, decimals));
}

} // namespace

// ------------------------------------------------------------------ helpers

void TGeoForm::RepaintObject(const TGeoObj *obj, const QRect &r)
{
    // The object being edited is an overlay over the cached plan.
    if (obj && obj == Canvas()->Excluded() && obj == Drawing().ActiveObj)
        Canvas()->InvalidateOverlay(r);
    else
        Canvas()->InvalidatePlan(r);
}

void TGeoForm::RedrawObject(const TGeoObj *obj)
{
    if (!obj || !Drawing().Contains(obj))
        return;
    const ScreenRect r = ObjScreenRect(*obj);
    RepaintObject(obj, QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
}

bool TGeoForm::ControlFocused() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && f != this && f != Canvas() && f->window() == this;
}

bool TGeoForm::EndRuler()
{
    DrawingState &d = Drawing();
    if (CurToolButton != SBLine || !d.ActiveObj)
        return false;
    DrawRubberLine();
    hooks::DeleteActiveRuler(d);
    d.ActiveObj = nullptr;
    InvalidatePoint(nullptr, nullptr);
    return true;
}

void TGeoForm::TakeBackHeld()
{
    DrawingState &d = Drawing();
    if (!d.HeldObj)
        return;
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    d.ActiveObj = d.HeldObj;
    d.HeldObj = nullptr;
}

// ------------------------------------------------------------------ tool buttons

void TGeoForm::SBDigitClick()
{
    DrawingState &d = Drawing();
    EndRuler();
    Edit3->setReadOnly(false);
    Edit4->setReadOnly(false);
    Edit3->update();
    Edit4->update();
    CurToolButton = SBDigit;
    if (d.ToolMode == tmInput)
        return;
    SBDigit->setChecked(true);
    TakeBackHeld();
    HideToolPanels();
    d.ToolMode = tmInput;
    Canvas()->setCursor(Qt::CrossCursor);
    if (d.ActiveObj)
        d.ActiveObj->SetActive();
    else
        NewActiveObj();
    DrawRubberLine();
    PNDigit->show();
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBCircleClick()
{
    DrawingState &d = Drawing();
    EndRuler();
    CurToolButton = SBCircle;
    if (d.ToolMode == tmCircles)
        return;
    SBCircle->setChecked(true);
    TakeBackHeld();
    HideToolPanels();
    d.ToolMode = tmCircles;
    Canvas()->setCursor(Qt::CrossCursor);
    if (d.ActiveObj)
        FinishActiveObj();
    NewActiveObj(); // a circle object in this tool
    PNCircle->show();
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBInsertClick()
{
    DrawingState &d = Drawing();
    if (EndRuler()) {
        SBSelectClick();
        SBSelect->setChecked(true);
        return;
    }
    CurToolButton = SBInsert;
    if (d.ToolMode == tmInsert)
        return;
    HideToolPanels();
    PNDigit->show();
    d.ToolMode = tmInsert;
    Canvas()->setCursor(Qt::CrossCursor);
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBLineClick()
{
    DrawingState &d = Drawing();
    CurToolButton = SBLine;
    if (d.ToolMode == tmRuler)
        return;
    TakeBackHeld();
    LBChangeX->setText(QStringLiteral("L"));
    LBChangeY->setText(QStringLiteral("S"));
    FinishActiveObj();
    HideToolPanels();
    d.ToolMode = tmRuler;
    Canvas()->setCursor(Qt::CrossCursor);
    NewActiveObj();
    d.ActiveObj->SetPassive();
    d.ActiveObj->Kind = okRuler; // an ordinary object of ObjList, drawn dotted
    KeepPanelInside(PNChangeXY);
    PNChangeXY->show();
}

// ------------------------------------------------------------------ press

void TGeoForm::FormMouseDown(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), false, p.x(), p.y());
}

void TGeoForm::FormDblClick(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), true, p.x(), p.y());
}

void TGeoForm::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick, int x, int y)
{
    DrawingState &d = Drawing();
    // The first press after typing in an entry field only brings the rubber line back.
    if (!RubberLineOn) {
        RubberLineOn = true;
        DrawRubberLine();
        return;
    }
    const Qt::KeyboardModifiers m = modifiers & kHitKeys;

    if (d.ToolMode == tmSelect && button == Qt::LeftButton && doubleClick && m == Qt::NoModifier) {
        TGeoObj *obj = FindObjectAt(x, y, htObject, true, true);
        if (obj == d.ActiveObj)
            return;
        if (d.ActiveObj)
            d.ActiveObj->SetPassive();
        d.ActiveObj = obj;
        RedrawObject(obj);
        UpdateCaption();
        return;
    }

    switch (d.ToolMode) {
    case tmInput:
        if (d.ActiveObj && Circle().CircleActive) {
            // Circle-by-area placement: no caption update.
            double cX = 0, cY = 0;
            if (button == Qt::LeftButton && m == Qt::NoModifier) {
                d.ToGround(x, y, cX, cY);
            } else if (button == Qt::RightButton && m == Qt::NoModifier) {
                const TGeoPoint *p = PointUnderCursor(x, y);
                if (!p)
                    return;
                cX = p->X;
                cY = p->Y;
            } else {
                return;
            }
            MakeCircleByArea(cX, cY);
            if (!d.ObjList.empty()) {
                d.InvalidRect = ObjScreenRect(*d.ObjList.back());
                InvalidateRect(d.InvalidRect);
            }
            return;
        }
        if (d.ActiveObj)
            InputToolDown(button, m, x, y);
        break;
    case tmSelect:
    case tmOffset:
        SelectToolDown(button, m, x, y);
        break;
    case tmMove:
        MoveToolDown(button, x, y);
        break;
    case tmInsert:
        if (d.ActiveObj && d.ActiveObj->Count() > 1)
            InsertToolDown(button, m, x, y);
        break;
    case tmRuler:
        if (d.ActiveObj)
            RulerDown(button, m, x, y);
        break;
    case tmCircles:
        if (!d.ActiveObj)
            break;
        if (m == Qt::NoModifier && button == Qt::RightButton && !PointUnderCursor(x, y))
            return; // nothing to centre on: no caption update
        CirclesDown(button, m, x, y);
        break;
    default:
        break;
    }
    UpdateCaption();
}

void TGeoForm::InputToolDown(Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y)
{
    DrawingState &d = Drawing();
    TGeoObj *active = d.ActiveObj;
    double X = 0, Y = 0;
    d.ToGround(x, y, X, Y);

    if (button == Qt::LeftButton && m != Qt::NoModifier) {
        // Intersection with a side of another object.
        TGeoObj *obj = FindObjectAt(x, y, htSegment, false, false);
        if (!obj || d.HitIndex < 0 || d.HitIndex >= obj->Count())
            return;
        const int row = d.HitIndex;
        const TGeoPoint *A = obj->Point(row);
        const int nextRow = row + 1 < obj->Count() ? row + 1 : (obj->Closed ? 0 : -1);
        const TGeoPoint *B = obj->Point(nextRow);
        if (!A || !B)
            return; // an empty row: no side to cut
        TGeoObj *alsoInto = CBInsert->isChecked() ? obj : nullptr;
        SaveUndo();
        active->BrowserEditorOff();
        TGeoPoint *secondLast = nullptr, *last = nullptr;
        LastTwo(*active, secondLast, last);
        if (CB180->isChecked() && secondLast) {
            // Continue the last side: a guide point 100 m beyond the last point.
            const double a = Rad(DirAngle(last->X - secondLast->X, last->Y - secondLast->Y));
            const double qX = last->X + 100.0 * std::cos(a);
            const double qY = last->Y + 100.0 * std::sin(a);
            AddIntersectionPoint(alsoInto, false, qX, qY, A->X, A->Y, B->X, B->Y);
        } else {
            AddIntersectionPoint(alsoInto, CBPerpend->isChecked(), X, Y, A->X, A->Y, B->X, B->Y);
        }
        if (d.ActiveObj)
            d.ActiveObj->BrowserRefresh();
        return;
    }

    if (button == Qt::RightButton && m == Qt::NoModifier) {
        // Snap to the point under the cursor.
        const TGeoPoint *P = PointUnderCursor(x, y);
        if (!P)
            return;
        const TNomer name = P->Nomer;
        double nX = P->X, nY = P->Y;
        if (Locked(Edit4)) {
            TGeoPoint *secondLast = nullptr, *last = nullptr;
            LastTwo(*active, secondLast, last);
            if (last) {
                // The locked length towards the point, from the last point.
                const double a = Rad(DirAngle(P->X - last->X, P->Y - last->Y));
                const double len = Number(Edit4);
                nX = last->X + len * std::cos(a);
                nY = last->Y + len * std::sin(a);
            } else {
                nX = X; // nothing to measure from: the point goes where the click is
                nY = Y;
            }
        }
        active->AppendPoint(nX, nY);
        if (TGeoObj *a = d.ActiveObj) {
            TGeoPoint *secondLast = nullptr, *last = nullptr;
            LastTwo(*a, secondLast, last);
            if (last)
                last->Nomer = name;
        }
        return;
    }

    if (button == Qt::LeftButton && m == Qt::NoModifier) {
        if (Locked(Edit1))
            X = Number(Edit1);
        if (Locked(Edit2))
            Y = Number(Edit2);
        TGeoPoint *secondLast = nullptr, *last = nullptr;
        LastTwo(*active, secondLast, last);
        if ((Locked(Edit3) || Locked(Edit4)) && last) {
            const double b = StrToAngle(Edit3->text().toStdString());
            double dir = b;
            if (secondLast) {
                const double a = DirAngle(last->X - secondLast->X, last->Y - secondLast->Y);
                dir = Params().RightAngles ? a + 540.0 - b : a + 180.0 + b;
            }
            while (dir >= 360.0)
                dir -= 360.0;
            const double len = Number(Edit4);
            X = plat::CheckedFinite(last->X + len * std::cos(Rad(dir)));
            Y = plat::CheckedFinite(last->Y + len * std::sin(Rad(dir)));
        }
        active->AppendPoint(X, Y);
    }
}

void TGeoForm::SelectToolDown(Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y)
{
    DrawingState &d = Drawing();
    Panning = false;
    if (m != Qt::NoModifier) {
        if (button == Qt::LeftButton) {
            if (d.ActiveObj)
                d.ActiveObj->SetPassive();
            d.ActiveObj = FindObjectAt(x, y, HitType(m), true, true);
            RedrawObject(d.ActiveObj);
            if (d.ToolMode == tmSelect) {
                const TGeoObj *a = d.ActiveObj;
                if (a && a->Kind == okCircle) {
                    KeepPanelInside(PNCircle);
                    PNCircle->show();
                    const TGeoPoint *c = a->Records().empty() ? nullptr : a->Records().front();
                    const double r = c ? std::hypot(a->Fx - c->X, a->Fy - c->Y) : 0.0;
                    EDCircle->setText(Fixed(r, 3));
                } else if (PNCircle->isVisible()) {
                    PNCircle->hide();
                }
            }
        } else if (button == Qt::RightButton && d.ActiveObj) {
            // The fixed form of the selection: 1, 2, 3 <-> 4, 8, 12.
            TGeoObj *a = d.ActiveObj;
            a->State = a->State > 3 ? uint8_t(a->State / 4) : uint8_t(a->State * 4);
            RedrawObject(a);
            d.ActiveObj = nullptr;
        }
    } else if (button == Qt::LeftButton) {
        Panning = true;
        panButton_ = Qt::LeftButton;
        PanStartX = x;
        PanStartY = y;
    } else if (button == Qt::RightButton) {
        RBScale->MouseDown(x, y);
    }

    TGeoObj *a = d.ActiveObj;
    if (a && a->Count() > 2) {
        const int n = a->Count();
        const int h = d.HitIndex;
        try {
            const TGeoPoint *previous = h > 0 ? a->Point(h - 1) : (h == 0 && a->Closed ? a->Point(n - 1) : nullptr);
            const TGeoPoint *next = h + 1 < n ? a->Point(h + 1) : (a->Closed ? a->Point(0) : nullptr);
            const TGeoPoint *current = a->Point(h);
            ShowEntryValues(previous, current, true, next);
            const bool inRows = h >= 0 && h < n;
            if (!inRows || (a->Browser && !a->Browser->SelectRecordRow(h)))
                d.HitIndex = 0;
        } catch (const plat::GeoError &) {
            d.HitIndex = 0; // the entry bar could not be filled: the first row
        }
    } else {
        for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
            e->setReadOnly(false); // the colours stay
        Edit3->clear();
        Edit4->clear();
    }
}

void TGeoForm::InsertToolDown(Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y)
{
    DrawingState &d = Drawing();
    TGeoObj *active = d.ActiveObj;
    const int n = active->Count();
    if (d.HitIndex + 1 >= n || d.HitIndex < 0)
        d.HitIndex = n - 2; // into the last side
    double X = 0, Y = 0;
    d.ToGround(x, y, X, Y);

    if (button == Qt::LeftButton && m == Qt::NoModifier) {
        active->InsertActive(d.HitIndex, X, Y);
    } else if (button == Qt::RightButton && m == Qt::NoModifier) {
        const int k = d.HitIndex;
        TGeoObj *owner = nullptr;
        const TGeoPoint *P = PointUnderCursor(x, y, &owner);
        if (P && owner != active)
            active->InsertActive(k, P->X, P->Y);
        d.HitIndex = k;
    } else if (button == Qt::LeftButton) {
        // The intersection of the active object's side k with another object's side.
        const int k = d.HitIndex;
        const TGeoPoint *A = active->Point(k);
        const TGeoPoint *B = active->Point(k + 1);
        TGeoObj *obj = FindObjectAt(x, y, htSegment, false, false);
        const int row = d.HitIndex;
        if (obj && obj != active && A && B && row >= 0 && row < obj->Count()) {
            const TGeoPoint *C = obj->Point(row);
            const TGeoPoint *D = obj->Point(row + 1 < obj->Count() ? row + 1 : (obj->Closed ? 0 : -1));
            double iX = 0, iY = 0;
            // Empty rows have no side to cut.
            if (C && D &&
                IntersectLines(iX, iY, false, C->X, C->Y, D->X, D->Y, A->X, A->Y, B->X, B->Y, true) &&
                std::isfinite(iX) && std::isfinite(iY)) {
                const int before = active->Count();
                active->InsertActive(k, iX, iY);
                if (active->Count() > before)
                    if (TGeoPoint *p = active->Point(k + 1))
                        p->Selected = 1;
                if (CBInsert->isChecked()) {
                    obj->BrowserEditorOff();
                    TGeoPoint *p = obj->InsertPoint(row + 1);
                    p->X = iX;
                    p->Y = iY;
                    RedrawObject(obj);
                    obj->BrowserRefresh();
                }
            }
        }
        d.HitIndex = k;
    }
}

void TGeoForm::RulerDown(Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y)
{
    DrawingState &d = Drawing();
    TGeoObj *ruler = d.ActiveObj;
    if (m != Qt::NoModifier)
        return;
    if (button == Qt::RightButton) {
        const TGeoPoint *P = PointUnderCursor(x, y);
        if (!P)
            return;
        ruler->AppendPoint(P->X, P->Y);
    } else if (button == Qt::LeftButton) {
        double X = 0, Y = 0;
        d.ToGround(x, y, X, Y);
        ruler->AppendPoint(X, Y);
    } else {
        return;
    }
    const std::vector<TGeoPoint *> pts = ruler->Records();
    if (pts.size() < 2)
        return;
    double sum = 0, last = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        last = std::hypot(pts[i]->X - pts[i - 1]->X, pts[i]->Y - pts[i - 1]->Y);
        sum += last;
    }
    EDChangeX->setText(Fixed(last, 3));
    EDChangeY->setText(Fixed(sum, 3));
}

void TGeoForm::CirclesDown(Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y)
{
    DrawingState &d = Drawing();
    TGeoObj *active = d.ActiveObj;
    double X = 0, Y = 0;
    d.ToGround(x, y, X, Y);
    if (m == Qt::NoModifier) {
        if (button == Qt::RightButton) {
            const TGeoPoint *P = PointUnderCursor(x, y);
            X = P->X; // found: the caller checked
            Y = P->Y;
        }
        TGeoPoint *c = active->AddPoint();
        c->X = X;
        c->Y = Y;
        active->Fx = X; // radius 0 until the mouse moves
        active->Fy = Y;
        InvalidatePoint(active, c);
        return;
    }
    // The common point of the circles drawn so far becomes a point object of
    // its own. The click stands for it: the circles' intersection is done by
    // its own routine once it exists. A failure here is not reported.
    try {
        TGeoPoint *p = active->AddPoint();
        p->X = X;
        p->Y = Y;
        active->Kind = okPlain;
        FinishActiveObj();
        NewActiveObj();
        InvalidatePoint(nullptr, nullptr);
    } catch (const plat::GeoError &) {
    }
}

// ------------------------------------------------------------------ movement

QRect TGeoForm::PanLineRect() const
{
    if (!panLine_)
        return {};
    return QRect(QPoint(PanStartX, PanStartY), QPoint(CursorPos.x, CursorPos.y)).normalized().adjusted(-2, -2, 2, 2);
}

void TGeoForm::FormMouseMove(QMouseEvent *event)
{
    DrawingState &d = Drawing();
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    if (y > 25 && ControlFocused())
        QApplication::focusWidget()->clearFocus();
    double X = 0, Y = 0;
    d.ToGround(x, y, X, Y);
    const int decimals = Params().GeoDecimals;
    if (!Locked(Edit1))
        Edit1->setText(Fixed(X, decimals));
    if (!Locked(Edit2))
        Edit2->setText(Fixed(Y, decimals));

    TGeoObj *a = d.ActiveObj;
    if (d.ToolMode == tmCircles && a && a->Count() == 1 && a->Point(0)) {
        // The radius follows the cursor.
        const TGeoPoint &c = *a->Point(0);
        const double r0 = std::hypot(c.X - a->Fx, c.Y - a->Fy) / d.ViewScale;
        a->Fx = X;
        a->Fy = Y;
        const double r1 = std::hypot(c.X - a->Fx, c.Y - a->Fy) / d.ViewScale;
        EDCircle->setText(Fixed(r1 * d.ViewScale, 3));
        const double half = std::max(r0, r1) + 1.0;
        const double cx = (c.Y - d.ViewLeft) / d.ViewScale, cy = (d.ViewTop - c.X) / d.ViewScale;
        const int side = ScreenPx(2.0 * half);
        RepaintObject(a, QRect(ScreenPx(cx - half), ScreenPx(cy - half), side, side).adjusted(-1, -1, 1, 1));
    } else if ((d.ToolMode == tmInput || d.ToolMode == tmRuler) && a && a->Count() > 0) {
        DrawRubberLine();
        const int n = a->Count();
        TGeoPoint cursor = ZeroPoint();
        cursor.X = X;
        cursor.Y = Y;
        ShowEntryValues(n >= 2 ? a->Point(n - 2) : nullptr, a->Point(n - 1), false, &cursor);
    } else if (Panning && panButton_ == Qt::LeftButton) {
        // The drag line from the start to the cursor.
        const QRect old = PanLineRect();
        if (!old.isNull())
            Canvas()->InvalidateOverlay(old);
        panLine_ = true;
        CursorPos = {x, y};
        Canvas()->InvalidateOverlay(PanLineRect());
    } else {
        RBScale->MouseMove(x, y);
    }
    CursorPos = {x, y};
    DrawRubberLine();
}

// ------------------------------------------------------------------ release

void TGeoForm::FormMouseUp(QMouseEvent *event)
{
    DrawingState &d = Drawing();
    const QPoint pos = event->position().toPoint();
    const int x = pos.x(), y = pos.y();
    if (Panning) {
        if (event->button() == Qt::LeftButton) {
            if (panLine_) {
                Canvas()->InvalidateOverlay(PanLineRect());
                panLine_ = false;
            }
            d.ViewTop -= (PanStartY - y) * d.ViewScale;
            d.ViewLeft += (PanStartX - x) * d.ViewScale;
            if (x != PanStartX || y != PanStartY)
                InvalidatePoint(nullptr, nullptr);
        }
    } else if (d.ToolMode == tmCircles && d.ActiveObj && d.ActiveObj->Count() == 1) {
        FinishActiveObj();
        NewActiveObj(); // the next circle
    } else {
        // Shift at the release turns the band into a selection.
        if ((event->modifiers() & kHitKeys) == Qt::ShiftModifier)
            Panning = true;
        RBScale->MouseUp(x, y);
    }
    Panning = false;
    panButton_ = Qt::NoButton;
}

void TGeoForm::RBScaleRubberband(const ScreenRect &r)
{
    DrawingState &d = Drawing();
    if (Panning) {
        // Select the objects with a point strictly inside the band.
        const double xLow = d.ViewTop - r.Bottom * d.ViewScale, xHigh = d.ViewTop - r.Top * d.ViewScale;
        const double yLow = d.ViewLeft + r.Left * d.ViewScale, yHigh = d.ViewLeft + r.Right * d.ViewScale;
        for (const auto &o : d.ObjList) {
            if (o->Number != 0) {
                const bool isNew = o->Number > 0;
                const bool point = o->Count() == 1;
                const QCheckBox *box = point       ? (isNew ? CBPoint_ : CBPoint)
                                       : o->Closed ? (isNew ? CBArea_ : CBArea)
                                                   : (isNew ? CBLine_ : CBLine);
                if (box->isChecked())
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
            o->SelectAll(1);
            o->State = 12;
        }
        InvalidatePoint(nullptr, nullptr);
        return;
    }
    // Zoom to the band: its start corner becomes the top left of the window.
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    double k = 0;
    if (w > h && w > 0)
        k = ClientWidth() / w;
    else if (h >= w && h > 0)
        k = ClientHeight() / h;
    else
        k = w > h ? w : h;
    if (k > 1 && d.ViewScale / k > 0.001) {
        d.ViewTop -= r.Top * d.ViewScale;
        d.ViewLeft += r.Left * d.ViewScale;
        d.ViewScale /= k;
        InvalidatePoint(nullptr, nullptr);
    }
}
