/*
 * Wires a Qt tool window to a BuilderModel, which holds the grid, the coordinate systems and the
 * GIS commands. BuilderGridModel shows model rows 1 to RowCount-1 as view rows 0 upward, and
 * BuilderGrid turns cell moves and keys into model calls run through plat::RunCommand with the
 * window as owner. Any model change reaches the screen through GridChanged, which queues one
 * RefreshGrid. The window talks to the GIS over a DDE client. Model state is created only when the
 * constructor links, and only then freed by the destructor.
 */
#include "construction/ui/builder_window.h"

#include "construction/coord_systems.h"
#include "platform/command.h"
#include "platform/dde/client.h"
#include "platform/geo_error.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/qt_text.h"

#include <QAction>
#include <array>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace construction {

namespace {
// Fixed heights of the systems panel and the tool row. MNCoordSysClick changes the window height
// by the systems panel's height plus 2 when that panel is shown or hidden.
constexpr int kPanelSystemHeight = 50;
constexpr int kPanelButtonHeight = 28;

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}
} // namespace

// ---------------------------------------------------------------- grid model

int BuilderGridModel::rowCount(const QModelIndex &parent) const
{
    // Model row 0 is never shown, so RowCount 5 gives four view rows. A RowCount of 0 or 1 gives
    // an empty grid rather than a negative count. A valid parent has no rows because the table is
    // flat.
    return parent.isValid() ? 0 : std::max(model_.RowCount - 1, 0);
}

int BuilderGridModel::columnCount(const QModelIndex &parent) const
{
    // Column 0 never becomes editable and keeps the window font. Columns 1 and 2 use Courier and
    // are editable while the model is editing.
    return parent.isValid() ? 0 : 3;
}

QVariant BuilderGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // View row r shows model row r+1.
    if (role == Qt::DisplayRole)
        return Text(model_.CellText(index.row() + 1, index.column()));
    // Every cell's edit value is the model's single EditText buffer, not that cell's own text. An
    // editor therefore opens with whatever the model has staged.
    if (role == Qt::EditRole)
        return Text(model_.EditText);
    if (role == Qt::FontRole && index.column() > 0)
        return QFont(QStringLiteral("Courier New"));
    return {};
}

QVariant BuilderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return Text(model_.HeaderText(section));
}

Qt::ItemFlags BuilderGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() > 0 && model_.Editing)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BuilderGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    // The editor's text; the model takes it over when the cell is left.
    model_.EditText = value.toString().toStdString();
    // No dataChanged is emitted. The cells are redrawn when RefreshGrid resets the whole model.
    return true;
}

// An empty reset tells the view that every row and cell may have changed. The view loses its
// selection and current index, which is why RefreshGrid saves and restores them.
void BuilderGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- grid view

namespace {
// The cell editor: every change of its text is the model's EditText at once,
// so a command started while a cell is being edited sees what was typed.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(BuilderModel &model, QObject *parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        BuilderModel *m = &model_;
        // The editor is the connection's context, so the connection ends with the editor.
        // textEdited fires only for typing, not for the setText in setEditorData, so the model's
        // own text is never echoed back into it.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [m](const QString &t) { m->EditText = t.toStdString(); });
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &) const override
    {
        static_cast<QLineEdit *>(editor)->setText(QString::fromStdString(model_.EditText));
    }

private:
    BuilderModel &model_;
};
} // namespace

