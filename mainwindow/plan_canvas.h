#pragma once
// The client area of the main window: the plan. It keeps the objects in a
// cached image rebuilt only where the plan changed, and paints the overlays
// (the active object being edited, the rubber line) on top of it.
#include <QImage>
#include <QRegion>
#include <QWidget>

class TGeoObj;

namespace geodesy {

class TGeoForm;

class TPlanCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TPlanCanvas(TGeoForm &form);

    // Objects changed inside `r`: rebuild that part of the plan image and repaint.
    void InvalidatePlan(const QRect &r);
    // Only the overlays changed inside `r`: repaint from the cached plan.
    void InvalidateOverlay(const QRect &r);
    // Everything changed (view, window size, objects added or removed).
    void InvalidateAll();

    int PlanBuilds() const { return builds_; }
    // The object left out of the plan image (the one being edited).
    const TGeoObj *Excluded() const { return excluded_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void RebuildPlan();

    TGeoForm &form_;
    QImage plan_;
    QRegion dirty_;
    const TGeoObj *excluded_ = nullptr;
    int builds_ = 0;
};

} // namespace geodesy
