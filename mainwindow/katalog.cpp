/*
 * Runs the dialog for the catalogue of base point coordinates: a four-column grid of name, X, Y
 * and elevation, loaded from the catalogue file by FormCreate with one empty row after the last
 * point. "Запись" writes every grid row back. "Из проекта" appends points from the drawing. "В
 * проект" turns the selected rows into points, either in new objects or in the object the browser
 * shows. "Удалить" empties the selected rows, and the text box searches the current column.
 * ShowCatalogue builds the dialog, calls FormCreate (which sets KatalogPath, needed by "Запись")
 * and runs it modally.
 */
#include "katalog.h"

#include "browser.h"
#include "geo_form.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "survey/fields.h"
#include "survey/geo_object.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace geodesy {

namespace {

// Pixel widths of the four grid columns; the constructor also adds them up to size the dialog.
constexpr int ColumnWidths[4] = {108, 64, 64, 60};
constexpr int RowHeight = 16;
const char *const ShiftedRowWarning = "Строка будет прочитана неверно: пробел в имени или пустое значение Y";

// Leading and trailing blanks are dropped, so a grid cell holds only the name text.
QString Trimmed(const TNomer &name)
{
    return QString::fromStdString(name.utf8()).trimmed();
}

// The record of a catalogue row: a zero-filled point with its name (up to 12
// characters), coordinates and elevation as the number conversion gives them.
void FillRecord(TGeoPoint &p, const katalog::Row &cells)
{
    SetFieldFromText(p, CatalogueField::Nomer, cells[katalog::Name]);
    SetFieldFromText(p, CatalogueField::X, cells[katalog::X]);
    SetFieldFromText(p, CatalogueField::Y, cells[katalog::Y]);
    SetFieldFromText(p, CatalogueField::Otmetka, cells[katalog::Elevation]);
    // Only the elevation is checked: a value that is not finite raises the overflow error and ends
    // the command before the point reaches the drawing.
    if (!std::isfinite(p.Otmetka))
        plat::ThrowOverflow();
}

} // namespace

// The buttons under the grid.
std::span<const KatalogCommand> TKatalog::Commands()
{
    using plat::Call;
    // Each entry names its button by object name, so the names must match those the constructor
    // gives the buttons for WireTable to connect them.
    static const KatalogCommand rows[] = {
        {"Button2", "Запись", "", nullptr, Call<&TKatalog::Button2Click>},
        {"Button3", "Из проекта", "", nullptr, Call<&TKatalog::Button3Click>},
        {"Button4", "В проект", "", nullptr, Call<&TKatalog::Button4Click>},
        {"Button5", "Удалить", "", nullptr, Call<&TKatalog::Button5Click>},
    };
    return rows;
}

