/*
 * A scroll-area widget that shows the printer's current page as scaled paper, with an optional
 * shadow, margin frame and selection frame. The constructor hooks the widget in as the printer's
 * ItemView and OnChanged handler, and the destructor unhooks both. This lets the printer ask it
 * for item rectangles and drag conversions and tell it when pages change. Positions are in
 * viewport pixels, in box pixels (viewport plus scroll offset) or in printer dots from the
 * printable origin. A rendered page is cached as a pixmap, keyed on the page pointer and the paper
 * size.
 */
#include "page_preview.h"

#include "platform/numbers.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace printing {

TPagePreview::TPagePreview(TPagePrinter &printer, QWidget *parent) : QAbstractScrollArea(parent), prn_(printer)
{
    shadowColor_ = palette().color(QPalette::Dark);
    color_ = palette().color(QPalette::Button);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    // Any change in the printer invalidates the cached page and the scroll ranges.
    prn_.OnChanged = [this] {
        DropPageCache();
        UpdateScrollRanges();
        viewport()->update();
    };
    prn_.SetItemView(this);
    SetRanges();
}

TPagePreview::~TPagePreview()
{
    prn_.OnChanged = nullptr;
    prn_.SetItemView(nullptr);
}

int TPagePreview::ScreenDpi(bool across) const
{
    const int dpi = across ? viewport()->logicalDpiX() : viewport()->logicalDpiY();
    // A viewport that reports no resolution is treated as 96 dpi.
    return dpi > 0 ? dpi : 96;
}

double TPagePreview::ScreenRatio(bool across) const
{
    // Without a printer the fallback device's resolution stands in, so the
    // preview and the fitting zooms match the recorded pages.
    return double(across ? prn_.DpiX() : prn_.DpiY()) / ScreenDpi(across);
}

int TPagePreview::UnitsToScreen(bool across, double l) const
{
    const double in = prn_.MeasureUnit() == muMillimeters ? l / 25.4 : l;
    return plat::RoundInt32(in * ScreenDpi(across));
}

int TPagePreview::UnitsToPreview(bool across, double l) const
{
    return plat::RoundInt32(UnitsToScreen(across, l) * zoom_ * 0.01);
}

int TPagePreview::PreviewPageWidth() const
{
    // The paper width in preview pixels is the device dots divided by the printer-to-screen ratio,
    // times the zoom percent. A 210 mm page at 600 printer dpi and 96 screen dpi, at 100%, is
    // about 4961 / 6.25 ≈ 794 pixels.
    return plat::RoundInt32(prn_.UnitsToDevX(prn_.PageWidthUnits()) * zoom_ / ScreenRatio(true) * 0.01);
}

int TPagePreview::PreviewPageHeight() const
{
    return plat::RoundInt32(prn_.UnitsToDevY(prn_.PageHeightUnits()) * zoom_ / ScreenRatio(false) * 0.01);
}

void TPagePreview::SetZoomPercent(int percent)
{
    // Zoom is clamped to MinZoom..MaxZoom. Item rectangles are recomputed because they are kept in
    // preview pixels.
    zoom_ = std::clamp(percent, MinZoom, MaxZoom);
    DropPageCache();
    UpdateScrollRanges();
    prn_.UpdateItemRects();
    viewport()->update();
}

void TPagePreview::ZoomToWidth()
{
    // The usable width leaves room for a vertical scroll bar, the shadow on both sides and the
    // 2-pixel frame. The zoom is the percent at which the page's dots fill it: 800 pixels for a
    // 4961-dot page at a ratio of 6.25 gives 100%. An empty page leaves the zoom unchanged.
    const int client = contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * shadowOffset_ - 2;
    const int page = prn_.UnitsToDevX(prn_.PageWidthUnits());
    if (page > 0)
        SetZoomPercent(int(client * 100 * ScreenRatio(true) / page));
}

void TPagePreview::ZoomToHeight()
{
    const int client = contentsRect().height() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * shadowOffset_ - 2;
    const int page = prn_.UnitsToDevY(prn_.PageHeightUnits());
    if (page > 0)
        SetZoomPercent(int(client * 100 * ScreenRatio(false) / page));
}

