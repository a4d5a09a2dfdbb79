// Keys of the plan, the entry bar (X, Y, angle, line and Enter), the locks of
// its fields, the copy buffer of objects, the floating tool panels dragged and
// docked together, and the small dialogs of the menu "&Установки".
#include "browser.h"
#include "geo_form.h"
#include "plan_canvas.h"
#include "plan_geometry.h"
#include "rubberband.h"
#include "survey_hooks.h"

#include "survey/angles.h"
#include "survey/geo_edit.h"
#include "survey/params.h"
#include "survey/undo.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace {

QString Fixed(double v, int decimals)
{
    return QString::fromStdString(plat::FormatFixed(v, decimals));
}

// The letter keys act by their place on the keyboard: a Russian layout gives
// the Cyrillic letter of the same key.
char PhysicalLetter(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_B:
    case 0x0418: // И
    case 0x0438:
        return 'B';
    case Qt::Key_Z:
    case 0x042F: // Я
    case 0x044F:
        return 'Z';
    case Qt::Key_C:
    case 0x0421: // С
    case 0x0441:
        return 'C';
    case Qt::Key_V:
    case 0x041C: // М
    case 0x043C:
        return 'V';
    default:
        break;
    }
    // X11 key codes of the same keys, whatever symbols the layout gives them.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        switch (e->nativeScanCode()) {
        case 56:
            return 'B';
        case 52:
            return 'Z';
        case 54:
            return 'C';
        case 55:
            return 'V';
        default:
            break;
        }
    }
    return 0;
}

struct NumberText {
    double value = 0;
    bool ok = false;
};

NumberText ReadField(const QLineEdit *e)
{
    const plat::NumberReading r = plat::ReadNumber(e->text().toStdString());
    return {r.value, r.ok()};
}

} // namespace

// Routes the events of the entry fields, the tool panels and the window to
// the handlers, each as a command.
class TEditingEvents : public QObject {
public:
    explicit TEditingEvents(TGeoForm &form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const bool entry = edit && (edit == form_.Edit1 || edit == form_.Edit2 || edit == form_.Edit3 ||
                                    edit == form_.Edit4);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (entry) {
                const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                    plat::RunCommand([&] { form_.EditEnter(edit); }, &form_);
            }
            break;
        case QEvent::FocusOut:
            if (edit) {
                const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                    plat::RunCommand([&] { form_.FixDecimalComma(edit); }, &form_);
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (entry)
                plat::RunCommand([&] { form_.EditDblClick(edit); }, &form_);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Only panels floating on the plan are dragged (not one shown in a dialog).
            if (auto *panel = qobject_cast<QFrame *>(watched); panel && !edit && panel->parentWidget() == form_.Canvas()) {
                auto *m = static_cast<QMouseEvent *>(event);
                plat::RunCommand(
                    [&] {
                        if (event->type() == QEvent::MouseButtonPress)
                            form_.PanelMouseDown(panel, m);
                        else if (event->type() == QEvent::MouseMove)
                            form_.PanelMouseMove(panel, m);
                        else
                            form_.PanelMouseUp(panel, m);
                    },
                    &form_);
                return true;
            }
            break;
        case QEvent::WindowActivate:
            if (watched == &form_)
                plat::RunCommand([&] { form_.FormActivate(); }, &form_);
            break;
        default:
            break;
        }
        return false;
    }

private:
    TGeoForm &form_;
};

void TGeoForm::SetUpEditingTools()
{
    RBScale = new TRubberBand(this);
    RBScale->setObjectName(QStringLiteral("RBScale"));
    RBScale->SetControl(Canvas());
    RBScale->OnRubberband = [this](QObject *, const ScreenRect &r) { RBScaleRubberband(r); };

    RBMove = new TRBandComponent(this);
    RBMove->setObjectName(QStringLiteral("RBMove"));
    RBMove->AfterDrag = [this](QObject *, const ScreenRect &r) {
        // The outline's right and bottom edges are its last pixels.
        RBMoveControl = RBMove->Control;
        RBMoveAfterDrag(QRect(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top)));
    };

    auto *events = new TEditingEvents(*this);
    editingEvents_ = events;
    installEventFilter(events);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit6, EDPosition, EDChangeX, EDChangeY, EDCircle})
        e->installEventFilter(events);
    for (QFrame *p : Panels(tagToolPanel))
        p->installEventFilter(events);
    // Enter in a field of the entry bar presses the default button.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit6, EDPosition})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            if (DefaultButton && DefaultButton->isEnabled())
                DefaultButton->click();
        });
    // The entry bar's OK applies what the focused field holds: it never takes the focus.
    PNInfoOk->setFocusPolicy(Qt::NoFocus);
    // The plan holds the focus when no control does, so keys reach the window
    // and the entry fields are not entered at start.
    Canvas()->setFocusPolicy(Qt::StrongFocus);
    connect(CB180, &QCheckBox::clicked, this, [this] {
        if (CB180->isChecked() && CBPerpend->isChecked())
            CBPerpend->setChecked(false);
    });
    connect(CBPerpend, &QCheckBox::clicked, this, [this] {
        if (CB180->isChecked() && CBPerpend->isChecked())
            CB180->setChecked(false);
    });
    connect(EDCircle, &QLineEdit::textChanged, this,
            [this] { plat::RunCommand([this] { EDCircleChange(); }, this); });
}

