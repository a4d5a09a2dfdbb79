// The window's side of the plan tools: the tool buttons, the dispatch of
// mouse actions on the plan to the tool of the current tool mode, and what
// the tools see of the window (PlanHost).
#include "geo_form.h"

#include "entry_bar.h"
#include "plan_canvas.h"
#include "plan_geometry.h"
#include "plan_tools.h"
#include "survey_hooks.h"

#include "survey/geo_edit.h"
#include "survey/undo.h"
#include "survey/ui/radio_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace geodesy {

namespace {

// Only Shift, Alt and Control reach the tools; any other modifier bit is masked off, so tests such
// as m.modifiers == Qt::NoModifier are not upset by it.
constexpr Qt::KeyboardModifiers kHitKeys = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

} // namespace

// ------------------------------------------------------------------ helpers

void TGeoForm::InvalidateOverlay(const QRect &r)
{
    Canvas()->InvalidateOverlay(r);
}

PlanToolOptions TGeoForm::ToolOptions() const
{
    // A fresh snapshot of the tool panels at each call; tools read these values instead of holding
    // the widgets, and the text fields are passed on as typed, not parsed.
    PlanToolOptions o;
    o.insertIntoOther = CBInsert->isChecked();
    o.continueLastSide = CB180->isChecked();
    o.perpendicular = CBPerpend->isChecked();
    o.offsetDistance = EDPosition->text();
    o.offsetPlacement = RGPlacement->ItemIndex();
    o.offsetOrientation = RGOrientation->ItemIndex();
    o.movePlace = RGMovePlace->ItemIndex();
    o.moveValue = Edit6->text();
    o.bandSkipsOld = {CBPoint->isChecked(), CBLine->isChecked(), CBArea->isChecked()};
    o.bandSkipsNew = {CBPoint_->isChecked(), CBLine_->isChecked(), CBArea_->isChecked()};
    return o;
}

void TGeoForm::CB180Click()
{
    // The 180° box and the perpendicular box exclude each other: ticking one unticks the other.
    if (CB180->isChecked() && CBPerpend->isChecked())
        CBPerpend->setChecked(false);
}

void TGeoForm::CBPerpendClick()
{
    if (CB180->isChecked() && CBPerpend->isChecked())
        CB180->setChecked(false);
}

void TGeoForm::CBFindAllClick()
{
    // Written straight into the drawing state, so the next search uses it without any tool switch.
    Drawing().IntersectOffSegment = CBFindAll->isChecked();
}

void TGeoForm::ShowCirclePanel(double radius)
{
    KeepPanelInside(PNCircle);
    PNCircle->show();
    ShowCircleRadius(radius);
}

void TGeoForm::ShowCircleRadius(double radius)
{
    // Shown with three decimals.
    EDCircle->setText(Fixed(radius, 3));
}

void TGeoForm::HideCirclePanel()
{
    if (PNCircle->isVisible())
        PNCircle->hide();
}

void TGeoForm::ShowRulerLengths(double lastSide, double total)
{
    EDChangeX->setText(Fixed(lastSide, 3));
    EDChangeY->setText(Fixed(total, 3));
}

void TGeoForm::BackToInputTool()
{
    // Checking after the click keeps the input button pressed even when SBDigitClick returns early
    // because input mode is already on.
    SBDigitClick();
    SBDigit->setChecked(true);
}

bool TGeoForm::RulerToolOn() const
{
    // Without the null test a null SBLine and a null CurToolButton would count as the ruler being
    // on.
    return SBLine && CurToolButton == SBLine;
}

void TGeoForm::PressInputButton()
{
    // Only the button, CurToolButton and the panels change; ToolMode is left as it is.
    SBDigit->setChecked(true);
    CurToolButton = SBDigit;
    HideToolPanels();
}

// Chooses the layer to invalidate: the overlay only for the object that is both active and
// excluded from the cached plan, the plan for every other object.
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
    // A null object, or one no longer in the drawing, is not redrawn.
    if (!obj || !Drawing().Contains(obj))
        return;
    const ScreenRect r = ObjScreenRect(*obj);
    // ScreenRect's Right and Bottom are exclusive and QRect(QPoint, QPoint) is inclusive, so one
    // is taken off: Left 10, Right 20 gives a width of 10.
    RepaintObject(obj, QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
}

bool TGeoForm::ControlFocused() const
{
    const QWidget *f = QApplication::focusWidget();
    // True only for focus on another control of this window, such as an entry field; focus in
    // other windows, on the form or on the canvas does not count.
    return f && f != this && f != Canvas() && f->window() == this;
}

