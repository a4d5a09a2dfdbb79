/*
 * Checks where the grid delegate's in-place editor opens inside its cell. It drops one pixel for
 * point columns, and eight more for side columns while Params().ShiftFields is on. The editor is
 * one pixel shorter than the cell, so its bottom edge moves only by the extra amount. The fixture
 * resets the process-wide params and catalogue columns around each test and shows a 40×6 table
 * with that delegate. EditorRectAt opens an editor and OpenEditor finds the visible one among the
 * viewport's line edits. Further tests follow an open editor through a scroll and call
 * InplaceEditorRect directly.
 */
#include "survey/fields.h"
#include "survey/params.h"
#include "mainwindow/inplace_editor.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

// A grid of its own with the default chosen columns: "N точек", "измер. углы",
// "дир.углы", "линии", "       X", "       Y"; side columns carry Offset +8.
class InplaceEditorTest : public ::testing::Test {
protected:
    // Forty rows of 20 pixels overflow the 300-pixel-high window, so the scroll test has room to
    // move.
    QTableWidget grid{40, 6};
    void SetUp() override
    {
        SetDefaultParams();
        Columns() = CatalogueColumns{};
        Columns().SetDefaultFields();
        grid.setItemDelegate(new GeoGridDelegate(&grid));
        grid.verticalHeader()->setDefaultSectionSize(20);
        grid.resize(500, 300);
        grid.show();
        // Editor geometry is only laid out on a shown window; the assertion stops the test here if
        // it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid)) << "grid not shown";
    }
    void TearDown() override
    {
        // Params and Columns are process-wide, so they are put back for the tests that follow.
        SetDefaultParams();
        Columns() = CatalogueColumns{};
    }

    // The open editor (closed ones are hidden until they are deleted).
    QWidget *OpenEditor()
    {
        for (QLineEdit *e : grid.viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    QRect EditorRectAt(int row, int column, QRect *cell = nullptr)
    {
        grid.setCurrentCell(row, column);
        grid.editItem(grid.item(row, column) ? grid.item(row, column) : new QTableWidgetItem);
        QWidget *editor = OpenEditor();
        // When no editor opened, an empty QRect is returned, which fails the callers' isValid
        // assertion.
        if (!editor)
            return {};
        if (cell)
            *cell = grid.visualRect(grid.model()->index(row, column));
        return editor->geometry();
    }
};

TEST_F(InplaceEditorTest, SideColumnsOpenBetweenTheRowsWhileShiftFieldsIsOn)
{
    struct Case {
        int column;
        bool shift;
        int expectedDown; // pixels below the cell's top
    };
    const Case cases[] = {
        {3, true, 8 + 1},  // "линии": side value
        {2, true, 8 + 1},  // "дир.углы"
        {3, false, 1},
        {0, true, 1},      // "N точек": point value
        {4, true, 1},      // "       X"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " shift " << c.shift);
        Params().ShiftFields = c.shift;
        for (int row = 0; row < grid.rowCount(); ++row)
            grid.setItem(row, c.column, new QTableWidgetItem("1"));
        QRect cell;
        const QRect ed = EditorRectAt(2, c.column, &cell);
        ASSERT_TRUE(ed.isValid());
        EXPECT_EQ(ed.top(), cell.top() + c.expectedDown);
        // With 9 down, the top moves by 9 but the bottom only by 8, since the editor is one pixel
        // shorter than the cell.
        EXPECT_EQ(ed.bottom(), cell.bottom() + c.expectedDown - 1);
        EXPECT_EQ(ed.left(), cell.left());
        // Moving to another cell closes the editor, and processing events lets that finish, so the
        // next case's OpenEditor cannot return it.
        grid.setCurrentCell(0, 5); // closes the editor
        QApplication::processEvents();
    }
}

TEST_F(InplaceEditorTest, OpenEditorFollowsAScroll)
{
    grid.setItem(10, 3, new QTableWidgetItem("12.5"));
    QRect cell;
    EditorRectAt(10, 3, &cell);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + 3);
    QApplication::processEvents();
    QWidget *editor = OpenEditor();
    ASSERT_TRUE(editor);
    const QRect moved = grid.visualRect(grid.model()->index(10, 3));
    EXPECT_NE(moved.top(), cell.top());
    // 9 is 1 + 8: column 3 is a side column, and the default params leave ShiftFields on.
    EXPECT_EQ(editor->geometry().top(), moved.top() + 9);
}

TEST(InplaceEditorRect, WithoutAColumnObjectOnlyOnePixel)
{
    SetDefaultParams();
    EXPECT_EQ(InplaceEditorRect(QRect(10, 20, 50, 18), nullptr), QRect(10, 21, 50, 17));
    // The two fields differ in their second argument, 8 against -8. Only the side field moves the
    // editor 8 further; both keep the one-pixel drop and the height of 17.
    const GField side(5, 8, fsChosen, 10), point(10, -8, fsChosen, 13);
    EXPECT_EQ(InplaceEditorRect(QRect(10, 20, 50, 18), &side), QRect(10, 29, 50, 17));
    EXPECT_EQ(InplaceEditorRect(QRect(10, 20, 50, 18), &point), QRect(10, 21, 50, 17));
}

} // namespace
