// The point grid's row routines: labels, renumbering, inserting and deleting
// rows, reversing and swapping.
#include "standalone/point_grid.h"

#include <gtest/gtest.h>

using zemlar_program::PointGrid;

namespace {

// A grid with the given labels in rows 1..n; X is "x<row>", Y "y<row>".
PointGrid GridOf(const std::vector<std::string> &labels)
{
    PointGrid g;
    g.SetRowCount(int(labels.size()) + 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int r = int(i) + 1;
        g.SetCell(0, r, labels[i]);
        g.SetCell(1, r, "x" + std::to_string(r));
        g.SetCell(2, r, "y" + std::to_string(r));
    }
    return g;
}

std::vector<std::string> Labels(const PointGrid &g)
{
    std::vector<std::string> out;
    for (int r = 1; r < g.RowCount(); ++r)
        out.push_back(g.Label(r));
    return out;
}

std::vector<std::string> Column(const PointGrid &g, int col)
{
    std::vector<std::string> out;
    for (int r = 1; r < g.RowCount(); ++r)
        out.push_back(g.Cell(col, r));
    return out;
}

using Labels_t = std::vector<std::string>;

} // namespace

TEST(PointGrid, StartsWithHeadingsAndOneEmptyRow)
{
    PointGrid g;
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cell(0, 0), "точки");
    EXPECT_EQ(g.Cell(1, 0), "         X");
    EXPECT_EQ(g.Cell(2, 0), "         Y");
    EXPECT_EQ(g.Label(1), "*");
}

TEST(PointGrid, RenumberRows)
{
    struct Case {
        Labels_t before, after;
    } cases[] = {
        {{"1-1", "1-1", "1-1"}, {"1-1", "1-2", "1-3"}},
        // A new part restarts the count; "*" rows are skipped and keep their mark.
        {{"1-1", "1-2", "2-1", "2-1", "*"}, {"1-1", "1-2", "2-1", "2-2", "*"}},
        {{"1-4", "*", "1-9"}, {"1-1", "*", "1-2"}},
        // A label without "-" (the heading copied into row 1) is part 0.
        {{"точки", "1-1"}, {"0-1", "1-1"}},
        // Part 1 coming back after part 2 starts counting again.
        {{"1-1", "2-1", "1-1"}, {"1-1", "2-1", "1-1"}},
        // Alt+Insert in the middle: the row alone is part 2, the rows below stay in part 1.
        {{"1-1", "2-1", "1-3", "1-4"}, {"1-1", "2-1", "1-1", "1-2"}},
    };
    for (const Case &c : cases) {
        PointGrid g = GridOf(c.before);
        g.RenumberRows();
        EXPECT_EQ(Labels(g), c.after) << c.before.front();
    }
}

TEST(PointGrid, PartNumberAndText)
{
    EXPECT_EQ(PointGrid::PartNumber("12-3"), 12);
    EXPECT_EQ(PointGrid::PartNumber("*"), 0);
    EXPECT_EQ(PointGrid::PartNumber("точки"), 0);
    EXPECT_EQ(PointGrid::PartNumber("a-1"), 0);
    EXPECT_EQ(PointGrid::PartText("12-3"), "12");
    EXPECT_EQ(PointGrid::PartText("*"), "");
}

TEST(PointGrid, TypingIntoTheEmptyRowMakesItAPointOfThePartAbove)
{
    PointGrid g;
    g.SelectCell(1, 1, "          0.000");
    g.SetEditText(1, 1, "          0.000"); // unchanged: still empty
    EXPECT_EQ(g.Label(1), "*");
    g.SetEditText(1, 1, "5");
    EXPECT_EQ(g.Label(1), "1-1");

    // Alt+Insert on the last of four rows, then rows typed below join part 2.
    PointGrid h = GridOf({"1-1", "1-2", "1-3", "1-4"});
    h.Row = 4;
    h.MarkSecondPart();
    for (int r = 5; r <= 6; ++r) {
        h.Row = h.RowCount() - 1;
        h.InsertRow(h.RowCount());
        h.SavedCellText = "";
        h.SetEditText(1, r, "7");
    }
    EXPECT_EQ(Labels(h), (Labels_t{"1-1", "1-2", "1-3", "2-1", "2-2", "2-3"}));
}

