/*
 * Builds the point-construction window, adapts the point grid to its table view, and lays out,
 * captions and routes input for the window's panels. PointGridSource maps the view's zero-based
 * cells onto PointGrid's cells, where row 0 holds the column headings and column 0 the row labels.
 * It sends selections and grid keys back to TBuilder, which refreshes the view after each change.
 * A static command table drives both the creation of the bottom buttons and menu items and their
 * wiring. Focus changes set the caption by panel. An event filter watches the zone list's
 * drop-down, whose closing Qt does not report.
 */
#include "standalone/builder_form.h"

#include "survey/ui/radio_group.h"
#include "standalone/object_area.h"
#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "standalone/core/link/program_link.h"
#include "standalone/core/program_numbers.h"
#include "survey/geo_object.h"
#include "survey/old_formats.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zemlar_program {

namespace {

// Where a command's control stands (ProgramCommand::place).
enum ProgramPlace : int {
    kPanel,     // a button of a panel, made with the panel
    kButtonRow, // a button of the row at the bottom
    kMenu,      // an item of the menu (PopupMenu1)
};

// Bits for ProgramCommand::flags; BuildMenu makes a menu item checkable when kCheckable is set.
enum ProgramFlag : unsigned {
    kCheckable = 1,
};

// These heights fix the panels' heights and are also subtracted in FormResize, so both uses change
// together.
constexpr int kSystemHeight = 47;
constexpr int kGridHeight = 106;
constexpr int kInputHeight = 28;
constexpr int kButtonHeight = 28;

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

using plat::Named;

// The cells' coordinate texts in the grid's font.
QFont CellFont()
{
    return QFont(QStringLiteral("Courier New"));
}

// Whether `widget` lies inside `panel`.
bool Inside(const QWidget *widget, const QWidget *panel)
{
    // Walks up the parent chain; a null `widget` skips the loop and gives false, which
    // FocusChanged relies on when focus comes from or goes to no widget.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == panel)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- grid

QString PointGridSource::CellText(int col, int row) const
{
    // Grid row 0 and column 0 hold headings and labels, so view cell (0, 0) reads grid cell (1,
    // 1).
    return Text(grid_.Cell(col + 1, row + 1));
}

QString PointGridSource::Heading(Qt::Orientation orientation, int section) const
{
    // Column headings come from grid row 0, e.g. section 1 reads Cell(2, 0); row headings are the
    // grid's labels.
    if (orientation == Qt::Horizontal)
        return Text(grid_.Cell(section + 1, 0));
    return Text(grid_.Label(section + 1));
}

QVariant PointGridSource::CellData(int, int, int role) const
{
    // Only the font role is answered, so every cell uses the same fixed-pitch font and other roles
    // fall back to the view's defaults.
    return role == Qt::FontRole ? QVariant(CellFont()) : QVariant();
}

QString PointGridSource::GetEditText(int col, int row)
{
    return CellText(col, row);
}

void PointGridSource::SetEditText(const QString &text, int col, int row)
{
    // The label is taken before the edit because the edit may relabel the row; the vertical
    // headings are repainted only when it did.
    const std::string before = grid_.Label(row + 1);
    grid_.SetEditText(col + 1, row + 1, text.toStdString());
    if (view_ && grid_.Label(row + 1) != before)
        view_->HeadingsChanged(Qt::Vertical);
}

void PointGridSource::CellSelected(int col, int row, int /*fromRow*/)
{
    // The view's zero-based cell goes to the owner one-based, through the command wrapper.
    plat::RunCommand([&] { owner_.SelectCell(col + 1, row + 1); }, &owner_);
}

bool PointGridSource::Cursor(int &col, int &row) const
{
    // Converts the grid's one-based cursor back to the view's zero-based one; a cursor is always
    // reported.
    col = grid_.Col - 1;
    row = grid_.Row - 1;
    return true;
}

bool PointGridSource::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    // Only these four modifiers count, so e.g. the keypad flag does not stop Ctrl+Insert from
    // matching.
    const Qt::KeyboardModifiers m = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    // Each key picks one action, and every action then takes the same path below.
    std::function<void()> action;
    if (key == Qt::Key_Insert && m == Qt::AltModifier)
        action = [this] { grid_.MarkSecondPart(); };
    else if (key == Qt::Key_Insert && m == Qt::ControlModifier)
        action = [this] { grid_.InsertRow(grid_.Row); };
    else if (key == Qt::Key_Delete && m == Qt::ControlModifier)
        action = [this] { grid_.DeleteRow(grid_.Row); };
    else if (key == Qt::Key_Escape)
        action = [this] { grid_.RestoreCell(); };
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        action = [this] { grid_.Enter(); };
    else if (key == Qt::Key_Down && grid_.Row == grid_.RowCount() - 1)
        action = [this] { grid_.InsertRow(grid_.RowCount()); };
    // Keys not listed go back to the view for its own handling.
    if (!action)
        return false;
    plat::RunCommand(action, &owner_);
    // The row set or the cell text may have changed, so the editor is closed and the whole view
    // reset.
    view_->CloseEditor();
    owner_.RefreshGrid();
    return true;
}

namespace {
// Paints the heading of the label column into the grid's corner.
class CornerHeading : public QObject {
public:
    // The grid is held by reference; the filter's parent is the grid view, which owns and deletes
    // it.
    CornerHeading(PointGrid &grid, QObject *parent) : QObject(parent), grid_(grid) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only painting is replaced; every other event reaches the corner button unchanged.
        if (event->type() != QEvent::Paint)
            return false;
        auto *corner = static_cast<QWidget *>(watched);
        QPainter painter(corner);
        // The corner button is disabled (it selects nothing); its heading is
        // drawn in the active colours like the other headings.
        const QPalette &pal = corner->palette();
        painter.fillRect(corner->rect(), pal.brush(QPalette::Active, QPalette::Button));
        painter.setPen(pal.color(QPalette::Active, QPalette::Dark));
        painter.drawRect(corner->rect().adjusted(0, 0, -1, -1));
        painter.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
        // The text is grid cell (0, 0), the label column's heading, inset 2 pixels from the left.
        painter.drawText(corner->rect().adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Text(grid_.Cell(0, 0)));
        // Returning true stops the button from painting over this heading.
        return true;
    }

private:
    PointGrid &grid_;
};
} // namespace

