/*
 * Draws the plan widget from a cached image of the objects. InvalidatePlan adds to a dirty region;
 * paintEvent then calls RebuildPlan to repaint only that region of the image, copies the image to
 * the widget and paints the overlays straight on top. The object in stEdited state is left out of
 * the image, and a change of that object, of widget size or of device pixel ratio marks the whole
 * image dirty. Mouse and wheel events are forwarded to the form, each wrapped in RunCommand.
 */
#include "plan_canvas.h"

#include "geo_form.h"

#include "platform/command.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>

namespace geodesy {

TPlanCanvas::TPlanCanvas(TGeoForm &form) : QWidget(&form), form_(form)
{
    setObjectName(QStringLiteral("Plan"));
    // Opaque painting is allowed because every paint covers the clip with the full cached image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPlanCanvas::InvalidatePlan(const QRect &r)
{
    dirty_ += r;
    update(r);
}

void TPlanCanvas::InvalidateOverlay(const QRect &r)
{
    // dirty_ is left alone, so RebuildPlan returns early and only the cached image and the
    // overlays are drawn.
    update(r);
}

void TPlanCanvas::InvalidateAll()
{
    dirty_ = QRegion(rect());
    update();
}

void TPlanCanvas::RebuildPlan()
{
    const DrawingState &d = Drawing();
    const TGeoObj *edited = (d.ActiveObj && d.ActiveObj->State == stEdited) ? d.ActiveObj : nullptr;
    const qreal dpr = devicePixelRatioF();
    // Size in device pixels: a 400x300 widget at ratio 2 needs an 800x600 image.
    const QSize pixels = size() * dpr;
    if (plan_.size() != pixels) {
        plan_ = QImage(pixels, QImage::Format_RGB32);
        plan_.setDevicePixelRatio(dpr);
        dirty_ = QRegion(rect());
    }
    if (edited != excluded_) {
        excluded_ = edited;
        dirty_ = QRegion(rect());
    }
    // Clipping to rect() drops dirty parts outside the widget; a region lying wholly outside
    // leaves nothing to rebuild.
    dirty_ &= QRegion(rect());
    if (dirty_.isEmpty())
        return;
    QPainter p(&plan_);
    p.setClipRegion(dirty_);
    // The fill and PaintPlan are clipped to dirty_, so pixels outside it keep their cached
    // content.
    p.fillRect(rect(), form_.Background);
    form_.PaintPlan(p, excluded_);
    dirty_ = QRegion();
    ++builds_;
}

void TPlanCanvas::paintEvent(QPaintEvent *event)
{
    RebuildPlan();
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(QPoint(0, 0), plan_);
    form_.PaintOverlays(p);
}

void TPlanCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    dirty_ = QRegion(rect());
    form_.FormResize();
}

// Every mouse action is a command of its own.
void TPlanCanvas::mousePressEvent(QMouseEvent *event)
{
    plat::RunCommand([&] { form_.FormMouseDown(event); }, &form_);
}

void TPlanCanvas::mouseMoveEvent(QMouseEvent *event)
{
    plat::RunCommand([&] { form_.FormMouseMove(event); }, &form_);
}

void TPlanCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    plat::RunCommand([&] { form_.FormMouseUp(event); }, &form_);
}

void TPlanCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    plat::RunCommand([&] { form_.FormDblClick(event); }, &form_);
}

void TPlanCanvas::wheelEvent(QWheelEvent *event)
{
    plat::RunCommand([&] { form_.FormMouseWheel(event); }, &form_);
}

} // namespace geodesy