// ------------------------------------------------------------------ keys

bool TGeoForm::FormKeyDown(QKeyEvent *event)
{
    DrawingState &d = Drawing();
    const char letter = PhysicalLetter(event);
    if (letter == 'B') {
        // Hidden objects shown for the moment and back; the first two objects stay.
        for (size_t i = 2; i < d.ObjList.size(); ++i) {
            TGeoObj &o = *d.ObjList[i];
            if (o.Kind == okHidden)
                o.Kind = okShown;
            else if (o.Kind == okShown)
                o.Kind = okHidden;
        }
        InvalidatePoint(nullptr, nullptr);
        return false;
    }
    if (ControlFocused())
        return false;
    const double cw = ClientWidth(), ch = ClientHeight(), info = InfoPanelHeight();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        d.ViewTop += ch * 0.25 * d.ViewScale;
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Down:
        d.ViewTop -= ch * 0.25 * d.ViewScale;
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Right:
        d.ViewLeft += cw * 0.25 * d.ViewScale;
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Left:
        d.ViewLeft -= cw * 0.25 * d.ViewScale;
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Delete:
        if (d.ToolMode == tmInput && d.ActiveObj) {
            d.ActiveObj->DeleteLast();
            UpdateCaption();
        } else if (d.ToolMode == tmSelect) {
            if (d.ActiveObj) {
                d.ActiveObj->DeleteActive();
            } else {
                for (size_t i = d.ObjList.size(); i-- > 0;)
                    if (i < d.ObjList.size() && d.ObjList[i]->State != stPassive)
                        d.ObjList[i]->DeleteActive();
            }
            UpdateCaption();
        }
        return false;
    case Qt::Key_Home:
        hooks::ZoomToActive(d, ClientWidth(), ClientHeight(), InfoPanelHeight());
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Plus:
        // Zooming keeps the ground point at the middle of the plan below the tool bar.
        if (keypad && d.ViewScale * 0.5 > 0.001) {
            d.ViewTop -= (ch + info) * 0.25 * d.ViewScale;
            d.ViewLeft += cw * 0.25 * d.ViewScale;
            d.ViewScale *= 0.5;
            InvalidatePoint(nullptr, nullptr);
        }
        return false;
    case Qt::Key_Minus:
        if (keypad) {
            d.ViewScale *= 2;
            d.ViewTop += (ch + info) * 0.25 * d.ViewScale;
            d.ViewLeft -= cw * 0.25 * d.ViewScale;
            InvalidatePoint(nullptr, nullptr);
        }
        return false;
    case Qt::Key_Escape:
        if (d.ToolMode == tmRuler) {
            // Start the measurement anew.
            d.UndoObj.reset();
            d.UndoStarts.clear();
            if (d.ActiveObj) {
                DrawRubberLine();
                hooks::DeleteActiveRuler(d);
                d.ActiveObj = nullptr;
            }
            NewActiveObj();
            if (SBLine->isChecked())
                d.ActiveObj->Kind = okRuler;
            d.ActiveObj->SetPassive();
            EDChangeX->clear();
            EDChangeY->clear();
            InvalidatePoint(nullptr, nullptr);
        } else {
            RestoreUndo();
        }
        return false;
    case Qt::Key_Space:
        InvalidatePoint(nullptr, nullptr);
        return false;
    default:
        break;
    }
    if (letter == 'Z') {
        // Finish the object being drawn and start a new one.
        SBSelectClick();
        SBDigitClick();
    } else if (letter == 'C') {
        CopyActiveObj();
    } else if (letter == 'V') {
        PasteObj();
    }
    return false;
}

