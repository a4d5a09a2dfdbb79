// A page holding the plan graphic of a 100,000-point object and its point
// labels: rendering the page, changing the scale, and the preview's repaint
// of a moved selection frame during a drag.
#include "printing/page_preview.h"
#include "printing/page_printer.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace printing;

namespace {

constexpr int PointCount = 100000;

// A traverse winding over 2 km by 2 km, one graphic and a label per point.
std::unique_ptr<TPagePrinter> PageWithGraphic()
{
    auto prn = std::make_unique<TPagePrinter>(std::make_unique<RecordingDevice>());
    prn->SetMeasureUnit(muMillimeters);
    prn->BeginDoc();
    prn->EndDoc();
    prn->ScaleDenominator = 10000;
    prn->MetersPerMm = 10;
    auto g = std::make_unique<TPrintItem>();
    g->ItemKind = ikGraphic;
    g->Page = 1;
    g->PointSize = 1;
    g->Font.size = 1;
    for (int i = 0; i < PointCount; ++i) {
        const double t = i * 0.001;
        g->Points.push_back(GroundPoint{1000 + 1000 * std::sin(3 * t), 1000 + 1000 * std::cos(5 * t)});
    }
    g->Extent = *PointsExtent(g->Points);
    TPrintItem &graphic = prn->AddItem(std::move(g));
    for (int i = 0; i < PointCount; ++i) {
        auto label = std::make_unique<TPrintItem>();
        label->ItemKind = ikLabel;
        label->Page = 1;
        label->Parent = graphic.Id;
        label->Lines = {QString::number(i + 1)};
        label->Font = PageFont{"Courier", 12, true};
        label->X = prn->UnitsToDevX((graphic.Points[size_t(i)]->Y - graphic.Extent.MinY) / 10);
        label->Y = prn->UnitsToDevY((graphic.Extent.MaxX - graphic.Points[size_t(i)]->X) / 10);
        prn->AddItem(std::move(label));
    }
    return prn;
}

void RedrawPage(benchmark::State &state)
{
    auto prn = PageWithGraphic();
    for (auto _ : state)
        prn->RedrawPage();
}
BENCHMARK(RedrawPage)->Unit(benchmark::kMillisecond);

void SetScale(benchmark::State &state)
{
    auto prn = PageWithGraphic();
    int n = 10000;
    for (auto _ : state)
        prn->SetScale(n = n == 10000 ? 5000 : 10000);
}
BENCHMARK(SetScale)->Unit(benchmark::kMillisecond);

// One mouse move of a drag: the view repaints the frame's old and new places.
void PaintFrameMove(benchmark::State &state)
{
    auto prn = PageWithGraphic();
    TPagePreview preview(*prn);
    preview.resize(1000, 800);
    preview.SetZoomPercent(100);
    prn->RedrawPage();
    QImage target(preview.viewport()->size(), QImage::Format_RGB32);
    const QRect area(300, 300, 120, 80);
    for (auto _ : state) {
        QPainter p(&target);
        p.setClipRect(area);
        preview.viewport()->render(&p, area.topLeft(), QRegion(area));
    }
}
BENCHMARK(PaintFrameMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