BuilderGrid::BuilderGrid(TBuilder &owner, BuilderModel &model, QWidget *parent)
    : QTableView(parent), owner_(owner), model_(model)
{
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setItemDelegate(new CellDelegate(model_, this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Any click or key may open an editor. flags still limit this to columns 1 and 2 while the
    // model is editing.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Tab moves focus out of the grid instead of from cell to cell.
    setTabKeyNavigation(false);
}

// Moves the view's current cell to model row Row and column Col, and opens the editor if the model
// is editing. syncing_ stops currentChanged from turning this setCurrentIndex into another MoveTo.
// A Row of 0 or past the last row gives an invalid index, and nothing happens.
void BuilderGrid::Sync()
{
    if (syncing_ || !model())
        return;
    syncing_ = true;
    const QModelIndex idx = model()->index(model_.Row - 1, model_.Col);
    if (idx.isValid() && currentIndex() != idx)
        setCurrentIndex(idx);
    if (idx.isValid() && model_.Editing && state() != QAbstractItemView::EditingState)
        edit(idx);
    syncing_ = false;
}

void BuilderGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    const int row = current.row() + 1;
    // The model's cursor never rests in column 0. A click on view row 2, column 0 becomes
    // MoveTo(3, 1).
    const int col = std::max(current.column(), 1);
    // A move to where the model already is would re-run the command for nothing.
    if (row == model_.Row && col == model_.Col)
        return;
    plat::RunCommand([&] { model_.MoveTo(row, col); }, &owner_);
    // A refused move puts the cursor back.
    QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
}

bool BuilderGrid::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    // Only these four modifiers are compared. Any combination not listed falls through to the
    // final branch.
    const Qt::KeyboardModifiers m = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    bool handled = true;
    bool ran = plat::RunCommand([&] {
        if (m == Qt::ControlModifier && key == Qt::Key_A) {
            // Ctrl+A selects model rows 1 to RowCount-1 in both value columns, then puts the
            // cursor on the last row, column 2.
            ApplySelection(1, 1, model_.RowCount - 1, 2);
            model_.MoveTo(model_.RowCount - 1, 2);
        } else if (m == Qt::ControlModifier && key == Qt::Key_C) {
            owner_.CopySelection();
        } else if (m == Qt::ControlModifier && key == Qt::Key_V) {
            owner_.PasteClipboard();
        } else if (m == Qt::ControlModifier && key == Qt::Key_Insert) {
            model_.KeyCtrlInsert();
        } else if (m == Qt::AltModifier && key == Qt::Key_Insert) {
            model_.KeySectionBreak();
        } else if (m == Qt::ControlModifier && key == Qt::Key_Delete) {
            model_.KeyCtrlDelete();
        } else if (m == Qt::NoModifier && key == Qt::Key_Down && model_.Row == model_.RowCount - 1) {
            model_.KeyDownInLastRow();
        } else if (m == Qt::NoModifier && key == Qt::Key_Escape) {
            model_.KeyEscape();
        } else if ((m == Qt::NoModifier || m == Qt::KeypadModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            model_.KeyEnter();
        } else {
            handled = false;
        }
    }, &owner_);
    // handled starts true, and only the final branch clears it. A handled key closes any open
    // editor and later re-syncs the cursor with the model.
    if (ran || handled) {
        if (handled) {
            CloseEditor();
            QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
        }
    }
    // False lets QTableView or the cell editor treat the key as usual.
    return handled;
}

void BuilderGrid::ApplySelection(int top, int left, int bottom, int right)
{
    // Arguments are model rows and view columns. bottom < top does nothing; for example, Ctrl+A
    // with RowCount 1 asks for rows 1 to 0.
    if (!model() || bottom < top)
        return;
    QItemSelection sel(model()->index(top - 1, left), model()->index(bottom - 1, right));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void BuilderGrid::CloseEditor()
{
    // NoHint closes the editor without moving on. The typed text is already in EditText through
    // the delegate.
    if (state() == QAbstractItemView::EditingState)
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void BuilderGrid::keyPressEvent(QKeyEvent *event)
{
    if (HandleKey(event->key(), event->modifiers()))
        return;
    QTableView::keyPressEvent(event);
}

void BuilderGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The GIS is asked to show its last cosmetic object before the usual double-click handling,
    // which may open an editor.
    owner_.Send("ShowLastCosmeticObj");
    QTableView::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------- window

TBuilder::TBuilder(QWidget *parent, bool connect) : QWidget(parent, Qt::Tool), model_(this)
{
    setWindowTitle(QStringLiteral("Землар"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Closing deletes the window, so closing runs the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    DdeMapInfo = new plat::dde::DdeClient(this);
    BuildControls();
    BuildMenu();
    // Filters go on every widget built so far. Widgets added later are caught by childEvent and by
    // ChildAdded in eventFilter.
    WatchKeys(this);

    linked_ = false;
    // The window links only when a connection is asked for and the DDE connection succeeds.
    if (connect && DdeMapInfo->Connect(QStringLiteral("MapInfo"), QStringLiteral("Zemlar.mbx")))
        linked_ = true;
    // An unlinked window returns here without model state, a grid refresh, Step, RasterMode or a
    // size.
    if (!linked_)
        return;
    model_.ClauseList.clear();
    model_.CreateState();
    RefreshGrid();
    DGxy->setFocus();
    // Step is sent to the GIS by FormShow.
    Step = 4;
    RasterMode = 1;
    resize(230, 330);
}

TBuilder::~TBuilder()
{
    // Only a linked window created model state, so only it frees the state and tells the GIS to
    // close.
    if (!linked_)
        return;
    model_.ClauseList.clear();
    model_.ZoneNames.clear();
    model_.FreeState();
    Send("CloseGeo");
}

void TBuilder::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    PNSystem = new QWidget(this);
    PNSystem->setObjectName(QStringLiteral("PNSystem"));
    auto *sys = new QVBoxLayout(PNSystem);
    sys->setContentsMargins(1, 1, 1, 1);
    CBSource = new QComboBox(PNSystem);
    CBSource->setToolTip(QStringLiteral("Система координат источника"));
    CBDest = new QComboBox(PNSystem);
    CBDest->setToolTip(QStringLiteral("Система координат Землара"));
    // Both lists take the same captions in the same order. A list index is therefore the system
    // number that SystemsChanged passes in as Source or Dest.
    for (int i = 0; i < kCoordSystemCount; ++i) {
        CBSource->addItem(QString::fromUtf8(CoordSystemCaption(i)));
        CBDest->addItem(QString::fromUtf8(CoordSystemCaption(i)));
    }
    // Neither list shows a choice until SystemsChanged sets one.
    CBSource->setCurrentIndex(-1);
    CBDest->setCurrentIndex(-1);
    sys->addWidget(CBSource);
    sys->addWidget(CBDest);
    PNSystem->setFixedHeight(kPanelSystemHeight);
    root->addWidget(PNSystem);

    PNDGxy = new QWidget(this);
    auto *gridBox = new QVBoxLayout(PNDGxy);
    gridBox->setContentsMargins(0, 0, 0, 0);
    DGxy = new BuilderGrid(*this, model_, PNDGxy);
    // GridChanged does nothing until gridModel_ exists.
    gridModel_ = new BuilderGridModel(model_, this);
    DGxy->setModel(gridModel_);
    DGxy->setColumnWidth(0, 37);
    DGxy->setColumnWidth(1, 84);
    DGxy->setColumnWidth(2, 87);
    gridBox->addWidget(DGxy);
    PNDGxy->setContextMenuPolicy(Qt::CustomContextMenu);
    DGxy->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(PNDGxy, 1);

    // A child of the grid panel. ShowZoneList lays it over the grid.
    LBGauss = new QListWidget(PNDGxy);
    LBGauss->hide();

    PNMashtab = new QWidget(PNDGxy);
    LBoxMashtab = new QListWidget(PNMashtab);
    for (const char *s : {"1000000", "500000", "200000", "100000", "50000", "25000", "10000", "5000", "2000", "1000", "500"})
        LBoxMashtab->addItem(QString::fromLatin1(s));
    PNMashtab->hide();

    PNClone = new QWidget(PNDGxy);
    {
        auto *l = new QVBoxLayout(PNClone);
        l->addWidget(new QLabel(QStringLiteral("Расстояние (м)"), PNClone));
        EDPosition = new QLineEdit(QStringLiteral("10"), PNClone);
        l->addWidget(EDPosition);
        auto *place = new QGroupBox(QStringLiteral("Положение"), PNClone);
        auto *pl = new QVBoxLayout(place);
        auto *right = new QRadioButton(QStringLiteral("Справа"), place);
        right->setChecked(true);
        pl->addWidget(right);
        pl->addWidget(new QRadioButton(QStringLiteral("Слева"), place));
        l->addWidget(place);
        auto *dir = new QGroupBox(QStringLiteral("Направление"), PNClone);
        auto *dl = new QVBoxLayout(dir);
        auto *fwd = new QRadioButton(QStringLiteral("вперед"), dir);
        fwd->setChecked(true);
        dl->addWidget(fwd);
        dl->addWidget(new QRadioButton(QStringLiteral("назад"), dir));
        l->addWidget(dir);
    }
    PNClone->hide();

    PNParam = new QWidget(PNDGxy);
    {
        auto *l = new QVBoxLayout(PNParam);
        auto *g = new QGroupBox(QStringLiteral("Параметры"), PNParam);
        auto *gl = new QVBoxLayout(g);
        CBPeresec = new QCheckBox(QStringLiteral("Добавлять узлы"), g);
        CBFix = new QCheckBox(QStringLiteral("Искать везде"), g);
        CBChange = new QCheckBox(QStringLiteral("Изменять объекты"), g);
        CBChange->setChecked(true);
        CBPlace = new QCheckBox(QStringLiteral("Объект справа"), g);
        CBPlace->setChecked(true);
        for (QCheckBox *c : {CBPeresec, CBFix, CBChange, CBPlace})
            gl->addWidget(c);
        l->addWidget(g);
    }
    PNParam->hide();

    PNDecimal = new QWidget(PNDGxy);
    {
        auto *l = new QVBoxLayout(PNDecimal);
        auto *lbx = new QLabel(QStringLiteral("X"), PNDecimal);
        auto *lby = new QLabel(QStringLiteral("Y"), PNDecimal);
        auto *dec = new QLineEdit(PNDecimal);
        dec->setMaxLength(6);
        auto *edx = new QLineEdit(PNDecimal);
        edx->setToolTip(QStringLiteral("Изменить значение по  X"));
        auto *edy = new QLineEdit(PNDecimal);
        edy->setToolTip(QStringLiteral("Изменить значение по  Y"));
        auto *xy = new QCheckBox(QStringLiteral("Поменять X Y"), PNDecimal);
        auto *bounds = new QCheckBox(QStringLiteral("Изменять размер"), PNDecimal);
        // None of these widgets is kept in a member, and all of them start hidden.
        for (QWidget *w : std::initializer_list<QWidget *>{lbx, lby, dec, edx, edy, xy, bounds}) {
            l->addWidget(w);
            w->hide();
        }
    }
    PNDecimal->hide();

    PNBissectrisa = new QWidget(PNDGxy);
    {
        auto *l = new QVBoxLayout(PNBissectrisa);
        l->addWidget(new QLabel(QStringLiteral("Угол"), PNBissectrisa));
        l->addWidget(new QLineEdit(PNBissectrisa));
        l->addWidget(new QLabel(QStringLiteral("Разделить на"), PNBissectrisa));
        l->addWidget(new QLineEdit(QStringLiteral("2"), PNBissectrisa));
    }
    PNBissectrisa->hide();

    PNButton = new QWidget(this);
    auto *row = new QHBoxLayout(PNButton);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    // Pointers to the button members, so that the loop fills SpeedButton1 to SpeedButton5 in
    // order.
    QToolButton **buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4, &SpeedButton5};
    const char *hints[] = {"Переслать в MapInfo", "Взять из MapInfo", "Откат", "Новый объект", "Начать дигитализацию"};
    const char *glyphs[] = {"→", "←", "↶", "□", "✎"};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(PNButton);
        b->setText(QString::fromUtf8(glyphs[i]));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setAutoRaise(true);
        *buttons[i] = b;
        row->addWidget(b);
    }
    EDUgol = new QLineEdit(PNButton);
    EDUgol->setToolTip(QStringLiteral("Угол для расчета ПГЗ"));
    EDLine = new QLineEdit(PNButton);
    EDLine->setToolTip(QStringLiteral("Линия для расчета ПГЗ"));
    row->addWidget(EDUgol);
    row->addWidget(EDLine);
    PNButton->setFixedHeight(kPanelButtonHeight);
    root->addWidget(PNButton);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { plat::RunCommand([this] { SpeedButton1Click(); }, this); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { plat::RunCommand([this] { SpeedButton2Click(); }, this); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { plat::RunCommand([this] { SpeedButton3Click(); }, this); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { plat::RunCommand([this] { SpeedButton4Click(); }, this); });

    // Leaving an entry field turns every "," into ".".
    for (QLineEdit *e : {EDUgol, EDLine})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(e->text().replace(',', '.')); });

    // activated fires only on a user's pick, not on the setCurrentIndex in SystemsChanged. Syncing
    // the lists therefore never re-enters SourceChange or DestChange.
    connect(CBSource, &QComboBox::activated, this, [this](int i) {
        plat::RunCommand([&] { model_.SourceChange(i, true); }, this);
    });
    connect(CBDest, &QComboBox::activated, this, [this](int i) {
        // The destination selected on entering the list comes back when the
        // zone list is left without a pick.
        LBGauss->setProperty("Tag", destTag_);
        plat::RunCommand([&] { model_.DestChange(i, true); }, this);
    });
    // The window's filter on CBDest records Dest on FocusIn.
    CBDest->installEventFilter(this);
    connect(LBGauss, &QListWidget::itemDoubleClicked, this, [this] { plat::RunCommand([this] { PickZone(); }, this); });
}

void TBuilder::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    struct Item {
        const char *name;
        const char *caption;
    };
    const Item items[] = {
        {"MNBuild", "Построение"},
        {"MNRevers", "Реверс координат"},
        {"MNReplaceXY", "Поменять местами X Y"},
        {"MNRectangle", "Прямоугольник"},
        {"MNClone", "Построить параллельно линии"},
        {"MNCloneTo", "Построить вокруг оси"},
        {"MNOtvod", "Построить полосу отвода"},
        {"MNLZas", "Линейная засечка"},
        {"MNProject", "Построить участки"},
        {"MNCyrcle", "Построить окружность"},
        {"MNSetka", "Построить сетку"},
        {"MNTransfo", "Трансформация объектов"},
        {"CheckBounds", "Корректировать Bounds"},
        {"MNTrap", "Трапеция 42 г"},
        {"MNText", "Импорт из текста по шаблону"},
        {"MNExport", "Экспорт в текст"},
        {"MNStep", "Смещение"},
        {"MNCoordSys", "Система кординат"},
        {"MNGrad", "Градусы,минуты,секунды"},
        {"MNParam", "Параметры построения"},
        {"MNPapamRecalc", "Параметры перевычисления"},
        {"N1", "-"},
        {"MNChange", "Изменить координаты"},
        {"MNRecalc", "Перевычисление по ключю"},
    };
    for (const Item &it : items) {
        // The "N1" entry becomes a separator. Every entry, separator included, is stored by name
        // so MenuItem can find it.
        QAction *a = std::string_view(it.name) == "N1" ? PopupMenu1->addSeparator()
                                                       : PopupMenu1->addAction(QString::fromUtf8(it.caption));
        a->setObjectName(QString::fromLatin1(it.name));
        items_.emplace_back(it.name, a);
    }
    MenuItem("MNReplaceXY")->setToolTip(QStringLiteral("Сменить местами координаты"));
    // Checkable items are already toggled when their triggered handler runs.
    for (const char *n : {"MNBuild", "MNCoordSys", "MNGrad"})
        MenuItem(n)->setCheckable(true);
    // PopupMenu1Popup and SystemsChanged later set this item from TrapEnabled.
    MenuItem("MNTrap")->setEnabled(false);

    // Each connected item runs its action as a command owned by the window.
    auto on = [this](const char *name, std::function<void()> fn) {
        connect(MenuItem(name), &QAction::triggered, this, [this, fn] { plat::RunCommand(fn, this); });
    };
    on("MNRevers", [this] { model_.Reverse(); });
    on("MNReplaceXY", [this] { model_.SwapXY(); });
    on("CheckBounds", [this] { Send("CheckBounds"); });
    on("MNExport", [this] { MNExportClick(); });
    on("MNCoordSys", [this] { MNCoordSysClick(); });
    on("MNGrad", [this] { model_.ToggleGrad(); });

    // Item states are worked out again every time the menu is about to show.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // Both the grid panel and the grid open the menu at the click point, mapped to screen
    // coordinates.
    auto popup = [this](QWidget *w) {
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { PopupMenu1->popup(w->mapToGlobal(pos)); });
    };
    popup(PNDGxy);
    popup(DGxy);
}

