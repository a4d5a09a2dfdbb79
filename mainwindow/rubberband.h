#pragma once
// Rubber-band frames over a window: a free rectangle stretched from a start
// point to the mouse (TRubberBand, the plan's zoom and selection band) and the
// dragged outline of a control (TRBandComponent, the floating tool panels).
//
// A frame behaves as an exclusive-or drawing: drawing the same frame twice
// erases it. The frames are kept as state by an overlay on top of the window
// (TScreenCanvas) and painted in its paint event; toggling one repaints only
// its edges, so the window below is painted from what it has cached. Nothing
// is drawn outside the window that holds the control.
#include "survey/geo_object.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace geodesy {

class TFrameOverlay;

// The frames shown over one window; the canvas of a band or a drag.
class TScreenCanvas {
public:
    // Origin at the client point (0, 0) of `control`.
    explicit TScreenCanvas(QWidget *control);
    ~TScreenCanvas();
    TScreenCanvas(const TScreenCanvas &) = delete;
    TScreenCanvas &operator=(const TScreenCanvas &) = delete;

    // Moves the origin to the client point (0, 0) of `control`.
    void SetOriginToControl(QWidget *control);
    // When set, frames are clipped to this control's bounds.
    QPointer<QWidget> ClipControl;
    // One dotted frame over (x1, y1, x2, y2) in the coordinates of the origin
    // control, right and bottom exclusive (an empty one draws nothing); a
    // second call with the same frame erases it.
    void FocusRect(int x1, int y1, int x2, int y2);

private:
    QPointer<QWidget> origin_;
    QPointer<TFrameOverlay> overlay_;
};

// Draws `thickness` nested frames (one below 2), the i-th 1 pixel inside the
// previous; the corners may come in any order.
void DrawRubberFrame(TScreenCanvas &canvas, int x1, int y1, int x2, int y2, int thickness);

// Frames now shown over the window of `w` (tests: every drawn frame must be
// erased by the end of a band or drag), and how many frames have been drawn
// or erased there in all.
int FramesShown(const QWidget *w);
int FrameToggles(const QWidget *w);

using TRBandEvent = std::function<void(QObject *sender, const ScreenRect &rect)>;
using TBeforeMove = std::function<void(QObject *sender, const ScreenRect &rect, bool &action)>;

enum TRBConstraint { rbVertical, rbHorizontal, rbNone };
enum TCoordSpace { rbControl, rbParent };

// What both kinds of frame share: the control they work on (the owner when
// that is a window and no control is set), the canvas of the frame being
// shown, its thickness and whether it stays inside the control's window.
// The owner's mouse handlers call MouseDown, MouseMove and MouseUp with
// client coordinates of the control.
class TRubberFrame : public QObject {
    Q_OBJECT
public:
    ~TRubberFrame() override;

    int Thickness = 1;
    bool FormOnly = true;

    // Each fails with "Unable to match rubberband to a control." when there
    // is no control and the owner is not a window.
    virtual void MouseDown(int x, int y) = 0;
    virtual void MouseMove(int x, int y) = 0;
    virtual void MouseUp(int x, int y) = 0;

    bool Active() const { return active_; }

protected:
    explicit TRubberFrame(QObject *owner);
    // `control`, set to the owner window when it is unset.
    QWidget *FindControl(QPointer<QWidget> &control);
    // A new canvas over `control` for the frame about to be shown.
    void StartCanvas(QWidget *control);

    std::unique_ptr<TScreenCanvas> canvas_;
    bool active_ = false;
};

// A free rectangle from a start corner to the mouse, reported by MouseUp as
// (StartX, StartY, X, Y) as drawn, corners not ordered.
class TRubberBand : public TRubberFrame {
    Q_OBJECT
public:
    explicit TRubberBand(QObject *owner = nullptr);
    ~TRubberBand() override;

    QWidget *Control() const { return control_; }
    // A new control ends a band being shown (its frame is erased).
    void SetControl(QWidget *control);
    TRBandEvent OnRubberband;

    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;

private:
    void Frame(int x2, int y2);

    QPointer<QWidget> control_;
    int startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
};

// The dragged outline of a control; the control's own mouse handlers drive
// it. The events get rectangles in the control's coordinates (rbControl) or
// its parent's (rbParent).
class TRBandComponent : public TRubberFrame {
    Q_OBJECT
public:
    explicit TRBandComponent(QObject *owner = nullptr);
    ~TRBandComponent() override;

    QPointer<QWidget> Control;
    TRBConstraint Constraint = rbNone;
    TBeforeMove BeforeMove;
    TRBandEvent BeforeDrag;
    TRBandEvent AfterDrag;
    TCoordSpace CoordSpace = rbParent;

    void MouseDown(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;

private:
    ScreenRect Converted(QWidget *control, const ScreenRect &r) const;
    void Outline(int dx, int dy);

    int grabX_ = 0, grabY_ = 0, offsetX_ = 0, offsetY_ = 0, width_ = 0, height_ = 0;
};

} // namespace geodesy