// ------------------------------------------------------------------ entry bar

bool TGeoForm::Locked(const QLineEdit *edit)
{
    return edit->isReadOnly();
}

void TGeoForm::SetLocked(QLineEdit *edit, bool locked)
{
    edit->setReadOnly(locked);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, locked ? QColor(255, 0, 0) : QColor(0, 0, 0));
    edit->setPalette(pal);
}

void TGeoForm::ShowEntryValues(const TGeoPoint *previous, const TGeoPoint *current, bool showXY,
                               const TGeoPoint *next)
{
    if (!current)
        return;
    const TGeoPoint &c = *current;
    if (showXY) {
        const int decimals = Params().GeoDecimals;
        if (!Locked(Edit1))
            Edit1->setText(Fixed(c.X, decimals));
        if (!Locked(Edit2))
            Edit2->setText(Fixed(c.Y, decimals));
    }
    if (!Locked(Edit4))
        Edit4->setText(next ? Fixed(std::hypot(next->X - c.X, next->Y - c.Y), 3) : QString());
    if (!Locked(Edit3)) {
        if (previous && next) {
            // The angle at the point from the previous to the next one.
            double angle = (DirAngle(c.X - next->X, c.Y - next->Y) + 360.0) - DirAngle(c.X - previous->X, c.Y - previous->Y);
            while (angle >= 360.0)
                angle -= 360.0;
            if (Params().RightAngles)
                angle = 360.0 - angle;
            Edit3->setText(QString::fromStdString(AngleToStr(angle)));
        } else {
            Edit3->clear();
        }
    }
}

void TGeoForm::FixDecimalComma(QLineEdit *edit)
{
    const QString fixed = QString::fromStdString(plat::FixDecimalComma(edit->text().toStdString()));
    if (fixed != edit->text())
        edit->setText(fixed);
}

void TGeoForm::PNInfoOkClick()
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    if (!a || (d.ToolMode != tmInput && d.ToolMode != tmSelect))
        return;
    const bool input = d.ToolMode == tmInput;
    const QWidget *focus = QApplication::focusWidget();
    const ScreenRect before = ObjScreenRect(*a);
    TGeoPoint *placed = nullptr;

    if (a->Count() > 0 && (focus == Edit3 || focus == Edit4)) {
        // Polar entry: a line and an angle.
        FixDecimalComma(focus == Edit3 ? Edit3 : Edit4);
        const NumberText len = ReadField(Edit4);
        if (!len.ok)
            return;
        const double dist = len.value;
        const double b = StrToAngle(Edit3->text().toStdString()) * std::numbers::pi / 180.0;
        const int n = a->Count();
        if (input) {
            const TGeoPoint *L = a->Point(n - 1);
            if (!L)
                return; // an empty last row: nothing to measure from
            double dir = b;
            if (n >= 2) {
                const TGeoPoint *prev = a->Point(n - 2);
                if (!prev)
                    return;
                const double dirA = DirAngleRad(L->X - prev->X, L->Y - prev->Y);
                dir = Params().RightAngles ? dirA + 3 * std::numbers::pi - b : dirA + std::numbers::pi + b;
            }
            const double nX = plat::CheckedFinite(L->X + dist * std::cos(dir));
            const double nY = plat::CheckedFinite(L->Y + dist * std::sin(dir));
            SaveUndo();
            a->BrowserEditorOff();
            TGeoPoint *p = a->AddPoint();
            p->X = nX;
            p->Y = nY;
            p->Selected = 1;
            p->Line = dist;
            a->BrowserRefresh();
            placed = p;
        } else {
            // The point at HitIndex moves: it lies at `dist` from the next point
            // and sees the side from the previous to the next under the angle b.
            const int h = d.HitIndex;
            TGeoPoint *cur = a->Point(h);
            if (!cur)
                return;
            const TGeoPoint *prev = h > 0 ? a->Point(h - 1) : (h == 0 && a->Closed ? a->Point(n - 1) : nullptr);
            const TGeoPoint *next = h + 1 < n ? a->Point(h + 1) : (a->Closed ? a->Point(0) : nullptr);
            const bool hasPrev = h > 0 || a->Closed, hasNext = h + 1 < n || a->Closed;
            if (hasPrev && hasNext) {
                if (!prev || !next)
                    return;
                // Everything is computed before any point moves.
                const double c = std::hypot(next->X - prev->X, next->Y - prev->Y);
                double s = std::sin(b) * plat::CheckedDiv(dist, c);
                double k = 0;
                if (s > 1) {
                    k = std::trunc(s) * std::numbers::pi / 2;
                    s -= std::trunc(s);
                }
                const double g = plat::CheckedAsin(s);
                const double t = std::numbers::pi - g - b - k;
                const double dir = std::numbers::pi + DirAngleRad(next->X - prev->X, next->Y - prev->Y) + t;
                const double nX = plat::CheckedFinite(next->X + dist * std::cos(dir));
                const double nY = plat::CheckedFinite(next->Y + dist * std::sin(dir));
                SaveUndo();
                a->BrowserEditorOff();
                cur->X = nX;
                cur->Y = nY;
                a->BrowserRefresh();
            } else if (n == 2) {
                // An open two-point line: the other end moves to `dist` on the line.
                TGeoPoint *other = a->Point(h > 0 ? 0 : 1);
                if (!other)
                    return;
                const double dir = DirAngleRad(other->X - cur->X, other->Y - cur->Y);
                SaveUndo();
                a->BrowserEditorOff();
                other->X = cur->X + dist * std::cos(dir);
                other->Y = cur->Y + dist * std::sin(dir);
                a->BrowserRefresh();
            }
        }
    } else if (focus == Edit1 || focus == Edit2) {
        // Coordinate entry.
        FixDecimalComma(focus == Edit1 ? Edit1 : Edit2);
        const NumberText x = ReadField(Edit1), y = ReadField(Edit2);
        if (!x.ok || !y.ok)
            return;
        TGeoPoint *p = input ? nullptr : a->Point(d.HitIndex);
        if (!input && !p)
            return; // an empty or missing row
        SaveUndo();
        a->BrowserEditorOff();
        if (input)
            p = a->AddPoint();
        p->X = x.value;
        p->Y = y.value;
        p->Selected = 1;
        a->BrowserRefresh();
        placed = p;
    }
    if (placed)
        CursorPos = d.ToScreen(placed->X, placed->Y);
    // The old and the new places of the object.
    if (d.Contains(a))
        InvalidateRect(JoinRects(before, ObjScreenRect(*a)));
    UpdateCaption();
}