// A linear search by name that returns nullptr for an unknown name. Most callers here use the
// result without checking it, so their names must appear in the BuildMenu table.
QAction *TBuilder::MenuItem(const char *name) const
{
    for (const auto &[n, a] : items_)
        if (std::string_view(n) == name)
            return a;
    return nullptr;
}

void TBuilder::PopupMenu1Popup()
{
    // With one node, only MNProject among these items is enabled. Two nodes add the line items,
    // and MNRectangle needs three.
    const int nodes = model_.NodeCount();
    for (const char *n : {"MNRevers", "MNClone", "MNCloneTo", "MNOtvod", "MNLZas"})
        MenuItem(n)->setEnabled(nodes >= 2);
    MenuItem("MNRectangle")->setEnabled(nodes >= 3);
    MenuItem("MNProject")->setEnabled(nodes >= 1);
    // Transformation needs more than one slot. Degrees, minutes and seconds apply only when the
    // destination is latitude and longitude.
    MenuItem("MNTransfo")->setEnabled(model_.SlotCount() > 1);
    MenuItem("MNGrad")->setEnabled(model_.Dest == csLatLong);
    MenuItem("MNTrap")->setEnabled(model_.TrapEnabled);
}

void TBuilder::FormShow()
{
    HelpParent = plat::help::GetHelpParent();
    // MapInfoDir must be set before the window is shown, because the zone list is loaded from it
    // before the first fetch.
    model_.MapInfoDir = MapInfoDir.toStdString();
    model_.LoadZoneList();
    SpeedButton2Click();
    QString step = QString::number(Step);
    // Step is right-aligned in six characters. Step 4 sends "Step" followed by five spaces and
    // "4". Seven or more digits get no padding.
    Send("Step" + std::string(size_t(std::max(0, 6 - int(step.size()))), ' ') + step.toStdString());
    show();
}

