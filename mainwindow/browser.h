#pragma once
// TBrowser, the point table: the spreadsheet view of one survey object, one
// row per entry of its DimGeo (an empty entry is a grey row to type into), one
// column per chosen catalogue column. The table is a thin window over the
// object: a string grid that formats only the cells it shows.
//
// While the table is the active window the object's Selected flags follow the
// current row and the plan selection is parked in Mark; deactivation puts
// both back and drops an empty current row.
#include "inplace_editor.h"
#include "survey/fields.h"
#include "survey/geo_object.h"
#include "platform/action_table.h"

#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace geodesy {

class TBrowser;
using BrowserCommand = plat::ActionRow<TBrowser>;

// What the point table asks of the main window beyond GeoView. The defaults
// do the plain thing on the drawing state, which is what tests need.
class PointTableHost {
public:
    virtual ~PointTableHost() = default;
    // Erases the rubber line and switches it off (on for the double click).
    virtual void SetRubberLine(bool on);
    // The object becomes passive on the plan: State 0, every point deselected, redrawn.
    virtual void SetPassive(TGeoObj &obj);
    // Redraws the object on the plan.
    virtual void DrawObject(TGeoObj &obj);
    // Undo snapshot of the active object.
    virtual void SaveUndo();
    // Removes the object's last entry; an object left without entries is destroyed.
    virtual void DeleteLast(TGeoObj &obj);
    // Repaints that area of the plan, erasing it first.
    virtual void InvalidateRect(const ScreenRect &rect);
    // The double click: the entry field becomes the active control with "111111111111".
    virtual void FocusEntryField();
    // The table button: the ruler tool is on (its line is dropped), the input tool is chosen.
    virtual bool RulerToolOn() const;
    virtual void DeleteRulerLine();
    virtual void StartInput();
};

// The point tables' part of the program's state: the host they call back
// (nullptr: the plain host).
struct PointTableState {
    PointTableHost *Host = nullptr;
};
PointTableState &PointTables();

PointTableHost &TableHost();
// Installs the main window's host (nullptr restores the plain one).
void SetTableHost(PointTableHost *host);

// Cells drawn as the table draws them (side values half a row lower); the
// editor goes over the value where it is drawn.
class PointTableDelegate : public GeoGridDelegate {
    Q_OBJECT
public:
    explicit PointTableDelegate(TBrowser *table);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TBrowser *table_;
};

// The table is the source of its grid: rows are entries of DimGeo (grid row
// i + 1 in the table's own numbering, whose row 0 is the heading), columns
// the chosen columns.
class TBrowser : public QWidget, public PointTableView, public StringGridSource {
    Q_OBJECT
public:
    // FormCreate: the table of the active object (which gets one empty row when
    // it has none); the object's Browser is this table.
    explicit TBrowser(QWidget *owner);
    ~TBrowser() override;

    // ---- PointTableView
    void EditorOff() override;
    void RefreshBrowser() override;
    void ShowClosure() override;
    void CloseTable() override;
    // The search moves the table to the record's row.
    bool SelectRecordRow(int index) override;

    void EditorOn();
    bool EditorShown() const { return editorOn_; }

    // ---- events of the window (public so that tests can drive them)
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void DoubleClick();

    // ---- the grid. Rows are entries of DimGeo (0-based), columns chosen columns.
    int CurrentRow() const;
    int CurrentCol() const;
    // Moves the current cell as a click or a cursor key would; false when refused.
    bool MoveTo(int col, int row);

    // ---- StringGridSource
    int RowCount() const override;
    int ColumnCount() const override;
    QString CellText(int col, int row) const override;
    QString Heading(Qt::Orientation orientation, int section) const override;
    // An empty row is grey.
    QVariant CellData(int col, int row, int role) const override;
    // The text the editor loads for a cell (DGridGetEditText).
    QString GetEditText(int col, int row) override;
    // The editor hands its text over (DGridSetEditText).
    void SetEditText(const QString &text, int col, int row) override;
    // Before a move to another row: BeforeMove.
    bool CanMoveTo(int col, int row) override;
    // After a move: AfterMove.
    void CellSelected(int col, int row, int fromRow) override;
    // Keys of the grid; true when the key was taken.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool GridDoubleClick() override;
    bool ShowsMenu() const override { return true; }
    // Ctrl+V with this clipboard text (null: the clipboard holds no text).
    void Paste(const QString &clip);
    void InsertRow(int row); // an empty entry before `row` (at the end for Count)
    void DeleteRow(int row);

