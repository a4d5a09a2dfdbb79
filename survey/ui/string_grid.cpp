/*
 * Connects a StringGridSource to a QTableView. StringGridModel asks the source for texts,
 * headings, other roles and editability each time the view needs them; note that the source takes
 * the column first and the row second. StringGridDelegate creates a frameless QLineEdit that hands
 * each user edit to the source as it is typed. StringGrid offers keys, clicks, double clicks and
 * menu requests to the source before Qt's own handling. Keys typed in the editor reach the source
 * through the delegate's event filter, and seen_ marks a declined key so that keyPressEvent does
 * not offer it twice. quiet_ silences CellSelected while the grid moves the current cell itself.
 */
#include "survey/ui/string_grid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// ---------------------------------------------------------------- source

QVariant StringGridSource::CellData(int, int, int) const
{
    // An empty QVariant leaves the view to its own font and colours.
    return {};
}

bool StringGridSource::CellEditable(int, int) const
{
    // By default every cell can be edited.
    return true;
}

bool StringGridSource::CanMoveTo(int, int)
{
    // By default every move is allowed.
    return true;
}

void StringGridSource::CellSelected(int, int, int) {}

bool StringGridSource::GridDoubleClick()
{
    // Returning false lets the view start editing on a double click.
    return false;
}

bool StringGridSource::ShowsMenu() const
{
    return false;
}

void StringGridSource::ShowMenu(const QPoint &) {}

bool StringGridSource::Cursor(int &, int &) const
{
    // Returning false makes Sync do nothing.
    return false;
}

// ---------------------------------------------------------------- model

StringGridModel::StringGridModel(StringGridSource &source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    // Negative counts from the source are clamped to 0. A valid parent gets no rows, which keeps
    // the model a flat table.
    return parent.isValid() ? 0 : std::max(source_.RowCount(), 0);
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(source_.ColumnCount(), 0);
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    // An index made before the source shrank gets no data instead of an out-of-range read.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Display and edit reads are both counted; the counter is mutable because data is const.
        ++formatted_;
        return source_.CellText(index.column(), index.row());
    }
    return source_.CellData(index.column(), index.row(), role);
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    return source_.Heading(orientation, section);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editability is asked of the source on every call, so a cell can change between editable and
    // read-only without a reset.
    if (source_.CellEditable(index.column(), index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool StringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The text goes to the source first, so the repaint triggered by dataChanged shows the
    // source's own text.
    source_.SetEditText(value.toString(), index.column(), index.row());
    emit dataChanged(index, index);
    return true;
}

void StringGridModel::Reset()
{
    // An empty reset pair makes the view read the counts again and drops the current cell and the
    // selection.
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- cell editor

StringGridDelegate::StringGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Anything not lying on a StringGrid's viewport yields null, and each override then falls back to
// the plain delegate.
StringGrid *StringGridDelegate::GridOf(const QObject *editor) const
{
    // The editor lies on the grid's viewport.
    const QObject *viewport = editor ? editor->parent() : nullptr;
    return qobject_cast<StringGrid *>(viewport ? viewport->parent() : nullptr);
}

QWidget *StringGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // The parent Qt passes in is the viewport, so its parent widget is the view.
    StringGrid *grid = qobject_cast<StringGrid *>(parent ? parent->parentWidget() : nullptr);
    if (!grid)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A right click on the cell being edited is a right click on the grid.
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    // The text goes to the source on every change, as the user types.
    const QPersistentModelIndex at(index);
    StringGridSource *source = &grid->Source();
    // textEdited fires only on the user's edits and not on setText, so loading the text in
    // setEditorData writes nothing back. The editor as context object ends the connection when the
    // editor is destroyed.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [source, at](const QString &text) {
        if (at.isValid())
            source->SetEditText(text, at.column(), at.row());
    });
    grid->editor_ = editor;
    return editor;
}

void StringGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    StringGrid *grid = GridOf(editor);
    if (!edit || !grid)
        return QStyledItemDelegate::setEditorData(editor, index);
    // The edit text can differ from the shown CellText, since the source supplies each separately.
    edit->setText(grid->Source().GetEditText(index.column(), index.row()));
}

void StringGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !GridOf(editor))
        return QStyledItemDelegate::setModelData(editor, model, index);
    // The final text passes through setData, so the source gets it and the view repaints.
    model->setData(index, edit->text(), Qt::EditRole);
}

