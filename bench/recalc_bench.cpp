// Recalculating every point of a large drawing: from one Gauss-Krueger zone
// into the next, and through a key of 20 key points, the latter beside the
// same similarity written as a plain loop. All are linear in the number of
// points.
#include "construction/recalc_key.h"
#include "survey/gauss_kruger.h"
#include "survey/angles.h"
#include "survey/geo_object.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kPointsPerObject = 100;

// A drawing of `points` points in objects of 100, spread over 10 km of zone 7.
void MakeDrawing(int points)
{
    Drawing() = DrawingState{};
    TGeoObj *o = nullptr;
    for (int i = 0; i < points; ++i) {
        if (i % kPointsPerObject == 0)
            o = Drawing().NewObject(true);
        TGeoPoint *p = o->AddPoint();
        p->X = 6200000.0 + std::fmod(i * 37.3, 10000.0);
        p->Y = 7500000.0 + std::fmod(i * 91.7, 10000.0);
    }
}

void BM_ZoneToZone(benchmark::State &state)
{
    MakeDrawing(int(state.range(0)));
    for (auto _ : state)
        for (auto &o : Drawing().ObjList)
            for (auto &p : o->DimGeo) {
                double NX = 0, NY = 0;
                survey::RecalcZoneToZone(7, 8, p->X, p->Y, 0, 500000, 0, 500000, 39 * DegToRad, 45 * DegToRad, NX,
                                         NY);
                benchmark::DoNotOptimize(NX);
                benchmark::DoNotOptimize(NY);
            }
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}
BENCHMARK(BM_ZoneToZone)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ApplyKey20(benchmark::State &state)
{
    MakeDrawing(int(state.range(0)));
    // 20 key points turned by 30 degrees and shifted.
    std::vector<construction::KeyRow> rows;
    for (int k = 0; k < 20; ++k) {
        const double x = 6200000.0 + 480.0 * k + 13.0 * (k % 3), y = 7500000.0 + 470.0 * ((k * 7) % 20) + 5.0;
        const double a = 30 * DegToRad, dx = x - 6200000.0, dy = y - 7500000.0;
        const double nx = 100 + dx * std::cos(a) - dy * std::sin(a), ny = 200 + dx * std::sin(a) + dy * std::cos(a);
        rows.push_back({std::to_string(k + 1), std::to_string(x), std::to_string(y), std::to_string(nx),
                        std::to_string(ny)});
    }
    const construction::KeyComputation key = construction::ComputeKey(rows, false);
    std::unique_ptr<TGeoObj> keyObj = Drawing().NewDetached(true);
    construction::StoreKey(*keyObj, key.Key, rows);
    // As "По ключу" does: the key reduced once, then every point carried.
    for (auto _ : state) {
        const construction::KeyTransform t = construction::ReduceKey(keyObj.get());
        for (auto &o : Drawing().ObjList)
            for (auto &p : o->DimGeo) {
                double X = p->X, Y = p->Y;
                t.Apply(X, Y);
                benchmark::DoNotOptimize(X);
                benchmark::DoNotOptimize(Y);
            }
    }
    state.SetComplexityN(state.range(0));
    keyObj.reset();
    Drawing() = DrawingState{};
}
BENCHMARK(BM_ApplyKey20)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The yardstick for the key: the same turn by 30 degrees and shift over the
// same drawing, written as a plain loop with the sine and cosine taken once.
void BM_PlainSimilarity(benchmark::State &state)
{
    MakeDrawing(int(state.range(0)));
    for (auto _ : state) {
        const double a = 30 * DegToRad, c = std::cos(a), s = std::sin(a);
        for (auto &o : Drawing().ObjList)
            for (auto &p : o->DimGeo) {
                const double dx = p->X - 6200000.0, dy = p->Y - 7500000.0;
                double X = 100 + dx * c - dy * s, Y = 200 + dx * s + dy * c;
                benchmark::DoNotOptimize(X);
                benchmark::DoNotOptimize(Y);
            }
    }
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}
BENCHMARK(BM_PlainSimilarity)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
