// "Сброс" and "Расчет" of a traverse network: a grid of 13 x 13 junctions
// joined by 312 traverses of 16 points (about 5,000 points, 620 table rows),
// tied at the four corners, 30 approximations; and, for comparison, a
// rigorous least-squares adjustment of the same observations with Eigen.
#include "survey/geo_object.h"
#include "survey/network_adjustment.h"
#include "survey/params.h"

#include <Eigen/Sparse>
#include <malloc.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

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
        benchmark::DoNotOptimize(table.X.At(0, ncFirst).data());
    }
    state.counters["rows"] = double(table.Rows.size());
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}

// "Сброс" alone: the part of the above that orders, turns and hangs the
// traverses and builds the table.
void BM_NetworkReset(benchmark::State &state)
{
    Network(int(state.range(0)));
    NetworkTable table;
    table.Limit = 30;
    for (auto _ : state) {
        table.Reset(nullptr);
        benchmark::DoNotOptimize(table.Alfa.At(0, ncFirst).data());
    }
    state.counters["rows"] = double(table.Rows.size());
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}

// Least squares of the network's observations, written plainly with Eigen:
// the points of the traverses are the unknowns (the first points of the tie
// traverses known), observed are every side, every angle inside a traverse,
// the given direction at each tie traverse's start and every height
// difference. The observations are linearised at the coordinates the points
// hold (the generated points lie on their grid) and the normal equations
// solved once by a sparse Cholesky factorisation (the generated observations
// are far from consistent, so further Gauss-Newton steps would go on moving
// the points instead of settling); heights by one linear solve. Angles weigh
// (1 / 5")², sides (1 / 1 cm)², heights 1.
class LeastSquaresNetwork {
public:
    explicit LeastSquaresNetwork(const DrawingState &d)
    {
        for (const auto &o : d.ObjList) {
            const std::vector<TGeoPoint *> pts = o->Records();
            std::vector<int> ids;
            for (size_t i = 0; i < pts.size(); ++i)
                ids.push_back(Point(*pts[i], i == 0 && o->Alfan > 0.0));
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                sides.push_back({ids[i], ids[i + 1], pts[i]->Line});
                levels.push_back({ids[i], ids[i + 1], double(pts[i]->DeltaH)});
            }
            // Right angles: from the direction back to the direction ahead, clockwise.
            for (size_t i = 1; i + 1 < pts.size(); ++i)
                angles.push_back({ids[i], ids[i - 1], ids[i + 1], pts[i]->Ugol, 0.0});
            if (o->Alfan > 0.0 && pts.size() > 1)
                angles.push_back({ids[0], -1, ids[1], pts[0]->Ugol, o->Alfan + 180.0});
        }
    }

    void Solve()
    {
        Step();
        SolveHeights();
    }

    double Checksum() const
    {
        double s = 0.0;
        for (const Unknown &u : points)
            s += u.x + u.y + u.h;
        return s;
    }

