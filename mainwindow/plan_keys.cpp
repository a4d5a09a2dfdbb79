// Keys of the plan, the routing of the events of the entry fields and tool
// panels, the copy buffer of objects, the floating tool panels dragged and
// docked together, and the small dialogs of the menu "&Установки".
#include "browser.h"
#include "entry_bar.h"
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

namespace geodesy {

namespace {

// The letter keys act by their place on the keyboard: a Russian layout gives
// the Cyrillic letter of the same key.
char PhysicalLetter(const QKeyEvent *e)
{
    // Each case group takes the Latin key and the two Cyrillic key codes that the same key yields
    // under a Russian layout.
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
    // 0 means none of the four letters, and callers compare only with 'B', 'Z', 'C' and 'V'.
    return 0;
}

} // namespace

// Routes the events of the entry fields, the tool panels and the window to
// the handlers, each as a command.
class TEditingEvents : public QObject {
public:
    // Parented to the form, so it is deleted with it.
    explicit TEditingEvents(TGeoForm &form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        TEntryBar &bar = form_.Entry();
        // entry holds only for line edits the entry bar owns; other watched line edits still get
        // the comma fix on focus out.
        const bool entry = edit && bar.IsEntryField(edit);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (entry) {
                const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                // Focus that returns when the window is reactivated or a popup closes does not
                // count as entering the field, so EditEnter runs only on real focus moves.
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                    plat::RunCommand([&] { bar.EditEnter(edit); }, &form_);
            }
            break;
        case QEvent::FocusOut:
            if (edit) {
                const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
                // The same reasons are ignored on leaving, so switching windows or opening a popup
                // does not rewrite the field's text.
                if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                    plat::RunCommand([&] { TEntryBar::FixDecimalComma(edit); }, &form_);
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (entry)
                plat::RunCommand([&] { bar.EditDblClick(edit); }, &form_);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Only panels floating on the plan are dragged (not one shown in a dialog).
            if (auto *panel = qobject_cast<QFrame *>(watched); panel && !edit && panel->parentWidget() == form_.Canvas()) {
                auto *m = static_cast<QMouseEvent *>(event);
                plat::RunCommand(
                    [&] {
                        // The event type is tested again inside the command because the three
                        // mouse cases share one lambda.
                        if (event->type() == QEvent::MouseButtonPress)
                            form_.PanelMouseDown(panel, m);
                        else if (event->type() == QEvent::MouseMove)
                            form_.PanelMouseMove(panel, m);
                        else
                            form_.PanelMouseUp(panel, m);
                    },
                    &form_);
                // Returning true keeps Qt from also handling the mouse event on the panel.
                return true;
            }
            break;
        case QEvent::WindowActivate:
            // Only activation of the form itself counts, not that of any other watched object.
            if (watched == &form_)
                plat::RunCommand([&] { form_.FormActivate(); }, &form_);
            break;
        default:
            break;
        }
        // Every other event goes on to its target.
        return false;
    }

private:
    TGeoForm &form_;
};

void TGeoForm::SetUpEditingTools()
{
    // The callback reads viewTool_ only when it fires, so it may be set before the tools below
    // exist.
    RBScale = new TRubberBand(this);
    RBScale->setObjectName(QStringLiteral("RBScale"));
    RBScale->SetControl(Canvas());
    RBScale->OnRubberband = [this](QObject *, const ScreenRect &r) { viewTool_->RBScaleRubberband(r); };

    viewTool_ = std::make_unique<TViewTool>(*this);
    inputTool_ = std::make_unique<TInputTool>(*this);
    // The select, clone and circles tools take the view tool, so it has to be created first.
    selectTool_ = std::make_unique<TSelectTool>(*this, *viewTool_);
    cloneTool_ = std::make_unique<TCloneTool>(*this, *viewTool_);
    insertTool_ = std::make_unique<TInsertTool>(*this);
    rulerTool_ = std::make_unique<TRulerTool>(*this);
    circlesTool_ = std::make_unique<TCirclesTool>(*this, *viewTool_);
    moveTool_ = std::make_unique<TMoveTool>(*this);

    RBMove = new TRBandComponent(this);
    RBMove->setObjectName(QStringLiteral("RBMove"));
    RBMove->AfterDrag = [this](QObject *, const ScreenRect &r) {
        // The outline's right and bottom edges are its last pixels.
        RBMoveControl = RBMove->Control;
        // Left 10 and Right 30 give a rectangle starting at x 10 with width 20.
        RBMoveAfterDrag(QRect(QPoint(r.Left, r.Top), QSize(r.Right - r.Left, r.Bottom - r.Top)));
    };

    auto *events = new TEditingEvents(*this);
    editingEvents_ = events;
    // The form itself is watched for WindowActivate.
    installEventFilter(events);
    TEntryBar &bar = Entry();
    // All these fields get the comma fix on focus out; entry handling applies only to those
    // IsEntryField accepts.
    for (QLineEdit *e : {bar.Edit1, bar.Edit2, bar.Edit3, bar.Edit4, Edit6, EDPosition, EDChangeX, EDChangeY, EDCircle})
        e->installEventFilter(events);
    // Panels tagged as tool panels are watched so they can be dragged on the plan.
    for (QFrame *p : Panels(tagToolPanel))
        p->installEventFilter(events);
    // Enter in a field of the entry bar presses the default button.
    for (QLineEdit *e : {bar.Edit1, bar.Edit2, bar.Edit3, bar.Edit4, Edit6, EDPosition})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // The default button is pressed only when one is set and enabled; otherwise Enter in a
            // field does nothing.
            if (DefaultButton && DefaultButton->isEnabled())
                DefaultButton->click();
        });
    // The entry bar's OK applies what the focused field holds: it never takes the focus.
    PNInfoOk->setFocusPolicy(Qt::NoFocus);
    // The plan holds the focus when no control does, so keys reach the window
    // and the entry fields are not entered at start.
    Canvas()->setFocusPolicy(Qt::StrongFocus);
    // The circle follows the radius as it is typed.
    connect(EDCircle, &QLineEdit::textChanged, this,
            [this] { plat::RunCommand([this] { EDCircleChange(); }, this); });
}

