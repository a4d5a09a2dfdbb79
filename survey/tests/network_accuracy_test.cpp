// The network adjustment against a rigorous least-squares adjustment of the
// same observations (angles and sides), computed here by Gauss-Newton.
#include "network_fixture.h"

#include <Eigen/Dense>
#include <array>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds points by name and observations, then finds the unknown coordinates by Gauss-Newton with a
// forward-difference Jacobian. Known points get no columns.
class LeastSquares {
public:
    // A point: known points stay fixed.
    int Point(const std::string &name, double x, double y, bool known)
    {
        // A repeated name returns the existing id and ignores the new coordinates and the known
        // flag.
        auto it = ids.find(name);
        if (it != ids.end())
            return it->second;
        ids[name] = int(xy.size());
        xy.push_back({x, y});
        unknown.push_back(known ? -1 : unknowns++);
        return ids[name];
    }
    void Distance(int a, int b, double s) { obs.push_back({true, a, b, -1, 0.0, s}); }
    // Right angle at `at` from the point `back` (or the fixed direction
    // `backDir` when back < 0) to the point `fore`.
    void Angle(int at, int back, double backDir, int fore, double value)
    {
        obs.push_back({false, at, back, fore, backDir, value});
    }

    // Runs exactly eight iterations with no convergence test; each builds the Jacobian column by
    // column, nudging one coordinate by h.
    void Solve()
    {
        for (int it = 0; it < 8; ++it) {
            const Eigen::VectorXd r = Residuals();
            Eigen::MatrixXd j(r.size(), 2 * unknowns);
            const double h = 1e-5;
            for (size_t p = 0; p < xy.size(); ++p)
                for (int k = 0; k < 2 && unknown[p] >= 0; ++k) {
                    xy[p][k] += h;
                    j.col(2 * unknown[p] + k) = (Residuals() - r) / h;
                    xy[p][k] -= h;
                }
            // Gauss-Newton step: solves (JᵀJ) d = -Jᵀr by LDLT. Residuals are already divided by
            // their sigmas, so this is the weighted solution.
            const Eigen::VectorXd d = (j.transpose() * j).ldlt().solve(-j.transpose() * r);
            for (size_t p = 0; p < xy.size(); ++p)
                for (int k = 0; k < 2 && unknown[p] >= 0; ++k)
                    xy[p][k] += d(2 * unknown[p] + k);
        }
    }

    double X(const std::string &name) const { return xy[size_t(ids.at(name))][0]; }
    double Y(const std::string &name) const { return xy[size_t(ids.at(name))][1]; }

private:
    struct Obs {
        bool distance;
        int at, back, fore;
        double backDir, value;
    };
    // Dividing residuals by these makes a 5-second angle error count as much as a 1 cm side error.
    static constexpr double AngleSigma = 5.0 / 3600; // degrees
    static constexpr double SideSigma = 0.01;        // metres

    double DirTo(int a, int b) const { return DirAngle(xy[size_t(b)][0] - xy[size_t(a)][0], xy[size_t(b)][1] - xy[size_t(a)][1]); }

    Eigen::VectorXd Residuals() const
    {
        Eigen::VectorXd r(obs.size());
        for (size_t i = 0; i < obs.size(); ++i) {
            const Obs &o = obs[i];
            if (o.distance) {
                const double s = std::hypot(xy[size_t(o.back)][0] - xy[size_t(o.at)][0],
                                            xy[size_t(o.back)][1] - xy[size_t(o.at)][1]);
                r(Eigen::Index(i)) = (s - o.value) / SideSigma;
            } else {
                // The angle is the back direction minus the fore direction, folded so a difference
                // near a full turn counts as small.
                const double back = o.back >= 0 ? DirTo(o.at, o.back) : o.backDir;
                r(Eigen::Index(i)) = FoldAngle(back - DirTo(o.at, o.fore) - o.value) / AngleSigma;
            }
        }
        return r;
    }

    // The unknown vector holds each point's column pair index, or -1 for a fixed point; unknowns
    // counts the free points.
    std::map<std::string, int> ids;
    std::vector<std::array<double, 2>> xy;
    std::vector<int> unknown;
    int unknowns = 0;
    std::vector<Obs> obs;
};

TEST(NetworkAccuracy, AgreesWithLeastSquares)
{
    Drawing() = DrawingState{};
    SetDefaultParams();
    Params().RightAngles = true;
    Params().GeoDecimals = 4;
    const Truth truth = OneJunction();

    // Observations with small errors: a few seconds, a centimetre.
    LeastSquares lsq;
    int k = 0;
    for (const auto &o : Drawing().ObjList) {
        std::vector<TGeoPoint *> pts = o->Records();
        std::vector<int> id;
        for (size_t i = 0; i < pts.size(); ++i) {
            TGeoPoint *p = pts[i];
            // Perturbations from the object and point indices: angles by (k*3+i)%5-2 times 2
            // seconds (-4..4"), sides by (k+i)%3-1 cm. For example, k=0, i=1 gives -2" and 0 cm.
            // Zero fields mean no observation and are left alone.
            if (p->Ugol != 0.0)
                p->Ugol += double((k * 3 + int(i)) % 5 - 2) * 2.0 / 3600;
            if (p->Line != 0.0)
                p->Line += double((k + int(i)) % 3 - 1) * 0.01;
            const Station &t = truth.at(p->Nomer.utf8());
            // The first point of each traverse is fixed.
            id.push_back(lsq.Point(t.name, t.x, t.y, i == 0));
        }
        // The last angle of a traverse has no following point in it, so point c1 serves as its
        // fore point.
        const int leaderPrev = lsq.Point("c1", truth.at("c1").x, truth.at("c1").y, false);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (pts[i]->Line != 0.0)
                lsq.Distance(id[i], id[i + 1], pts[i]->Line);
            if (pts[i]->Ugol == 0.0)
                continue;
            // The first angle is measured from the reversed given direction Alfan + 180.
            if (i == 0)
                lsq.Angle(id[0], -1, ReduceAngle(o->Alfan + 180.0), id[1], pts[0]->Ugol);
            else
                lsq.Angle(id[i], id[i - 1], 0.0, i + 1 < pts.size() ? id[i + 1] : leaderPrev, pts[i]->Ugol);
        }
        ++k;
    }
    lsq.Solve();

    NetworkTable table;
    // No callback is given, so missing angles are not asked for.
    table.Reset(nullptr);
    table.Calculate();
    table.Adjust();
    const TGeoPoint *junction = Drawing().ObjList[0]->Records().back();
    ASSERT_EQ(junction->Nomer.utf8(), "K");
    const double dx = junction->X - lsq.X("K"), dy = junction->Y - lsq.Y("K");
    std::printf("junction K: network - least squares = %.4f, %.4f m (least squares moved it %.4f, %.4f m)\n", dx, dy,
                lsq.X("K") - truth.at("K").x, lsq.Y("K") - truth.at("K").y);
    // The network result must agree with the rigorous one to within 3 cm in each coordinate.
    EXPECT_LT(std::abs(dx), 0.03);
    EXPECT_LT(std::abs(dy), 0.03);
    // Every traverse ends on the same junction.
    for (const auto &o : Drawing().ObjList) {
        EXPECT_DOUBLE_EQ(o->Records().back()->X, junction->X);
        EXPECT_DOUBLE_EQ(o->Records().back()->Y, junction->Y);
    }
    // Clears the shared drawing so later tests start empty.
    Drawing() = DrawingState{};
}

} // namespace