void TPagePreview::ZoomToPage()
{
    const QRect c = contentsRect();
    const double pw = PreviewPageWidth(), ph = std::max(1, PreviewPageHeight());
    // The page is fitted by width when it is relatively wider than the viewport, otherwise by
    // height. The page height is at least 1 so the ratio stays finite.
    if (c.height() > 0 && pw / ph > double(c.width()) / c.height())
        ZoomToWidth();
    else
        ZoomToHeight();
}

void TPagePreview::SetRanges()
{
    // The scroll content is the paper plus the shadow on each side and 2 pixels. The range is
    // whatever exceeds the viewport, and is never negative.
    const int h = PreviewPageWidth() + 2 * shadowOffset_ + 2;
    const int v = PreviewPageHeight() + 2 * shadowOffset_ + 2;
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, h - vp.width()));
    horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, v - vp.height()));
    verticalScrollBar()->setPageStep(std::max(1, vp.height()));
}

void TPagePreview::UpdateScrollRanges()
{
    SetRanges();
    QScrollBar *hb = horizontalScrollBar(), *vb = verticalScrollBar();
    // After the ranges change, the scroll position is reset to suit zoomLocation_. A location not
    // listed here keeps the current position.
    switch (zoomLocation_) {
    case zlTopLeft:
        hb->setValue(0);
        vb->setValue(0);
        break;
    case zlTopCenter:
        hb->setValue(hb->maximum() / 2);
        vb->setValue(0);
        break;
    case zlCenter:
        hb->setValue(hb->maximum() / 2);
        vb->setValue(vb->maximum() / 2);
        break;
    }
    viewport()->update();
}

void TPagePreview::SetPageNumber(int n)
{
    prn_.SetPageNumber(n);
    UpdateScrollRanges();
}

void TPagePreview::SetShowMargins(bool v)
{
    showMargins_ = v;
    viewport()->update();
}

void TPagePreview::SetShadowColor(const QColor &c)
{
    shadowColor_ = c;
    viewport()->update();
}

void TPagePreview::SetShadowOffset(int v)
{
    if (v == shadowOffset_)
        return;
    shadowOffset_ = v;
    UpdateScrollRanges();
}

void TPagePreview::SetGradientBackground(bool v)
{
    gradient_ = v;
    viewport()->update();
}

void TPagePreview::SetColor(const QColor &c)
{
    color_ = c;
    viewport()->update();
}

QSize TPagePreview::BoxSize() const
{
    // The page box is at least the viewport and at least the scroll range.
    return {std::max(viewport()->width(), PreviewPageWidth() + 2 * shadowOffset_ + 2),
            std::max(viewport()->height(), PreviewPageHeight() + 2 * shadowOffset_ + 2)};
}

QPoint TPagePreview::PaperCorner() const
{
    const QSize box = BoxSize();
    // The paper is centred in the box, so when the box is only the viewport, the paper sits in the
    // middle of the window.
    return {(box.width() - PreviewPageWidth()) / 2, (box.height() - PreviewPageHeight()) / 2};
}

QRect TPagePreview::PaperRect() const
{
    return QRect(BoxToViewport(PaperCorner()), QSize(PreviewPageWidth(), PreviewPageHeight()));
}

QPoint TPagePreview::ScreenToPage(const QPoint &boxPos) const
{
    // The offset within the paper is scaled by page dots over preview pixels, then the minimum
    // margins are subtracted. A point above or to the left of the printable area gives negative
    // dots.
    const QPoint p = boxPos - PaperCorner();
    const double pw = std::max(1, PreviewPageWidth()), ph = std::max(1, PreviewPageHeight());
    return {plat::RoundInt32(prn_.UnitsToDevX(prn_.PageWidthUnits()) * p.x() / pw - prn_.UnitsToDevX(prn_.MinMarginLeft())),
            plat::RoundInt32(prn_.UnitsToDevY(prn_.PageHeightUnits()) * p.y() / ph - prn_.UnitsToDevY(prn_.MinMarginTop()))};
}

