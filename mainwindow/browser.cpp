/*
 * Shows one drawing object's points as an editable, always-on-top table window and keeps the
 * table, the object's records and the drawing in step. TBrowser binds to the drawing's active
 * object when it is built and keeps a back pointer in that object, which is cleared by every path
 * that lets go of it. Grid callbacks (CellText, CanMoveTo, CellSelected, GetEditText, SetEditText)
 * turn cell reads, cursor moves and edits into record changes; empty rows are null entries in
 * DimGeo and are deleted as soon as the cursor leaves them. Window activation saves the object's
 * state, hit index and selections, and deactivation restores them. Menu items and change-panel
 * buttons come from one command table, and all drawing-side effects go through the replaceable
 * PointTableHost.
 */
#include "browser.h"
#include "window_placement.h"

#include "base_form.h"
#include "entry_bar.h"
#include "katalog.h"
#include "geo_form.h"
#include "survey_hooks.h"
#include "window_placement.h"
#include "survey/undo.h"
#include "survey/geo_edit.h"
#include "survey/ui/panel_modal.h"

#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/angles.h"
#include "survey/params.h"
#include "survey/table_commands.h"
#include "survey/traverse_report.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QProxyStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace geodesy {

namespace {

// Background that CellData reports for a row without a record; the delegate compares a cell's
// background against it to tell records from empty rows.
const QColor EmptyRowColor(0xC8, 0xC8, 0xC8); // the scroll-bar grey of an empty row
constexpr int ColumnWidth = 64;
// EnsureTableCaption looks for this word in the title to tell the table caption from the closure
// caption set by ShowClosure.
const char *const TableWord = "Ведомость координат";

// Where a command's control stands (BrowserCommand::place).
enum BrowserPlace : int {
    kMenu,        // an item of the table's menu (MNBrowser)
    kChangePanel, // an operation button of the change panel
};


// The grid paints every cell itself: the style's row panel (the selection
// under a cell's own rectangle) would show through above a shifted side value.
class GridStyle : public QProxyStyle {
public:
    // The row panel is skipped; every other primitive is drawn by the base style.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelItemViewRow)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// True for Ctrl alone, with Shift, Alt or Meta excluded; a keypad key still counts, so keypad
// Ctrl+Del or Ctrl+Ins are accepted.
bool ExactlyCtrl(Qt::KeyboardModifiers m)
{
    return (m & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// A record whose every value is 0 and whose name is empty carries nothing.
bool Blank(const TGeoPoint &p)
{
    return p.Ugol == 0 && p.IsprUgol == 0 && p.DirUgol == 0 && p.Line == 0 && p.DX == 0 && p.DY == 0 &&
           p.IsprDX == 0 && p.IsprDY == 0 && p.X == 0 && p.Y == 0 && p.VertUgol == 0 && p.DeltaH == 0 &&
           p.Otmetka == 0 && p.Nomer.empty();
}

// Strips leading and trailing spaces from the name's bytes, so a name of only spaces becomes empty
// and can make the record Blank.
void TrimName(TGeoPoint &p)
{
    std::string_view b = p.Nomer.bytes();
    while (!b.empty() && b.front() == ' ')
        b.remove_prefix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    const std::string kept(b);
    p.Nomer.setBytes(kept);
}

// A rectangle with Left >= Right or Top >= Bottom counts as empty and yields the other one;
// otherwise the bounding box is returned, e.g. {0,0,10,10} and {5,5,20,8} give {0,0,20,10}.
ScreenRect Unite(const ScreenRect &a, const ScreenRect &b)
{
    if (a.Left >= a.Right || a.Top >= a.Bottom)
        return b;
    if (b.Left >= b.Right || b.Top >= b.Bottom)
        return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace

// ---------------------------------------------------------------- host

// The plain host works on the drawing state and, when the program's main
// window exists, on its rubber line, tools and entry field.
void PointTableHost::SetRubberLine(bool on)
{
    // Nothing happens without a main window. When switching off, DrawRubberLine is called while
    // the flag is still set, and the flag is cleared only afterwards.
    if (TGeoForm *form = GeoForm()) {
        if (!on)
            form->DrawRubberLine();
        form->RubberLineOn = on;
    }
}

void PointTableHost::SetPassive(TGeoObj &obj)
{
    obj.SetPassive();
}

void PointTableHost::SaveUndo()
{
    ::SaveUndo();
}

void PointTableHost::DrawObject(TGeoObj &obj)
{
    // Only invalidates the object's screen rectangle; the drawing itself happens in the view's
    // next paint.
    GeoView &view = Drawing().view();
    view.InvalidateRect(view.ObjScreenRect(obj));
}

void PointTableHost::DeleteLast(TGeoObj &obj)
{
    Drawing().DeleteLast(&obj); // frees an object left without entries
}

void PointTableHost::InvalidateRect(const ScreenRect &rect)
{
    Drawing().view().InvalidateRect(rect);
}

void PointTableHost::FocusEntryField()
{
    TGeoForm *form = GeoForm();
    if (form) {
        // The entry field is given this fixed text before it takes the focus.
        form->Entry().Edit1->setText(QStringLiteral("111111111111"));
        form->Entry().Edit1->setFocus();
    }
}

bool PointTableHost::RulerToolOn() const
{
    const TGeoForm *form = GeoForm();
    return form && form->RulerToolOn();
}

void PointTableHost::DeleteRulerLine()
{
    hooks::DeleteActiveRuler(Drawing());
}

void PointTableHost::StartInput()
{
    if (TGeoForm *form = GeoForm())
        form->PressInputButton();
    // Input mode is set and a new active object is started even when there is no main window.
    Drawing().ToolMode = tmInput;
    NewActiveObj();
}

PointTableState &PointTables()
{
    // Built on first use and shared by every table for the life of the program.
    static PointTableState state;
    return state;
}

PointTableHost &TableHost()
{
    // The installed host if there is one, otherwise this built-in default; SetTableHost(nullptr)
    // goes back to the default.
    static PointTableHost plain;
    PointTableHost *host = PointTables().Host;
    return host ? *host : plain;
}

void SetTableHost(PointTableHost *host)
{
    PointTables().Host = host;
}

// ---------------------------------------------------------------- cells

int TBrowser::RowCount() const
{
    return obj_ ? obj_->Count() : 0;
}

int TBrowser::ColumnCount() const
{
    return int(fields_.size());
}

QString TBrowser::CellText(int col, int row) const
{
    // Any out-of-range cell, or no object at all, gives an empty string instead of reaching the
    // records.
    if (!obj_ || row < 0 || row >= obj_->Count() || col < 0 || col >= ColumnCount())
        return {};
    const GField *f = fields_[size_t(col)];
    return QString::fromStdString(f->DataToString(obj_->Point(row), f->Index));
}

QString TBrowser::Heading(Qt::Orientation orientation, int section) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return {};
    // The caption is chosen by the field's Index, not by the column number, so reordered columns
    // keep their own headings.
    return QString::fromUtf8(FieldCaptions[fields_[size_t(section)]->Index]);
}

QVariant TBrowser::CellData(int /*col*/, int row, int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        // White for a row holding a record, grey for a null entry (an empty row).
        return obj_ && obj_->Point(row) ? QColor(Qt::white) : EmptyRowColor;
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return {};
    }
}

StringGridModel *TBrowser::Model() const
{
    return grid_->Model();
}

// ---------------------------------------------------------------- delegate

PointTableDelegate::PointTableDelegate(TBrowser *table)
    : GeoGridDelegate(table,
                      [table](int column) -> const GField * {
                          // Columns outside the chosen field list map to no field.
                          const auto &fields = table->Fields();
                          return column >= 0 && column < int(fields.size()) ? fields[size_t(column)] : nullptr;
                      }),
      table_(table)
{
}

void PointTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &fields = table_->Fields();
    // Columns beyond the field list are left unpainted.
    if (index.column() >= int(fields.size()))
        return;
    const GField &f = *fields[size_t(index.column())];
    QRect r = option.rect;
    // A side value is drawn between the rows of its two points.
    if (f.Offset > 0 && Params().ShiftFields)
        r.translate(0, f.Offset);
    // Record rows are told apart from empty rows by the model's background colour, not by looking
    // at the records.
    const bool record = index.data(Qt::BackgroundRole).value<QColor>() != EmptyRowColor;
    QColor back = record ? QColor(Qt::white) : EmptyRowColor;
    QColor fore = Qt::black;
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        back = option.palette.color(QPalette::Highlight);
        fore = option.palette.color(QPalette::HighlightedText);
    }
    painter->save();
    // A one-pixel margin on every side; the grey separator lines are drawn into that margin.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    painter->fillRect(inner, back);
    painter->setPen(fore);
    painter->drawText(QRect(inner.left() + 1, inner.top() + 2, inner.width() - 1, inner.height() - 2),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->setPen(Qt::gray);
    // The top line is skipped on the first row; the right edge is drawn on the unshifted rectangle
    // so the column lines stay straight.
    if (index.row() > 0)
        painter->drawLine(inner.left(), inner.top() - 1, inner.right(), inner.top() - 1);
    painter->drawLine(option.rect.right(), option.rect.top(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

// ---------------------------------------------------------------- grid events

bool TBrowser::CanMoveTo(int /*col*/, int row)
{
    // BeforeMove runs first because it may delete the row being left and even close the table; the
    // move is refused once the table has no object.
    return BeforeMove(row) && obj_;
}

void TBrowser::CellSelected(int /*col*/, int row, int fromRow)
{
    AfterMove(fromRow, row);
}

bool TBrowser::GridDoubleClick()
{
    // The double-click is always reported as handled; the work runs through RunCommand.
    plat::RunCommand([this] { DoubleClick(); }, this);
    return true;
}

// ---------------------------------------------------------------- the table

TBrowser::TBrowser(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint), savedPoint_(ZeroPoint())
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    DrawingState &d = Drawing();
    // The table is tied to whatever object is active when it is built; obj_ may be null, and every
    // method checks it.
    obj_ = d.ActiveObj;
    if (obj_) {
        // An object with no rows gets one null entry so the grid has a cell to type into.
        if (obj_->Count() == 0)
            obj_->DimGeo.emplace_back(); // one empty row to type into
        obj_->Browser = this;
    }
    // Snapshot of the chosen columns; RefreshBrowser rebuilds the table when the choice differs
    // from this list.
    fields_ = Columns().ChosenFields();

    grid_ = new StringGrid(*this, this);
    grid_->setItemDelegate(new PointTableDelegate(this));
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing stays off until EditorOn, which FormActivate calls when the window becomes active.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(false);
    // The style is parented to the grid so it is freed together with it.
    auto *style = new GridStyle;
    style->setParent(grid_);
    grid_->setStyle(style);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    // Row height: three times the font's size in points; every row alike, so
    // the view never measures rows it does not show.
    const int pointSize = qRound(11 * 72.0 / 96.0);
    grid_->verticalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setDefaultSectionSize(3 * pointSize);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setContextMenuPolicy(Qt::DefaultContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);

    BuildMenu();
    BuildChangePanel();
    plat::WireTable<TBrowser>(*this, Commands());

    // Places the cursor on the first cell when the object has rows.
    if (obj_ && obj_->Count() > 0)
        SetCurrent(0, 0);
    setWindowTitle(QString::fromStdString(TableCaption(ObjIndex())));
    // Showing triggers showEvent, which lays out the columns and places the window the first time.
    show();
}

TBrowser::~TBrowser()
{
    // The object's back pointer is cleared only if it still points to this table; another table
    // may have taken it.
    if (obj_ && obj_->Browser == this)
        obj_->Browser = nullptr;
    obj_ = nullptr;
    // The grid asks the table while it goes; it goes before this table's members.
    delete grid_;
    grid_ = nullptr;
}

int TBrowser::ObjIndex() const
{
    // Position of the object in the drawing, or -1 when the table has no object.
    return obj_ ? Drawing().IndexOf(obj_) : -1;
}

bool TBrowser::RowEmpty(int row) const
{
    // True only for an in-range row whose entry is null; a row outside the object gives false.
    return obj_ && row >= 0 && row < obj_->Count() && !obj_->Point(row);
}

int TBrowser::CurrentRow() const
{
    return grid_->CurrentRow();
}

int TBrowser::CurrentCol() const
{
    return grid_->CurrentCol();
}

void TBrowser::Repaint()
{
    grid_->viewport()->update();
}

void TBrowser::SetCurrent(int col, int row)
{
    // No-op without an object, rows or columns; otherwise both coordinates are clamped, e.g. row 7
    // of 5 rows becomes row 4.
    if (!obj_ || obj_->Count() == 0 || fields_.empty())
        return;
    row = std::clamp(row, 0, obj_->Count() - 1);
    col = std::clamp(col, 0, int(fields_.size()) - 1);
    grid_->SetCurrentCell(col, row);
}

void TBrowser::EditorOff()
{
    // editorOn_ records whether cells can be edited; the edit triggers are removed so no key or
    // click opens an editor.
    editorOn_ = false;
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->CloseEditor();
}

void TBrowser::EditorOn()
{
    editorOn_ = true;
    grid_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::AnyKeyPressed);
    // A fresh editor loads the current cell again.
    grid_->CloseEditor();
    grid_->OpenEditor();
}

void TBrowser::RefreshBrowser()
{
    if (!obj_)
        return;
    // Columns chosen anew since the table was shown: rebuild them first.
    if (Columns().ChosenFields() != fields_)
        FormShow();
    // A cursor past the end (rows were deleted) goes to the last row, and a cursor of -1 goes to
    // row 0.
    int row = CurrentRow(), col = std::max(CurrentCol(), 0);
    if (row >= obj_->Count())
        row = obj_->Count() - 1;
    grid_->Reset();
    SetCurrent(col, std::max(row, 0));
    Repaint();
    // Editing is switched on at the end whether or not it was on before.
    EditorOn();
}

void TBrowser::ShowClosure()
{
    if (!obj_)
        return;
    // The closure caption replaces the table caption until the next stored edit brings the table
    // caption back through EnsureTableCaption.
    setWindowTitle(QString::fromStdString(ClosureCaption(*obj_, ObjIndex())));
    Repaint();
}

void TBrowser::CloseTable()
{
    // The editor is closed while the object is still bound, then the object is detached before the
    // grid is reset so the model reports zero rows.
    EditorOff();
    if (obj_ && obj_->Browser == this)
        obj_->Browser = nullptr;
    obj_ = nullptr;
    grid_->Reset();
    hide();
    // The window is only hidden here; it is freed later, after the current command has returned.
    plat::CloseWhenIdle(this);
}

void TBrowser::EnsureTableCaption()
{
    if (!windowTitle().contains(QString::fromUtf8(TableWord)))
        setWindowTitle(QString::fromStdString(TableCaption(ObjIndex())));
}

void TBrowser::FormShow()
{
    fields_ = Columns().ChosenFields();
    const int row = std::max(CurrentRow(), 0), col = std::max(CurrentCol(), 0);
    grid_->Reset();
    // 30 pixels plus 65 per column (64 and one for the line), e.g. five columns give 355 pixels;
    // the caption may widen it further.
    int width = 30;
    for (size_t c = 0; c < fields_.size(); ++c) {
        grid_->setColumnWidth(int(c), ColumnWidth);
        width += ColumnWidth + 1;
    }
    resize(width, height());
    SetCurrent(col, row);
    if (obj_)
        setWindowTitle(QString::fromStdString(TableCaption(ObjIndex())));
    WidenToCaption();
}

void TBrowser::WidenToCaption()
{
    const int needed = CaptionWidth(windowTitle());
    // The window is only ever widened to fit its title, never narrowed.
    if (width() < needed)
        resize(needed, height());
}

void TBrowser::FormActivate()
{
    if (!obj_)
        return;
    DrawingState &d = Drawing();
    PointTableHost &host = TableHost();
    // Another object that was active is made passive so only this table's object is worked on.
    if (d.ActiveObj && d.ActiveObj != obj_)
        host.SetPassive(*d.ActiveObj);
    host.SetRubberLine(false);
    EditorOn();
    // State and hit index are saved here and put back by FormDeactivate.
    savedState_ = obj_->State;
    savedHitIndex_ = d.HitIndex;
    // Mark keeps each point's selection so that deactivation can restore it after the table's own
    // cursor selections.
    for (auto &p : obj_->DimGeo)
        if (p)
            p->Mark = p->Selected;
    // A passive object is switched into point mode with its first point selected for the time the
    // table is active.
    if (obj_->State == stPassive) {
        host.SetPassive(*obj_);
        obj_->State = stPoints;
        if (TGeoPoint *first = obj_->Point(0)) {
            first->Selected = 1;
            d.view().InvalidatePoint(first);
        }
    }
}

void TBrowser::FormDeactivate()
{
    if (!obj_)
        return;
    // A local copy is used because CloseTable below clears obj_, while the object must still be
    // redrawn at the end.
    TGeoObj *obj = obj_;
    DrawingState &d = Drawing();
    EditorOff();
    obj->State = savedState_;
    // Rows may have gone since activation: the hit stays on a point.
    d.HitIndex = std::clamp(savedHitIndex_, 0, std::max(obj->Count() - 1, 0));
    for (auto &p : obj->DimGeo)
        if (p) {
            p->Selected = p->Mark;
            p->Mark = 0;
        }
    int row = CurrentRow();
    // The current record loses its surrounding spaces, and a record left with no values and no
    // name becomes an empty row again.
    if (TGeoPoint *p = obj->Point(row)) {
        TrimName(*p);
        if (Blank(*p))
            obj->DimGeo[size_t(row)].reset();
    }
    if (RowEmpty(row)) {
        // The only row being empty clears all the object's rows and closes the table.
        if (obj->Count() == 1) {
            obj->DimGeo.clear();
            CloseTable();
        } else {
            obj->DimGeo.erase(obj->DimGeo.begin() + row);
            // Deleting the last row moves the cursor up to the new last row.
            if (row >= obj->Count() && row != 0)
                --row;
            const int col = std::max(CurrentCol(), 0);
            grid_->Reset();
            SetCurrent(col, row);
            Repaint();
        }
    }
    TableHost().DrawObject(*obj);
}

void TBrowser::DoubleClick()
{
    DrawingState &d = Drawing();
    // Nothing to do when the table's object is already the drawing's active object.
    if (!obj_ || d.ActiveObj == obj_)
        return;
    PointTableHost &host = TableHost();
    host.FocusEntryField();
    host.SetRubberLine(true);
    if (d.ActiveObj)
        host.SetPassive(*d.ActiveObj);
    d.ActiveObj = obj_;
    // Every point of the newly active object is marked.
    for (auto &p : obj_->DimGeo)
        if (p)
            p->Mark = 1;
}

bool TBrowser::BeforeMove(int toRow)
{
    const int cur = CurrentRow();
    if (!obj_ || cur < 0 || toRow == cur)
        return true;
    // Leaving an empty row deletes it, whichever way the cursor goes.
    if (RowEmpty(cur)) {
        DeleteRow(cur);
        // Downward the cursor keeps its row number, which now shows the next point.
        if (toRow > cur || !obj_)
            return false;
    }
    return true;
}

void TBrowser::AfterMove(int fromRow, int toRow)
{
    if (!obj_ || toRow < 0)
        return;
    DrawingState &d = Drawing();
    // The drawing's hit index follows the table's cursor.
    d.HitIndex = toRow;
    if (fromRow != toRow)
        if (TGeoPoint *old = obj_->Point(fromRow)) {
            old->Selected = 0;
            d.view().InvalidatePoint(old);
        }
    TGeoPoint *rec = obj_->Point(toRow);
    if (!rec)
        return;
    rec->Selected = 1;
    // The new point's box and the place where the point edited last stood.
    ScreenRect r = d.view().PointScreenRect(*rec);
    // The saved point's coordinates are turned into screen pixels, with screen x taken from Y and
    // screen y from X: ViewLeft 1000, ViewTop 5000, scale 2 and a point X 4900, Y 1100 give (50,
    // 50) and the box (47, 47, 127, 62).
    if (std::isfinite(savedPoint_.X) && std::isfinite(savedPoint_.Y)) {
        const double sx = (savedPoint_.Y - d.ViewLeft) / d.ViewScale;
        const double sy = (d.ViewTop - savedPoint_.X) / d.ViewScale;
        // Values this large are skipped so the conversion to int stays in range.
        if (std::fabs(sx) < 1e9 && std::fabs(sy) < 1e9) {
            const int x = int(std::nearbyint(sx)) - 3, y = int(std::nearbyint(sy)) - 3;
            r = Unite(r, ScreenRect{x, y, x + 80, y + 15});
        }
    }
    d.InvalidRect = r;
    TableHost().InvalidateRect(r);
}

bool TBrowser::MoveTo(int col, int row)
{
    if (!obj_ || fields_.empty())
        return false;
    // BeforeMove may have deleted rows or closed the table, so the object is checked again and the
    // target is clamped only afterwards.
    if (!BeforeMove(row) || !obj_)
        return false;
    row = std::clamp(row, 0, obj_->Count() - 1);
    col = std::clamp(col, 0, int(fields_.size()) - 1);
    grid_->setCurrentIndex(grid_->Model()->index(row, col));
    return true;
}

// Called when an editor loads a cell; it keeps the point and the cell text so that Esc and
// StoreCell can compare against them.
QString TBrowser::GetEditText(int col, int row)
{
    if (!obj_ || row < 0 || row >= obj_->Count() || col < 0 || col >= int(fields_.size()))
        return {};
    QString text;
    try {
        if (const TGeoPoint *p = obj_->Point(row)) {
            const GField *f = fields_[size_t(col)];
            text = QString::fromStdString(f->DataToString(p, f->Index));
            savedPoint_ = *p;
            // A record that already existed is not one this edit created, so Esc will restore it
            // rather than empty the row.
            createdRow_ = -1;
        }
    } catch (const std::exception &) {
        // A conversion failure shows an empty editor instead of propagating.
        text.clear();
    }
    savedText_ = text;
    cellChanged_ = false;
    return text;
}

void TBrowser::SetEditText(const QString &text, int col, int row)
{
    if (!obj_ || row < 0 || row >= obj_->Count() || col < 0 || col >= int(fields_.size()))
        return;
    try {
        // A failure to convert or store leaves the record unchanged and is not reported further.
        StoreCell(text.toStdString(), col, row);
    } catch (const std::exception &) {
        // The cell keeps its old value; the repaint shows it.
    }
}

void TBrowser::StoreCell(std::string text, int col, int row)
{
    // Once the text has differed from the loaded text, the cell stays changed for the rest of this
    // edit, even if the text is typed back.
    if (QString::fromStdString(text) != savedText_)
        cellChanged_ = true;
    if (!cellChanged_)
        return; // a visited cell is never rounded to its displayed form
    EnsureTableCaption();
    // A decimal comma is read as a point, e.g. "12,5" is stored as "12.5".
    std::replace(text.begin(), text.end(), ',', '.');
    const int kind = fields_[size_t(col)]->Index;

    // In an empty row an empty text does nothing.
    if (!obj_->Point(row)) {
        if (text.empty())
            return;
        // The first keystroke in an empty row makes its record; the text
        // itself is stored by the next hand-over.
        obj_->DimGeo[size_t(row)] = std::make_unique<TGeoPoint>(ZeroPoint());
        obj_->DimGeo[size_t(row)]->Selected = 1;
        // AutoInc is called on the object right after the new zero record is put in the row.
        obj_->AutoInc();
        // Remembered so that Esc empties the row again instead of restoring a point.
        createdRow_ = row;
        Repaint();
        return;
    }

    SetFieldFromText(*obj_->Point(row), CatalogueField(kind), text);
    Repaint();
}

bool TBrowser::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!obj_)
        return false;
    // Keypad keys count as the same keys with no extra modifier.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_V && ExactlyCtrl(mods)) {
        plat::RunCommand([this] {
            const QClipboard *cb = QGuiApplication::clipboard();
            // A clipboard without text pastes a null string, which Paste reports as an error.
            const QString text = cb->mimeData() && cb->mimeData()->hasText() ? cb->text() : QString();
            Paste(text);
        }, this);
        return true;
    }
    const int row = CurrentRow(), col = CurrentCol();
    // Row -1 or an empty row both count as no record.
    const bool record = obj_->Point(row) != nullptr;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool insert = key == Qt::Key_Insert && ExactlyCtrl(mods);
    const bool ctrlDelete = key == Qt::Key_Delete && ExactlyCtrl(mods);
    const bool del = key == Qt::Key_Delete && mods == Qt::NoModifier;
    const bool esc = key == Qt::Key_Escape;
    const bool down = key == Qt::Key_Down;
    // The keys that would act on an empty row are swallowed; the rest go on to the grid.
    if (!record) // nothing acts on an empty row; Enter and Esc do not leave it either
        return enter || esc || insert || ctrlDelete;