// ---------------------------------------------------------------- window

// The window's commands: the clone panel's button, the test batch button,
// the button row, then the menu's items in their order ("-" a separator).
// The menu's check marks belong to their handlers: Qt's own toggle is undone first.
std::span<const ProgramCommand> TBuilder::Commands()
{
    using plat::Call;
    // Row order matters: BuildButtonPanel adds the bottom buttons left to right in this order, and
    // BuildMenu adds the menu items in this order.
    static const ProgramCommand rows[] = {
        // The panel's own button closes the dialog it is shown in, as its "Ok" does.
        {"PNCloneOk", "PNCloneOk", "", nullptr,
         [](TBuilder &w) {
             // Nothing happens when the panel is not inside a dialog.
             if (auto *dialog = qobject_cast<QDialog *>(w.PNClone->window()))
                 dialog->accept();
         },
         kPanel},
        {"SpeedButton1", "", "", nullptr, Call<&TBuilder::SpeedButton1Click>, kPanel},
        {"Button1", "&Экспорт", "Замена или добавление объектов в MapInfo", nullptr, Call<&TBuilder::Button1Click>,
         kButtonRow},
        {"Button4", "&Импорт", "Получить данные из MapInfo", nullptr, Call<&TBuilder::Button4Click>, kButtonRow},
        {"Button2", "&Новый", "Начать новый объект", nullptr, Call<&TBuilder::Button2Click>, kButtonRow},
        {"Button3", "&Закрыть", "Завершение работы программы", nullptr, Call<&TBuilder::Button3Click>, kButtonRow},
        {"MNBuild", "Построение", "", nullptr,
         [](TBuilder &w) {
             // MNBuildClick inverts the mark itself, so one click flips it exactly once.
             plat::KeepTick(w.MNBuild);
             w.MNBuildClick();
         },
         kMenu, kCheckable},
        {"MNRevers", "Реверс координат", "", nullptr, Call<&TBuilder::MNReversClick>, kMenu},
        {"MNReplaceXY", "Поменять местами X Y", "", nullptr, Call<&TBuilder::MNReplaceXYClick>, kMenu},
        {"MNClone", "Построить параллельно", "", nullptr, Call<&TBuilder::MNCloneClick>, kMenu},
        {"MNLZas", "Линейная засечка", "", nullptr, Call<&TBuilder::MNLZasClick>, kMenu},
        {"MNTrap", "Трапеция", "", nullptr, Call<&TBuilder::MNTrapClick>, kMenu},
        {"MNCoordSys", "Система координат", "", nullptr,
         [](TBuilder &w) {
             plat::KeepTick(w.MNCoordSys);
             w.MNCoordSysClick();
         },
         kMenu, kCheckable},
        {"N1", "-", "", nullptr, nullptr, kMenu},
        {"MNChange", "Изменить координаты", "", nullptr, Call<&TBuilder::MNChangeClick>, kMenu},
    };
    // The array is static, so the returned span stays valid for the program's life.
    return rows;
}

