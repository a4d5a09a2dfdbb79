#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/share_division.h"
#include "survey/slope_hatching.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

namespace {

// A fresh drawing whose active object is a closed parcel with its first
// side selected.
TGeoObj *Parcel(int vertices, double radius)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    for (int i = 0; i < vertices; ++i) {
        // A square for 4 vertices, a ring of slightly uneven radius otherwise.
        const double t = 2.0 * std::numbers::pi * (i + 0.5) / vertices;
        const double r = vertices == 4 ? radius : radius * (1.0 + 0.05 * std::sin(7.0 * t));
        TGeoPoint *p = obj->AddPoint();
        p->X = 6000000.0 + r * std::cos(t);
        p->Y = 7600000.0 + r * std::sin(t);
    }
    obj->Closed = true;
    obj->State = stSegments;
    d.ActiveObj = obj;
    d.HitIndex = 0;
    return obj;
}

// "Разбить на участки" with a number of parts: the whole run, parts and trim.
void BM_DivideParcel(benchmark::State &state, int vertices, double radius, int parts)
{
    for (auto _ : state) {
        state.PauseTiming();
        TGeoObj *parcel = Parcel(vertices, radius);
        const ShareTarget target = DivisionTarget(*parcel, 0, parts, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(DivideParcel(target, [](int) { return true; }));
    }
    Drawing() = DrawingState{};
}
// The 4-vertex case is a square of 100 m sides (radius 50 sqrt 2).
BENCHMARK_CAPTURE(BM_DivideParcel, square_100m_4parts, 4, 70.71067811865476, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DivideParcel, ring_200vertices_10parts, 200, 300.0, 10)->Unit(benchmark::kMillisecond);

// "Построить откосы" along a straight 10 km line at 1 m spacing.
void BM_SlopeHatching(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Drawing() = DrawingState{};
        DrawingState &d = Drawing();
        TGeoObj *line = d.NewObject(true);
        for (int i = 0; i <= 10; ++i) {
            TGeoPoint *p = line->AddPoint();
            p->X = 6000000.0 + 1000.0 * i;
            p->Y = 7600000.0 + (i % 2) * 10.0;
        }
        d.ActiveObj = line;
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuildSlopeHatching({1.0, 2.0, 1.0, SlopeSide::Right}));
    }
    Drawing() = DrawingState{};
}
BENCHMARK(BM_SlopeHatching)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
