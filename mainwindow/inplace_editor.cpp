/*
 * Places the cell editor of the point table. InplaceEditorRect works out the rectangle,
 * PlaceInplaceEditor applies it to the editor with updates held off, and GeoGridDelegate calls
 * PlaceInplaceEditor whenever Qt asks for an editor's geometry. The delegate finds each grid
 * column's catalogue field through its lookup, which is ChosenColumnAt unless another is given.
 */
#include "inplace_editor.h"

#include "survey/fields.h"
#include "survey/params.h"

#include <QWidget>

namespace geodesy {

QRect InplaceEditorRect(QRect cell, const GField *column)
{
    if (column && column->Offset > 0 && Params().ShiftFields)
        cell.translate(0, column->Offset);
    cell.setTop(cell.top() + 1);
    return cell;
}

void PlaceInplaceEditor(QWidget *editor, const QRect &cell, const GField *column)
{
    if (!editor)
        return;
    const bool updates = editor->updatesEnabled();
    editor->setUpdatesEnabled(false);
    editor->setGeometry(InplaceEditorRect(cell, column));
    editor->setUpdatesEnabled(updates);
}

const GField *ChosenColumnAt(int column)
{
    // The chosen list is fetched again on every call, so an index always follows the current
    // choice; for example, index 2 with only two chosen fields gives nullptr.
    const std::vector<const GField *> chosen = Columns().ChosenFields();
    return column >= 0 && column < int(chosen.size()) ? chosen[size_t(column)] : nullptr;
}

GeoGridDelegate::GeoGridDelegate(QObject *parent, ColumnLookup lookup)
    : StringGridDelegate(parent), lookup_(std::move(lookup))
{
}

void GeoGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    PlaceInplaceEditor(editor, option.rect, lookup_ ? lookup_(index.column()) : nullptr);
}

} // namespace geodesy