void TBuilder::SpeedButton1Click()
{
    // The tool-button handlers only forward to the model. The button connections wrap them in
    // RunCommand, and FormShow calls SpeedButton2Click directly.
    model_.SendObject();
}

void TBuilder::SpeedButton2Click()
{
    model_.Fetch();
}

void TBuilder::SpeedButton3Click()
{
    model_.Undo();
}

void TBuilder::SpeedButton4Click()
{
    model_.NewObject();
}

void TBuilder::MNCoordSysClick()
{
    QAction *item = MenuItem("MNCoordSys");
    const bool checked = item->isChecked();
    // The item was toggled by the trigger already.
    PNSystem->setVisible(!checked);
    // With the fixed panel height of 50, the window height changes by 52.
    const int delta = PNSystem->height() + 2;
    resize(width(), height() + (checked ? delta : -delta));
    FormResize();
}

void TBuilder::MNExportClick()
{
    // A cancelled dialog gives an empty name, and nothing is written.
    const QString name = QFileDialog::getSaveFileName(this, QString(), QStringLiteral("*.TXT"),
                                                      QStringLiteral("текст (*.TXT);;все файлы(*.*) (*)"));
    if (name.isEmpty())
        return;
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit leaves any existing file as it was and throws with the file's name.
    QSaveFile f(name);
    const std::string text = model_.ExportText();
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.commit())
        plat::ThrowInOut(name.toStdString());
}

