// "Сброс" and "Расчет" of a traverse network: a grid of 13 x 13 junctions
// joined by 312 traverses of 16 points (about 5,000 points, 620 table rows),
// tied at the four corners, 30 approximations.
#include "survey/geo_object.h"
#include "survey/network_adjustment.h"
#include "survey/params.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>

namespace {

void Traverse(int i0, int j0, int i1, int j1, int points, double alfan, int &serial)
{
    TGeoObj *o = Drawing().NewObject(true);
    o->State = stObject;
    o->Alfan = alfan;
    for (int k = 0; k < points; ++k) {
        TGeoPoint *p = o->AddPoint();
        const double t = double(k) / (points - 1);
        p->X = 1000.0 * (i0 + (i1 - i0) * t) + (k % 2) * 3.0;
        p->Y = 1000.0 * (j0 + (j1 - j0) * t) + (k % 3) * 2.0;
        p->Ugol = 180.0 + (k % 5 - 2) * 0.01;
        p->Line = k + 1 < points ? 1000.0 / (points - 1) : 0.0;
        p->DeltaH = 0.1f;
        std::string name;
        if (k == 0)
            name = "J" + std::to_string(i0) + "_" + std::to_string(j0);
        else if (k + 1 == points)
            name = "J" + std::to_string(i1) + "_" + std::to_string(j1);
        else
            name = "p" + std::to_string(serial++);
        p->Nomer.setUtf8(name);
    }
}

void Network(int n)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Params().RightAngles = true;
    int serial = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (j + 1 < n)
                Traverse(i, j, i, j + 1, 16, 0.0, serial);
            if (i + 1 < n)
                Traverse(i, j, i + 1, j, 16, 0.0, serial);
        }
    // Tie traverses from known points outside into the corners.
    Traverse(-1, 0, 0, 0, 4, 10.0, serial);
    Traverse(-1, n - 1, 0, n - 1, 4, 20.0, serial);
    Traverse(n, 0, n - 1, 0, 4, 30.0, serial);
    Traverse(n, n - 1, n - 1, n - 1, 4, 40.0, serial);
}

void BM_NetworkResetAndCalculate(benchmark::State &state)
{
    Network(int(state.range(0)));
    NetworkTable table;
    table.Limit = 30;
    for (auto _ : state) {
        table.Reset(nullptr);
        table.Calculate();
        benchmark::DoNotOptimize(table.X.Cells.data());
    }
    state.counters["rows"] = double(table.Rows.size());
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}

} // namespace

BENCHMARK(BM_NetworkResetAndCalculate)->Arg(7)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);