    plat::RunCommand([&] {
        if (enter) {
            const int lastCol = int(fields_.size()) - 1;
            // Enter in the last cell of the last row appends an empty row and moves to its first
            // column; elsewhere it steps right, wrapping from the last column to column 0 of the
            // next row.
            if (row == obj_->Count() - 1 && col == lastCol)
                InsertRow(obj_->Count());
            if (col == lastCol)
                MoveTo(0, row + 1);
            else
                MoveTo(col + 1, row);
        } else if (insert) {
            EditorOff();
            // The empty row is inserted at the cursor's row, above the current record, and the
            // cursor stays on that row number, which now shows the new empty row.
            InsertRow(row);
            EditorOn();
        } else if (del) {
            const QModelIndexList cells = grid_->selectionModel()->selectedIndexes();
            // Each selected cell is cleared by storing an empty text, as if the user had erased
            // it.
            for (const QModelIndex &i : cells)
                SetEditText(QString(), i.column(), i.row());
            Repaint();
            EditorOn();
        } else if (ctrlDelete) {
            DeleteRow(row);
        } else if (down) {
            // At the last row an empty row is appended; Down is left out of the return value.
            if (row == obj_->Count() - 1)
                InsertRow(obj_->Count());
        } else if (esc) {
            EditorOff();
            if (createdRow_ == row) {
                // A record the edit made from an empty row: the row is empty again.
                obj_->DimGeo[size_t(row)].reset();
                createdRow_ = -1;
            } else {
                *obj_->Point(row) = savedPoint_;
            }
            cellChanged_ = false;
            // The editor is reloaded with the text it showed before the edit began.
            SetEditText(savedText_, col, row);
            Repaint();
            EditorOn();
        }
    }, this);
    // True tells the caller the key was handled.
    return enter || insert || del || ctrlDelete || esc;
}

