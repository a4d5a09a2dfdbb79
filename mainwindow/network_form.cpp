#include "network_form.h"

#include "survey_hooks.h"
#include "window_placement.h"

#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/messages.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace geodesy {

namespace {

constexpr int ColumnWidth = 64;
constexpr int RowHeight = 18;

QPointer<TForm1> Form1;

// Where a command's control stands (NetworkCommand::place).
enum NetworkPlace : int {
    kButtonBar, // a button of the bar under the grids
    kMenu,      // an item of the grids' menu (PopupMenu1)
};

// The grids show the table when a command ends, however it ends.
struct RefreshAfter {
    TForm1 *form;
    ~RefreshAfter() { form->Refresh(); }
};

QTableWidget *MakeGrid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    plat::Named(g, name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(RowHeight);
    g->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    // Rows are never moved in one grid alone: the four grids share them.
    g->verticalHeader()->setSectionsMovable(false);
    return g;
}

// A command after which the grids show the table, however it ended.
template <auto Method>
void ShowingTable(TForm1 &form)
{
    const RefreshAfter refresh{&form};
    (form.*Method)();
}

} // namespace

// The window's commands: the buttons of the bar under the grids, then the
// grids' menu in its order.
std::span<const NetworkCommand> TForm1::Commands()
{
    static const NetworkCommand rows[] = {
        {"BitBtn1", "Сброс", "", nullptr, ShowingTable<&TForm1::BitBtn1Click>, kButtonBar},
        {"BitBtn2", "Расчет", "", nullptr, ShowingTable<&TForm1::BitBtn2Click>, kButtonBar},
        {"BitBtn3", "Увязка", "", nullptr, ShowingTable<&TForm1::BitBtn3Click>, kButtonBar},
        {"BitBtn5", "Прииближения", "", nullptr, plat::Call<&TForm1::BitBtn5Click>, kButtonBar},
        {"CheckBox1", "Привязка", "", nullptr, ShowingTable<&TForm1::CheckBox1Click>, kButtonBar},
        {"BitBtn6", " ", "", nullptr, plat::Call<&TForm1::close>, kButtonBar},
        {"MNSeqwensed", "Показать/Скрыть  вычисления ", "", nullptr, plat::Call<&TForm1::MNSeqwensedClick>, kMenu},
        {"MNCalculation", "Показать/Скрыть приближения", "", nullptr, plat::Call<&TForm1::MNCalculationClick>, kMenu},
    };
    return rows;
}

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Увязка системы теодолитных ходов"));
    resize(720, 420);

    PageControl1 = new QTabWidget(this);
    SGAlfa = MakeGrid(nullptr, "SGAlfa");
    SGX = MakeGrid(nullptr, "SGX");
    SGY = MakeGrid(nullptr, "SGY");
    SGH = MakeGrid(nullptr, "SGH");
    PageControl1->addTab(SGAlfa, QStringLiteral("Углы"));
    PageControl1->addTab(SGX, QStringLiteral("Координата X"));
    PageControl1->addTab(SGY, QStringLiteral("Координата Y"));
    PageControl1->addTab(SGH, QStringLiteral("Отметка H"));
    PageControl1->setCurrentIndex(1);
    SGH->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);

    Panel1 = new QWidget(this);
    BitBtn1 = plat::Named(new QPushButton(Panel1), "BitBtn1");
    BitBtn2 = plat::Named(new QPushButton(Panel1), "BitBtn2");
    BitBtn3 = plat::Named(new QPushButton(Panel1), "BitBtn3");
    BitBtn5 = plat::Named(new QPushButton(Panel1), "BitBtn5");
    BitBtn6 = plat::Named(new QPushButton(Panel1), "BitBtn6");
    BitBtn6->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    CheckBox1 = new QCheckBox(Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto *buttons = new QHBoxLayout(Panel1);
    for (QWidget *w : {static_cast<QWidget *>(BitBtn1), static_cast<QWidget *>(BitBtn2),
                       static_cast<QWidget *>(BitBtn3), static_cast<QWidget *>(BitBtn5),
                       static_cast<QWidget *>(CheckBox1)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(BitBtn6);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(Panel1);

    // The limit of approximations, shown as a dialog of its own.
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label2 = new QLabel(QStringLiteral("Число приближений"), Panel2);
    UpDown1 = new QSpinBox(Panel2);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(2, 99);
    UpDown1->setValue(30);
    if (QLineEdit *edit = UpDown1->findChild<QLineEdit *>()) {
        edit->setObjectName(QStringLiteral("Edit1"));
        edit->setReadOnly(true);
        edit->setMaxLength(2);
    }
    auto *p2 = new QHBoxLayout(Panel2);
    p2->addWidget(Label2);
    p2->addWidget(UpDown1);
    Panel2->hide();

    // The missing angles.
    PNError = new QWidget(this);
    PNError->setObjectName(QStringLiteral("PNError"));
    SGError = new QTableWidget(1, 4, PNError);
    SGError->setObjectName(QStringLiteral("SGError"));
    SGError->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    SGError->horizontalHeader()->hide();
    SGError->verticalHeader()->hide();
    SGError->verticalHeader()->setDefaultSectionSize(RowHeight);
    SGError->setColumnWidth(0, 250);
    SGError->setColumnWidth(1, ColumnWidth);
    SGError->setColumnHidden(2, true);
    SGError->setColumnHidden(3, true);
    auto *pe = new QVBoxLayout(PNError);
    pe->setContentsMargins(0, 0, 0, 0);
    pe->addWidget(SGError);
    PNError->resize(250 + ColumnWidth + 24, 160);
    PNError->hide();

    PopupMenu1 = new QMenu(this);
    for (const NetworkCommand &command : Commands())
        if (command.place == kMenu)
            plat::AddMenuItem(*PopupMenu1, command.name, command.caption);
    MNSeqwensed = PopupMenu1->findChild<QAction *>(QStringLiteral("MNSeqwensed"));
    MNCalculation = PopupMenu1->findChild<QAction *>(QStringLiteral("MNCalculation"));
    plat::WireTable<TForm1>(*this, Commands());
    BitBtn2->setEnabled(false);
    BitBtn3->setEnabled(false);

    for (QTableWidget *g : {SGAlfa, SGX, SGY, SGH})
        connect(g, &QTableWidget::currentCellChanged, this, [this](int row, int col) { SelectCell(row, col); });
    connect(SGAlfa, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) { SGAlfaDblClick(row, col); });
    connect(SGH, &QTableWidget::cellChanged, this, [this](int row, int col) { SetupsEdited(row, col); });

    Table.Notice = [this](const std::string &text) { plat::ShowMessage(QString::fromStdString(text), this); };
    Refresh();
}


void TForm1::FormShow()
{
    BitBtn1Click();
}

void TForm1::BitBtn1Click()
{
    const RefreshAfter refresh{this};
    Table.Reset([this](std::vector<MissingAngle> &rows) {
        SGError->clearContents();
        SGError->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const MissingAngle &m = rows[size_t(r)];
            const QString cells[] = {QString::fromStdString(m.Description), QString(), QString::number(m.Number),
                                     QString::number(m.Index)};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                if (c != 1)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                SGError->setItem(r, c, item);
            }
        }
        SGError->setCurrentCell(0, 1);
        const bool ok = hooks::ShowPanelModal(PNError, this, QStringLiteral("Недостающие углы"));
        SGError->setCurrentItem(nullptr); // an angle still being typed counts
        if (ok)
            for (int r = 0; r < int(rows.size()); ++r)
                if (QTableWidgetItem *item = SGError->item(r, 1))
                    rows[size_t(r)].Angle = item->text().trimmed().toStdString();
        SGError->setRowCount(1);
        SGError->clearContents();
        return ok;
    });
}