// ------------------------------------------------------------------ keys

bool TGeoForm::FormKeyDown(QKeyEvent *event)
{
    DrawingState &d = Drawing();
    // The letter is found before the focus test, so B works even while a field has focus.
    const char letter = PhysicalLetter(event);
    if (letter == 'B') {
        // Hidden objects shown for the moment and back; the first two objects stay.
        for (size_t i = 2; i < d.ObjList.size(); ++i) {
            // okHidden and okShown swap, so pressing B twice restores every object; objects of
            // other kinds stay as they are.
            TGeoObj &o = *d.ObjList[i];
            if (o.Kind == okHidden)
                o.Kind = okShown;
            else if (o.Kind == okShown)
                o.Kind = okHidden;
        }
        InvalidatePoint(nullptr, nullptr);
        return false;
    }
    // When a control has focus, arrows and the other keys go to that control instead of the plan.
    if (ControlFocused())
        return false;
    // Plan size in pixels; info is the height of the panel at the top of the plan, which the zoom
    // keys take into account.
    const double cw = ClientWidth(), ch = ClientHeight(), info = InfoPanelHeight();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        // One step is a quarter of the plan in ground units: a plan 400 px high at ViewScale 2
        // moves ViewTop by 200.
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
        // In the input tool Delete removes the last point of the active object; in the select tool
        // it deletes the active object, or failing that every non-passive one.
        if (d.ToolMode == tmInput && d.ActiveObj) {
            d.DeleteLast(d.ActiveObj);
            UpdateCaption();
        } else if (d.ToolMode == tmSelect) {
            if (d.ActiveObj) {
                d.DeleteActive(d.ActiveObj);
            } else {
                // Walks down from the end and checks the bound again at each step, because
                // DeleteActive may shrink ObjList.
                for (size_t i = d.ObjList.size(); i-- > 0;)
                    if (i < d.ObjList.size() && d.ObjList[i]->State != stPassive)
                        d.DeleteActive(d.ObjList[i].get());
            }
            UpdateCaption();
        }
        return false;
    case Qt::Key_Home:
        ZoomToActive();
        InvalidatePoint(nullptr, nullptr);
        return false;
    case Qt::Key_Plus:
        // Zooming keeps the ground point at the middle of the plan below the tool bar.
        if (keypad && d.ViewScale * 0.5 > 0.001) {
            // The offsets use the scale before halving: at ViewScale 2 with ch plus info 400 and
            // cw 600, ViewTop drops by 200 and ViewLeft grows by 300, then the scale becomes 1.
            d.ViewTop -= (ch + info) * 0.25 * d.ViewScale;
            d.ViewLeft += cw * 0.25 * d.ViewScale;
            d.ViewScale *= 0.5;
            InvalidatePoint(nullptr, nullptr);
        }
        return false;
    case Qt::Key_Minus:
        if (keypad) {
            // Here the scale doubles first, so the offsets use the new scale and exactly undo a
            // keypad plus.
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
            // The lines after this dereference ActiveObj, so they need NewActiveObj to have set
            // it.
            NewActiveObj();
            if (SBLine->isChecked())
                d.ActiveObj->Kind = okRuler;
            d.ActiveObj->SetPassive();
            EDChangeX->clear();
            EDChangeY->clear();
            InvalidatePoint(nullptr, nullptr);
        } else {
            // In every other tool, Esc restores the undo copy.
            RestoreUndo();
        }
        return false;
    case Qt::Key_Space:
        // Space only repaints the plan.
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
        // With no active object, CopyActiveObj raises an error instead of copying.
        CopyActiveObj();
    } else if (letter == 'V') {
        PasteObj();
    }
    return false;
}

