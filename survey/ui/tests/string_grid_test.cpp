// The string grid driven by a user's keys and clicks over a source that
// records what reaches it.
#include "survey/ui/string_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 4 grid of texts "c,r"; takes the keys listed in `taken`.
class RecordingSource : public StringGridSource {
public:
    std::vector<std::vector<QString>> cells = std::vector<std::vector<QString>>(4, std::vector<QString>(3));
    std::vector<int> taken;
    std::vector<int> keys;      // every key the source was given
    QStringList edits;          // "text@c,r" of every hand-over
    QStringList moves;          // "c,r" of every move the user made
    int refuseRow = -1;         // CanMoveTo refuses this row
    bool ownMenu = false;
    int menus = 0;

    RecordingSource()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                cells[size_t(r)][size_t(c)] = QStringLiteral("%1,%2").arg(c).arg(r);
    }
    int RowCount() const override { return int(cells.size()); }
    int ColumnCount() const override { return 3; }
    QString CellText(int col, int row) const override { return cells[size_t(row)][size_t(col)]; }
    QString Heading(Qt::Orientation orientation, int section) const override
    {
        return orientation == Qt::Horizontal ? QStringLiteral("H%1").arg(section) : QString();
    }
    QString GetEditText(int col, int row) override { return CellText(col, row); }
    void SetEditText(const QString &text, int col, int row) override
    {
        cells[size_t(row)][size_t(col)] = text;
        edits << QStringLiteral("%1@%2,%3").arg(text).arg(col).arg(row);
    }
    bool CanMoveTo(int, int row) override { return row != refuseRow; }
    void CellSelected(int col, int row, int) override { moves << QStringLiteral("%1,%2").arg(col).arg(row); }
    bool KeyDown(int key, Qt::KeyboardModifiers) override
    {
        keys.push_back(key);
        return std::find(taken.begin(), taken.end(), key) != taken.end();
    }
    bool ShowsMenu() const override { return ownMenu; }
    void ShowMenu(const QPoint &) override { ++menus; }
};

class StringGridTest : public ::testing::Test {
protected:
    RecordingSource source;
    StringGrid grid{source, nullptr};

    void SetUp() override
    {
        grid.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        grid.resize(400, 300);
        grid.show();
        grid.SetCurrentCell(1, 1);
        grid.setFocus();
    }
    void Click(int col, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect cell = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseClick(grid.viewport(), button, {}, cell.center());
    }
};

TEST_F(StringGridTest, ShowsTheSourcesTexts)
{
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->index(2, 1).data().toString(), "1,2");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "H2");
    source.cells.resize(2);
    grid.Reset();
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_TRUE(source.moves.isEmpty()); // SetCurrentCell tells the source nothing
}

// Every change of the editor's text reaches the source at once, for the cell
// the editor was opened on.
TEST_F(StringGridTest, TheEditorHandsEveryChangeOver)
{
    QTest::keyClick(&grid, Qt::Key_A); // opens the editor with the key
    QLineEdit *editor = grid.Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "bc");
    EXPECT_EQ(source.edits, (QStringList{"a@1,1", "ab@1,1", "abc@1,1"}));
    EXPECT_EQ(source.cells[1][1], "abc");
    grid.CloseEditor();
    EXPECT_EQ(grid.Editor(), nullptr);
}

// Keys reach the source first, once each, whether the grid or its editor
// receives them; what the source takes goes no further.
TEST_F(StringGridTest, KeysReachTheSourceOnce)
{
    struct Case {
        const char *name;
        bool inEditor;
        Qt::Key key;
        bool taken;
        int currentRowAfter;
        const char *editorTextAfter; // nullptr: no editor
    } cases[] = {
        {"down on the grid, declined: the grid moves", false, Qt::Key_Down, false, 2, nullptr},
        {"down on the grid, taken: the grid stays", false, Qt::Key_Down, true, 1, nullptr},
        {"down in the editor, declined: the editor leaves it, the grid moves", true, Qt::Key_Down, false, 2, nullptr},
        {"a letter in the editor, declined: typed", true, Qt::Key_X, false, 1, "x"},
        {"a letter in the editor, taken: not typed", true, Qt::Key_X, true, 1, ""},
        {"Esc in the editor, taken: the editor stays open", true, Qt::Key_Escape, true, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid.CloseEditor();
        grid.SetCurrentCell(1, 1);
        if (c.inEditor) {
            grid.edit(grid.currentIndex());
            ASSERT_NE(grid.Editor(), nullptr);
            grid.Editor()->clear();
        }
        source.taken = c.taken ? std::vector<int>{c.key} : std::vector<int>{};
        source.keys.clear();
        QTest::keyClick(c.inEditor ? static_cast<QWidget *>(grid.Editor()) : &grid, c.key);
        EXPECT_EQ(source.keys, std::vector<int>{c.key});
        EXPECT_EQ(grid.CurrentRow(), c.currentRowAfter);
        if (c.editorTextAfter) {
            ASSERT_NE(grid.Editor(), nullptr);
            EXPECT_EQ(grid.Editor()->text(), QString::fromUtf8(c.editorTextAfter));
        }
    }
}

// A key the editor took is not mistaken for a later key sent to the grid.
TEST_F(StringGridTest, AKeyAfterTypingReachesTheSource)
{
    grid.edit(grid.currentIndex());
    ASSERT_NE(grid.Editor(), nullptr);
    QTest::keyClick(grid.Editor(), Qt::Key_X);
    grid.CloseEditor();
    source.keys.clear();
    source.taken = {Qt::Key_Down};
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(source.keys, std::vector<int>{Qt::Key_Down});
    EXPECT_EQ(grid.CurrentRow(), 1);
}

// The source refuses moves to a row; keys and clicks both ask it.
TEST_F(StringGridTest, RefusedMovesKeepTheCell)
{
    source.refuseRow = 2;
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.CurrentRow(), 1);
    Click(0, 2);
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_TRUE(source.moves.isEmpty());
    Click(0, 3);
    EXPECT_EQ(grid.CurrentRow(), 3);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(source.moves, (QStringList{"0,3"}));
}

// A source with its own menu: a right click opens it and leaves the current
// cell, also on the open editor; without one the grid's right click moves.
TEST_F(StringGridTest, RightClickOpensTheSourcesMenu)
{
    source.ownMenu = true;
    Click(2, 3, Qt::RightButton);
    const QPoint at = grid.visualRect(grid.model()->index(3, 2)).center();
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &onCell);
    EXPECT_EQ(source.menus, 1);
    EXPECT_EQ(grid.CurrentRow(), 1);
    grid.edit(grid.currentIndex());
    QLineEdit *editor = grid.Editor();
    ASSERT_NE(editor, nullptr);
    QContextMenuEvent onEditor(QContextMenuEvent::Mouse, QPoint(2, 2), editor->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(editor, &onEditor);
    EXPECT_EQ(source.menus, 2);

    source.ownMenu = false;
    grid.CloseEditor();
    Click(2, 3, Qt::RightButton);
    EXPECT_EQ(grid.CurrentRow(), 3);
}

} // namespace
