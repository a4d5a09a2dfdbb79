// The right-of-way strip of a long winding line: 5,000 vertices, 10,000
// pickets and a table of width changes, built as pickets and as the strip.
#include "survey/geo_object.h"
#include "survey/right_of_way.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

namespace {

constexpr int kVertices = 5000;

// A line of 5,000 vertices whose sides of 20 m turn gently left and right.
void MakeLine(DrawingState &d)
{
    TGeoObj *line = d.NewObject(true);
    double x = 0, y = 0, dir = 0.3;
    for (int i = 0; i < kVertices; ++i) {
        TGeoPoint *p = line->AddPoint();
        p->X = x;
        p->Y = y;
        dir += 0.05 * std::sin(i * 0.01);
        x += 20 * std::cos(dir);
        y += 20 * std::sin(dir);
    }
    d.ActiveObj = line;
}

// Every kilometre a new width, stepped or not.
StripTable MakeTable(int pickets)
{
    const double length = 20.0 * (kVertices - 1);
    StripTable t{{"0", "", "", std::to_string(length / pickets), ""}, {}};
    const int rows = int(length / 1000);
    const double step = length / pickets;
    for (int r = 0; r < rows; ++r) {
        const int n = int(r * 1000 / step);
        const std::string w = std::to_string(10 + r % 7);
        t.Rows.push_back({"пк" + std::to_string(n), w, std::to_string(12 + r % 5), r % 2 ? "*" : "", ""});
    }
    return t;
}

void BM_RightOfWay(benchmark::State &state, StripResult result)
{
    DrawingState d;
    MakeLine(d);
    const StripTable table = MakeTable(int(state.range(0)));
    size_t points = 0;
    for (auto _ : state) {
        TGeoObj *obj = BuildRightOfWay(d, table, result, true);
        points = size_t(obj->Count());
        state.PauseTiming();
        d.DeleteObject(obj);
        state.ResumeTiming();
    }
    state.counters["points"] = double(points);
}
BENCHMARK_CAPTURE(BM_RightOfWay, Pickets, StripResult::Pickets)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RightOfWay, Strip, StripResult::Outline)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