void TForm1::BitBtn2Click()
{
    Table.Limit = UpDown1->value();
    Table.Calculate();
}

void TForm1::BitBtn3Click()
{
    Table.Adjust();
}

void TForm1::BitBtn5Click()
{
    hooks::ShowPanelModal(Panel2, this, QString());
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        try {
            Table.EnterTieMode();
        } catch (...) {
            CheckBox1->setChecked(false);
            throw;
        }
        PageControl1->setCurrentWidget(SGAlfa);
        SGAlfa->setFocus();
        return;
    }
    // Leaving clears the directions of the unmarked traverses for "Сброс";
    // when "Сброс" fails they get them back with the rest.
    const TraverseSnapshot before(Table.RowObjects());
    Table.LeaveTieMode();
    try {
        BitBtn1Click();
    } catch (...) {
        before.Restore();
        throw;
    }
    SGAlfa->setFocus();
}

void TForm1::MNSeqwensedClick()
{
    calcShown = !calcShown;
    Refresh();
    PageControl1->setCurrentWidget(SGAlfa);
}

void TForm1::MNCalculationClick()
{
    approxShown = !approxShown;
    Refresh();
    PageControl1->setCurrentWidget(SGAlfa);
}

void TForm1::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

void TForm1::SelectCell(int row, int col)
{
    if (refreshing)
        return;
    SelRow = row;
    SelCol = col;
    Recolour();
}

