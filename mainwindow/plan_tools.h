#pragma once
// The mouse tools of the plan. The window hands each press, movement and
// release on the plan to the tool of the current tool mode (TGeoForm::Tool);
// what a tool leaves alone goes to the plan drag and band (TViewTool).
#include "survey/geo_object.h"

#include <QRect>
#include <Qt>

class TGeoForm;
class QCheckBox;

// One mouse action on the plan.
struct PlanMouse {
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers; // Shift, Alt and Ctrl only
    int x = 0, y = 0;                // client coordinates of the plan
    double X = 0, Y = 0;             // the ground point there
};

class TPlanTool {
public:
    explicit TPlanTool(TGeoForm &form) : form_(form) {}
    virtual ~TPlanTool() = default;
    TPlanTool(const TPlanTool &) = delete;
    TPlanTool &operator=(const TPlanTool &) = delete;

    // A press; false when the window caption is to stay as it is.
    virtual bool Down(const PlanMouse &m) = 0;
    // A movement and a release; false leaves them to the plan drag and band.
    virtual bool Move(const PlanMouse &) { return false; }
    virtual bool Up(const PlanMouse &) { return false; }

protected:
    TGeoForm &form_;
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
    TSelectTool(TGeoForm &form, TViewTool &view) : TPlanTool(form), view_(view) {}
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
    TCirclesTool(TGeoForm &form, TViewTool &view) : TPlanTool(form), view_(view) {}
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