void TBrowser::Paste(const QString &clip)
{
    if (!obj_)
        return;
    // A null clipboard text is an error, but text without any TAB is ignored.
    if (clip.isNull())
        throw plat::GeoError("Буфер пуст");
    if (!clip.contains(QLatin1Char('\t')))
        return;
    if (!clip.contains(QStringLiteral("\r\n")))
        throw plat::GeoError("Нет строкового разделителя");
    // The text is taken as lines of TAB-separated fields, each field whole:
    // a point name "12A" keeps its letter, and a field without digits (or an
    // empty one) is stored as its conversion gives it without ending the
    // paste. Every line must hold one field per column, and all of them are
    // checked before anything is stored, so that a short line neither runs
    // on into the next line's columns nor leaves the table half pasted.
    QStringList lines = clip.split(QLatin1Char('\n'));
    // Text ending with a line break leaves an empty last piece, which is dropped; e.g.
    // "1\t2\r\n3\t4\r\n" gives the lines "1\t2" and "3\t4".
    if (lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> rows;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        rows.push_back(line.split(QLatin1Char('\t')));
        if (rows.back().size() != int(fields_.size()))
            throw plat::GeoError("Количество полей в таблице отлично от количества полей в буфере");
    }
    EditorOff();
    // The clipboard is cleared only after every line has passed the field count check.
    QGuiApplication::clipboard()->clear();
    savedText_.clear();
    const int col = std::max(CurrentCol(), 0);
    int row = std::max(CurrentRow(), 0);
    for (size_t li = 0; li < rows.size(); ++li) {
        // Each line is stored from the first column, whatever column the cursor is on; the
        // cursor's column is only restored afterwards.
        for (int c = 0; c < int(fields_.size()); ++c) {
            if (!obj_->Point(row))
                obj_->DimGeo[size_t(row)] = std::make_unique<TGeoPoint>(ZeroPoint());
            SetEditText(rows[li][c], c, row);
        }
        if (li + 1 < rows.size()) {
            // Passing the object's last row adds a point so the next line has a row to go to.
            if (row == obj_->Count() - 1)
                obj_->AddPoint();
            ++row;
        }
    }
    grid_->Reset();
    // The cursor ends on the row of the last pasted line.
    SetCurrent(col, row);
    EditorOn();
    Repaint();
}

