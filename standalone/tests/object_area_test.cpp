// The area of the caption: closed parts, holes, open parts, the reduction
// of zone coordinates.
#include "standalone/object_area.h"

#include <cmath>
#include <gtest/gtest.h>

using zemlar_program::PartPoint;

namespace {

// A closed square of side `a` metres from (x, y), in part `part`, with the
// first point repeated at the end.
void Square(std::vector<PartPoint> &rows, const std::string &part, double x, double y, double a, bool closed = true)
{
    const GroundXY corners[] = {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}};
    for (const GroundXY &c : corners)
        rows.push_back({part, c});
    if (closed)
        rows.push_back({part, corners[0]});
}

} // namespace

TEST(ObjectArea, Table)
{
    struct Case {
        const char *what;
        std::vector<PartPoint> rows;
        double hectares;
    };
    std::vector<Case> cases;
    {
        Case c{"closed 100 m square", {}, 1.0};
        Square(c.rows, "1", 1000, 2000, 100);
        cases.push_back(c);
    }
    {
        Case c{"with a closed 50 m part after it", {}, 0.75};
        Square(c.rows, "1", 1000, 2000, 100);
        Square(c.rows, "2", 1010, 2010, 50);
        cases.push_back(c);
    }
    {
        Case c{"open first part, closed second", {}, 0.25};
        Square(c.rows, "1", 1000, 2000, 100, false);
        Square(c.rows, "2", 1010, 2010, 50);
        cases.push_back(c);
    }
    {
        Case c{"all rows in part 0: each row a part of its own", {}, 0.0};
        Square(c.rows, "0", 1000, 2000, 100);
        cases.push_back(c);
    }
    {
        Case c{"on the axial meridian of zone 13: no reduction", {}, 1.0};
        Square(c.rows, "1", 6000000, 13500000, 100);
        cases.push_back(c);
    }
    {
        // 100 km from the axial meridian: b = (100000 / 6367558)^2 and the
        // area shrinks by b/2 - b/24 once.
        const double b = std::pow(100000.0 / 6367558.0, 2);
        Case c{"100 km east of the axial meridian", {}, 1.0 - b / 2 + b / 24};
        Square(c.rows, "1", 6000000, 13600000, 100);
        cases.push_back(c);
    }
    for (const Case &c : cases)
        EXPECT_NEAR(zemlar_program::TotalArea(c.rows), c.hectares, 1e-9) << c.what;
}

TEST(ObjectArea, EmptyAndSense)
{
    EXPECT_EQ(zemlar_program::ObjectArea({}), 0.0);
    // Either sense of the outline gives the same positive area.
    std::vector<GroundXY> ring{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    EXPECT_NEAR(zemlar_program::ObjectArea(ring), 1.0, 1e-12);
    std::reverse(ring.begin(), ring.end());
    EXPECT_NEAR(zemlar_program::ObjectArea(ring), 1.0, 1e-12);
}
