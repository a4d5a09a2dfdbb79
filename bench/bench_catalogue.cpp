// Long catalogues: layout, preview painting and printing to PDF.
#include "printing/page_preview.h"
#include "printing/page_printer.h"
#include "printing/tests/fake_catalogue.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace printing;
using printing::testing::FakeCatalogue;

namespace {

// Built once on first call and shared by every benchmark below: 100 traverses of 100 points each,
// the second argument stepping 1, 101, 201 and so on.
FakeCatalogue &TenThousandPoints()
{
    static FakeCatalogue src = [] {
        FakeCatalogue s;
        for (int i = 0; i < 100; ++i)
            s.objects.push_back(FakeCatalogue::Traverse(100, i * 100 + 1));
        return s;
    }();
    return src;
}

// The page printer set up as the print preview window sets it up.
void SetUp(TPagePrinter &prn)
{
    prn.SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn.SetMargin(side, 25.4);
    PageFont f;
    f.size = 11;
    prn.SetFont(f);
    // The printer runs this at each new page to write the title row; it captures prn by reference,
    // so the printer must outlive any page it starts.
    prn.OnNewPage = [&prn] { WriteCatalogueTitleRow(prn); };
}

// The layout is made and the title and table format set before BeginDoc, so the first page already
// has them.
void Build(TPagePrinter &prn, FakeCatalogue &src)
{
    const CatalogueLayout layout = MakeCatalogueLayout(src);
    prn.SetTitle(layout.columnTitles);
    prn.SetTableFormat(layout.catalogueFormat);
    prn.BeginDoc();
    WriteCatalogue(prn, src, layout, true);
    prn.EndDoc();
}

void BM_BuildCatalogue(benchmark::State &state)
{
    TPagePrinter prn(std::make_unique<FallbackDevice>());
    SetUp(prn);
    for (auto _ : state)
        Build(prn, TenThousandPoints());
    // This is the page count of the last iteration's build, since each build reuses the same
    // printer.
    state.counters["pages"] = prn.PageCount();
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

void BM_PaintPreviewPage(benchmark::State &state)
{
    TPagePrinter prn(std::make_unique<FallbackDevice>());
    SetUp(prn);
    Build(prn, TenThousandPoints());
    TPagePreview preview(prn);
    preview.resize(1000, 900);
    preview.SetZoomPercent(50);
    // Integer halving picks a middle page; for example, 41 pages gives page 20.
    prn.SetPageNumber(prn.PageCount() / 2);
    QImage image(preview.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Only the repaint is timed, because the document is built once before the loop.
        preview.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintPreviewPage)->Unit(benchmark::kMillisecond);

void BM_PrintPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    TPagePrinter prn(QtPrinterDevice::Pdf(dir.filePath("bench.pdf")));
    SetUp(prn);
    // ProcessEvents is cleared, so Print runs without that callback.
    prn.ProcessEvents = nullptr;
    Build(prn, TenThousandPoints());
    prn.SetFromPage(1);
    prn.SetToPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(prn.Print());
    // Pages times iterations over elapsed time gives pages per second, and kInvert turns it into
    // time per page; for example, 40 pages in 2 s gives 0.05.
    state.counters["per_page_ms"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintPdf)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt's offscreen platform is used unless one is already set, so the preview widget works
    // without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
