#include "window_placement.h"

#include "geo_form.h"
#include "plan_canvas.h"

#include <QApplication>
#include <QFrame>
#include <QStyle>
#include <algorithm>

namespace geodesy {

namespace {

constexpr int kMargin = 8;    // from the client area's corner
constexpr int kCascade = 24;  // from a window already there

// The height the window manager adds above the window for its title bar;
// known once the window has been shown, guessed before.
int TitleBarHeight(const QWidget *window)
{
    const int known = window->frameGeometry().height() - window->height();
    return known > 0 ? known : window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
}

} // namespace

void PlaceInClientArea(QWidget *window, int minHeight)
{
    TGeoForm *form = GeoForm();
    if (!form || !window)
        return;
    const QWidget *plan = form->Canvas();
    const int bar = form->InfoPanelHeight();
    const QRect area(plan->mapToGlobal(QPoint(0, bar)), QSize(plan->width(), std::max(0, plan->height() - bar)));

    QPoint corner = area.topLeft() + QPoint(kMargin, kMargin);
    auto taken = [&](QPoint p) {
        for (const QWidget *w : QApplication::topLevelWidgets())
            if (w != window && w != form && w->isVisible() && w->frameGeometry().topLeft() == p)
                return true;
        return false;
    };
    while (taken(corner) && area.contains(corner + QPoint(4 * kCascade, 4 * kCascade)))
        corner += QPoint(kCascade, kCascade);

    const int title = TitleBarHeight(window);
    const int roomW = area.right() + 1 - corner.x() - kMargin;
    const int roomH = area.bottom() + 1 - corner.y() - kMargin - title;
    const int w = std::max(std::min(window->width(), roomW), window->minimumWidth());
    const int h = std::max({std::min(window->height(), roomH), minHeight, window->minimumHeight()});
    window->resize(w, h);
    // Until the window manager has framed the window, Qt puts its client
    // area where it is moved to; after that, its frame.
    const bool framed = window->frameGeometry() != window->geometry();
    window->move(framed ? corner : corner + QPoint(0, title));
}

} // namespace geodesy