private:
    struct Unknown {
        double x, y, h;
        int index; // -1: known
    };
    struct Side {
        int a, b;
        double value;
    };
    struct Angle {
        int at, back, ahead; // back -1: the given direction `backDir`
        double value, backDir;
    };

    static constexpr double Rho = 180.0 / std::numbers::pi;
    static constexpr double AngleSigma = 5.0 / 3600.0 / Rho; // radians
    static constexpr double SideSigma = 0.01;                 // metres

    std::unordered_map<std::string, int> names;
    std::vector<Unknown> points;
    int unknowns = 0;
    std::vector<Side> sides, levels;
    std::vector<Angle> angles;

    int Point(const TGeoPoint &p, bool known)
    {
        const auto [it, added] = names.try_emplace(std::string(p.Nomer.bytes()), int(points.size()));
        if (added)
            points.push_back({p.X, p.Y, double(p.Otmetka), known ? -1 : unknowns++});
        else if (known && points[size_t(it->second)].index >= 0)
            points[size_t(it->second)].index = -1; // numbering gaps do no harm
        return it->second;
    }

    // Direction a -> b in radians and its derivatives by xa, ya (by xb, yb the negatives).
    void Direction(int a, int b, double &t, double &dxa, double &dya) const
    {
        const double dx = points[size_t(b)].x - points[size_t(a)].x, dy = points[size_t(b)].y - points[size_t(a)].y;
        const double s2 = dx * dx + dy * dy;
        t = std::atan2(dy, dx);
        dxa = dy / s2;
        dya = -dx / s2;
    }

    static double Wrap(double r)
    {
        return std::remainder(r, 2.0 * std::numbers::pi);
    }

    // The linearised observations solved: the points move by the corrections.
    void Step()
    {
        std::vector<Eigen::Triplet<double>> a;
        std::vector<double> l;
        int row = 0;
        auto add = [&](int p, int axis, double v) {
            const int k = points[size_t(p)].index;
            if (k >= 0)
                a.emplace_back(row, 2 * k + axis, v);
        };
        for (const Side &s : sides) {
            const double dx = points[size_t(s.b)].x - points[size_t(s.a)].x;
            const double dy = points[size_t(s.b)].y - points[size_t(s.a)].y;
            const double d = std::hypot(dx, dy);
            add(s.a, 0, -dx / d / SideSigma);
            add(s.a, 1, -dy / d / SideSigma);
            add(s.b, 0, dx / d / SideSigma);
            add(s.b, 1, dy / d / SideSigma);
            l.push_back((s.value - d) / SideSigma);
            ++row;
        }
        for (const Angle &g : angles) {
            double tb = g.backDir / Rho, bx = 0.0, by = 0.0, tf, fx, fy;
            if (g.back >= 0)
                Direction(g.at, g.back, tb, bx, by);
            Direction(g.at, g.ahead, tf, fx, fy);
            // value = back - ahead
            if (g.back >= 0) {
                add(g.at, 0, (bx - fx) / AngleSigma);
                add(g.at, 1, (by - fy) / AngleSigma);
                add(g.back, 0, -bx / AngleSigma);
                add(g.back, 1, -by / AngleSigma);
            } else {
                add(g.at, 0, -fx / AngleSigma);
                add(g.at, 1, -fy / AngleSigma);
            }
            add(g.ahead, 0, fx / AngleSigma);
            add(g.ahead, 1, fy / AngleSigma);
            l.push_back(Wrap(g.value / Rho - (tb - tf)) / AngleSigma);
            ++row;
        }
        Eigen::SparseMatrix<double> A(row, 2 * unknowns);
        A.setFromTriplets(a.begin(), a.end());
        const Eigen::Map<const Eigen::VectorXd> b(l.data(), Eigen::Index(l.size()));
        const Eigen::SparseMatrix<double> N = A.transpose() * A;
        const Eigen::VectorXd rhs = A.transpose() * b;
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(N);
        const Eigen::VectorXd dx = solver.solve(rhs);
        for (Unknown &u : points)
            if (u.index >= 0) {
                u.x += dx(2 * u.index);
                u.y += dx(2 * u.index + 1);
            }
    }

    void SolveHeights()
    {
        std::vector<Eigen::Triplet<double>> a;
        Eigen::VectorXd l(Eigen::Index(levels.size()));
        for (size_t r = 0; r < levels.size(); ++r) {
            const Side &s = levels[r];
            const Unknown &pa = points[size_t(s.a)], &pb = points[size_t(s.b)];
            double v = s.value;
            if (pa.index >= 0)
                a.emplace_back(int(r), pa.index, -1.0);
            else
                v += pa.h;
            if (pb.index >= 0)
                a.emplace_back(int(r), pb.index, 1.0);
            else
                v -= pb.h;
            l(Eigen::Index(r)) = v;
        }
        Eigen::SparseMatrix<double> A(Eigen::Index(levels.size()), unknowns);
        A.setFromTriplets(a.begin(), a.end());
        const Eigen::SparseMatrix<double> N = A.transpose() * A;
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(N);
        const Eigen::VectorXd h = solver.solve(A.transpose() * l);
        for (Unknown &u : points)
            if (u.index >= 0)
                u.h = h(u.index);
    }
};

// Both sides run with the heap kept between iterations. Left to its defaults
// the C library hands the yardstick's freed matrices back after a solution,
// and whether the next one pays for fresh pages then depends on what ran
// before it in the process, so its median swung between 5 and 40 ms.
[[maybe_unused]] const bool kHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

void BM_NetworkLeastSquares(benchmark::State &state)
{
    Network(int(state.range(0)));
    for (auto _ : state) {
        LeastSquaresNetwork ls(Drawing());
        ls.Solve();
        benchmark::DoNotOptimize(ls.Checksum());
    }
    state.SetComplexityN(state.range(0));
    Drawing() = DrawingState{};
}

} // namespace

BENCHMARK(BM_NetworkLeastSquares)->Arg(7)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkResetAndCalculate)->Arg(7)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkReset)->Arg(7)->Arg(10)->Arg(13)->Unit(benchmark::kMillisecond);
