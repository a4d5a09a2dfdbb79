// Adjustment of long traverses: the work is linear in the number of points.
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/traverse.h"

#include <benchmark/benchmark.h>

static void BM_SolveTraverse(benchmark::State &state)
{
    const int n = int(state.range(0));
    Drawing() = DrawingState{};
    SetDefaultParams();
    Params().RightAngles = true;
    TGeoObj *o = Drawing().NewObject(true);
    // A regular polygon with a small angular and linear misclosure.
    const double turn = 180.0 - 360.0 / n;
    for (int i = 0; i < n; ++i) {
        TGeoPoint *p = o->AddPoint();
        p->Ugol = turn + (i == 0 ? 0.001 : 0.0);
        p->Line = 10.0 + (i % 7) * 0.001;
    }
    o->Closed = true;
    for (auto _ : state) {
        SolveTraverse(*o, okPoligon);
        benchmark::DoNotOptimize(o->Fx);
    }
    state.SetComplexityN(n);
    Drawing() = DrawingState{};
}
BENCHMARK(BM_SolveTraverse)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