    TGeoObj *BrowsedObj() const { return obj_; }
    const std::vector<const GField *> &Fields() const { return fields_; }
    StringGrid *Grid() const { return grid_; }
    StringGridModel *Model() const;
    const QString &SavedText() const { return savedText_; }

    // Before a move: an empty current row is dropped, a move below it refused.
    bool BeforeMove(int toRow);
    // After a move: HitIndex and the plan selection follow the row.
    void AfterMove(int fromRow, int toRow);

    // ---- the pop-up menu: commands on the whole object
    QMenu *MNBrowser = nullptr;
    QAction *MNStart, *MNKatalog, *MNDirUgol, *MNUnvert, *MNRevers, *MNDeltaH, *MNDeltaH1, *MNGorizont,
        *MNChange, *MNRefresh, *MNShowObj, *MNCloseBrowser, *MNFirstActive, *MNRenum, *MNRound;
    // The change panel "Изменить": an operation button and a number.
    QWidget *Panel1 = nullptr;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4; // + - * /
    QLineEdit *EDChange = nullptr; // the number
    QLineEdit *Edit1 = nullptr;    // the chosen operation character

    // The window's commands, one row each: the menu's items and the change
    // panel's operation buttons.
    static std::span<const BrowserCommand> Commands();
    // The menu opens: "Расчитать Дир.угол" only on a record among the first
    // two or the last two rows of an object with two records.
    void MNBrowserPopup();
    // Shows the menu at a screen position (the grid's right click).
    void ShowMenu(const QPoint &globalPos) override;
    void MNStartClick();
    void MNKatalogClick();
    void MNDirUgolClick();
    void MNUnvertClick();
    void MNReversClick();
    void MNDeltaHClick();
    void MNDeltaH1Click();
    void MNGorizontClick();
    void MNChangeClick();
    void MNRefreshClick();
    void MNShowObjClick();
    void MNCloseBrowserClick();
    void MNFirstActiveClick();
    void MNRenumClick();
    void MNRoundClick();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StoreCell(std::string text, int col, int row);
    void Repaint();
    void EnsureTableCaption();
    // At least as wide as the caption (the closure line is long).
    void WidenToCaption();
    void SetCurrent(int col, int row); // without the move logic
    bool RowEmpty(int row) const;
    int ObjIndex() const;
    void BuildMenu();
    void BuildChangePanel();
    // An operation button of the change panel: the number field opens for it.
    void ChooseOperation(QChar op);
    // Runs a change of the object's records with the cell editor off, then
    // shows the rows again (their count fixed) and repaints the whole plan.
    template <typename F>
    void ChangeRecords(F change, bool repaintPlan = true);

    TGeoObj *obj_ = nullptr;
    uint8_t savedState_ = 0;
    int32_t savedHitIndex_ = 0;
    QString savedText_;
    TGeoPoint savedPoint_;
    bool cellChanged_ = false;
    int createdRow_ = -1; // a record made from an empty row by the edit in progress
    bool editorOn_ = false;
    bool awayToModal_ = false;
    bool placed_ = false; // the first showing has placed the window
    // Window height that shows the header and that many rows.
    int HeightForRows(int rows) const;
    std::vector<const GField *> fields_;
    StringGrid *grid_ = nullptr;
};

// The table button "браузер" (SBBrowserClick): shows the active object's
// table, making one (and an active object) when needed. Returns the table
// shown (nullptr when there is no active object to show).
TBrowser *SBBrowserClick(QWidget *owner);

} // namespace geodesy