// ------------------------------------------------------------------ activation

void TGeoForm::FormActivate()
{
    // Nothing happens when the rubber line is already on.
    if (RubberLineOn)
        return;
    const QPoint at = Canvas()->mapFromGlobal(QCursor::pos());
    // A cursor within the top 25 pixels of the plan at activation turns the rubber line on and
    // draws it.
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
    // An active object without points leaves the buffer as it was.
    if (a->Count() == 0)
        return;
    if (!d.CopyObj)
        d.CopyObj = d.NewDetached(true); // never drawn, listed or saved
    TGeoObj &buffer = *d.CopyObj;
    // The buffer is emptied first, so each copy replaces the previous one instead of adding to it.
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
    // Switches to the select tool and shows its button checked before the pasted object becomes
    // active.
    SBSelectClick();
    SBSelect->setChecked(true);
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    const std::vector<TGeoPoint *> records = d.CopyObj->Records();
    double X = 0, Y = 0;
    // The cursor's ground position becomes the first record's place, and every record shifts by
    // the same dX, dY: first record at (100, 200) with cursor at (150, 180) moves each point by
    // +50, -20.
    d.ToGround(CursorPos.x, CursorPos.y, X, Y);
    const double dX = X - records.front()->X, dY = Y - records.front()->Y;
    TGeoObj *o = d.NewObject(true);
    for (const TGeoPoint *p : records) {
        TGeoPoint *copy = o->AddPoint();
        *copy = *p;
        copy->X += dX;
        copy->Y += dY;
    }
    // The new object gets stObject and becomes ActiveObj, then only its area is redrawn.
    o->State = stObject;
    o->Closed = d.CopyObj->Closed;
    d.ActiveObj = o;
    RedrawObject(o);
}

// ------------------------------------------------------------------ tool panels

void TGeoForm::KeepPanelInside(QWidget *panel)
{
    // Right edge at most ClientWidth minus 1, top no higher than the info panel, bottom at most
    // ClientHeight minus 1; the bottom check runs last, so a panel taller than the space keeps its
    // bottom inside while its top rises above the info panel.
    if (panel->x() + panel->width() >= ClientWidth())
        panel->move(ClientWidth() - panel->width() - 1, panel->y());
    if (panel->y() < InfoPanelHeight())
        panel->move(panel->x(), InfoPanelHeight());
    if (panel->y() + panel->height() >= ClientHeight())
        panel->move(panel->x(), ClientHeight() - panel->height() - 1);
}