void TGeoForm::EditEnter(QLineEdit *edit)
{
    SetLocked(edit, false);
    edit->clear();
    DrawRubberLine();
    RubberLineOn = false;
}

void TGeoForm::EditDblClick(QLineEdit *edit)
{
    if (edit->text().isEmpty())
        return;
    const bool lock = !Locked(edit);
    if (lock) {
        // Locking a field of one pair frees both fields of the other.
        const bool coordinates = edit == Edit1 || edit == Edit2;
        QLineEdit *const others[] = {coordinates ? Edit3 : Edit1, coordinates ? Edit4 : Edit2};
        for (QLineEdit *other : others)
            SetLocked(other, false);
    }
    SetLocked(edit, lock);
}

void TGeoForm::FormActivate()
{
    if (RubberLineOn)
        return;
    const QPoint at = Canvas()->mapFromGlobal(QCursor::pos());
    if (at.y() < 25) {
        RubberLineOn = true;
        DrawRubberLine();
    }
}

// ------------------------------------------------------------------ copy buffer

void TGeoForm::CopyActiveObj()
{
    DrawingState &d = Drawing();
    const TGeoObj *a = d.ActiveObj;
    if (!a)
        throw plat::GeoError("Нет активного объекта");
    if (a->Count() == 0)
        return;
    if (!d.CopyObj)
        d.CopyObj = d.NewDetached(true); // never drawn, listed or saved
    TGeoObj &buffer = *d.CopyObj;
    buffer.DimGeo.clear();
    for (const TGeoPoint *p : a->Records()) {
        TGeoPoint *copy = buffer.AddPoint();
        *copy = *p;
        copy->Selected = 3;
    }
    buffer.Closed = a->Closed;
}