QRect TPagePreview::ItemScreenRect(const TPrintItem &item) const
{
    const QPoint corner = PaperCorner();
    // The rectangle is in box pixels: the paper corner, plus the margin and the item position
    // converted through the measure unit at the current zoom.
    const int left = corner.x() + UnitsToPreview(true, prn_.MinMarginLeft() + prn_.DevToUnitsX(item.X));
    const int top = corner.y() + UnitsToPreview(false, prn_.MinMarginTop() + prn_.DevToUnitsY(item.Y));
    const int right = left + UnitsToPreview(true, prn_.DevToUnitsX(item.Width));
    const int bottom = top + UnitsToPreview(false, prn_.DevToUnitsY(item.Height));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QPoint TPagePreview::DragToDots(QPoint drag) const
{
    // A drag has no origin, so only the scale from preview pixels to dots applies.
    const double pw = std::max(1, PreviewPageWidth()), ph = std::max(1, PreviewPageHeight());
    return {plat::RoundInt32(prn_.UnitsToDevX(prn_.PageWidthUnits()) * drag.x() / pw),
            plat::RoundInt32(prn_.UnitsToDevY(prn_.PageHeightUnits()) * drag.y() / ph)};
}

void TPagePreview::PageRedrawn()
{
    DropPageCache();
    SetRanges();
    viewport()->update();
}

void TPagePreview::UpdateItemArea(const QRect &screenRect)
{
    // A null rectangle, which an unplaced item has, is skipped. Otherwise the area is widened by 2
    // pixels on every side so the frame's edge pixels are repainted too.
    if (!screenRect.isNull())
        viewport()->update(QRect(BoxToViewport(screenRect.topLeft()), screenRect.size()).adjusted(-2, -2, 2, 2));
}

void TPagePreview::SelectItem(int index)
{
    auto &items = prn_.PageItems();
    // Both the old and the new selection areas are repainted. An index out of range, -1 included,
    // gives no area.
    auto rectOf = [&](int i) { return i >= 0 && i < int(items.size()) ? items[size_t(i)]->ScreenRect : QRect(); };
    UpdateItemArea(rectOf(prn_.SelectedItem));
    prn_.SelectedItem = index;
    UpdateItemArea(rectOf(index));
}

void GradientFill(QPainter &painter, const QRect &rect, const QColor &from, bool vertical, const QColor &to)
{
    // The fill is n+1 one-pixel strips blended linearly between the two colours; a height of 101
    // gives n = 100, with strip 50 halfway. A rectangle one pixel wide or smaller draws nothing,
    // which avoids dividing by zero.
    const int n = (vertical ? rect.height() : rect.width()) - 1;
    if (n <= 0)
        return;
    for (int i = 0; i <= n; ++i) {
        const QColor c((from.red() * (n - i) + to.red() * i) / n, (from.green() * (n - i) + to.green() * i) / n,
                       (from.blue() * (n - i) + to.blue() * i) / n);
        if (vertical)
            painter.fillRect(rect.left(), rect.top() + i, rect.width(), 1, c);
        else
            painter.fillRect(rect.left() + i, rect.top(), 1, rect.height(), c);
    }
}

void TPagePreview::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QRect box = viewport()->rect();
    if (gradient_)
        GradientFill(p, box, Qt::black, true, color_);
    else
        p.fillRect(box, color_);

    const QRect paper = PaperRect();
    const int left = paper.left(), top = paper.top();
    const int right = left + paper.width(), bottom = top + paper.height();
    const int s = shadowOffset_;
    // The shadow is two strips offset by s, one along the right edge and one along the bottom,
    // forming an L behind the paper.
    if (s > 0) {
        p.fillRect(QRect(QPoint(right, top + s), QPoint(right + s - 1, bottom + s - 1)), shadowColor_);
        p.fillRect(QRect(QPoint(left + s, bottom), QPoint(right - 1, bottom + s - 1)), shadowColor_);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // With a 1-pixel pen, a rectangle one pixel smaller on each axis keeps the frame inside the
    // paper rectangle.
    p.drawRect(QRect(left, top, paper.width() - 1, paper.height() - 1));

    PaintPage(p, paper);

    // The selection frame is drawn only while the margins are shown.
    if (showMargins_) {
        QPen pen(QColor(192, 192, 192));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(left + UnitsToPreview(true, prn_.MarginLeft()), top + UnitsToPreview(false, prn_.MarginTop())),
                         QPoint(right - UnitsToPreview(true, prn_.MarginRight()) - 1,
                                bottom - UnitsToPreview(false, prn_.MarginBottom()) - 1)));
        // The selection frame on the fresh paper.
        const auto &items = prn_.PageItems();
        const int selected = prn_.SelectedItem;
        if (selected >= 0 && selected < int(items.size())) {
            const QRect r = items[size_t(selected)]->ScreenRect;
            p.setPen(QPen(Qt::green));
            p.drawRect(QRect(BoxToViewport(r.topLeft()), BoxToViewport(r.bottomRight())));
        }
    }
}