bool StringGridDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (StringGrid *grid = GridOf(watched)) {
        // The source gets the key before the line edit; true swallows the key.
        if (event->type() == QEvent::KeyPress && grid->EditorKey(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::KeyRelease)
            grid->EditorKeyReleased();
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// ---------------------------------------------------------------- view

StringGrid::StringGrid(StringGridSource &source, QWidget *parent)
    : QTableView(parent), source_(source), model_(new StringGridModel(source, this))
{
    setModel(model_);
    setItemDelegate(new StringGridDelegate(this));
}

void StringGrid::Reset()
{
    model_->Reset();
}

void StringGrid::CellChanged(int col, int row)
{
    // An out-of-range cell yields an invalid index and is ignored.
    const QModelIndex index = model_->index(row, col);
    if (index.isValid())
        emit model_->dataChanged(index, index);
}

void StringGrid::HeadingsChanged(Qt::Orientation orientation)
{
    const int count = orientation == Qt::Horizontal ? model_->columnCount() : model_->rowCount();
    // An empty orientation would give the range 0 to -1, so nothing is emitted.
    if (count > 0)
        emit model_->headerDataChanged(orientation, 0, count - 1);
}

int StringGrid::CurrentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int StringGrid::CurrentCol() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void StringGrid::SetCurrentCell(int col, int row)
{
    const QModelIndex index = model_->index(row, col);
    if (!index.isValid())
        return;
    // currentChanged sees quiet_ and does not call CellSelected.
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
}

void StringGrid::Sync()
{
    int col = 0, row = 0;
    if (!source_.Cursor(col, row))
        return;
    const QModelIndex index = model_->index(row, col);
    // The same cell again would drop a range the user selected.
    if (index.isValid() && currentIndex() != index)
        SetCurrentCell(col, row);
}

void StringGrid::SelectRange(int left, int top, int right, int bottom)
{
    // A reversed range is ignored; for example, left 3 and right 1 selects nothing.
    if (bottom < top || right < left)
        return;
    // QAbstractItemModel::index takes the row first, unlike the source's calls.
    const QItemSelection range(model_->index(top, left), model_->index(bottom, right));
    selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::OpenEditor()
{
    // A cell the source keeps from editing gets no editor (the view would
    // only refuse, with a warning).
    const QModelIndex at = currentIndex();
    // Checking editor_ keeps a second editor from opening over the first.
    if (!editor_ && at.isValid() && (model_->flags(at) & Qt::ItemIsEditable))
        edit(at);
}

void StringGrid::CloseEditor()
{
    if (QLineEdit *e = editor_) {
        // The qualified base call skips this class's closeEditor override, so editor_ is cleared
        // here first.
        editor_ = nullptr;
        // NoHint commits nothing; the text is already with the source through textEdited.
        QTableView::closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

void StringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // This runs when Qt ends editing by itself, for example on Enter or a focus change.
    if (editor == editor_)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

bool StringGrid::EditorKey(QKeyEvent *event)
{
    if (source_.KeyDown(event->key(), event->modifiers())) {
        seen_ = nullptr;
        return true;
    }
    // The pointer is kept only for comparison in keyPressEvent and is never dereferenced.
    seen_ = event;
    return false;
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    // Moves that go nowhere, or have no starting cell, are not put to the source.
    if (!to.isValid() || !from.isValid() || to == from)
        return to;
    const int col = to.column(), row = to.row();
    // For example, Down from column 2, row 5 targets row 6; if CanMoveTo(2, 6) is false, the
    // cursor stays.
    if (!source_.CanMoveTo(col, row))
        return currentIndex();
    // The source may have changed its rows meanwhile.
    return model_->index(row, col);
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    // The right button only opens the source's menu: the current cell and
    // the selected range its commands work on stay as they are.
    if (event->button() == Qt::RightButton && source_.ShowsMenu()) {
        // Accepting without the base handler leaves the current cell and the selection untouched;
        // contextMenuEvent still opens the menu.
        event->accept();
        return;
    }
    const QModelIndex to = indexAt(event->position().toPoint());
    const QModelIndex from = currentIndex();
    // A click that would move to a cell the source refuses is dropped whole, selection included.
    if (to.isValid() && from.isValid() && to != from && !source_.CanMoveTo(to.column(), to.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (source_.GridDoubleClick()) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void StringGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!source_.ShowsMenu()) {
        QTableView::contextMenuEvent(event);
        return;
    }
    event->accept();
    source_.ShowMenu(event->globalPos());
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // A key the editor left unused has been the source's to take already.
    const bool fromEditor = event == seen_;
    seen_ = nullptr;
    if (!fromEditor && source_.KeyDown(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base handler runs first so the view is up to date before the source is told.
    QTableView::currentChanged(current, previous);
    if (quiet_ || !current.isValid())
        return;
    // The previous row is -1 when there was no previous cell.
    source_.CellSelected(current.column(), current.row(), previous.isValid() ? previous.row() : -1);
}
