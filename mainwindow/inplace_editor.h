#pragma once
// The cell editor of a point table's grid. Side values (directional angle,
// line, increments) are drawn half a row lower, between the rows of the two
// points of the side, while ShiftFields is on; the editor opens over the value
// where it is drawn, not over the cell's own row.
#include "survey/ui/string_grid.h"

#include <QRect>
#include <functional>

struct GField;
class QWidget;

namespace geodesy {

// Where the editor of a cell goes: the cell rectangle moved down by the
// column's Offset when that is positive and ShiftFields is on, then its top
// edge 1 pixel lower. No column object: only the 1 pixel.
QRect InplaceEditorRect(QRect cell, const GField *column);

// Moves the editor to InplaceEditorRect without repainting in between.
void PlaceInplaceEditor(QWidget *editor, const QRect &cell, const GField *column);

// The chosen catalogue column shown in a grid column (the chosen list's order);
// nullptr outside it.
const GField *ChosenColumnAt(int column);

// The point table's delegate: opens editors with PlaceInplaceEditor, also when
// an open editor is moved after the grid scrolled.
class GeoGridDelegate : public StringGridDelegate {
    Q_OBJECT
public:
    using ColumnLookup = std::function<const GField *(int column)>;
    explicit GeoGridDelegate(QObject *parent = nullptr, ColumnLookup lookup = ChosenColumnAt);

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    ColumnLookup lookup_;
};

} // namespace geodesy