void TBrowser::InsertRow(int row)
{
    if (!obj_)
        return;
    // row may equal Count, which appends at the end.
    row = std::clamp(row, 0, obj_->Count());
    const int curRow = CurrentRow(), curCol = std::max(CurrentCol(), 0);
    obj_->DimGeo.insert(obj_->DimGeo.begin() + row, nullptr);
    grid_->Reset();
    // The cursor keeps its row and column numbers, so inserting at or above it moves the cursor
    // onto the row that was above its old record.
    SetCurrent(curCol, curRow);
    Repaint();
}

void TBrowser::DeleteRow(int row)
{
    if (!obj_ || row < 0 || row >= obj_->Count())
        return;
    DrawingState &d = Drawing();
    PointTableHost &host = TableHost();
    // Undo is saved before anything is removed.
    host.SaveUndo();
    EditorOff();
    // The whole object's rectangle is taken before the erase so the place of the removed point is
    // repainted as well.
    d.InvalidRect = d.view().ObjScreenRect(*obj_);
    // Deleting the only row deletes the whole object: the table hides, lets go of it and is freed
    // later.
    if (obj_->Count() == 1) {
        TGeoObj *obj = obj_;
        hide();
        obj->Browser = nullptr;
        obj_ = nullptr;
        grid_->Reset();
        host.DeleteLast(*obj);
        plat::CloseWhenIdle(this);
        return;
    }
    const int curRow = CurrentRow(), curCol = std::max(CurrentCol(), 0);
    obj_->DimGeo.erase(obj_->DimGeo.begin() + row);
    // The hit index is clamped so it stays on an existing point.
    d.HitIndex = std::clamp(d.HitIndex, 0, obj_->Count() - 1);
    grid_->Reset();
    SetCurrent(curCol, curRow);
    obj_->AutoInc();
    EditorOn();
    Repaint();
    // The point under the cursor is selected after the rows have moved up.
    if (TGeoPoint *p = obj_->Point(CurrentRow()))
        p->Selected = 1;
    host.InvalidateRect(d.InvalidRect);
}

