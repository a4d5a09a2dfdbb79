#include "lzas_form.h"

#include "construction/linear_intersection.h"
#include "survey/ui/panel_modal.h"

#include "platform/action_table.h"
#include "platform/qt_text.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace construction;
using plat::Q;
using plat::S;

namespace {

// Cell editors: the side column takes one capital letter, the number
// columns at most twelve characters.
class StationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (index.column() == lzSide)
                edit->setInputMask(QStringLiteral(">A"));
            else if (index.column() != lzName && index.column() != lzSlope)
                edit->setMaxLength(12);
        }
        return w;
    }
};

// Widens column `col` of `grid` when its header, one of its texts or
// `roomFor` (a text the column must show whole even while it is empty)
// needs more room than it has, so that nothing in it is cut short; a column
// wider than its contents keeps its width.
void WidenColumn(QTableWidget *grid, int col, const QString &roomFor = {})
{
    const QAbstractItemView *view = grid; // QTableView declares sizeHintForColumn protected
    int need = std::max(view->sizeHintForColumn(col), grid->horizontalHeader()->sectionSizeHint(col));
    if (!roomFor.isEmpty()) {
        // The text between the cell's margins, left of the grid line.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        need = std::max(need, grid->fontMetrics().horizontalAdvance(roomFor) + 2 * margin + (grid->showGrid() ? 1 : 0));
    }
    if (grid->columnWidth(col) < need)
        grid->setColumnWidth(col, need);
}

// What the station grid's column `col` must have room for before anything
// is put in: in X, Y and H a typical coordinate, seven digits and three
// decimals.
QString StationRoom(int col)
{
    return col == lzX || col == lzY || col == lzH ? QStringLiteral("6200000.000") : QString();
}

void WidenColumns(QTableWidget *grid)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        WidenColumn(grid, c);
}

// The width that shows all columns of `grid` side by side, with room for a
// vertical scroll bar.
int FullWidth(const QTableWidget *grid)
{
    return grid->horizontalHeader()->length() + 2 * grid->frameWidth() +
           grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
}

} // namespace

// The grid's menu, in its order.
std::span<const LZasCommand> TLZas::Commands()
{
    using plat::Call;
    static const LZasCommand rows[] = {
        {"MNCalcArrange", "Расчет", "", nullptr, Call<&TLZas::MNCalcArrangeClick>},
        {"MNResultCalc", "Результаты расчета", "", nullptr, Call<&TLZas::MNResultCalcClick>},
        {"MNGorizont", "Горизонт инструмента", "", nullptr, Call<&TLZas::MNGorizontClick>},
        {"MNClose", "Выход с результатом", "", nullptr, Call<&TLZas::MNCloseClick>},
    };
    return rows;
}