// The grid panel is built before the scale, clone and decimal panels because they are its
// children. The table is wired only after all named controls exist.
TBuilder::TBuilder(const QString &topic, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Builder"));
    setWindowTitle(QStringLiteral("Землар"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    MapInfoTopic = topic;
    // The constructions on point records (the parallel line) run in this
    // program's form of the object model.
    Drawing().Form = ObjectModelForm::Program;

    BuildSystemPanel();
    BuildGridPanel();
    BuildMashtabPanel();
    BuildClonePanel();
    BuildDecimalPanel();
    BuildInputPanel();
    BuildButtonPanel();
    BuildMenu();
    plat::WireTable<TBuilder>(*this, Commands());
    // The map sheet waits until the GIS's coordinate system enables it.
    MNTrap->setEnabled(false);
    PNClone->adjustSize();
    // Focus moves anywhere in the application update the caption; the destructor disconnects this
    // first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { FocusChanged(old, now); });

    // Indices are set before connecting, and `activated` fires only on a user's choice, so these
    // settings run no handler.
    SBDest->setCurrentIndex(0);
    SBSource->setCurrentIndex(0);
    connect(SBSource, &QComboBox::activated, this, [this] { plat::RunCommand([this] { SBSourceChange(); }, this); });
    connect(SBDest, &QComboBox::activated, this, [this] { plat::RunCommand([this] { SBDestChange(); }, this); });
    connect(SBGauss, &QComboBox::activated, this, [this] { plat::RunCommand([this] { SBGaussChange(); }, this); });
    // The server is made after the widgets, since it is handed the finished window.
    server_ = std::make_unique<standalone::ProgramServer>(*this);
    server_->Register();
    RefreshGrid();
    // The width covers the label column, both coordinate columns and 24 pixels of margin, at least
    // 256, e.g. 52 + 86 + 86 + 24 = 248 gives 256.
    resize(std::max(256, SGxy->verticalHeader()->width() + SGxy->columnWidth(0) + SGxy->columnWidth(1) + 24), 239);
    SGxy->setFocus();
}

TBuilder::~TBuilder()
{
    // Focus moves while the widgets go: no caption changes from here on.
    disconnect(qApp, nullptr, this, nullptr);
    // The view goes after the grid it shows: it must not read it meanwhile.
    SGxy->setModel(nullptr);
}

// Both lists get the same captions in the same order, so an index means the same system in either
// list.
void TBuilder::BuildSystemPanel()
{
    PNSystem = Named(new QWidget(this), "PNSystem");
    auto *layout = new QVBoxLayout(PNSystem);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    SBSource = Named(new QComboBox(PNSystem), "SBSource");
    SBSource->setToolTip(QStringLiteral("Система координат источника"));
    SBDest = Named(new QComboBox(PNSystem), "SBDest");
    SBDest->setToolTip(QStringLiteral("Система координат Землара"));
    for (QComboBox *list : {SBSource, SBDest}) {
        for (int i = 0; i < standalone::kProgramSystemCount; ++i)
            list->addItem(QString::fromUtf8(standalone::ProgramSystemCaption(i)));
        layout->addWidget(list);
    }
    SBGauss = Named(new QComboBox(PNSystem), "SBGauss");
    SBGauss->hide();
    // The drop-down (the view's popup window) closes without telling the list
    // whether a zone was chosen; its hiding and its keys are watched here.
    SBGauss->view()->installEventFilter(this);
    // Both the list view (for keys) and its popup window (for hiding) are filtered; eventFilter
    // tells them apart.
    SBGauss->view()->window()->installEventFilter(this);
    PNSystem->setFixedHeight(kSystemHeight);
}

void TBuilder::BuildGridPanel()
{
    PNSGxy = Named(new QWidget(this), "PNSGxy");
    auto *layout = new QVBoxLayout(PNSGxy);
    layout->setContentsMargins(0, 0, 0, 0);
    // gridSource_ is declared after grid_, so its reference is valid here. SetView is needed
    // before any heading update or key runs.
    SGxy = Named(new StringGrid(gridSource_, PNSGxy), "SGxy");
    gridSource_.SetView(SGxy);
    // The labels are the grid's fixed column (rows are dragged by them), the
    // headings its fixed row.
    QHeaderView *labels = SGxy->verticalHeader();
    labels->setDefaultSectionSize(18);
    labels->setMinimumSectionSize(10);
    // This fixed width is part of the constructor's starting window width.
    labels->setFixedWidth(52);
    labels->setSectionsMovable(true);
    labels->setSectionResizeMode(QHeaderView::Interactive);
    SGxy->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SGxy->horizontalHeader()->setSectionsMovable(false);
    SGxy->setSelectionMode(QAbstractItemView::SingleSelection);
    SGxy->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed);
    SGxy->setTabKeyNavigation(false);
    SGxy->setCornerButtonEnabled(false);
    // The corner button is the first QAbstractButton child found in the table view.
    if (auto *corner = SGxy->findChild<QAbstractButton *>())
        corner->installEventFilter(new CornerHeading(grid_, SGxy));
    // A row dragged by its label moves with its label; the view keeps no
    // order of its own.
    connect(labels, &QHeaderView::sectionMoved, this, [this, labels](int, int from, int to) {
        // The view's move is undone with signals blocked so this slot does not run again. The grid
        // then moves the row, e.g. dragging the third row to the top moves grid row 3 to 1.
        labels->blockSignals(true);
        labels->moveSection(to, from);
        labels->blockSignals(false);
        grid_.MoveRow(from + 1, to + 1);
        RefreshGrid();
    });
    // A coordinate is 15 characters in the cells' font; where the designed
    // widths are too narrow for them in the fonts at hand, the columns widen.
    const QFontMetrics cell(CellFont());
    // The width of 15 zeros plus 6 pixels of padding; each column takes the larger of this and 86.
    const int coordWidth = cell.horizontalAdvance(QString(15, QLatin1Char('0'))) + 6;
    SGxy->setColumnWidth(0, std::max(86, coordWidth));
    SGxy->setColumnWidth(1, std::max(86, coordWidth));
    layout->addWidget(SGxy);
    SGxy->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports a right click on its cells in its viewport's coordinates.
    connect(SGxy, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { ShowMenu(SGxy->viewport(), p); });
    // Only a starting height; FormResize sets the panel's real geometry.
    PNSGxy->resize(PNSGxy->width(), kGridHeight);
}

void TBuilder::BuildMashtabPanel()
{
    PNMashtab = Named(new QWidget(PNSGxy), "PNMashtab");
    auto *layout = new QVBoxLayout(PNMashtab);
    LBoxMashtab = Named(new QListWidget(PNMashtab), "LBoxMashtab");
    for (const char *s : {"1000000", "500000", "200000", "100000", "50000", "25000", "10000", "5000", "2000",
                          "1000", "500"})
        LBoxMashtab->addItem(QString::fromLatin1(s));
    layout->addWidget(LBoxMashtab);
    // The scale panel is hidden; it lives inside the grid panel.
    PNMashtab->resize(140, 200);
    PNMashtab->hide();
}

void TBuilder::BuildClonePanel()
{
    PNClone = Named(new QWidget(PNSGxy), "PNClone");
    auto *layout = new QVBoxLayout(PNClone);
    layout->addWidget(new QLabel(QStringLiteral("Расстояние (м)"), PNClone));
    // The offset distance starts at "10".
    EDPosition = Named(new QLineEdit(QStringLiteral("10"), PNClone), "EDPosition");
    EDPosition->setToolTip(QStringLiteral("задание размера отступа"));
    layout->addWidget(EDPosition);
    // Item 0 starts selected in both groups.
    RGPlacement = Named(new TRadioGroup(QStringLiteral("Положение"), {QStringLiteral("Справа"), QStringLiteral("Слева")}, 0,
                                        PNClone),
                        "RGPlacement");
    RGPlacement->setToolTip(QStringLiteral("задание положения линии"));
    layout->addWidget(RGPlacement);
    RGOrientation = Named(new TRadioGroup(QStringLiteral("Направление"), {QStringLiteral("вперед"), QStringLiteral("назад")},
                                          0, PNClone),
                          "RGOrientation");
    layout->addWidget(RGOrientation);
    PNCloneOk = Named(new QPushButton(PNClone), "PNCloneOk");
    // Not auto-default, so Return in the panel's edits does not press it when the panel sits in a
    // dialog.
    PNCloneOk->setAutoDefault(false);
    layout->addWidget(PNCloneOk);
    PNClone->hide();
}

void TBuilder::BuildDecimalPanel()
{
    PNDecimal = Named(new QWidget(PNSGxy), "PNDecimal");
    // Grid rows hold X, Y, the check box and the one-character decimals field, each edit to the
    // right of its label.
    auto *layout = new QGridLayout(PNDecimal);
    LBX = Named(new QLabel(QStringLiteral("X"), PNDecimal), "LBX");
    EDX = Named(new QLineEdit(PNDecimal), "EDX");
    EDX->setToolTip(QStringLiteral("Изменить значение по  X"));
    LBY = Named(new QLabel(QStringLiteral("Y"), PNDecimal), "LBY");
    EDY = Named(new QLineEdit(PNDecimal), "EDY");
    EDY->setToolTip(QStringLiteral("Изменить значение по  Y"));
    CBRecalc = Named(new QCheckBox(QStringLiteral("Система"), PNDecimal), "CBRecalc");
    CBRecalc->setToolTip(QStringLiteral("Изменить систему координат"));
    // Right-to-left puts the box to the right of its text.
    CBRecalc->setLayoutDirection(Qt::RightToLeft);
    EDDecimal = Named(new QLineEdit(PNDecimal), "EDDecimal");
    EDDecimal->setMaxLength(1);
    layout->addWidget(LBX, 0, 0);
    layout->addWidget(EDX, 0, 1);
    layout->addWidget(LBY, 1, 0);
    layout->addWidget(EDY, 1, 1);
    layout->addWidget(CBRecalc, 2, 0, 1, 2);
    layout->addWidget(EDDecimal, 3, 0, 1, 2);
    // Every child is hidden as well as the panel itself.
    for (QWidget *w : {static_cast<QWidget *>(LBX), static_cast<QWidget *>(LBY), static_cast<QWidget *>(EDX),
                       static_cast<QWidget *>(EDY), static_cast<QWidget *>(CBRecalc),
                       static_cast<QWidget *>(EDDecimal)})
        w->hide();
    PNDecimal->resize(220, 110);
    PNDecimal->hide();
}

void TBuilder::BuildInputPanel()
{
    PNInput = Named(new QWidget(this), "PNInput");
    auto *layout = new QHBoxLayout(PNInput);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    // The '&' mnemonic with the buddy moves focus to the edit on Alt plus the letter.
    auto *ugol = new QLabel(QStringLiteral("&Угол"), PNInput);
    EDUgol = Named(new QLineEdit(PNInput), "EDUgol");
    EDUgol->setToolTip(QStringLiteral("Угол для расчета прямой  геодезической задачи"));
    ugol->setBuddy(EDUgol);
    auto *line = new QLabel(QStringLiteral("&Линия"), PNInput);
    EDLine = Named(new QLineEdit(PNInput), "EDLine");
    EDLine->setToolTip(QStringLiteral("Линия для расчета прямой  геодезической задачи"));
    line->setBuddy(EDLine);
    SpeedButton1 = Named(new QToolButton(PNInput), "SpeedButton1");
    SpeedButton1->setFixedSize(22, 22);
    layout->addWidget(ugol);
    // Both edits have stretch 1, so they share any extra width equally.
    layout->addWidget(EDUgol, 1);
    layout->addWidget(line);
    layout->addWidget(EDLine, 1);
    layout->addWidget(SpeedButton1);
    PNInput->setFixedHeight(kInputHeight);
    PNInput->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same menu opens from the input panel, mapped from that panel's coordinates.
    connect(PNInput, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { ShowMenu(PNInput, p); });
}

void TBuilder::BuildButtonPanel()
{
    PNButton = Named(new QWidget(this), "PNButton");
    auto *layout = new QHBoxLayout(PNButton);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Only button-row commands become buttons here, named from the table, so the lookups below
    // find them by those names.
    for (const ProgramCommand &command : Commands()) {
        if (command.place != kButtonRow)
            continue;
        auto *button = Named(new QPushButton(PNButton), command.name);
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    const auto button = [this](const char *name) { return PNButton->findChild<QPushButton *>(QLatin1String(name)); };
    Button1 = button("Button1");
    Button4 = button("Button4");
    Button2 = button("Button2");
    Button3 = button("Button3");
    // The import button exists but starts hidden.
    Button4->hide();
    PNButton->setFixedHeight(kButtonHeight);
}

void TBuilder::BuildMenu()
{
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // Menu items come from the table in order; checkable only when the row's flags ask for it.
    for (const ProgramCommand &command : Commands())
        if (command.place == kMenu)
            plat::AddMenuItem(*PopupMenu1, command.name, command.caption)->setCheckable(command.flags & kCheckable);
    // The pointers are found by object name among the menu's children, so each name must match a
    // table row or the pointer stays null.
    const auto item = [this](const char *name) { return PopupMenu1->findChild<QAction *>(QLatin1String(name)); };
    MNBuild = item("MNBuild");
    MNRevers = item("MNRevers");
    MNReplaceXY = item("MNReplaceXY");
    MNClone = item("MNClone");
    MNLZas = item("MNLZas");
    MNTrap = item("MNTrap");
    MNCoordSys = item("MNCoordSys");
    MNChange = item("MNChange");
}

void TBuilder::ShowMenu(QWidget *from, const QPoint &pos)
{
    // The position arrives in `from`'s coordinates and the popup needs screen coordinates.
    PopupMenu1->popup(from->mapToGlobal(pos));
}

void TBuilder::RefreshGrid()
{
    // The view is reset and then synced; callers use this after any change to the grid's rows.
    SGxy->Reset();
    SGxy->Sync();
}

void TBuilder::FocusChanged(QWidget *old, QWidget *now)
{
    // Member pointers keep the table static while reading this window's panels.
    static const struct {
        QWidget *TBuilder::*panel;
        const char *caption;
    } entries[] = {
        {&TBuilder::PNSystem, "Определение координатной системы"},
        {&TBuilder::PNSGxy, "Ввод координат"},
        {&TBuilder::PNInput, "Расчет координат"},
    };
    for (const auto &e : entries) {
        QWidget *panel = this->*e.panel;
        // The caption changes only on entering a panel from outside it, e.g. moving from the angle
        // edit to the line edit leaves it as is.
        if (Inside(now, panel) && !Inside(old, panel))
            setWindowTitle(QString::fromUtf8(e.caption));
    }
    // The zone list's drop-down is part of the list; leaving the program
    // (no new focus) is not leaving the list.
    if (now && Inside(old, SBGauss) && !Inside(now, SBGauss))
        SBGaussExit();
}

bool TBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // The drop-down is the top-level window around the list's view.
    QWidget *dropDown = SBGauss->view()->window();
    if (watched == dropDown && event->type() == QEvent::Hide) {
        // A zone chosen hides the list as soon as the drop-down has closed
        // (the choice is reported right after); a list still shown once the
        // events of the closing have run was dismissed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The check runs queued, after the closing events, so a zone choice has already
                // hidden the list by then.
                if (SBGauss->isVisible() && !SBGauss->view()->isVisible())
                    SBGaussDismissed();
            },
            Qt::QueuedConnection);
    } else if (watched == SBGauss->view() && event->type() == QEvent::KeyPress) {
        // Tab in the drop-down moves on as it does from the closed list.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            SBGauss->hidePopup();
            // A fresh Tab event goes to the closed list so its usual focus move applies; returning
            // true keeps it from the view.
            QKeyEvent tab(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(SBGauss, &tab);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TBuilder::changeEvent(QEvent *event)
{
    // The base handler runs first; the form's activation step follows only when the window has
    // become active.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        plat::RunSilently([this] { FormActivate(); });
}

void TBuilder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each resize relays the panels.
    FormResize();
}

void TBuilder::closeEvent(QCloseEvent *event)
{
    // The window has no close box: the program ends through "&Закрыть".
    if (!closing_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TBuilder::FormResize()
{
    // The grid panel gets the height left after the input and button rows, less the system panel
    // when shown. E.g. at height 239: 239 − 28 − 28 + 2 = 185, or 185 − 47 + 1 = 139 with the
    // systems shown.
    int height = this->height() - kInputHeight - kButtonHeight + 2;
    // isVisibleTo(this) answers before the window is first shown, while isVisible would not.
    if (PNSystem->isVisibleTo(this))
        height = height - kSystemHeight + 1;
    // The panels stack from the top.
    int top = 0;
    if (PNSystem->isVisibleTo(this)) {
        PNSystem->setGeometry(0, top, width(), kSystemHeight);
        top += kSystemHeight;
    }
    // Clamped at 0 so a very short window gives no negative height.
    PNSGxy->setGeometry(0, top, width(), std::max(height, 0));
    // The next panel starts under the grid panel's actual height.
    top += PNSGxy->height();
    PNInput->setGeometry(0, top, width(), kInputHeight);
    top += kInputHeight;
    PNButton->setGeometry(0, top, width(), kButtonHeight);
}

void TBuilder::MNCoordSysClick()
{
    // The mark is flipped here because Qt's own toggle was undone before this ran.
    MNCoordSys->setChecked(!MNCoordSys->isChecked());
    PNSystem->setVisible(!PNSystem->isVisibleTo(this));
    // The window grows or shrinks by the system panel's height plus 2, i.e. 49 pixels. FormResize
    // is also called directly, so the panels are relaid even when the resize delivers no resize
    // event.
    const int delta = kSystemHeight + 2;
    resize(width(), MNCoordSys->isChecked() ? height() + delta : height() - delta);
    FormResize();
}

void TBuilder::MNBuildClick()
{
    MNBuild->setChecked(!MNBuild->isChecked());
}

void TBuilder::MNReversClick()
{
    // The open editor is closed before the rows change under it.
    SGxy->CloseEditor();
    grid_.ReversePoints();
    RefreshGrid();
}

void TBuilder::MNReplaceXYClick()
{
    SGxy->CloseEditor();
    grid_.SwapXY();
    RefreshGrid();
}

void TBuilder::SelectCell(int col, int row)
{
    // The cursor is stored one-based before the grid rewrites the cell, and the view is then told
    // in zero-based terms.
    grid_.Row = row;
    grid_.Col = col;
    // The cell's text is reformatted with the current number of coordinate decimals.
    grid_.SelectCell(col, row, standalone::FormatCoordinate(grid_.Cell(col, row), systems_.CoordDecimals));
    SGxy->CellChanged(col - 1, row - 1);
}

bool TBuilder::RowToPoint(int r, GroundXY &point, std::string &part) const
{
    // A row index past the end gives false and leaves `point` and `part` as they were.
    if (r >= grid_.RowCount())
        return false;
    point.X = RoundToReal48(standalone::ReadProgramNumber(grid_.Cell(1, r)));
    point.Y = RoundToReal48(standalone::ReadProgramNumber(grid_.Cell(2, r)));
    part = PointGrid::PartText(grid_.Label(r));
    return true;
}

void TBuilder::UpdateAreaCaption()
{
    // Row 0 is the heading row, so fewer than 5 grid rows means fewer than 4 point rows and the
    // caption is left alone.
    if (grid_.RowCount() < 5)
        return;
    std::vector<PartPoint> rows;
    // Starts at 1 to skip the heading row; each r stays below RowCount, so RowToPoint always fills
    // the row.
    for (int r = 1; r < grid_.RowCount(); ++r) {
        PartPoint row;
        RowToPoint(r, row.Point, row.Part);
        rows.push_back(std::move(row));
    }
    // The total area is written with 4 decimals, formatted by the program's locale formatter.
    setWindowTitle(QStringLiteral("Площадь=") + Text(standalone::FormatLocaleNumber(TotalArea(rows), 4, 0)));
}

} // namespace zemlar_program