bool TBrowser::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // Coming back from a dialog opened over the table changes nothing.
        if (awayToModal_)
            awayToModal_ = false;
        else
            plat::RunCommand([this] { FormActivate(); }, this);
        break;
    case QEvent::WindowTitleChange:
        WidenToCaption();
        break;
    case QEvent::WindowDeactivate: {
        QWidget *modal = QApplication::activeModalWidget();
        // Losing activation to a modal dialog other than this window skips FormDeactivate, keeping
        // the edit state while the dialog is open.
        if (modal && modal != this)
            awayToModal_ = true;
        else
            plat::RunCommand([this] { FormDeactivate(); }, this);
        break;
    }
    default:
        break;
    }
    // The event is always passed on to the base class.
    return QWidget::event(e);
}

void TBrowser::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The columns and width are rebuilt on every showing.
    FormShow();
    if (!placed_) {
        // The first showing starts inside the main window's client area,
        // with room for ten rows and never for fewer than five.
        placed_ = true;
        resize(width(), HeightForRows(10));
        PlaceInClientArea(this, HeightForRows(5));
    }
}

int TBrowser::HeightForRows(int rows) const
{
    // Header height, the rows at the default row height, the frame on both sides and the
    // horizontal scroll bar.
    return grid_->horizontalHeader()->sizeHint().height() + rows * grid_->verticalHeader()->defaultSectionSize() +
           2 * grid_->frameWidth() + grid_->horizontalScrollBar()->sizeHint().height();
}