void TGeoForm::PanelMouseDown(QWidget *panel, QMouseEvent *event)
{
    // The position is in the panel's own coordinates, as the event is delivered to the panel.
    const QPoint p = event->position().toPoint();
    // The pressed panel becomes the drag control; move and release act on whatever control was set
    // here, so their panel argument goes unused.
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
    // Search runs only in the select tool.
    if (d.ToolMode != tmSelect) {
        plat::ShowMessage(QStringLiteral("Поиск может происходить только в режиме редактирования"));
        return;
    }
    // A cancelled dialog searches nothing.
    if (!hooks::ShowPanelModal(PNFind, this, QStringLiteral("Поиск")))
        return;
    // The name is compared whole and case-sensitively with each point's Nomer, as UTF-8 bytes.
    const std::string name = EDFind->text().toStdString();
    for (size_t i = 0; i < d.ObjList.size(); ++i) {
        TGeoObj *o = d.ObjList[i].get();
        // Each object in turn becomes ActiveObj and passive, so after the loop the last object is
        // active whether or not it matched.
        d.ActiveObj = o;
        o->SetPassive();
        bool found = false;
        // Only the first matching point of an object is selected and shown in its table.
        for (int row = 0; row < o->Count() && !found; ++row) {
            TGeoPoint *p = o->Point(row);
            if (!p || p->Nomer.utf8() != name)
                continue;
            found = true;
            p->Selected = 1;
            o->State = stPoints;
            // Browser is tested again after the new TBrowser is made, so a table just attached to
            // o gets the row selected.
            if (!o->Browser)
                browserForm_ = new TBrowser(this); // the table of ActiveObj, which is o
            if (o->Browser)
                o->Browser->SelectRecordRow(row);
        }
        // An object without a match has any open table closed.
        if (!found && o->Browser)
            o->Browser->CloseTable();
        RedrawObject(o);
    }
}

void TGeoForm::MNLayersClick()
{
    QCheckBox *boxes[] = {CBPoint, CBLine, CBArea, CBPoint_, CBLine_, CBArea_};
    // The six layer boxes are saved before the dialog and put back when it is cancelled, so only
    // an accepted dialog changes what is shown.
    bool kept[6];
    for (int i = 0; i < 6; ++i)
        kept[i] = boxes[i]->isChecked();
    if (hooks::ShowPanelModal(PNVisible, this, QStringLiteral("Скрыть объекты"))) {
        // When accepted, the whole plan is repainted with the new layer choice.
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
    // Runs only for a typed change in EDCircle while the active object is a circle with exactly
    // one row, and that row is filled.
    if (!EDCircle->hasFocus() || !a || a->Kind != okCircle || a->Count() != 1 || !a->Point(0))
        return;
    const TGeoPoint &c = *a->Point(0);
    // r0 is the old radius, kept so the repaint covers the larger of the old and new circles.
    const double r0 = std::hypot(c.X - a->Fx, c.Y - a->Fy);
    const double r = plat::ReadNumber(EDCircle->text().toStdString()).value;
    // Text that does not read as a finite number leaves the circle unchanged.
    if (!std::isfinite(r))
        return;
    a->Fx = c.X + r; // the radius point due north of the centre
    a->Fy = c.Y;
    // Half the side of the repaint square is the larger radius in pixels plus one: old 5 m and new
    // 8 m at ViewScale 2 give 5 px.
    const double half = std::max(r0, std::fabs(r)) / d.ViewScale + 1.0;
    const double cx = (c.Y - d.ViewLeft) / d.ViewScale, cy = (d.ViewTop - c.X) / d.ViewScale;
    const int side = ScreenPx(2.0 * half);
    // The square is centred on the circle's centre on screen and widened by one pixel on each
    // side.
    RepaintObject(a, QRect(ScreenPx(cx - half), ScreenPx(cy - half), side, side).adjusted(-1, -1, 1, 1));
}

} // namespace geodesy