void TGeoForm::PasteObj()
{
    DrawingState &d = Drawing();
    // A buffer never filled, or filled from an object without points, pastes nothing.
    if (!d.CopyObj || d.CopyObj->Records().empty())
        return;
    SBSelectClick();
    SBSelect->setChecked(true);
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    const std::vector<TGeoPoint *> records = d.CopyObj->Records();
    double X = 0, Y = 0;
    d.ToGround(CursorPos.x, CursorPos.y, X, Y);
    const double dX = X - records.front()->X, dY = Y - records.front()->Y;
    TGeoObj *o = d.NewObject(true);
    for (const TGeoPoint *p : records) {
        TGeoPoint *copy = o->AddPoint();
        *copy = *p;
        copy->X += dX;
        copy->Y += dY;
    }
    o->State = stObject;
    o->Closed = d.CopyObj->Closed;
    d.ActiveObj = o;
    RedrawObject(o);
}

// ------------------------------------------------------------------ tool panels

void TGeoForm::KeepPanelInside(QWidget *panel)
{
    if (panel->x() + panel->width() >= ClientWidth())
        panel->move(ClientWidth() - panel->width() - 1, panel->y());
    if (panel->y() < InfoPanelHeight())
        panel->move(panel->x(), InfoPanelHeight());
    if (panel->y() + panel->height() >= ClientHeight())
        panel->move(panel->x(), ClientHeight() - panel->height() - 1);
}

void TGeoForm::PanelMouseDown(QWidget *panel, QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    RBMove->Control = panel;
    RBMove->MouseDown(p.x(), p.y());
}

void TGeoForm::PanelMouseMove(QWidget *, QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    RBMove->MouseMove(p.x(), p.y());
}

void TGeoForm::PanelMouseUp(QWidget *, QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    RBMove->MouseUp(p.x(), p.y());
}

// ------------------------------------------------------------------ dialogs

void TGeoForm::MNFindClick()
{
    DrawingState &d = Drawing();
    if (d.ToolMode != tmSelect) {
        plat::ShowMessage(QStringLiteral("Поиск может происходить только в режиме редактирования"));
        return;
    }
    if (!hooks::ShowPanelModal(PNFind, this, QStringLiteral("Поиск")))
        return;
    const std::string name = EDFind->text().toStdString();
    for (size_t i = 0; i < d.ObjList.size(); ++i) {
        TGeoObj *o = d.ObjList[i].get();
        d.ActiveObj = o;
        o->SetPassive();
        bool found = false;
        for (int row = 0; row < o->Count() && !found; ++row) {
            TGeoPoint *p = o->Point(row);
            if (!p || p->Nomer.utf8() != name)
                continue;
            found = true;
            p->Selected = 1;
            o->State = stPoints;
            if (!o->Browser)
                BrowserForm = new TBrowser(this); // the table of ActiveObj, which is o
            if (o->Browser)
                o->Browser->SelectRecordRow(row);
        }
        if (!found && o->Browser)
            o->Browser->CloseTable();
        RedrawObject(o);
    }
}

void TGeoForm::MNLayersClick()
{
    QCheckBox *boxes[] = {CBPoint, CBLine, CBArea, CBPoint_, CBLine_, CBArea_};
    bool kept[6];
    for (int i = 0; i < 6; ++i)
        kept[i] = boxes[i]->isChecked();
    if (hooks::ShowPanelModal(PNVisible, this, QStringLiteral("Скрыть объекты"))) {
        InvalidatePoint(nullptr, nullptr);
        return;
    }
    for (int i = 0; i < 6; ++i)
        boxes[i]->setChecked(kept[i]);
}

void TGeoForm::EDCircleChange()
{
    DrawingState &d = Drawing();
    TGeoObj *a = d.ActiveObj;
    if (!EDCircle->hasFocus() || !a || a->Kind != okCircle || a->Count() != 1 || !a->Point(0))
        return;
    const TGeoPoint &c = *a->Point(0);
    const double r0 = std::hypot(c.X - a->Fx, c.Y - a->Fy);
    const double r = plat::ReadNumber(EDCircle->text().toStdString()).value;
    if (!std::isfinite(r))
        return;
    a->Fx = c.X + r; // the radius point due north of the centre
    a->Fy = c.Y;
    const double half = std::max(r0, std::fabs(r)) / d.ViewScale + 1.0;
    const double cx = (c.Y - d.ViewLeft) / d.ViewScale, cy = (d.ViewTop - c.X) / d.ViewScale;
    const int side = ScreenPx(2.0 * half);
    RepaintObject(a, QRect(ScreenPx(cx - half), ScreenPx(cy - half), side, side).adjusted(-1, -1, 1, 1));
}