void TBrowser::closeEvent(QCloseEvent *e)
{
    e->accept();
    EditorOff();
    if (obj_ && obj_->Browser == this)
        obj_->Browser = nullptr;
    obj_ = nullptr;
    // The grid is reset after the object is detached so it reports no rows while the window goes.
    grid_->Reset();
    // Freed once the command or event in progress has returned.
    QPointer<TBrowser> self(this);
    // The QPointer keeps the deferred deletion from touching a table already freed by another
    // path.
    plat::WhenIdle([self] {
        if (self)
            self->deleteLater();
    });
}

bool TBrowser::SelectRecordRow(int index)
{
    // A column of -1 (no current cell) is taken as column 0.
    return MoveTo(CurrentCol() < 0 ? 0 : CurrentCol(), index);
}

TBrowser *SBBrowserClick(QWidget *owner)
{
    DrawingState &d = Drawing();
    PointTableHost &host = TableHost();
    host.SetRubberLine(false);
    // The ruler line is deleted only when the ruler tool is on and an object is active.
    if (host.RulerToolOn() && d.ActiveObj)
        host.DeleteRulerLine();
    Columns().SetDefaultFields();
    // Without an active object, input is started and the active object is checked again.
    if (!d.ActiveObj)
        host.StartInput();
    // No table is made when there is still no active object.
    if (!d.ActiveObj)
        return nullptr;
    // An object that already has a table gets that table back to the front instead of a second
    // one.
    if (auto *table = dynamic_cast<TBrowser *>(d.ActiveObj->Browser)) {
        table->show();
        table->raise();
        table->activateWindow();
        return table;
    }
    return new TBrowser(owner);
}

