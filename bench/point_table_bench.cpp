// The point table of a 100,000-point object: opening it, and scrolling a page
// (only the rows in view are formatted). Runs offscreen.
#include "mainwindow/browser.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace geodesy;

namespace {

// Resets the shared drawing, parameters and catalogue columns, and chooses every column. It then
// builds one active object of n points with distinct coordinates and fixed Line and DirUgol.
TGeoObj *LargeObject(int n)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Columns() = CatalogueColumns{};
    Columns().ChooseAll();
    TGeoObj *o = Drawing().NewObject(true);
    for (int i = 0; i < n; ++i) {
        TGeoPoint *p = o->AddPoint();
        p->X = 5000000.0 + i * 1.25;
        p->Y = 7400000.0 + i * 0.5;
        p->Line = 12.345;
        p->DirUgol = 45.5;
    }
    Drawing().ActiveObj = o;
    return o;
}

void BM_OpenTable(benchmark::State &state)
{
    LargeObject(int(state.range(0)));
    for (auto _ : state) {
        // Construction, sizing and the first paint all fall inside each iteration.
        auto *t = new TBrowser(nullptr);
        t->resize(900, 600);
        t->Grid()->viewport()->grab(); // the first paint
        // Clearing the object's back-pointer first leaves it no pointer to the deleted table.
        t->BrowsedObj()->Browser = nullptr;
        delete t;
    }
    Drawing() = DrawingState{};
}
BENCHMARK(BM_OpenTable)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State &state)
{
    LargeObject(int(state.range(0)));
    auto *t = new TBrowser(nullptr);
    t->resize(900, 600);
    QScrollBar *bar = t->Grid()->verticalScrollBar();
    int pos = 0;
    for (auto _ : state) {
        // Steps one page and wraps modulo maximum + 1, so the value stays in 0..maximum. For
        // example, with step 30 and maximum 100 it runs 0, 30, 60, 90, then 120 % 101 = 19.
        pos = (pos + bar->pageStep()) % (bar->maximum() + 1);
        bar->setValue(pos);
        // grab paints the viewport synchronously, so formatting the rows newly in view is timed.
        t->Grid()->viewport()->grab();
    }
    t->BrowsedObj()->Browser = nullptr;
    delete t;
    Drawing() = DrawingState{};
}
BENCHMARK(BM_ScrollPage)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // An overwrite flag of 0 sets offscreen only when the variable is unset.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