void TBuilder::CopySelection()
{
    const QModelIndexList sel = DGxy->selectionModel()->selectedIndexes();
    // Nothing is copied when one cell or none is selected.
    if (sel.size() <= 1)
        return;
    // Only the span of selected rows counts; columns are ignored. View rows 0 to 2 are copied as
    // model rows 1 to 3.
    int top = INT_MAX, bottom = -1;
    for (const QModelIndex &i : sel) {
        top = std::min(top, i.row() + 1);
        bottom = std::max(bottom, i.row() + 1);
    }
    QApplication::clipboard()->setText(Text(model_.CopyText(top, bottom)));
    // After copying, the selection collapses to model row 1, column 1.
    DGxy->ApplySelection(1, 1, 1, 1);
}

void TBuilder::PasteClipboard()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // When run under RunCommand, the error is the command's failure.
    if (!mime || !mime->hasText())
        throw plat::GeoError("Буфер пуст");
    model_.Paste(QApplication::clipboard()->text().toStdString());
}

void TBuilder::PickZone()
{
    // The row is read before the list hides. Tag is then overwritten with the current Dest, so the
    // value saved on entering CBDest no longer counts as one to return to.
    const int sel = LBGauss->currentRow();
    LBGauss->setProperty("Tag", model_.Dest);
    LBGauss->hide();
    model_.PickZone(sel);
}

