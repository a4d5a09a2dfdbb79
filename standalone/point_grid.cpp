/*
 * Keeps the cells as rows of three texts, row 0 the headings, together with the current cell and
 * the saved text the editing keys use. Every row change keeps at least the heading and one point
 * row. DeleteRow renumbers after removing, while InsertRow and MoveRow leave the labels as they
 * are.
 */
#include "standalone/point_grid.h"

#include <algorithm>
#include <charconv>

namespace zemlar_program {

namespace {
// A lasting empty text, so Cell can return a reference for cells out of range.
const std::string kNoText;
}

PointGrid::PointGrid()
{
    cells_.resize(2);
    cells_[0] = {"точки", "         X", "         Y"};
    cells_[1][0] = kEmptyLabel;
}

void PointGrid::SetRowCount(int count)
{
    cells_.resize(std::size_t(std::max(count, 2)));
    // Row is pulled back inside the rows that remain.
    Row = std::min(Row, RowCount() - 1);
}

const std::string &PointGrid::Cell(int col, int row) const
{
    if (col < 0 || col >= kColumns || row < 0 || row >= RowCount())
        return kNoText;
    return cells_[std::size_t(row)][std::size_t(col)];
}

void PointGrid::SetCell(int col, int row, std::string text)
{
    if (col < 0 || col >= kColumns || row < 0 || row >= RowCount())
        return;
    cells_[std::size_t(row)][std::size_t(col)] = std::move(text);
}

int PointGrid::PartNumber(const std::string &label)
{
    const std::size_t dash = label.find('-');
    if (dash == std::string::npos)
        return 0;
    std::size_t start = 0;
    // Leading blanks are skipped and the whole text up to the dash must be the number: " 2-1"
    // gives 2, while "a-1", "+2-1" and "-5-1" give 0.
    while (start < dash && label[start] == ' ')
        ++start;
    int part = 0;
    const auto [end, ec] = std::from_chars(label.data() + start, label.data() + dash, part);
    if (ec != std::errc() || end != label.data() + dash)
        return 0;
    return part;
}

std::string PointGrid::PartText(const std::string &label)
{
    const std::size_t dash = label.find('-');
    return dash == std::string::npos ? std::string() : label.substr(0, dash);
}

void PointGrid::InsertRow(int r)
{
    // This refusal is why a second Ctrl+Insert does nothing while the new "*" row is current.
    if (Label(Row) == kEmptyLabel)
        return;
    r = std::clamp(r, 1, RowCount());
    cells_.insert(cells_.begin() + r, {std::string(kEmptyLabel), std::string(), std::string()});
    Row = r;
    SavedCellText.clear();
}

void PointGrid::DeleteRow(int r)
{
    if (r < 1 || r >= RowCount())
        return;
    // Clearing instead of erasing keeps the two-row minimum.
    if (RowCount() == 2) {
        cells_[std::size_t(r)] = {std::string(kEmptyLabel), std::string(), std::string()};
        SavedCellText.clear();
        return;
    }
    if (r == RowCount() - 1)
        Row = std::max(Row - 1, 1);
    cells_.erase(cells_.begin() + r);
    Row = std::min(Row, RowCount() - 1);
    RenumberRows();
}

void PointGrid::RenumberRows()
{
    int previous = 1;
    int count = 1;
    for (int r = 1; r < RowCount(); ++r) {
        std::string &label = cells_[std::size_t(r)][0];
        if (label == kEmptyLabel)
            continue;
        // The count restarts on each change of part, and "*" rows are skipped without resetting
        // it: "1-1", "1-5", "*", "2-9", "1-1" become "1-1", "1-2", "*", "2-1", "1-1".
        const int part = PartNumber(label);
        if (part != previous)
            count = 1;
        label = std::to_string(part) + "-" + std::to_string(count);
        ++count;
        previous = part;
    }
}

void PointGrid::MoveRow(int from, int to)
{
    if (from < 1 || to < 1 || from >= RowCount() || to >= RowCount() || from == to)
        return;
    auto row = std::move(cells_[std::size_t(from)]);
    cells_.erase(cells_.begin() + from);
    // `to` is the row's final index, counted after the erase.
    cells_.insert(cells_.begin() + to, std::move(row));
}

void PointGrid::SelectCell(int col, int row, const std::string &formatted)
{
    if (col < 1 || col >= kColumns || row < 1 || row >= RowCount())
        return;
    SetCell(col, row, formatted);
    SavedCellText = formatted;
}

void PointGrid::SetEditText(int col, int row, const std::string &text)
{
    SetCell(col, row, text);
    // Text equal to the saved one is the selection's own rewrite, not an edit. The label copied
    // from above puts the row in that part and RenumberRows numbers it: below a "2-3" it becomes
    // "2-4", and below a "*" it stays "*".
    if (Label(row) != kEmptyLabel || text == SavedCellText)
        return;
    SetCell(0, row, row == 1 ? std::string("1-1") : Label(row - 1));
    RenumberRows();
}

void PointGrid::Enter()
{
    if (Col == 1) {
        Col = 2;
        return;
    }
    if (Row + 1 < RowCount())
        ++Row;
    Col = 1;
}

void PointGrid::ReversePoints()
{
    if (RowCount() < 3)
        return;
    int first = 1;
    for (int r = 1; r < RowCount(); ++r) {
        // A part ends where the next row's part number differs from its first row's; "*" rows
        // (part 0) form runs of their own. Only X and Y move: 1, 3, 5 in X become 5, 3, 1.
        const bool last = r + 1 == RowCount() || PartNumber(Label(r + 1)) != PartNumber(Label(first));
        if (!last)
            continue;
        for (int a = first, b = r; a < b; ++a, --b) {
            std::swap(cells_[std::size_t(a)][1], cells_[std::size_t(b)][1]);
            std::swap(cells_[std::size_t(a)][2], cells_[std::size_t(b)][2]);
        }
        first = r + 1;
    }
}

void PointGrid::SwapXY()
{
    for (int r = 1; r < RowCount(); ++r)
        std::swap(cells_[std::size_t(r)][1], cells_[std::size_t(r)][2]);
}

void PointGrid::Clear()
{
    Row = 1;
    cells_.resize(2);
    // With two rows DeleteRow takes its clearing branch, leaving row 1 as "*".
    DeleteRow(1);
}

} // namespace zemlar_program
