#pragma once
// The construction program's point grid SGxy without its view: one row per
// point of the GIS object, row 0 the headings, column 0 the labels
// ("part-n", or "*" for the empty row), columns 1 and 2 the northing X and
// the easting Y as coordinate texts. The row routines here are the ones the
// window's keys, the import and the constructions share; the window shows
// the cells and turns keys into these calls.
#include <array>
#include <string>
#include <vector>

namespace zemlar_program {

class PointGrid {
public:
    static constexpr int kColumns = 3;
    static constexpr const char *kEmptyLabel = "*";

    PointGrid();

    // Row count including the heading row (at least 2 once created).
    int RowCount() const { return int(cells_.size()); }
    // Like the grid's own row count: rows added are empty, rows cut are lost.
    // Never below 2 (the heading and one row).
    void SetRowCount(int count);

    // Cell text; col 0..2, row 0..RowCount()-1. Reading out of range gives "".
    const std::string &Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    const std::string &Label(int row) const { return Cell(0, row); }

    // The current cell (row from 1, column 1 or 2) and the text the selected
    // cell had when it was selected.
    int Row = 1;
    int Col = 1;
    std::string SavedCellText;

    // The part number of a label: the integer before its first "-", 0 without
    // a "-" (or when the text there is not a number).
    static int PartNumber(const std::string &label);
    // The part text of a label: what stands before its first "-", empty
    // without one. The export and the area caption compare these.
    static std::string PartText(const std::string &label);

    // Inserts an empty row "*" at r and makes it current; nothing when the
    // current row is already the empty row.
    void InsertRow(int r);
    // Deletes row r; the only point row is cleared to "*" instead.
    void DeleteRow(int r);
    // Labels every row not "*" as part number, "-" and the point's number
    // within its part.
    void RenumberRows();
    // Moves row `from` (with its label) to `to`, the rows between closing up.
    void MoveRow(int from, int to);

    // Editing: a selected coordinate cell is rewritten as a coordinate text
    // (`formatted` is that text) and remembered; an edit that changes a cell
    // of the empty row makes it a point row of the part above it.
    void SelectCell(int col, int row, const std::string &formatted);
    void SetEditText(int col, int row, const std::string &text);

    // Keys of the grid: Alt+Insert starts part 2 at the current row, Esc
    // restores the selected cell's text, Enter walks X -> Y -> next row's X.
    void MarkSecondPart() { SetCell(0, Row, "2-1"); }
    void RestoreCell() { SetCell(Col, Row, SavedCellText); }
    void Enter();

    // Reverses the points of each part (labels stay); at least 2 point rows.
    void ReversePoints();
    // Swaps the X and Y texts of every point row.
    void SwapXY();

    // "&Новый": one empty row.
    void Clear();

private:
    std::vector<std::array<std::string, kColumns>> cells_;
};

} // namespace zemlar_program