TLZas::TLZas(QWidget *parent, construction::LZasForm form) : QDialog(parent), form_(form)
{
    setObjectName("LZas");
    setWindowTitle(QStringLiteral("Линейная засечка"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    SGrid = new QTableWidget(4, kLZasColumns, this);
    SGrid->setObjectName("SGrid");
    SGrid->setHorizontalHeaderLabels({QStringLiteral("N Точки"), QStringLiteral("    X"), QStringLiteral("    Y"),
                                      QStringLiteral("Расстояние"), QStringLiteral("Положение(p/l)"),
                                      QStringLiteral("    H"), QStringLiteral("Угол накл."),
                                      QStringLiteral("Высота визир")});
    SGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SGrid->verticalHeader()->hide();
    SGrid->setItemDelegate(new StationDelegate(SGrid));
    SGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    SGrid->resizeColumnsToContents();
    root->addWidget(SGrid);
    resize(760, 260);
    // Every text put into the grid (the opener's stations, the user's entries,
    // the computed mean) widens its column as far as it needs.
    connect(SGrid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { WidenColumn(SGrid, item->column(), StationRoom(item->column())); });

    MNLZas = new QMenu(this);
    MNLZas->setObjectName("MNLZas");
    for (const LZasCommand &command : Commands())
        plat::AddMenuItem(*MNLZas, command.name, command.caption);
    const auto item = [this](const char *name) { return MNLZas->findChild<QAction *>(QLatin1String(name)); };
    MNCalcArrange = item("MNCalcArrange");
    MNResultCalc = item("MNResultCalc");
    MNGorizont = item("MNGorizont");
    MNClose = item("MNClose");
    plat::WireTable<TLZas>(*this, Commands());
    MNResultCalc->setEnabled(false);

    connect(SGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MNLZas->popup(SGrid->viewport()->mapToGlobal(pos)); });
    connect(SGrid, &QTableWidget::currentCellChanged, this, [this](int row, int col) { GridClick(row, col); });
    connect(SGrid, &QTableWidget::cellClicked, this, [this](int row, int col) { GridClick(row, col); });

    PNGorizont = new QWidget(this);
    PNGorizont->setObjectName("PNGorizont");
    auto *hl = new QVBoxLayout(PNGorizont);
    hl->addWidget(new QLabel(QStringLiteral("Значение горизонта"), PNGorizont));
    MEGorizont = new QLineEdit(QStringLiteral("      "), PNGorizont);
    MEGorizont->setObjectName("MEGorizont");
    MEGorizont->setMaxLength(6);
    hl->addWidget(MEGorizont);
    PNGorizont->adjustSize();
    PNGorizont->hide();

    PNLZas = new QWidget(this);
    PNLZas->setObjectName("PNLZas");
    auto *rl = new QVBoxLayout(PNLZas);
    StringGrid1 = new QTableWidget(0, 2, PNLZas);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("       X"), QStringLiteral("       Y")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setColumnWidth(0, 120);
    StringGrid1->setColumnWidth(1, 120);
    rl->addWidget(StringGrid1);
    PNLZas->resize(270, 180);
    PNLZas->hide();
}

QString TLZas::Cell(int row, int col) const
{
    const QTableWidgetItem *item = SGrid->item(row, col);
    return item ? item->text() : QString();
}

void TLZas::SetStation(int row, const QString &x, const QString &y)
{
    if (row >= SGrid->rowCount())
        SGrid->setRowCount(row + 1);
    SGrid->setItem(row, lzX, new QTableWidgetItem(x));
    SGrid->setItem(row, lzY, new QTableWidgetItem(y));
}

void TLZas::GridClick(int row, int col)
{
    if (row < 0)
        return;
    if (row == SGrid->rowCount() - 1)
        SGrid->setRowCount(SGrid->rowCount() + 1);
    const QString side = Cell(row, lzSide);
    if (col == lzSide && side != QLatin1String("P") && side != QLatin1String("L") &&
        (!Cell(row, lzX).isEmpty() || !Cell(row, lzY).isEmpty()))
        SGrid->setItem(row, lzSide, new QTableWidgetItem(QStringLiteral("P")));
}

void TLZas::MNCalcArrangeClick()
{
    const double horizon = LZasNumber(S(MEGorizont->text()));
    std::vector<LZasRow> rows(size_t(SGrid->rowCount()));
    for (int r = 0; r < SGrid->rowCount(); ++r)
        for (int c = 0; c < kLZasColumns; ++c)
            rows[size_t(r)][size_t(c)] = S(Cell(r, c));
    StringGrid1->setRowCount(1);
    StringGrid1->clearContents();
    meanRow_ = -1;

    // The old mean row is emptied even when the computation is refused.
    std::vector<LZasRow> emptied = rows;
    for (LZasRow &row : emptied)
        if (row[lzName] == kLZasMean)
            row = LZasRow{};
    auto show = [this](const std::vector<LZasRow> &grid) {
        if (int(grid.size()) > SGrid->rowCount())
            SGrid->setRowCount(int(grid.size()));
        for (int r = 0; r < int(grid.size()); ++r)
            for (int c = 0; c < kLZasColumns; ++c) {
                const QString text = Q(grid[size_t(r)][size_t(c)]);
                if (text != Cell(r, c))
                    SGrid->setItem(r, c, new QTableWidgetItem(text));
            }
    };
    show(emptied);

    const LZasOutcome out = CalcLinearIntersection(rows, horizon, form_);
    show(rows);
    if (QTableWidgetItem *mean = SGrid->item(out.MeanRow, lzName))
        mean->setFlags(mean->flags() & ~Qt::ItemIsEditable);
    meanRow_ = out.MeanRow;
    FitGrid();
    StringGrid1->setRowCount(int(out.Solutions.size()));
    for (int i = 0; i < int(out.Solutions.size()); ++i)
        for (int c = 0; c < 2; ++c)
            StringGrid1->setItem(i, c, new QTableWidgetItem(Q(out.Solutions[size_t(i)][size_t(c)])));
    WidenColumns(StringGrid1);
    const QMargins m = PNLZas->layout()->contentsMargins();
    PNLZas->resize(std::max(PNLZas->width(), FullWidth(StringGrid1) + m.left() + m.right()), PNLZas->height());
    MNResultCalc->setEnabled(true);
}

void TLZas::FitGrid()
{
    for (int c = 0; c < SGrid->columnCount(); ++c)
        WidenColumn(SGrid, c, StationRoom(c));
    int want = FullWidth(SGrid);
    if (const QScreen *s = screen())
        want = std::min(want, s->availableGeometry().width());
    if (width() < want)
        resize(want, height());
}

void TLZas::setVisible(bool visible)
{
    if (visible && !isVisible())
        FitGrid();
    QDialog::setVisible(visible);
}

void TLZas::MNResultCalcClick()
{
    ShowPanelModal(PNLZas, this, QStringLiteral("Значения координат"), PanelButtons::Glyph);
}

void TLZas::MNGorizontClick()
{
    ShowPanelModal(PNGorizont, this, QStringLiteral("Горизонт инструмента"), PanelButtons::Glyph);
}

bool TLZas::Result(double &X, double &Y) const
{
    if (meanRow_ < 0 || Cell(meanRow_, lzName) != QString::fromUtf8(kLZasMean))
        return false;
    X = LZasNumber(S(Cell(meanRow_, lzX)));
    Y = LZasNumber(S(Cell(meanRow_, lzY)));
    return true;
}

// "Выход с результатом" leaves only with a result: while no "Среднее" row
// of a computation stands in the grid (nothing computed yet, or the last
// "Расчет" refused after emptying the old one), the command does nothing and
// the window stays open, so that the opener never takes a station's row or
// an empty one for the mean point.
void TLZas::MNCloseClick()
{
    double X = 0, Y = 0;
    if (Result(X, Y))
        accept();
}