void TBuilder::LeaveZoneList()
{
    const QVariant tag = LBGauss->property("Tag");
    LBGauss->hide();
    // An unset Tag, or one equal to Dest, leaves everything as it is. Otherwise Dest goes back to
    // the saved system, and the lists and grid are refreshed.
    if (tag.isValid() && tag.toInt() != model_.Dest) {
        model_.Dest = tag.toInt();
        SystemsChanged();
        GridChanged();
    }
}

void TBuilder::Send(const std::string &command)
{
    // An unlinked window's commands go nowhere.
    if (!DdeMapInfo || !DdeMapInfo->IsConnected())
        return;
    // A command the code page cannot carry is not sent.
    plat::RunSilently([&] { DdeMapInfo->Execute(QString::fromStdString(command)); });
}

void TBuilder::GridChanged()
{
    // The model changes in the middle of the view's own handlers (a cell left,
    // a key): the grid is shown anew once they have returned.
    if (!gridModel_ || refreshPending_)
        return;
    // The flag merges any number of changes into one refresh on a later pass of the event loop.
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { RefreshGrid(); }, Qt::QueuedConnection);
}

void TBuilder::RefreshGrid()
{
    // Cleared first, so a change made during the refresh queues another one.
    refreshPending_ = false;
    DGxy->CloseEditor();
    // The selection is the user's and outlives the refresh.
    std::vector<std::array<int, 4>> ranges;
    for (const QItemSelectionRange &r : DGxy->selectionModel()->selection())
        ranges.push_back({r.top() + 1, r.left(), r.bottom() + 1, r.right()});
    gridModel_->Reset();
    DGxy->Sync();
    const int last = model_.RowCount - 1;
    // Ranges that start past the last row are dropped, and the others are clipped. Model rows 3 to
    // 5 with RowCount now 5 are restored as rows 3 to 4.
    for (const auto &r : ranges)
        if (r[0] <= last)
            DGxy->selectionModel()->select(
                QItemSelection(gridModel_->index(r[0] - 1, r[1]), gridModel_->index(std::min(r[2], last) - 1, r[3])),
                QItemSelectionModel::Select);
}

