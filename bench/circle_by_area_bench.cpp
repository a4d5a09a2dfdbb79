/*
 * Times MakeCircleByArea against a loop that grows a 12-sided polygon until its area passes the
 * target, one new object per attempt. Each iteration resets the drawing, parameters and circle
 * area with timing paused.
 */
#include "survey/circle_by_area.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

void Reset(double area, bool hectares)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Params().AreaInHectares = hectares;
    Circle().CircleArea = area;
}

// One click of the circle tool with only the area given.
void BM_CircleByArea(benchmark::State &state, double area, bool hectares)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reset(area, hectares);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MakeCircleByArea(6000000, 7600000));
    }
    Drawing() = DrawingState{};
}
BENCHMARK_CAPTURE(BM_CircleByArea, 1000m2, 1000.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CircleByArea, 1ha, 1.0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CircleByArea, 100ha, 100.0, true)->Unit(benchmark::kMicrosecond);

// The growing loop attempt by attempt (one object per attempt), as the
// original construction did it.
void BM_GrowingLoop(benchmark::State &state, double area, bool hectares)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reset(area, hectares);
        state.ResumeTiming();
        DrawingState &d = Drawing();
        // The loop starts at the radius of a circle with the given area, about 17.84 for 1000.
        // Each attempt whose area is too small deletes its object and adds 0.1 mm.
        double r = std::sqrt(area / std::numbers::pi);
        for (;;) {
            TGeoObj *o = d.NewObject(true);
            FillRegularPolygon(*o, 6000000, 7600000, r, 12, 0);
            if (o->CalcArea() > area)
                break;
            d.DeleteObject(o);
            r = r + 0.0001;
        }
    }
    Drawing() = DrawingState{};
}
BENCHMARK_CAPTURE(BM_GrowingLoop, 1000m2, 1000.0, false)->Unit(benchmark::kMicrosecond);
// The 1 ha loop runs a fixed 3 iterations and reports in milliseconds.
BENCHMARK_CAPTURE(BM_GrowingLoop, 1ha, 1.0, true)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