TKatalog::TKatalog(TBrowser *owner, QWidget *parent) : QDialog(parent), owner_(owner)
{
    setObjectName(QStringLiteral("Katalog"));
    setWindowTitle(QStringLiteral("Каталог координат базовых точек"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    Kat = new QTableWidget(1, 4, this);
    Kat->setObjectName(QStringLiteral("Kat"));
    Kat->setHorizontalHeaderLabels({QString(), QString(), QString(), QString()});
    Kat->verticalHeader()->hide();
    Kat->verticalHeader()->setMinimumSectionSize(1);
    Kat->verticalHeader()->setDefaultSectionSize(RowHeight);
    Kat->horizontalHeader()->setFixedHeight(RowHeight + 2);
    Kat->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < 4; ++c)
        Kat->setColumnWidth(c, ColumnWidths[c]);
    Kat->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Kat->setSelectionBehavior(QAbstractItemView::SelectItems);
    Kat->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    Kat->setWordWrap(false);
    connect(Kat, &QTableWidget::currentCellChanged, this, &TKatalog::KatSelectCell);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(4, 4, 4, 4);
    // The buttons are not auto-default, so Enter in the grid or the search box presses none of
    // them.
    const auto button = [this, buttons](const char *name) {
        auto *b = plat::Named(new QPushButton(Panel1), name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Button2 = button("Button2");
    Button3 = button("Button3");
    Button4 = button("Button4");
    Button5 = button("Button5");
    plat::WireTable<TKatalog>(*this, Commands());
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    buttons->addWidget(Edit1);
    // The search follows every change of the text.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { plat::RunCommand([this] { Edit1Change(); }, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Kat, 1);
    layout->addWidget(Panel1);

    // Both frame edges, 20 pixels for the scroll bar and the 296 pixels of the columns; with a
    // frame of 1 that is 318. The button panel's width wins when it is wider.
    int width = 2 * Kat->frameWidth() + 20; // room for the scroll bar
    for (int w : ColumnWidths)
        width += w;
    resize(std::max(width, Panel1->sizeHint().width()), 320);
    Kat->setCurrentCell(0, 0);
}

QString TKatalog::Cell(int row, int col) const
{
    // A cell that was never set has no item and reads as empty.
    const QTableWidgetItem *item = Kat->item(row, col);
    return item ? item->text() : QString();
}

katalog::Row TKatalog::RowCells(int row) const
{
    katalog::Row cells;
    for (int c = 0; c < 4; ++c)
        cells[size_t(c)] = Cell(row, c).toStdString();
    return cells;
}

void TKatalog::SetRowCells(int row, const katalog::Row &cells)
{
    for (int c = 0; c < 4; ++c)
        Kat->setItem(row, c, new QTableWidgetItem(QString::fromStdString(cells[size_t(c)])));
}

std::vector<int> TKatalog::SelectedRows() const
{
    // The set drops rows covered by more than one range and sorts them, so each selected row comes
    // once, top to bottom.
    std::set<int> rows;
    for (const QTableWidgetSelectionRange &r : Kat->selectedRanges())
        for (int row = r.topRow(); row <= r.bottomRow(); ++row)
            rows.insert(row);
    return {rows.begin(), rows.end()};
}

void TKatalog::FormCreate()
{
    KatalogPath = katalog::CataloguePath();
    const std::vector<katalog::Row> rows = katalog::LoadCatalogue(KatalogPath);
    // One empty row always follows the last point.
    Kat->setRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        SetRowCells(int(r), rows[r]);
    Kat->setCurrentCell(0, 0);
}

void TKatalog::Button2Click()
{
    std::vector<katalog::Row> rows;
    bool shifted = false;
    for (int r = 0; r < Kat->rowCount(); ++r) {
        rows.push_back(RowCells(r));
        // Only rows with an X value are checked; all rows, empty ones included, go to
        // SaveCatalogue.
        if (!rows.back()[katalog::X].empty() && katalog::ReadsBackShifted(rows.back()))
            shifted = true;
    }
    katalog::SaveCatalogue(KatalogPath, rows);
    // The row is written as it stands; the reader would give its cells back
    // shifted to the left.
    if (shifted)
        plat::ShowMessage(QString::fromUtf8(ShiftedRowWarning), this);
}

void TKatalog::Button3Click()
{
    for (const auto &obj : Drawing().ObjList) {
        if (obj->State == stPassive)
            continue;
        for (const auto &p : obj->DimGeo) {
            // Opened from a browser, the points with Mark are taken; from the main menu, the
            // Selected ones. Points of passive objects and empty slots are skipped.
            if (!p || (owner_ ? p->Mark : p->Selected) == 0)
                continue;
            // The last row is reused while its X cell is empty; otherwise a row is added, giving
            // one row per point.
            if (!Cell(Kat->rowCount() - 1, katalog::X).isEmpty())
                Kat->setRowCount(Kat->rowCount() + 1);
            const int last = Kat->rowCount() - 1;
            // The current cell moves to the new row and keeps its column, or column 0 when there
            // is none.
            Kat->setCurrentCell(last, Kat->currentColumn() < 0 ? 0 : Kat->currentColumn());
            SetRowCells(last, {Trimmed(p->Nomer).toStdString(), plat::FormatFixed(p->X, 3),
                               plat::FormatFixed(p->Y, 3), plat::FormatFixed(p->Otmetka, 3)});
        }
    }
}

void TKatalog::Button4Click()
{
    DrawingState &d = Drawing();
    for (int row : SelectedRows()) {
        const katalog::Row cells = RowCells(row);
        // Rows lacking X or Y are skipped; a missing name or elevation is left to the number
        // conversion.
        if (cells[katalog::X].empty() || cells[katalog::Y].empty())
            continue;
        TGeoPoint record = ZeroPoint();
        FillRecord(record, cells);
        TGeoPoint *p = nullptr;
        // Without a browser, or with nothing browsed, each row becomes a new object holding one
        // point.
        if (!owner_ || !owner_->BrowsedObj()) {
            p = d.NewObject(true)->AddPoint();
            *p = record;
        } else {
            // The browser's editor is closed before the object changes under it.
            owner_->EditorOff();
            TGeoObj &obj = *owner_->BrowsedObj();
            // The insertion place is the browser's current row, clamped to 0..Count; for example,
            // row 7 of a 5-point object gives 5, the end.
            const int at = std::clamp(owner_->CurrentRow(), 0, obj.Count());
            // A point at that place gets the new point inserted before it; an empty slot, or the
            // place one past the end, is filled directly.
            if (obj.Point(at)) {
                p = obj.InsertPoint(at);
                *p = record;
            } else {
                if (at == obj.Count())
                    obj.DimGeo.emplace_back();
                obj.DimGeo[size_t(at)] = std::make_unique<TGeoPoint>(record);
                p = obj.DimGeo[size_t(at)].get();
            }
            owner_->RefreshBrowser();
        }
        d.view().InvalidatePoint(p);
    }
}

void TKatalog::Button5Click()
{
    // The rows stay in the grid with empty cells; no row is removed.
    for (int row : SelectedRows())
        SetRowCells(row, {});
}

void TKatalog::Edit1Change()
{
    const QString text = Edit1->text();
    // With no current cell the search uses column 0.
    const int col = std::max(Kat->currentColumn(), 0);
    // The first row whose cell contains the text, case-sensitive, becomes current; empty text or
    // no match goes to row 0.
    int found = 0;
    if (!text.isEmpty())
        for (int r = 0; r < Kat->rowCount(); ++r)
            if (Cell(r, col).contains(text, Qt::CaseSensitive)) {
                found = r;
                break;
            }
    Kat->setCurrentCell(found, col);
}

void TKatalog::KatSelectCell(int, int col, int, int previousCol)
{
    // A search belongs to one column: moving to another starts it afresh.
    if (previousCol >= 0 && col != previousCol && !Edit1->text().isEmpty()) {
        // Signals are blocked so that clearing the text does not start a search that would jump to
        // row 0.
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    }
}

void ShowCatalogue(TBrowser *owner)
{
    // The dialog's parent is the browser when there is one, otherwise the main form; it lives on
    // the stack and is destroyed when exec returns.
    TKatalog k(owner, owner ? static_cast<QWidget *>(owner) : GeoForm());
    k.FormCreate();
    k.exec();
}

void MNKatalogClick(TGeoForm &)
{
    // From the main menu there is no browser, so Selected points are taken and rows become new
    // objects.
    ShowCatalogue(nullptr);
}

} // namespace geodesy