void TBuilder::SendAndProcess(const std::string &command)
{
    if (!DdeMapInfo || !DdeMapInfo->IsConnected())
        return;
    // The GIS answers through the exports; they run while this waits.
    plat::RunSilently([&] { DdeMapInfo->ExecuteAndWait(QString::fromStdString(command)); });
}

void TBuilder::FocusGrid()
{
    // Focus is not taken from an open zone list.
    if (!LBGauss->isVisible())
        DGxy->setFocus();
}

void TBuilder::ShowZoneList()
{
    LBGauss->clear();
    for (const std::string &z : model_.ZoneNames)
        LBGauss->addItem(Text(z));
    // The list covers the grid and is 2 pixels taller. The current row is ZoneSel, or the first
    // row when ZoneSel is negative.
    LBGauss->setGeometry(DGxy->geometry().adjusted(0, 0, 0, 2));
    LBGauss->setCurrentRow(std::max(model_.ZoneSel, 0));
    LBGauss->show();
    LBGauss->raise();
    LBGauss->setFocus();
}

void TBuilder::SystemsChanged()
{
    // setCurrentIndex does not emit activated, so the model is not called again. A value of -1
    // clears the list.
    CBSource->setCurrentIndex(model_.Source);
    CBDest->setCurrentIndex(model_.Dest);
    if (QAction *g = MenuItem("MNGrad"))
        g->setChecked(model_.Grad);
    if (QAction *t = MenuItem("MNTrap"))
        t->setEnabled(model_.TrapEnabled);
}

void TBuilder::ClearClipboard()
{
    QApplication::clipboard()->clear();
}

QString TBuilder::CheckValueText()
{
    // Up to 15 significant digits, in general format.
    return QString::number(CheckValue(), 'g', 15);
}

