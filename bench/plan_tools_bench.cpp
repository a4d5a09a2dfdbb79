// What a mouse move over a plan of 200,000 points costs in the main window:
// with the rubber line of the input tool on, and while a zoom band is dragged.
// Both repaint only the overlays on top of the cached plan image; the counter
// "planBuilds" (times the plan image was drawn anew during the run) stays 0.
#include "mainwindow/geo_form.h"
#include "mainwindow/plan_canvas.h"
#include "survey/geo_edit.h"
#include "survey/params.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace geodesy;

namespace {

// Both sides of the form's window size; the zoom below is fitted to the form's client area, not
// directly to these values.
constexpr int Width = 1920;
constexpr int Height = 1080;

// Shows the main form unmaximised at 1920×1080, fills the shared Drawing() with 200 objects of
// 1000 points each, zooms to all, then serves pending events so the first plan image is drawn
// before any benchmark reads its baseline count.
std::unique_ptr<TGeoForm> OpenPlan()
{
    auto form = std::make_unique<TGeoForm>(QString());
    form->setWindowState(Qt::WindowNoState);
    form->resize(Width, Height);
    form->show();
    DrawingState &d = Drawing();
    // Object k sits in a 20-column grid, 50 apart in X and 90 apart in Y. For example, k = 23 has
    // column 3 and row 1, so its bases are 6000150 and 7400090.
    for (int k = 0; k < 200; ++k) {
        TGeoObj *o = d.NewObject(false);
        for (int i = 0; i < 1000; ++i) {
            TGeoPoint *p = o->AddPoint();
            // The 1000 steps of 0.00628318 add up to about one full turn. This draws an ellipse of
            // radius 20 in X and 40 in Y, drifting up to 10 in X.
            const double a = i * 0.00628318;
            p->X = 6000000.0 + (k % 20) * 50.0 + 20.0 * std::cos(a) + i * 0.01;
            p->Y = 7400000.0 + (k / 20) * 90.0 + 40.0 * std::sin(a);
        }
    }
    ZoomToAll(form->ClientWidth(), form->ClientHeight(), form->InfoPanelHeight());
    form->InvalidatePoint(nullptr, nullptr);
    QApplication::processEvents();
    return form;
}

// Delivers the event synchronously through sendEvent. `button` is the button that changed; `held`
// is the set still down after the event, so a release passes an empty set.
void Mouse(QWidget *plan, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), QPointF(plan->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(plan, &e);
}

void BM_RubberLineMove(benchmark::State &state)
{
    auto form = OpenPlan();
    QWidget *plan = form->Canvas();
    // The input tool is picked, then one left click is made at (900, 500) to turn its rubber line
    // on before timing starts.
    form->ToolButton(tmInput)->click();
    Mouse(plan, QEvent::MouseButtonPress, {900, 500}, Qt::LeftButton, Qt::LeftButton);
    Mouse(plan, QEvent::MouseButtonRelease, {900, 500}, Qt::LeftButton, {});
    QApplication::processEvents();
    // The baseline is taken after setup's events are served, so planBuilds counts only the builds
    // made during the timed loop.
    const int builds = form->PlanBuilds();
    int i = 0;
    for (auto _ : state) {
        ++i;
        // x cycles over 900..1299 and y over 500..799. For example, i = 400 gives (900, 600).
        Mouse(plan, QEvent::MouseMove, {900 + i % 400, 500 + i % 300}, Qt::NoButton, {});
        // Serving events here puts the repaint caused by the move inside the timed iteration.
        QApplication::processEvents();
    }
    state.counters["planBuilds"] = form->PlanBuilds() - builds;
    // The window goes first; the shared drawing is then emptied so the next OpenPlan starts with
    // no objects.
    form.reset();
    Drawing() = DrawingState{};
}

void BM_BandDrag(benchmark::State &state)
{
    auto form = OpenPlan();
    QWidget *plan = form->Canvas();
    Mouse(plan, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    QApplication::processEvents();
    const int builds = form->PlanBuilds();
    int i = 0;
    for (auto _ : state) {
        ++i;
        // RightButton stays in `held`, so the canvas sees a drag of the band started at (100,
        // 100). x cycles over 200..999 and y over 200..699.
        Mouse(plan, QEvent::MouseMove, {200 + i % 800, 200 + i % 500}, Qt::NoButton, Qt::RightButton);
        QApplication::processEvents();
    }
    state.counters["planBuilds"] = form->PlanBuilds() - builds;
    Mouse(plan, QEvent::MouseButtonRelease, {100, 100}, Qt::RightButton, {});
    form.reset();
    Drawing() = DrawingState{};
}

BENCHMARK(BM_RubberLineMove)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BandDrag)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform given in the environment, and otherwise runs offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
