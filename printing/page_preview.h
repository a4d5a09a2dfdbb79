#pragma once
// The preview of the page printer: the shown page on its background, with
// shadow and margin frame, at a zoom, in a scrolling view.
#include "page_printer.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>

namespace printing {

enum TZoomLocation { zlTopLeft, zlTopCenter, zlCenter };

class TPagePreview : public QAbstractScrollArea, public ItemView {
    Q_OBJECT
public:
    // Zooms outside this range would leave no page to see or overflow the view.
    static constexpr int MinZoom = 5;
    static constexpr int MaxZoom = 1000;

    explicit TPagePreview(TPagePrinter &printer, QWidget *parent = nullptr);
    ~TPagePreview() override;

    TPagePrinter &Printer() { return prn_; }

    int ZoomPercent() const { return zoom_; }
    void SetZoomPercent(int percent);
    void ZoomToWidth();
    void ZoomToHeight();
    void ZoomToPage();
    TZoomLocation ZoomLocation() const { return zoomLocation_; }
    void SetZoomLocation(TZoomLocation z) { zoomLocation_ = z; }
    bool ShowMargins() const { return showMargins_; }
    void SetShowMargins(bool v);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor &c);
    int ShadowOffset() const { return shadowOffset_; }
    void SetShadowOffset(int v);
    bool GradientBackground() const { return gradient_; }
    void SetGradientBackground(bool v);
    QColor Color() const { return color_; }
    void SetColor(const QColor &c);

    // Shows another page (1..PageCount) through the page printer.
    void SetPageNumber(int n);

    double ScreenRatio(bool across) const;
    int UnitsToScreen(bool across, double l) const;
    int UnitsToPreview(bool across, double l) const;
    int PreviewPageWidth() const;
    int PreviewPageHeight() const;
    // The paper in viewport coordinates.
    QRect PaperRect() const;
    void UpdateScrollRanges();
    // The page box scrolls under the viewport: positions in one and the other.
    QPoint ViewportToBox(const QPoint &p) const;
    QPoint BoxToViewport(const QPoint &p) const;
    // The paper's corner in the page box.
    QPoint PaperCorner() const;
    // A page-box position as dots on the page, from the printable origin.
    QPoint ScreenToPage(const QPoint &boxPos) const;
    // Selects an item of PageItems (-1 none); its frame is painted on the page.
    void SelectItem(int index);
    // Repaints the part of the view under an item's box rectangle.
    void UpdateItemArea(const QRect &screenRect);

    // ItemView
    QRect ItemScreenRect(const TPrintItem &item) const override;
    QPoint DragToDots(QPoint drag) const override;
    void PageRedrawn() override;

signals:
    // A mouse press on the page box, at its position in box pixels.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &boxPos);
    // Moves with a button held, and the release, in box pixels.
    void MouseMove(const QPoint &boxPos);
    void MouseUp(Qt::MouseButton button, const QPoint &boxPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int ScreenDpi(bool across) const;
    void SetRanges();
    QSize BoxSize() const;
    // Draws the current page image onto the paper; `origin` is the paper's corner.
    void ReplayPage(QPainter &p, const PageImage &page, QPoint origin) const;
    // The page as last drawn at this zoom, so that repaints during a drag or
    // a scroll do not replay every line and text of a large page.
    void PaintPage(QPainter &p, const QRect &paper);
    void DropPageCache() { pageCache_ = QPixmap(); }

    TPagePrinter &prn_;
    int zoom_ = 25;
    TZoomLocation zoomLocation_ = zlTopLeft;
    bool showMargins_ = true;
    QColor shadowColor_;
    int shadowOffset_ = 5;
    bool gradient_ = true;
    QColor color_;
    QPixmap pageCache_;
    const PageImage *cachedPage_ = nullptr;
};

// Fills `rect` with bands from `from` to `to`, one pixel each.
void GradientFill(QPainter &painter, const QRect &rect, const QColor &from, bool vertical, const QColor &to);

} // namespace printing