void TPagePreview::ReplayPage(QPainter &p, const PageImage &page, QPoint origin) const
{
    p.save();
    // The origin is the printable corner: the paper corner plus the minimum margins, plus the
    // 1-pixel frame. The scale turns one dot into zoom/ratio pixels.
    p.translate(origin.x() + UnitsToPreview(true, prn_.MinMarginLeft()) + 1,
                origin.y() + UnitsToPreview(false, prn_.MinMarginTop()) + 1);
    p.scale(zoom_ * 0.01 / ScreenRatio(true), zoom_ * 0.01 / ScreenRatio(false));
    p.setRenderHint(QPainter::TextAntialiasing);
    page.Replay(p);
    p.restore();
}

void TPagePreview::PaintPage(QPainter &p, const QRect &paper)
{
    const PageImage *page = prn_.Page(prn_.PageNumber());
    if (!page)
        return;
    const QRect inside = paper.adjusted(1, 1, -1, -1);
    // Very large zooms are drawn directly rather than kept in a huge picture.
    const qreal dpr = viewport()->devicePixelRatioF();
    // A page whose pixmap would exceed 16 million device pixels is replayed straight into the
    // viewport, clipped to the inside of the paper.
    const bool cacheable = qint64(paper.width() * dpr) * qint64(paper.height() * dpr) <= 16'000'000;
    if (!cacheable) {
        p.save();
        p.setClipRect(inside);
        ReplayPage(p, *page, paper.topLeft());
        p.restore();
        return;
    }
    // The cache is rebuilt when it is missing, when the shown page's image is a different object,
    // or when the paper size has changed. The clip keeps the drawing inside the frame.
    if (pageCache_.isNull() || cachedPage_ != page || pageCache_.deviceIndependentSize().toSize() != paper.size()) {
        pageCache_ = QPixmap(paper.size() * dpr);
        pageCache_.setDevicePixelRatio(dpr);
        pageCache_.fill(Qt::transparent);
        QPainter cache(&pageCache_);
        cache.setClipRect(inside.translated(-paper.topLeft()));
        ReplayPage(cache, *page, QPoint(0, 0));
        cachedPage_ = page;
    }
    p.drawPixmap(paper.topLeft(), pageCache_);
}

QPoint TPagePreview::ViewportToBox(const QPoint &p) const
{
    // Going from viewport to box adds the scroll offsets; BoxToViewport subtracts them.
    return p + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint TPagePreview::BoxToViewport(const QPoint &p) const
{
    return p - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TPagePreview::mousePressEvent(QMouseEvent *event)
{
    // The viewport's presses arrive here; the window decides what they do.
    emit MouseDown(event->button(), event->modifiers(), ViewportToBox(event->position().toPoint()));
    event->accept();
}

void TPagePreview::mouseMoveEvent(QMouseEvent *event)
{
    // Moves arrive while a button is held (the viewport has no tracking).
    emit MouseMove(ViewportToBox(event->position().toPoint()));
    event->accept();
}

void TPagePreview::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseUp(event->button(), ViewportToBox(event->position().toPoint()));
    event->accept();
}

void TPagePreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges follow the new viewport size, while the scroll values themselves stay.
    SetRanges();
    // The paper stays centred in the box: the item rectangles move with it.
    prn_.UpdateItemRects();
}

void TPagePreview::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace printing
