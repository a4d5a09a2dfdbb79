#include "construction/linear_intersection.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/geo_error.h"
#include "survey/old_formats.h"

namespace {

using namespace construction;

// A data row: name, X, Y, distance, side, H, slope, sight.
LZasRow Row(const char *name, const char *x, const char *y, const char *d, const char *side,
            const char *h = "", const char *slope = "", const char *sight = "")
{
    return {name, x, y, d, side, h, slope, sight};
}

std::string Message(std::vector<LZasRow> rows, double horizon = 0)
{
    try {
        CalcLinearIntersection(rows, horizon);
    } catch (const plat::GeoError &e) {
        return e.what();
    }
    return {};
}

TEST(LinearIntersection, TwoStationsOnEitherSide)
{
    struct Case {
        const char *sideB;
        double x1, y1, x2, y2, meanX, meanY;
    } const cases[] = {
        // B to the left of B->A is the same point as A to the right of A->B.
        {"L", 0, 50, 0, 50, 0, 50},
        // B to the right: its mirror point; the mean lies between them.
        {"P", 0, 50, 0, -50, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<LZasRow> rows{Row("A", "0", "0", "50", "P"), Row("B", "100", "0", "111.803", c.sideB)};
        const LZasOutcome out = CalcLinearIntersection(rows, 0);
        ASSERT_EQ(out.Solutions.size(), 2u);
        EXPECT_NEAR(std::stod(out.Solutions[0][0]), c.x1, 2e-3) << c.sideB;
        EXPECT_NEAR(std::stod(out.Solutions[0][1]), c.y1, 2e-3) << c.sideB;
        EXPECT_NEAR(std::stod(out.Solutions[1][0]), c.x2, 2e-3) << c.sideB;
        EXPECT_NEAR(std::stod(out.Solutions[1][1]), c.y2, 2e-3) << c.sideB;
        EXPECT_NEAR(out.X, c.meanX, 2e-3);
        EXPECT_NEAR(out.Y, c.meanY, 2e-3);
        EXPECT_EQ(out.Solutions[0][1].size(), 12u) << "\"%12.3f\"";
        ASSERT_EQ(out.MeanRow, 2);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2][lzName], "Среднее");
        EXPECT_NEAR(std::stod(rows[2][lzY]), c.meanY, 2e-3);
    }
}

TEST(LinearIntersection, ElevationFromSlopeHorizonAndSight)
{
    // Slope distances at 30 degrees: the horizontal distances are those of the
    // plane case, the point lies sin(30) * d above each station's horizon.
    const double d1 = 50 / std::cos(30 * 3.14159265358979323846 / 180);
    const double d2 = 111.80339887 / std::cos(30 * 3.14159265358979323846 / 180);
    const std::string s1 = std::to_string(d1), s2 = std::to_string(d2);
    std::vector<LZasRow> rows{Row("A", "0", "0", s1.c_str(), "P", "100.25", "30.00.00", "1.5"),
                              Row("B", "100", "0", s2.c_str(), "L", "98", "30.00.00", "2")};
    const LZasOutcome out = CalcLinearIntersection(rows, 1.2);
    EXPECT_NEAR(out.X, 0, 2e-3);
    EXPECT_NEAR(out.Y, 50, 2e-3);
    const double hA = 100.25 + 1.2 - (1.5 - d1 / 2), hB = 98 + 1.2 - (2 - d2 / 2);
    EXPECT_NEAR(out.H, (hA + hB) / 2, 1e-4);
    EXPECT_NEAR(std::stod(rows[2][lzH]), out.H, 1e-3);
}

TEST(LinearIntersection, RowsThatAreNotStationsKeepTheirOwnValues)
{
    // Rows 0 and 2 are stations (A stands at 0, 0); row 1 has no side, row 3
    // no coordinates.
    // Each station keeps its own side, and the mean goes after the last
    // station, not over it.
    std::vector<LZasRow> rows{Row("A", "0", "0", "50", "P"), Row("x", "5", "5", "1", ""),
                              Row("B", "100", "0", "111.803", "L"), Row("", "", "", "", "P"),
                              Row("", "", "", "", "")};
    const LZasOutcome out = CalcLinearIntersection(rows, 0);
    EXPECT_EQ(out.Solutions.size(), 2u);
    EXPECT_NEAR(out.Y, 50, 2e-3);
    EXPECT_EQ(out.MeanRow, 3);
    EXPECT_EQ(rows[2][lzName], "B");
    EXPECT_EQ(rows[3][lzName], "Среднее");
    EXPECT_EQ(rows.size(), 5u);

    // A second computation empties the old mean row and writes a new one.
    rows[2] = Row("B", "100", "0", "111.803", "P");
    const LZasOutcome again = CalcLinearIntersection(rows, 0);
    EXPECT_NEAR(again.Y, 0, 2e-3);
    EXPECT_EQ(again.MeanRow, 3);
    EXPECT_NEAR(std::stod(rows[3][lzY]), 0, 2e-3);
}

TEST(LinearIntersection, RefusedGrids)
{
    EXPECT_EQ(Message({Row("A", "0", "0", "50", "P"), Row("B", " ", "", "50", "P")}),
              "Количество точек недостаточно для расчeта");
    EXPECT_EQ(Message({}), "Количество точек недостаточно для расчeта");
    // Two stations at one place: no base to solve on.
    EXPECT_EQ(Message({Row("A", "10", "10", "50", "P"), Row("B", "10", "10", "50", "P")}),
              plat::DivByZeroText);
    EXPECT_EQ(Message({Row("A", "1x", "0", "50", "P"), Row("B", "100", "0", "50", "P")}),
              "'1x' не является допустимым числом");
}

// The construction program's form: 6-byte reals throughout and the slope
// held to whole seconds; the same point within their precision.
TEST(LinearIntersection, ProgramFormKeepsSixByteReals)
{
    std::vector<LZasRow> main{Row("A", "6770000.123", "13500000.456", "50.0004", "P", "100.25", "30.00.00", "1.5"),
                              Row("B", "6770100.123", "13500000.456", "111.8034", "L", "98", "30.00.00", "2")};
    std::vector<LZasRow> program = main;
    const LZasOutcome a = CalcLinearIntersection(main, 0.3);
    const LZasOutcome b = CalcLinearIntersection(program, 0.3, LZasForm::Program);
    EXPECT_EQ(b.X, RoundToReal48(b.X));
    EXPECT_EQ(b.Y, RoundToReal48(b.Y));
    EXPECT_EQ(b.H, RoundToReal48(b.H));
    EXPECT_NEAR(a.X, b.X, 1e-4);
    EXPECT_NEAR(a.Y, b.Y, 1e-4);
    EXPECT_NEAR(a.H, b.H, 1e-3);
}

} // namespace

