#pragma once
// The mouse tools of the plan. The window hands each press, movement and
// release on the plan to the tool of the current tool mode (TGeoForm::Tool);
// what a tool leaves alone goes to the plan drag and band (TViewTool). The
// tools see the window only through PlanHost.
#include "survey/geo_object.h"

#include <QRect>
#include <QString>
#include <Qt>

namespace geodesy {

class TEntryBar;
class TRubberBand;

// What the window's controls set for the tools, read at each mouse action.
struct PlanToolOptions {
    // Input: a point cut into a side of another object goes into that object
    // too ("Вставка в смежник"); the cut continues the last side
    // ("Продолжить"); the cut is the foot of the perpendicular ("Перпендикуляр").
    bool insertIntoOther = false;
    bool continueLastSide = false;
    bool perpendicular = false;
    // Offset line: its distance as typed, the placement (0 right, 1 left)
    // and the direction (0 forward, 1 backward).
    QString offsetDistance;
    int offsetPlacement = 0;
    int offsetOrientation = 0;
    // Move: one of the five ways (the MovePlace order) and its distance or
    // angle as typed.
    int movePlace = 0;
    QString moveValue;
    // Kinds of object the selection band leaves alone, of the objects read
    // from files ("Старые") and of those drawn here ("Новые").
    struct Kinds {
        bool points = false, lines = false, areas = false;
    };
    Kinds bandSkipsOld, bandSkipsNew;
};

// The window as the plan tools and the entry bar see it: painting, screen
// rectangles, the client size, the canvas overlay, the entry bar, the band,
// the options of its controls, and the few things the tools show in it.
class PlanHost {
public:
    // ---- painting and screen geometry
    virtual void InvalidatePoint(const TGeoObj *obj, const TGeoPoint *point) = 0;
    virtual void InvalidateRect(const ScreenRect &rect) = 0;
    virtual ScreenRect ObjScreenRect(const TGeoObj &obj) = 0;
    // Repaints the part `r` of an object (the overlay for the one being
    // edited), or the whole of one still in ObjList.
    virtual void RepaintObject(const TGeoObj *obj, const QRect &r) = 0;
    virtual void RedrawObject(const TGeoObj *obj) = 0;
    // Repaints `r` of what is drawn over the plan image (the drag line).
    virtual void InvalidateOverlay(const QRect &r) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void DrawRubberLine() = 0;
    virtual void UpdateCaption() = 0;
    // The cursor's last place on the plan, where the rubber line ends.
    virtual ScreenPoint &CursorPosition() = 0;
    // The rubber line goes until the next press on the plan.
    virtual void HideRubberLineUntilPress() = 0;

    // ---- parts of the window the tools work with
    virtual TEntryBar &Entry() const = 0;
    virtual TRubberBand &ScaleBand() const = 0;
    virtual PlanToolOptions ToolOptions() const = 0;

    // ---- what the tools show in the window
    // The circle panel kept inside the plan and shown with `radius`; its
    // radius alone; the panel hidden.
    virtual void ShowCirclePanel(double radius) = 0;
    virtual void ShowCircleRadius(double radius) = 0;
    virtual void HideCirclePanel() = 0;
    // The ruler's last side and its whole length.
    virtual void ShowRulerLengths(double lastSide, double total) = 0;
    // The input tool on, its button pressed.
    virtual void BackToInputTool() = 0;

protected:
    ~PlanHost() = default;
};

// One mouse action on the plan.
struct PlanMouse {
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers; // Shift, Alt and Ctrl only
    int x = 0, y = 0;                // client coordinates of the plan
    double X = 0, Y = 0;             // the ground point there
};

class TPlanTool {
public:
    explicit TPlanTool(PlanHost &host) : host_(host) {}
    virtual ~TPlanTool() = default;
    TPlanTool(const TPlanTool &) = delete;
    TPlanTool &operator=(const TPlanTool &) = delete;

    // A press; false when the window caption is to stay as it is.
    virtual bool Down(const PlanMouse &m) = 0;
    // A movement and a release; false leaves them to the plan drag and band.
    virtual bool Move(const PlanMouse &) { return false; }
    virtual bool Up(const PlanMouse &) { return false; }

protected:
    PlanHost &host_;
};

// The plan drag (left button) and the band of RBScale (right button) that
// zooms, or selects with Shift held at the release.
class TViewTool : public TPlanTool {
public:
    using TPlanTool::TPlanTool;
    bool Down(const PlanMouse &m) override;
    bool Move(const PlanMouse &m) override;
    bool Up(const PlanMouse &m) override;
    // Every release ends the drag and the band's Shift.
    void EndPress();
    // The band of RBScale ended: (left, top, right, bottom) as drawn.
    void RBScaleRubberband(const ScreenRect &r);

    bool Panning = false; // a drag is under way; at a release: the band selects
    int PanStartX = 0, PanStartY = 0;
    // The line of a plan drag, from (PanStartX, PanStartY) to the cursor.
    bool PanLineShown() const { return panLine_; }
    QRect PanLineRect() const;

private:
    bool panLine_ = false;
    Qt::MouseButton panButton_ = Qt::NoButton;
};

// Input: points at the click, snapped to a point (right button), cut into a
// side of another object (a modifier held), or placed by the locked entry fields.
class TInputTool : public TPlanTool {
public:
    using TPlanTool::TPlanTool;
    bool Down(const PlanMouse &m) override;
    bool Move(const PlanMouse &m) override;

private:
    void InputToolDown(const PlanMouse &m);
};

// Select (and the offset tool's choice of sides): choosing objects, points and
// sides with Shift, Alt and Ctrl; without a modifier the plan drag and band.
class TSelectTool : public TPlanTool {
public:
    TSelectTool(PlanHost &host, TViewTool &view) : TPlanTool(host), view_(view) {}
    bool Down(const PlanMouse &m) override;

private:
    void SelectToolDown(const PlanMouse &m);
    TViewTool &view_;
};

// Insert: points into the sides of the active object.
class TInsertTool : public TPlanTool {
public:
    using TPlanTool::TPlanTool;
    bool Down(const PlanMouse &m) override;

private:
    void InsertToolDown(const PlanMouse &m);
};

// Ruler: a dotted line whose last side and length show in PNChangeXY.
class TRulerTool : public TPlanTool {
public:
    using TPlanTool::TPlanTool;
    bool Down(const PlanMouse &m) override;
    bool Move(const PlanMouse &m) override;

private:
    void RulerDown(const PlanMouse &m);
};

// Circles: a centre at the press, the radius following the mouse.
class TCirclesTool : public TPlanTool {
public:
    TCirclesTool(PlanHost &host, TViewTool &view) : TPlanTool(host), view_(view) {}
    bool Down(const PlanMouse &m) override;
    bool Move(const PlanMouse &m) override;
    bool Up(const PlanMouse &m) override;

private:
    void CirclesDown(const PlanMouse &m);
    TViewTool &view_;
};

// Move: shifts or turns the selected points of the active object in one of
// the five ways of RGMovePlace.
class TMoveTool : public TPlanTool {
public:
    using TPlanTool::TPlanTool;
    bool Down(const PlanMouse &m) override;

private:
    void MoveToolDown(const PlanMouse &m);
};

// Clone (the offset line): sides are chosen as with the select tool; its OK
// button builds the polyline parallel to them.
class TCloneTool : public TSelectTool {
public:
    using TSelectTool::TSelectTool;
    void PNCloneOkClick();
};

// The hit type of FindObjectAt for the held keys: Shift finds objects, Alt points, Ctrl segments; two or three together find nothing.
int HitType(Qt::KeyboardModifiers m);

} // namespace geodesy