TEST(PointGrid, InsertAndDeleteRows)
{
    PointGrid g = GridOf({"1-1", "1-2", "1-3"});
    g.Row = 2;
    g.SavedCellText = "kept";
    g.InsertRow(2);
    EXPECT_EQ(Labels(g), (Labels_t{"1-1", "*", "1-2", "1-3"}));
    EXPECT_EQ(g.Row, 2);
    EXPECT_EQ(g.SavedCellText, "");
    EXPECT_EQ(g.Cell(1, 3), "x2");
    // No second empty row from an empty one.
    g.InsertRow(2);
    EXPECT_EQ(g.RowCount(), 5);

    g.DeleteRow(2);
    EXPECT_EQ(Labels(g), (Labels_t{"1-1", "1-2", "1-3"}));
    // Deleting the last row moves the current row up and renumbers.
    g.Row = 3;
    g.DeleteRow(3);
    EXPECT_EQ(g.Row, 2);
    EXPECT_EQ(Labels(g), (Labels_t{"1-1", "1-2"}));

    // The only point row is cleared, not deleted.
    PointGrid one = GridOf({"1-1"});
    one.DeleteRow(1);
    EXPECT_EQ(one.RowCount(), 2);
    EXPECT_EQ(Labels(one), (Labels_t{"*"}));
    EXPECT_EQ(one.Cell(1, 1), "");

    // Down on an empty last row adds no row (InsertRow at the end refuses).
    one.Row = 1;
    one.InsertRow(one.RowCount());
    EXPECT_EQ(one.RowCount(), 2);
}

TEST(PointGrid, EnterWalksXThenYThenNextRow)
{
    PointGrid g = GridOf({"1-1", "1-2"});
    g.Row = 1;
    g.Col = 1;
    g.Enter();
    EXPECT_EQ(std::pair(g.Row, g.Col), std::pair(1, 2));
    g.Enter();
    EXPECT_EQ(std::pair(g.Row, g.Col), std::pair(2, 1));
    g.Col = 2;
    g.Enter(); // no next row: back to X of the same row
    EXPECT_EQ(std::pair(g.Row, g.Col), std::pair(2, 1));
}

TEST(PointGrid, ReverseWithinEachPartAndSwap)
{
    PointGrid g = GridOf({"1-1", "1-2", "1-3", "2-1", "2-2"});
    g.ReversePoints();
    EXPECT_EQ(Column(g, 1), (Labels_t{"x3", "x2", "x1", "x5", "x4"}));
    EXPECT_EQ(Column(g, 2), (Labels_t{"y3", "y2", "y1", "y5", "y4"}));
    EXPECT_EQ(Labels(g), (Labels_t{"1-1", "1-2", "1-3", "2-1", "2-2"}));

    PointGrid single = GridOf({"1-1"});
    single.ReversePoints();
    EXPECT_EQ(Column(single, 1), (Labels_t{"x1"}));

    g.SwapXY();
    EXPECT_EQ(Column(g, 1), (Labels_t{"y3", "y2", "y1", "y5", "y4"}));
}

TEST(PointGrid, MoveRowCarriesItsLabel)
{
    PointGrid g = GridOf({"1-1", "1-2", "1-3"});
    g.MoveRow(3, 1);
    EXPECT_EQ(Labels(g), (Labels_t{"1-3", "1-1", "1-2"}));
    EXPECT_EQ(Column(g, 1), (Labels_t{"x3", "x1", "x2"}));
}

TEST(PointGrid, ClearLeavesOneEmptyRow)
{
    PointGrid g = GridOf({"1-1", "1-2", "1-3"});
    g.Row = 3;
    g.Clear();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Row, 1);
    EXPECT_EQ(Labels(g), (Labels_t{"*"}));
}
