// Drawing a plan of 200,000 points with labels into a plan image of a large
// screen, as the plan cache is rebuilt after the objects or the view changed.
#include "survey/geo_edit.h"
#include "survey/params.h"
#include "survey/ui/plan_painter.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

void Fill()
{
    DrawingState &d = Drawing();
    d = DrawingState{};
    // 200 traverses of 1000 points, spread over the whole window.
    for (int k = 0; k < 200; ++k) {
        TGeoObj *o = d.NewObject(true);
        o->Closed = k % 3 == 0;
        for (int i = 0; i < 1000; ++i) {
            TGeoPoint *p = o->AddPoint();
            const double a = i * 0.00628318;
            p->X = 6000000.0 + (k % 20) * 50.0 + 20.0 * std::cos(a) + i * 0.01;
            p->Y = 7400000.0 + (k / 20) * 90.0 + 40.0 * std::sin(a);
            p->Nomer.setBytes(std::to_string(k * 1000 + i));
        }
    }
    ZoomToAll(Width, Height, 30);
    d.ClipXMax = d.ViewTop;
    d.ClipXMin = d.ViewTop - Height * d.ViewScale;
    d.ClipYMin = d.ViewLeft;
    d.ClipYMax = d.ViewLeft + Width * d.ViewScale;
}

void DrawPlan(benchmark::State &state, int labelField)
{
    Fill();
    Params().LabelField = labelField;
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        p.setFont(QFont("Arial", 7));
        DrawObjects(p, nullptr);
    }
    state.counters["points"] = 200000;
    Params().LabelField = 0;
    Drawing() = DrawingState{};
}

void BM_DrawPlan(benchmark::State &state)
{
    DrawPlan(state, 0);
}

void BM_DrawPlanNoLabels(benchmark::State &state)
{
    DrawPlan(state, 12); // vertical angles, all 0: empty labels
}

BENCHMARK(BM_DrawPlan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPlanNoLabels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SetDefaultParams();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