// ---------------------------------------------------------------- pop-up menu

// The window's commands: the menu's items in their order, then the change
// panel's operation buttons.
std::span<const BrowserCommand> TBrowser::Commands()
{
    using plat::Call;
    // The menu items appear in the order of these rows; place decides whether a row becomes a menu
    // item or a change-panel button.
    static const BrowserCommand rows[] = {
        {"MNStart", "Базисные значения", "", nullptr, Call<&TBrowser::MNStartClick>, kMenu},
        {"MNKatalog", "Каталог базовых точек", "", nullptr, Call<&TBrowser::MNKatalogClick>, kMenu},
        {"MNDirUgol", "Расчитать Дир.угол", "", nullptr, Call<&TBrowser::MNDirUgolClick>, kMenu},
        {"MNUnvert", "Изменить углы", "", nullptr, Call<&TBrowser::MNUnvertClick>, kMenu},
        {"MNRevers", "Реверс координат", "", nullptr, Call<&TBrowser::MNReversClick>, kMenu},
        {"MNDeltaH", "Превышения по линиям", "", nullptr, Call<&TBrowser::MNDeltaHClick>, kMenu},
        {"MNDeltaH1", "Превышения по проложениям", "", nullptr, Call<&TBrowser::MNDeltaH1Click>, kMenu},
        {"MNGorizont", "Горизонтальные проложения", "", nullptr, Call<&TBrowser::MNGorizontClick>, kMenu},
        {"MNChange", "Изменить значения", "", nullptr, Call<&TBrowser::MNChangeClick>, kMenu},
        {"MNRefresh", "Обновить графику", "", nullptr, Call<&TBrowser::MNRefreshClick>, kMenu},
        {"MNShowObj", "Показать объект", "", nullptr, Call<&TBrowser::MNShowObjClick>, kMenu},
        {"MNCloseBrowser", "Закрыть браузер", "", nullptr, Call<&TBrowser::MNCloseBrowserClick>, kMenu},
        {"MNFirstActive", "Сделать точку первой", "", nullptr, Call<&TBrowser::MNFirstActiveClick>, kMenu},
        {"MNRenum", "Переномеровать", "", nullptr, Call<&TBrowser::MNRenumClick>, kMenu},
        {"MNRound", "Округлить координаты", "", nullptr, Call<&TBrowser::MNRoundClick>, kMenu},
        {"SpeedButton1", "+", "", nullptr, [](TBrowser &b) { b.ChooseOperation(u'+'); }, kChangePanel},
        {"SpeedButton2", "-", "", nullptr, [](TBrowser &b) { b.ChooseOperation(u'-'); }, kChangePanel},
        {"SpeedButton3", "*", "", nullptr, [](TBrowser &b) { b.ChooseOperation(u'*'); }, kChangePanel},
        {"SpeedButton4", "/", "", nullptr, [](TBrowser &b) { b.ChooseOperation(u'/'); }, kChangePanel},
    };
    return rows;
}

void TBrowser::BuildMenu()
{
    MNBrowser = new QMenu(this);
    MNBrowser->setObjectName(QStringLiteral("MNBrowser"));
    for (const BrowserCommand &command : Commands())
        if (command.place == kMenu)
            plat::AddMenuItem(*MNBrowser, command.name, command.caption);
    // The item pointers are looked up by object name, so each name must match a menu row in
    // Commands; a missing one gives a null pointer.
    const auto item = [this](const char *name) { return MNBrowser->findChild<QAction *>(QLatin1String(name)); };
    MNStart = item("MNStart");
    MNKatalog = item("MNKatalog");
    MNDirUgol = item("MNDirUgol");
    MNUnvert = item("MNUnvert");
    MNRevers = item("MNRevers");
    MNDeltaH = item("MNDeltaH");
    MNDeltaH1 = item("MNDeltaH1");
    MNGorizont = item("MNGorizont");
    MNChange = item("MNChange");
    MNRefresh = item("MNRefresh");
    MNShowObj = item("MNShowObj");
    MNCloseBrowser = item("MNCloseBrowser");
    MNFirstActive = item("MNFirstActive");
    MNRenum = item("MNRenum");
    MNRound = item("MNRound");
    connect(MNBrowser, &QMenu::aboutToShow, this, &TBrowser::MNBrowserPopup);
}

void TBrowser::ChooseOperation(QChar op)
{
    // The value field and the read-only operator field appear; Edit1 keeps the operator that
    // MNChangeClick applies.
    EDChange->show();
    Edit1->show();
    Edit1->setText(op);
    EDChange->setFocus();
}

