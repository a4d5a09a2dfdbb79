/*
 * Keeps rubber-band frames as state in one overlay widget per window instead of drawing them onto
 * the window itself. TScreenCanvas converts a rectangle from a control's coordinates to window
 * coordinates and toggles it on that overlay, so drawing the same frame a second time removes it.
 * DrawRubberFrame orders the corners and nests one frame per pixel of thickness. On each move
 * TRubberBand and TRBandComponent erase the previous frame and draw the new one, and on release
 * they erase the last frame before dropping the canvas. FramesShown and FrameToggles read the
 * overlay's counters without creating an overlay.
 */
#include "rubberband.h"

#include "platform/geo_error.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace geodesy {

namespace {

// Text of the GeoError that FindControl throws when no control is set and the owner is not a
// top-level window.
const char *const kNoControl = "Unable to match rubberband to a control.";

// One shown frame. The defaulted operator== lets a second FocusRect with the same rect and clip
// find the first frame and erase it.
struct Frame {
    QRect rect; // window coordinates
    QRect clip; // window coordinates; frames are never drawn outside it
    bool operator==(const Frame &) const = default;
};

} // namespace

// The overlay of one window: transparent, on top of every child, passing the
// mouse through. It paints the frames shown and nothing else.
class TFrameOverlay : public QWidget {
public:
    // Covers the whole window when created. The object name is the key For searches by, so it must
    // stay the same in both places.
    explicit TFrameOverlay(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("RubberOverlay"));
        // Mouse input goes through to the widgets below, so the overlay never takes clicks away
        // from the plan or the panels.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        show();
    }

    // Searches only the window's direct children. With create false, as the test counters use it,
    // a missing overlay gives null instead of a new one, and a null widget always gives null.
    static TFrameOverlay *For(QWidget *w, bool create)
    {
        if (!w)
            return nullptr;
        QWidget *window = w->window();
        auto *o = window->findChild<TFrameOverlay *>(QStringLiteral("RubberOverlay"), Qt::FindDirectChildrenOnly);
        if (!o && create)
            o = new TFrameOverlay(window);
        return o;
    }

    // The geometry is refreshed first because the window may have been resized since the overlay
    // was made, and raise keeps it above children added later. An equal frame is removed,
    // otherwise the new one is appended, so the same rect with a different clip counts as a new
    // frame.
    void Toggle(const Frame &f)
    {
        QWidget *window = parentWidget();
        if (geometry() != window->rect())
            setGeometry(window->rect());
        raise();
        const auto it = std::find(frames_.begin(), frames_.end(), f);
        if (it != frames_.end())
            frames_.erase(it);
        else
            frames_.push_back(f);
        ++toggles_;
        // Only the four edges change.
        const QRect r = f.rect;
        // Only the four one-pixel edges are repainted, each cut to the clip. For example, rect
        // (10,10,5,3) updates (10,10,5,1), (10,12,5,1), (10,10,1,3) and (14,10,1,3); this covers
        // erasing too, since the frame is already gone from frames_.
        for (const QRect &edge : {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                                  QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())})
            update(edge.intersected(f.clip));
    }

    int Shown() const { return int(frames_.size()); }
    int Toggles() const { return toggles_; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (frames_.empty())
            return;
        QPainter p(this);
        QPen solid(Qt::black, 1);
        QPen dots(Qt::white, 1, Qt::DotLine);
        for (const Frame &f : frames_) {
            // Each frame is clipped both to its own clip and to the damaged region, so an edge
            // repaint never redraws other frames outside it.
            p.setClipRegion(QRegion(f.clip) & event->region());
            // A dotted frame that shows on dark and light ground alike.
            p.setPen(solid);
            // A one-pixel stroked QRect covers width+1 by height+1 pixels, so shrinking it by one
            // keeps the outline on the rectangle's own border pixels, the same ones Toggle
            // updates.
            p.drawRect(f.rect.adjusted(0, 0, -1, -1));
            p.setPen(dots);
            p.drawRect(f.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    std::vector<Frame> frames_;
    // Counts every draw and every erase since the overlay was created; it is never reset.
    int toggles_ = 0;
};

// ------------------------------------------------------------------ TScreenCanvas

TScreenCanvas::TScreenCanvas(QWidget *control)
{
    SetOriginToControl(control);
}

TScreenCanvas::~TScreenCanvas() = default;

// Creates the overlay on the control's window if it has none. A null control leaves both pointers
// null, and FocusRect then does nothing.
void TScreenCanvas::SetOriginToControl(QWidget *control)
{
    origin_ = control;
    overlay_ = TFrameOverlay::For(control, true);
}

void TScreenCanvas::FocusRect(int x1, int y1, int x2, int y2)
{
    if (!origin_ || !overlay_)
        return;
    // As the platform's focus rectangle: right and bottom exclusive, and an
    // empty rectangle draws nothing.
    if (x2 <= x1 || y2 <= y1)
        return;
    QWidget *window = overlay_->parentWidget();
    // This is the origin control's (0,0) in window coordinates. For a control at (100,40), the
    // rectangle (5,5)-(15,10) becomes QRect(105,45,10,5).
    const QPoint at = origin_->mapTo(window, QPoint(0, 0));
    Frame f;
    f.rect = QRect(x1, y1, x2 - x1, y2 - y1).translated(at);
    // With no ClipControl, or with the window itself as ClipControl, the whole window is the clip.
    if (ClipControl && ClipControl != window)
        f.clip = QRect(ClipControl->mapTo(window, QPoint(0, 0)), ClipControl->size());
    else
        f.clip = window->rect();
    overlay_->Toggle(f);
}

// Swapped corners make any drag direction work. Thickness 3 over (0,0)-(10,10) toggles
// (0,0)-(10,10), (1,1)-(9,9) and (2,2)-(8,8); an inner frame that ends up empty is skipped by
// FocusRect in both calls, so a second call still erases exactly what the first drew.
void DrawRubberFrame(TScreenCanvas &canvas, int x1, int y1, int x2, int y2, int thickness)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (thickness < 2) {
        canvas.FocusRect(x1, y1, x2, y2);
        return;
    }
    for (int i = 0; i < thickness; ++i)
        canvas.FocusRect(x1 + i, y1 + i, x2 - i, y2 - i);
}

int FramesShown(const QWidget *w)
{
    const TFrameOverlay *o = TFrameOverlay::For(const_cast<QWidget *>(w), false);
    return o ? o->Shown() : 0;
}

int FrameToggles(const QWidget *w)
{
    const TFrameOverlay *o = TFrameOverlay::For(const_cast<QWidget *>(w), false);
    return o ? o->Toggles() : 0;
}

// ------------------------------------------------------------------ TRubberFrame

TRubberFrame::TRubberFrame(QObject *owner) : QObject(owner) {}

TRubberFrame::~TRubberFrame() = default;

// When the pointer is unset, the owner is stored into it, so later calls reuse it. A QPointer
// whose control was destroyed reads as null and falls back to the owner again.
QWidget *TRubberFrame::FindControl(QPointer<QWidget> &control)
{
    if (!control) {
        auto *w = qobject_cast<QWidget *>(parent());
        if (!w || !w->isWindow())
            throw plat::GeoError(kNoControl);
        control = w;
    }
    return control;
}

void TRubberFrame::StartCanvas(QWidget *control)
{
    // Each press gets a new canvas. With FormOnly, the clip is the control's own window, which is
    // also the overlay's parent, so the whole window rect becomes the clip.
    canvas_ = std::make_unique<TScreenCanvas>(control);
    if (FormOnly)
        canvas_->ClipControl = control->window();
}

// ------------------------------------------------------------------ TRubberBand

TRubberBand::TRubberBand(QObject *owner) : TRubberFrame(owner) {}

TRubberBand::~TRubberBand() = default;

void TRubberBand::Frame(int x2, int y2)
{
    DrawRubberFrame(*canvas_, startX_, startY_, x2, y2, Thickness);
}

void TRubberBand::SetControl(QWidget *control)
{
    // A band being shown is erased while the canvas still points at the old control's window.
    if (control == control_)
        return;
    if (active_ && canvas_) {
        Frame(endX_, endY_);
        active_ = false;
        canvas_.reset();
    }
    control_ = control;
}

void TRubberBand::MouseDown(int x, int y)
{
    // The control is looked up before any state changes, so a thrown error leaves the band as it
    // was. The start equals the end, an empty frame, so the first frame appears on the first move.
    QWidget *control = FindControl(control_);
    if (active_ && canvas_)
        Frame(endX_, endY_); // a band left open by a lost release
    active_ = true;
    StartCanvas(control);
    startX_ = endX_ = x;
    startY_ = endY_ = y;
}

void TRubberBand::MouseMove(int x, int y)
{
    if (!active_)
        return;
    FindControl(control_);
    // The stored end still holds the previously drawn corner, so this call erases exactly that
    // frame before the new one is drawn.
    Frame(endX_, endY_);
    Frame(x, y);
    endX_ = x;
    endY_ = y;
}

void TRubberBand::MouseUp(int x, int y)
{
    if (!active_)
        return;
    FindControl(control_);
    Frame(endX_, endY_);
    active_ = false;
    canvas_.reset();
    // The reported rect takes the release position rather than the last drawn end, and its corners
    // may come in any order.
    if (OnRubberband)
        OnRubberband(this, ScreenRect{startX_, startY_, x, y});
}

// ------------------------------------------------------------------ TRBandComponent

TRBandComponent::TRBandComponent(QObject *owner) : TRubberFrame(owner) {}

TRBandComponent::~TRBandComponent() = default;

// Both corners pass through global coordinates. For a control at (20,30) in its parent,
// (0,0,49,19) becomes (20,30,69,49); with rbControl or no parent, r comes back unchanged.
ScreenRect TRBandComponent::Converted(QWidget *control, const ScreenRect &r) const
{
    QWidget *parent = control->parentWidget();
    if (CoordSpace != rbParent || !parent)
        return r;
    const QPoint tl = parent->mapFromGlobal(control->mapToGlobal(QPoint(r.Left, r.Top)));
    const QPoint br = parent->mapFromGlobal(control->mapToGlobal(QPoint(r.Right, r.Bottom)));
    return ScreenRect{tl.x(), tl.y(), br.x(), br.y()};
}

void TRBandComponent::Outline(int dx, int dy)
{
    DrawRubberFrame(*canvas_, dx, dy, dx + width_ - 1, dy + height_ - 1, Thickness);
}

void TRBandComponent::MouseDown(int x, int y)
{
    // The size is taken at the press. BeforeDrag sees the control's bounds before active_ is set
    // and before the outline at offset (0,0) is drawn.
    QWidget *control = FindControl(Control);
    if (active_ && canvas_)
        Outline(offsetX_, offsetY_); // a drag left open by a lost release
    grabX_ = x;
    grabY_ = y;
    StartCanvas(control);
    width_ = control->width();
    height_ = control->height();
    if (BeforeDrag)
        BeforeDrag(this, Converted(control, ScreenRect{0, 0, width_ - 1, height_ - 1}));
    active_ = true;
    offsetX_ = offsetY_ = 0;
    Outline(0, 0);
}

void TRBandComponent::MouseMove(int x, int y)
{
    if (!active_)
        return;
    QWidget *control = FindControl(Control);
    // The constraint pins one coordinate to the grab point. With rbHorizontal, a grab at (10,10)
    // and the mouse at (25,40) give dx 15 and dy 0.
    if (Constraint == rbHorizontal)
        y = grabY_;
    else if (Constraint == rbVertical)
        x = grabX_;
    const int dx = x - grabX_, dy = y - grabY_;
    bool allowed = true;
    if (BeforeMove)
        BeforeMove(this, Converted(control, ScreenRect{dx, dy, dx + width_ - 1, dy + height_ - 1}), allowed);
    // A veto leaves the outline at its last offset. Checking active_ again covers a BeforeMove
    // handler that has ended the drag itself.
    if (!allowed || !active_)
        return;
    Outline(offsetX_, offsetY_);
    offsetX_ = dx;
    offsetY_ = dy;
    Outline(offsetX_, offsetY_);
}

void TRBandComponent::MouseUp(int x, int y)
{
    if (!active_)
        return;
    QWidget *control = FindControl(Control);
    // The outline is erased and the canvas dropped before AfterDrag runs, so the handler sees no
    // frame left on the window.
    Outline(offsetX_, offsetY_);
    active_ = false;
    canvas_.reset();
    // The release takes the mouse position as it is: neither the constraint
    // nor a veto applies to the final outline.
    const int dx = x - grabX_, dy = y - grabY_;
    if (AfterDrag)
        AfterDrag(this, Converted(control, ScreenRect{dx, dy, dx + width_ - 1, dy + height_ - 1}));
}

} // namespace geodesy