void TForm1::SGAlfaDblClick(int row, int col)
{
    if (!Table.TieMode || col != ncStart)
        return;
    plat::RunCommand([this, row] { Table.ToggleMark(row); }, this);
    Recolour();
}

void TForm1::SetupsEdited(int row, int col)
{
    if (refreshing || col != ncSize || row < 0 || row >= Table.H.RowCount())
        return;
    Table.H.At(row, col) = SGH->item(row, col)->text().trimmed().toStdString();
}

void TForm1::RefreshGrid(QTableWidget *view, const NetworkGrid &grid, bool calc)
{
    const int cols = grid.ColCount();
    const int rows = grid.RowCount();
    view->setColumnCount(cols);
    view->setRowCount(rows);
    QStringList headers;
    for (const std::string &h : grid.Headers)
        headers << QString::fromStdString(h);
    view->setHorizontalHeaderLabels(headers);
    const bool setups = view == SGH;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto *item = new QTableWidgetItem(QString::fromStdString(grid.At(r, c)));
            if (!(setups && c == ncSize))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            view->setItem(r, c, item);
        }
    for (int c = 0; c < cols; ++c) {
        bool hidden = c == ncIndex;
        if (c >= ncSize && c <= ncInverse)
            hidden = !(calc || (setups && c == ncSize));
        if (c >= ncFirst && c < cols - 1)
            hidden = !approxShown;
        view->setColumnHidden(c, hidden);
        // Columns are 64 pixels wide, wider where a text needs it.
        if (!hidden) {
            view->resizeColumnToContents(c);
            view->setColumnWidth(c, std::max(ColumnWidth, view->columnWidth(c)));
        }
    }
}

void TForm1::Refresh()
{
    refreshing = true;
    RefreshGrid(SGAlfa, Table.Alfa, calcShown);
    RefreshGrid(SGX, Table.X, false);
    RefreshGrid(SGY, Table.Y, false);
    RefreshGrid(SGH, Table.H, false);
    BitBtn2->setEnabled(Table.Ready);
    // "Увязка" needs the junction means of a complete "Расчет": it stays
    // disabled after "Сброс" and after a "Расчет" that stopped.
    BitBtn3->setEnabled(Table.Computed);
    CheckBox1->setChecked(Table.TieMode);
    refreshing = false;
    if (SelRow >= Table.Alfa.RowCount())
        SelRow = -1;
    Recolour();
}

void TForm1::Recolour()
{
    // Rows of the junction of the last selected row are red; in tie mode the
    // direction grid shows the marked traverses instead.
    const bool wasRefreshing = refreshing;
    refreshing = true;
    const int rows = Table.Alfa.RowCount();
    const int junction = SelRow >= 0 && SelRow < rows ? Table.Rows[size_t(SelRow)].End : -1;
    for (QTableWidget *g : {SGAlfa, SGX, SGY, SGH})
        for (int r = 0; r < std::min(rows, g->rowCount()); ++r) {
            const bool red = (g == SGAlfa && Table.TieMode) ? Table.Marked(r)
                                                            : junction >= 0 && Table.Rows[size_t(r)].End == junction;
            const QBrush brush(red ? Qt::red : Qt::black);
            for (int c = 0; c < g->columnCount(); ++c)
                if (QTableWidgetItem *item = g->item(r, c))
                    item->setForeground(brush);
        }
    refreshing = wasRefreshing;
}

TForm1 *NetworkForm()
{
    return Form1.data();
}

void FreeNetworkForm()
{
    delete Form1.data();
}

namespace {

// The window on top of the program's windows with the focus, also when the
// user had minimised it.
void BringToFront(TForm1 *w)
{
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void MNSystemClick(TGeoForm &)
{
    if (!Form1) {
        Form1 = new TForm1(nullptr);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { FreeNetworkForm(); });
        PlaceInClientArea(Form1);
    }
    BringToFront(Form1);
    // The table is built with the window up, and a failure is reported over
    // it rather than over the main window: a message of the main window
    // gives the focus back to the (maximised) main window when it is closed,
    // which then hides this window, and the user could not reach the tie
    // mode the message asks for, nor "Сброс" or the grids. However the build
    // ended, once its message is closed the window is on top again.
    const QPointer<TForm1> w(Form1);
    plat::RunCommand([w] { w->FormShow(); }, w);
    if (w)
        BringToFront(w);
}

} // namespace geodesy