void TBrowser::BuildChangePanel()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    const auto button = [this, row](const char *name) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedSize(23, 22);
        row->addWidget(b);
        return b;
    };
    SpeedButton1 = button("SpeedButton1");
    SpeedButton2 = button("SpeedButton2");
    SpeedButton3 = button("SpeedButton3");
    SpeedButton4 = button("SpeedButton4");
    EDChange = new QLineEdit(Panel1);
    EDChange->setObjectName(QStringLiteral("EDChange"));
    EDChange->setFixedWidth(80);
    row->addWidget(EDChange);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFixedWidth(20);
    row->addWidget(Edit1);
    EDChange->hide();
    Edit1->hide();
    Panel1->adjustSize();
    // The panel's size is fixed from its size hint, measured while both fields are hidden, plus
    // 160 pixels; it stays hidden until MNChangeClick shows it.
    Panel1->setFixedSize(Panel1->sizeHint().width() + 2 * 80, Panel1->sizeHint().height());
    Panel1->hide();
}

void TBrowser::ShowMenu(const QPoint &globalPos)
{
    MNBrowser->exec(globalPos);
}

void TBrowser::MNBrowserPopup()
{
    const int row = CurrentRow();
    const int n = obj_ ? obj_->Count() : 0;
    // Rows count from 0 here: the first two are 0 and 1, the last two n - 2 and n - 1.
    MNDirUgol->setEnabled(obj_ && obj_->Point(row) && obj_->Records().size() > 1 && (row <= 1 || row >= n - 2));
}

template <typename F>
void TBrowser::ChangeRecords(F change, bool repaintPlan)
{
    if (!obj_)
        return;
    EditorOff();
    try {
        change(*obj_);
    } catch (...) {
        // The table is refreshed even when the change throws, and the exception is then rethrown
        // to the caller.
        RefreshBrowser();
        throw;
    }
    RefreshBrowser();
    if (repaintPlan)
        Drawing().view().InvalidatePoint(nullptr);
}

void TBrowser::MNStartClick()
{
    // A table holding only one empty row has no base values to show.
    if (!obj_ || (obj_->Count() == 1 && RowEmpty(CurrentRow())))
        return;
    EditorOff();
    TBaseForm form(nullptr);
    ShowBaseValues(form, *obj_);
    const bool ok = form.exec() == QDialog::Accepted;
    // The object is checked again after the dialog, since the table may have lost it while the
    // dialog was open.
    if (ok && obj_) {
        ApplyBaseValues(form, *obj_, StativReading::WholeOnly);
        Repaint();
    }
    EditorOn();
}

void TBrowser::MNKatalogClick()
{
    ShowCatalogue(this);
}

void TBrowser::MNDirUgolClick()
{
    if (!obj_)
        return;
    // The end is chosen by the cursor: rows 0 and 1 use the start, any other row the far end; a
    // row number of 0 or more returned by it is deleted.
    const int end = DirAngleFromEnd(*obj_, CurrentRow() <= 1);
    if (end >= 0)
        DeleteRow(end);
    Repaint();
}

void TBrowser::MNUnvertClick()
{
    ChangeRecords(InvertAngles);
}

void TBrowser::MNReversClick()
{
    ChangeRecords(ReverseRecords);
}

void TBrowser::MNDeltaHClick()
{
    ChangeRecords(HeightsByLines);
}

void TBrowser::MNDeltaH1Click()
{
    ChangeRecords(HeightsByDistances);
}

void TBrowser::MNGorizontClick()
{
    ChangeRecords(HorizontalDistances);
}

void TBrowser::MNChangeClick()
{
    // The operation is chosen anew each time: one left from before is not
    // applied unseen.
    Edit1->clear();
    Edit1->hide();
    EDChange->hide();
    const bool ok = hooks::ShowPanelModal(Panel1, this, QStringLiteral("Изменить"));
    const QString op = Edit1->text();
    Edit1->hide();
    if (!ok || op.isEmpty() || !obj_)
        return;
    // The value is read after a decimal comma is fixed.
    const double value = plat::ReadNumber(plat::FixDecimalComma(EDChange->text().toStdString())).value;
    QModelIndexList cells = grid_->selectionModel()->selectedIndexes();
    // Cells are changed in row order and, within a row, in column order; empty rows are skipped.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    EditorOff();
    for (const QModelIndex &i : cells)
        if (TGeoPoint *p = obj_->Point(i.row()))
            GField::ChangeData(p, fields_[size_t(i.column())]->Index, op.at(0).toLatin1(), value);
    EditorOn();
    Repaint();
}

void TBrowser::MNRefreshClick()
{
    // Nothing is redrawn when the table holds only one empty row.
    if (obj_ && !(obj_->Count() == 1 && RowEmpty(0)))
        Drawing().view().InvalidatePoint(nullptr);
}

void TBrowser::MNShowObjClick()
{
    DrawingState &d = Drawing();
    if (!obj_ || !d.ActiveObj)
        return;
    TGeoObj *active = d.ActiveObj;
    // The table's object is made active only for the zoom, then the previously active object is
    // put back.
    d.ActiveObj = obj_;
    ZoomToActive();
    d.view().InvalidatePoint(nullptr);
    d.ActiveObj = active;
}

void TBrowser::MNCloseBrowserClick()
{
    CloseTable(); // freed once the command has returned
}

void TBrowser::MNFirstActiveClick()
{
    // Only a closed object can have its first point changed.
    if (!obj_ || !obj_->Closed)
        return;
    const int row = CurrentRow();
    ChangeRecords([row](TGeoObj &obj) { MakeFirst(obj, row); });
}

void TBrowser::MNRenumClick()
{
    ChangeRecords(Renumber);
}

void TBrowser::MNRoundClick()
{
    // Coordinates are rounded to the program's decimals parameter.
    ChangeRecords([](TGeoObj &obj) { RoundCoordinates(obj, Params().GeoDecimals); });
}

} // namespace geodesy
