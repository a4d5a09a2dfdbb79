#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/plan_constructions.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

// `count` selected segments of a winding line, each starting up to 3 cm from
// where the one before ended, in shuffled list order.
void Segments(int count)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Params().AssemblyTolerance = 0.0f; // grows by 1 cm a pass
    std::mt19937 random(7);
    std::uniform_real_distribution<double> gap(0.0, 0.03);
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::pair<double, double>> ends;
    double x = 6000000, y = 7500000;
    for (int i = 0; i <= count; ++i) {
        ends.push_back({x, y});
        x += 10 * std::cos(i * 0.1);
        y += 10 * std::sin(i * 0.1);
    }
    for (int k : order) {
        TGeoObj *o = Drawing().NewObject(true);
        const double g = gap(random);
        for (int j = 0; j < 2; ++j) {
            TGeoPoint *p = o->AddPoint();
            p->X = ends[size_t(k + j)].first + (j == 0 ? g : 0);
            p->Y = ends[size_t(k + j)].second;
        }
        o->State = stObject;
    }
}

// "Собрать объект" on shuffled segments with a tolerance that starts at 0.
void BM_AssembleShuffled(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Segments(count);
        state.ResumeTiming();
        AssembleObjects();
        benchmark::DoNotOptimize(Drawing().ObjList.back()->Count());
    }
    Drawing() = DrawingState{};
    state.SetComplexityN(count);
}
BENCHMARK(BM_AssembleShuffled)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