void TBuilder::WatchKeys(QObject *object)
{
    // Recurses through widget children, so WindowKey sees keys from anywhere in the window.
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            WatchKeys(child);
}

void TBuilder::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Covers the window's direct children added later. Deeper children come through ChildAdded in
    // eventFilter.
    if (event->added() && event->child()->isWidgetType())
        WatchKeys(event->child());
}

bool TBuilder::WindowKey(QKeyEvent *key)
{
    // Z, with any modifiers, runs CyrcleObj and is swallowed. B shows the check value but returns
    // false, so the key still reaches its widget.
    if (key->key() == Qt::Key_Z) {
        plat::RunCommand([this] { model_.CyrcleObj(); }, this);
        return true;
    }
    if (key->key() == Qt::Key_B)
        plat::ShowMessage(CheckValueText(), this);
    return false;
}

bool TBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto *ce = static_cast<QChildEvent *>(event);
        if (ce->child()->isWidgetType())
            WatchKeys(ce->child());
        return false;
    }
    // Accepting the shortcut override keeps Z from firing a shortcut, so it arrives as a KeyPress
    // that WindowKey handles.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Z) {
            event->accept();
            return false;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == CBDest)
        destTag_ = model_.Dest;
    // Queued so that the list is left only after the focus change has finished.
    if (event->type() == QEvent::FocusOut && watched == LBGauss && LBGauss->isVisible())
        QMetaObject::invokeMethod(this, [this] { LeaveZoneList(); }, Qt::QueuedConnection);
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    if (WindowKey(k))
        return true;
    // Tab moves only between the two entry fields, in both directions.
    if (watched == EDUgol && k->key() == Qt::Key_Tab) {
        EDLine->setFocus();
        return true;
    }
    if (watched == EDLine && k->key() == Qt::Key_Tab) {
        EDUgol->setFocus();
        return true;
    }
    if (watched == LBGauss) {
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            plat::RunCommand([this] { PickZone(); }, this);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            LeaveZoneList();
            return true;
        }
    }
    // The grid's cell editor: the grid's keys reach the grid.
    if (auto *w = qobject_cast<QWidget *>(watched); w && w != DGxy && DGxy->isAncestorOf(w)) {
        const int key = k->key();
        const auto m = k->modifiers();
        // The grid's keys are Ctrl or Alt combinations, Enter, Escape, and Down on the last row.
        // Every other key stays with the editor.
        const bool gridKey = (m & (Qt::ControlModifier | Qt::AltModifier)) || key == Qt::Key_Return ||
                             key == Qt::Key_Enter || key == Qt::Key_Escape ||
                             (key == Qt::Key_Down && model_.Row == model_.RowCount - 1);
        if (gridKey && DGxy->HandleKey(key, m))
            return true;
    }
    return false;
}

void TBuilder::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    try {
        if (isActiveWindow()) {
            // Zero-filled so that the strings end even when nothing is written. 261 is passed as
            // the capacity of each buffer.
            char file[261] = {}, topic[261] = {};
            plat::help::GetHelpFile(file, topic, 261);
            SavedHelpFile = QString::fromStdString(file);
            SavedHelpTopic = QString::fromStdString(topic);
            // While the window is active, its own help document replaces the one the application
            // had.
            plat::help::SetHelpFile(HelpDoc.toStdString(), std::string());
        } else {
            // On deactivation, the saved help parent, file and topic are put back.
            plat::help::SetHelpParent(HelpParent);
            plat::help::SetHelpFile(SavedHelpFile.toStdString(), SavedHelpTopic.toStdString());
        }
    } catch (...) {
        // The help swap never stops the window.
    }
}

void TBuilder::FormResize()
{
    // The layout gives the grid panel the room left by the tool row and the
    // systems panel; the lists follow the panel's width.
    CBSource->setFixedWidth(std::max(PNSystem->width() - 2, 10));
    CBDest->setFixedWidth(std::max(PNSystem->width() - 2, 10));
}

void TBuilder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TBuilder::closeEvent(QCloseEvent *event)
{
    // Every close is accepted. With WA_DeleteOnClose this deletes the window, and the destructor
    // frees state and closes the GIS side when linked.
    event->accept();
}

} // namespace construction