bool TGeoForm::EndRuler()
{
    DrawingState &d = Drawing();
    // Only the ruler tool has a ruler as active object; otherwise nothing changes and false is
    // returned.
    if (CurToolButton != SBLine || !d.ActiveObj)
        return false;
    DrawRubberLine();
    hooks::DeleteActiveRuler(d);
    // ActiveObj is cleared right after the ruler is deleted, so no pointer to it remains.
    d.ActiveObj = nullptr;
    InvalidatePoint(nullptr, nullptr);
    return true;
}

void TGeoForm::TakeBackHeld()
{
    DrawingState &d = Drawing();
    if (!d.HeldObj)
        return;
    // The current active object is made passive before the held one replaces it; clearing HeldObj
    // means it is handed back only once.
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    d.ActiveObj = d.HeldObj;
    d.HeldObj = nullptr;
}

// ------------------------------------------------------------------ tool buttons

bool TGeoForm::BeginToolSwitch(QToolButton *button, uint8_t mode, RulerEnd ruler, unsigned steps)
{
    DrawingState &d = Drawing();
    // With RulerEnd::ToSelect a click while a ruler runs ends the ruler and switches to the
    // selection tool instead; the caller gets false and does nothing more.
    if (ruler == RulerEnd::ToSelect && EndRuler()) {
        SBSelectButtonClick();
        return false;
    }
    if (ruler == RulerEnd::Drop)
        EndRuler();
    // tsKeepCurrent leaves CurToolButton on the previous tool, so a tool that refuses to start can
    // check that button again.
    if (!(steps & tsKeepCurrent))
        CurToolButton = button;
    // Clicking the tool of the current mode returns false before the button is checked or the held
    // object taken back.
    if (d.ToolMode == mode)
        return false;
    if (steps & tsCheck)
        button->setChecked(true);
    if (steps & tsTakeBackHeld)
        TakeBackHeld();
    return true;
}

void TGeoForm::StartToolMode(uint8_t mode)
{
    // Sets the mode and the crosshair cursor; SBCloneClick sets ToolMode directly and leaves the
    // cursor as it is.
    Drawing().ToolMode = mode;
    Canvas()->setCursor(Qt::CrossCursor);
}

