#pragma once
// A grid of text cells over a source that holds the texts: the point table,
// the construction window's node grid and the construction program's point
// grid are this one view. The view reads the cells it shows from the source
// (nothing is copied), hands every change of the cell editor's text to the
// source at once, gives the source the keys first (those typed into the cell
// editor too, each once) and asks it before the current cell moves to another
// row. Rows and columns count the data cells from 0; headings are not rows.
#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class StringGrid;

// What a string grid shows, and where its user's actions go.
class StringGridSource {
public:
    virtual ~StringGridSource() = default;

    // ---- the cells
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString CellText(int col, int row) const = 0;
    // Column headings (Qt::Horizontal) and row labels (Qt::Vertical).
    virtual QString Heading(Qt::Orientation orientation, int section) const = 0;
    // Any other role of a cell (its font, its colours); none by default.
    virtual QVariant CellData(int col, int row, int role) const;
    virtual bool CellEditable(int col, int row) const;

    // ---- the cell editor
    // The text the editor loads when it opens on a cell.
    virtual QString GetEditText(int col, int row) = 0;
    // The editor's text, handed over on every change and when the editor
    // leaves the cell.
    virtual void SetEditText(const QString &text, int col, int row) = 0;

    // ---- the user's actions
    // The current cell is about to move to another cell by a key or a click;
    // false refuses the move.
    virtual bool CanMoveTo(int col, int row);
    // The current cell has moved (not by StringGrid::SetCurrentCell); the
    // previous cell's row is -1 when there was none.
    virtual void CellSelected(int col, int row, int fromRow);
    // A key pressed in the grid or in its cell editor; true when it was the
    // source's (the grid and the editor then do nothing more with it).
    virtual bool KeyDown(int key, Qt::KeyboardModifiers modifiers) = 0;
    // A double click on the grid; true when taken (no editing starts then).
    virtual bool GridDoubleClick();
    // Whether the source shows the grid's context menu itself: ShowMenu then
    // gets every request for it (a right click, on the cell editor too, or
    // the menu key), and a right click leaves the current cell and the
    // selection as they are.
    virtual bool ShowsMenu() const;
    virtual void ShowMenu(const QPoint &globalPos);
    // The cell the source holds as current; false when the grid keeps its own.
    virtual bool Cursor(int &col, int &row) const;
};

// The source as Qt's views read it.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    StringGridModel(StringGridSource &source, QObject *parent);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Rows and columns read again from the source.
    void Reset();
    // How many cell texts have been read from the source so far.
    long long Formatted() const { return formatted_; }

private:
    StringGridSource &source_;
    mutable long long formatted_ = 0;
};

// The cell editor of a string grid: a frameless line edit that loads its text
// from the source, hands every change over at once, gives its keys to the
// grid first and leaves its right click to the grid. In any other view it is
// the plain delegate.
class StringGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StringGridDelegate(QObject *parent = nullptr);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    StringGrid *GridOf(const QObject *editor) const;
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    StringGrid(StringGridSource &source, QWidget *parent);

    StringGridSource &Source() const { return source_; }
    StringGridModel *Model() const { return model_; }
    // Rows and columns read again from the source (the current cell is lost).
    void Reset();
    void CellChanged(int col, int row);
    void HeadingsChanged(Qt::Orientation orientation);

    int CurrentRow() const;
    int CurrentCol() const;
    // Moves the current cell without asking or telling the source.
    void SetCurrentCell(int col, int row);
    // The source's cursor onto the view (Cursor), without telling the source.
    void Sync();
    // Selects the cells from (left, top) to (right, bottom) alone.
    void SelectRange(int left, int top, int right, int bottom);

    // The open cell editor, if any.
    QLineEdit *Editor() const { return editor_; }
    // Opens the cell editor on the current cell unless one is open or the
    // cell is not editable.
    void OpenEditor();
    // Closes the open cell editor; its text has been handed over already.
    void CloseEditor();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class StringGridDelegate;
    // A key pressed in the cell editor, before the editor sees it.
    bool EditorKey(QKeyEvent *event);
    void EditorKeyReleased() { seen_ = nullptr; }

    StringGridSource &source_;
    StringGridModel *model_;
    QPointer<QLineEdit> editor_;
    // The key press the source has seen in the editor and declined; the
    // editor may leave it unused and it then comes on to the grid.
    const QKeyEvent *seen_ = nullptr;
    bool quiet_ = false; // the current cell moves without telling the source
};
