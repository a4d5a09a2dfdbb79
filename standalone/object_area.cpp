/*
 * Computes the caption's area in hectares: TotalArea splits the grid rows into parts and hands
 * each closed one to ObjectArea, which takes the polygon's shoelace sum.
 */
#include "standalone/object_area.h"

#include <cmath>

namespace zemlar_program {

namespace {
// The radius the reduction to the ellipsoid uses, metres.
constexpr double kReductionRadius = 6367558.0;
}

double ObjectArea(std::span<const GroundXY> points)
{
    if (points.empty())
        return 0.0;
    // z is Y's whole millions: 13500000 gives 13000000 and d = 0, so k = 1. Because z is a
    // multiple of a million, k stays 1 for every Y below 1000000.
    const double z = std::trunc(points.front().Y * 0.000001) * 1000000.0;
    const double d = (points.front().Y - z - 500000.0) / kReductionRadius;
    const double b = d * d;
    double k = 1.0 - b / 2.0 + b / 24.0;
    if (z < 100000.0)
        k = 1.0;
    double sum = 0.0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const GroundXY &p = points[i];
        const GroundXY &q = points[(i + 1) % n];
        sum += (p.X + q.X) * (q.Y - p.Y) * k;
    }
    // 0.00005 halves the sum and turns square metres into hectares: (0,0), (100,0), (100,100),
    // (0,100) sum to 20000, giving 1 ha.
    return std::fabs(sum * 0.00005);
}

double TotalArea(const std::vector<PartPoint> &rows)
{
    double total = 0.0;
    int expected = 1;
    std::vector<GroundXY> part;
    auto finish = [&] {
        if (part.empty())
            return;
        if (part.back().X == part.front().X && part.back().Y == part.front().Y) {
            // While total is still 0 the part's area is taken; after that each closed part's area
            // is subtracted.
            if (total == 0.0)
                total = ObjectArea(part);
            else
                total -= ObjectArea(part);
        }
        part.clear();
    };
    for (const PartPoint &row : rows) {
        if (row.Part == std::to_string(expected)) {
            part.push_back(row.Point);
            continue;
        }
        finish();
        part.push_back(row.Point);
        ++expected;
    }
    finish();
    return total;
}

} // namespace zemlar_program
