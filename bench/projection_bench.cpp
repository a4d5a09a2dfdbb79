// Projections of a million points, forward and back: our Gauss-Krueger and
// QXD routines against PROJ's transverse Mercator and Bonne on the same
// points, in the same run.
#include <proj.h>

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "projection/kvotel.h"
#include "survey/gauss_kruger.h"
#include "survey/zones.h"

namespace {

// Points are drawn in degrees and stored in radians through this factor.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr size_t kPoints = 1000000;

// Parallel arrays: index i is one point, with latitude b[i] and longitude l[i].
struct Points {
    std::vector<double> b, l;  // radians
};

// Latitudes 40..70 N, longitudes within 3 degrees of `centre`.
const Points &MakePoints(double centre)
{
    // Keyed by centre longitude, so benchmarks sharing a centre (39, or 80) reuse one
    // million-point set and its generation stays outside every timing.
    static std::vector<std::pair<double, Points>> cache;
    for (auto &c : cache)
        if (c.first == centre)
            return c.second;
    Points p;
    // The fixed seed gives each centre the same points in every run, so our routines and PROJ get
    // identical inputs.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> lat(40, 70), lon(centre - 3, centre + 3);
    p.b.resize(kPoints);
    p.l.resize(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        p.b[i] = lat(rng) * kDeg;
        p.l[i] = lon(rng) * kDeg;
    }
    cache.emplace_back(centre, std::move(p));
    return cache.back().second;
}

void GaussOurs(benchmark::State &state)
{
    const Points &p = MakePoints(39);
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            // Outputs start from zero for each point, and zone 7 is passed on every call.
            double zone = 7, X = 0, Y = 0, B = 0, l = 0, L0 = 0;
            survey::GeoToPlaneGK(zone, X, Y, 0, p.b[i], p.l[i]);
            survey::PlaneToGeoGK(B, l, L0, X, Y);
            // Summing the round-trip results and passing the sum to DoNotOptimize keeps the loop
            // from being optimised away.
            sum += B + l;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The bare projection, without the zone layer.
void GaussBareOurs(benchmark::State &state)
{
    // Centre 0 gives longitudes within 3 degrees of 0.
    const Points &p = MakePoints(0);
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            double X = 0, Y = 0, B = 0, l = 0;
            survey::GaussBLtoXY(X, Y, p.b[i], p.l[i]);
            survey::GaussXYtoBL(B, l, X, Y);
            sum += B + l;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void GaussProj(benchmark::State &state)
{
    const Points &p = MakePoints(39);
    // PROJ's transverse Mercator on the Krassovsky ellipsoid with scale 1, central meridian 39 and
    // false easting 7500000, over the same points as GaussOurs.
    PJ *pj = proj_create(PJ_DEFAULT_CTX, "+proj=tmerc +ellps=krass +k=1 +lon_0=39 +x_0=7500000 +y_0=0");
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        // proj_trans_generic transforms in place, so the inputs are copied back each iteration,
        // and the copy is timed too. x takes longitude and y latitude.
        std::copy(p.l.begin(), p.l.end(), x.begin());
        std::copy(p.b.begin(), p.b.end(), y.begin());
        // Forward and then inverse over the whole array, with a stride of one double; no z or time
        // arrays are passed.
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        proj_trans_generic(pj, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    proj_destroy(pj);
    // Counts one item per point, with forward and inverse together counted once.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void QxdOurs(benchmark::State &state)
{
    const Points &p = MakePoints(80);
    double sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            double X = 0, Y = 0, B = 0, L = 0;
            kvotel::cBL_XYre(p.b[i], p.l[i], X, Y);
            kvotel::cXYre_BL(X, Y, B, L);
            sum += B + L;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void QxdProj(benchmark::State &state)
{
    const Points &p = MakePoints(80);
    // PROJ's Bonne on the same ellipsoid and centre 80, timed against cBL_XYre and cXYre_BL on the
    // same points.
    PJ *pj = proj_create(PJ_DEFAULT_CTX,
                         "+proj=bonne +ellps=krass +lat_1=61.33099176242734 +lon_0=80 "
                         "+x_0=500000 +y_0=6802495.338786287");
    std::vector<double> x(kPoints), y(kPoints);
    for (auto _ : state) {
        std::copy(p.l.begin(), p.l.end(), x.begin());
        std::copy(p.b.begin(), p.b.end(), y.begin());
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        proj_trans_generic(pj, PJ_INV, x.data(), sizeof(double), kPoints, y.data(), sizeof(double), kPoints,
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
    }
    proj_destroy(pj);
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

// Registered in this order, so each centre's points are built on their first use.
BENCHMARK(GaussOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(GaussBareOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(GaussProj)->Unit(benchmark::kMillisecond);
BENCHMARK(QxdOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(QxdProj)->Unit(benchmark::kMillisecond);

// Supplies main, which parses the benchmark flags and runs the benchmarks.
BENCHMARK_MAIN();