void TGeoForm::SBDigitClick()
{
    DrawingState &d = Drawing();
    // Runs on every click, even when input mode is already on and the switch stops below.
    Entry().FreeAngleAndLine();
    if (!BeginToolSwitch(SBDigit, tmInput, RulerEnd::Drop, tsCheck | tsTakeBackHeld))
        return;
    HideToolPanels();
    StartToolMode(tmInput);
    // Resumes the active object, for example one just taken back from HeldObj, or creates a new
    // one.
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
    if (!BeginToolSwitch(SBCircle, tmCircles, RulerEnd::Drop, tsCheck | tsTakeBackHeld))
        return;
    HideToolPanels();
    StartToolMode(tmCircles);
    // An object left active by another tool is finished first, so this tool always starts on a new
    // object.
    if (d.ActiveObj)
        FinishActiveObj();
    NewActiveObj(); // a circle object in this tool
    PNCircle->show();
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBInsertClick()
{
    // No step flags: the insert button is not checked here and a held object stays held.
    if (!BeginToolSwitch(SBInsert, tmInsert, RulerEnd::ToSelect, 0))
        return;
    HideToolPanels();
    PNDigit->show();
    StartToolMode(tmInsert);
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBLineClick()
{
    DrawingState &d = Drawing();
    // RulerEnd::Keep: a second click on the ruler button leaves a running ruler alone.
    if (!BeginToolSwitch(SBLine, tmRuler, RulerEnd::Keep, tsTakeBackHeld))
        return;
    // Labels the two fields that ShowRulerLengths fills with the last side and the total.
    LBChangeX->setText(QStringLiteral("L"));
    LBChangeY->setText(QStringLiteral("S"));
    FinishActiveObj();
    HideToolPanels();
    StartToolMode(tmRuler);
    NewActiveObj();
    d.ActiveObj->SetPassive();
    d.ActiveObj->Kind = okRuler; // an ordinary object of ObjList, drawn dotted
    KeepPanelInside(PNChangeXY);
    PNChangeXY->show();
}

// ------------------------------------------------------------------ dispatch

TPlanTool *TGeoForm::Tool(int toolMode) const
{
    // Modes without a tool give null; Down is then skipped, and Move and Up go to the view tool.
    switch (toolMode) {
    case tmInput: return inputTool_.get();
    case tmSelect: return selectTool_.get();
    case tmOffset: return cloneTool_.get();
    case tmMove: return moveTool_.get();
    case tmInsert: return insertTool_.get();
    case tmRuler: return rulerTool_.get();
    case tmCircles: return circlesTool_.get();
    default: return nullptr;
    }
}

PlanMouse TGeoForm::PlanMouseOf(const QMouseEvent *event) const
{
    PlanMouse m;
    const QPoint p = event->position().toPoint();
    m.button = event->button();
    m.modifiers = event->modifiers() & kHitKeys;
    m.x = p.x();
    m.y = p.y();
    // A PlanMouse carries both screen (x, y) and ground (X, Y) coordinates of the same point.
    Drawing().ToGround(m.x, m.y, m.X, m.Y);
    return m;
}

void TGeoForm::FormMouseDown(QMouseEvent *event)
{
    MouseDown(PlanMouseOf(event), false);
}

void TGeoForm::FormDblClick(QMouseEvent *event)
{
    MouseDown(PlanMouseOf(event), true);
}

void TGeoForm::MouseDown(const PlanMouse &m, bool doubleClick)
{
    DrawingState &d = Drawing();
    // The first press after typing in an entry field only brings the rubber line back.
    if (!RubberLineOn) {
        RubberLineOn = true;
        DrawRubberLine();
        return;
    }
    // In selection mode a plain left double click makes the object under the cursor active without
    // going through the select tool; hitting the active object again changes nothing.
    if (d.ToolMode == tmSelect && m.button == Qt::LeftButton && doubleClick && m.modifiers == Qt::NoModifier) {
        TGeoObj *obj = FindObjectAt(m.x, m.y, htObject, true, true);
        if (obj == d.ActiveObj)
            return;
        if (d.ActiveObj)
            d.ActiveObj->SetPassive();
        d.ActiveObj = obj;
        RedrawObject(obj);
        UpdateCaption();
        return;
    }
    TPlanTool *tool = Tool(d.ToolMode);
    // A tool's false from Down ends the handling here, and the caption is not updated.
    if (tool && !tool->Down(m))
        return;
    UpdateCaption();
}

void TGeoForm::FormMouseMove(QMouseEvent *event)
{
    const PlanMouse m = PlanMouseOf(event);
    // Once the mouse is more than 25 pixels down the plan, focus is taken from any entry control
    // of this window.
    if (m.y > 25 && ControlFocused())
        QApplication::focusWidget()->clearFocus();
    Entry().ShowCursor(m.X, m.Y);
    TPlanTool *tool = Tool(Drawing().ToolMode);
    // The view tool gets the move only when the mode has no tool or the tool returns false.
    if (!tool || !tool->Move(m))
        viewTool_->Move(m);
    // CursorPos is updated before DrawRubberLine is called.
    CursorPos = {m.x, m.y};
    DrawRubberLine();
}

void TGeoForm::FormMouseUp(QMouseEvent *event)
{
    PlanMouse m = PlanMouseOf(event);
    // Shift at the release turns the band into a selection.
    m.modifiers = event->modifiers() & kHitKeys;
    TPlanTool *tool = Tool(Drawing().ToolMode);
    if (!tool || !tool->Up(m))
        viewTool_->Up(m);
}

bool TGeoForm::PanLineShown() const
{
    return viewTool_->PanLineShown();
}

// ------------------------------------------------------------------ move and offset

void TGeoForm::SBMoveClick()
{
    if (!BeginToolSwitch(SBMove, tmMove, RulerEnd::ToSelect, 0))
        return;
    HideToolPanels();
    StartToolMode(tmMove);
    KeepPanelInside(PNMove);
    PNMove->show();
    SetDefaultButton(PNInfoOk);
}

void TGeoForm::SBCloneClick()
{
    DrawingState &d = Drawing();
    // tsKeepCurrent: CurToolButton stays on the previous tool, which the early return below checks
    // again.
    if (!BeginToolSwitch(SBClone, tmOffset, RulerEnd::ToSelect, tsKeepCurrent))
        return;
    HideToolPanels();
    if (!d.ActiveObj) {
        // Nothing to append the offset line to: the tool does not start.
        if (CurToolButton)
            CurToolButton->setChecked(true);
        return;
    }
    // Undo state is saved before the active object is parked.
    SaveUndo();
    d.ActiveObj->BrowserEditorOff();
    // The active object waits in HeldObj while the offset tool works; a later tool switch with
    // tsTakeBackHeld makes it active again.
    d.HeldObj = d.ActiveObj;
    d.ActiveObj = nullptr;
    // Set directly, not through StartToolMode, so the cursor is not changed.
    d.ToolMode = tmOffset;
    KeepPanelInside(PNClone);
    PNClone->show();
    SetDefaultButton(PNCloneOk);
}

void TGeoForm::PNCloneOkClick()
{
    cloneTool_->PNCloneOkClick();
}

} // namespace geodesy
