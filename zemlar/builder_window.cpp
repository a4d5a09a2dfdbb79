#include "zemlar/builder_window.h"
#include "zemlar/gis_conversation.h"

#include "survey/ui/radio_group.h"
#include "construction/coord_systems.h"
#include "shared_windows/lzas_form.h"
#include "platform/action_table.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/qt_text.h"
#include "shared_windows/read_txt_form.h"

#include <QAction>
#include <array>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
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
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zemlar {

// The window shows and drives the construction core's model.
using namespace construction;

namespace {

// Where the text import window puts its objects: each one, as it ends, to the
// GIS through the model; the object being read lies in ObjList meanwhile.
class BuilderTextImport : public TextImportHost {
public:
    explicit BuilderTextImport(BuilderModel &model) : model_(model) {}
    bool BeginFile() override
    {
        reading_ = nullptr;
        return model_.BeginImport();
    }
    TGeoPoint &AddPoint() override
    {
        if (!reading_)
            reading_ = Drawing().NewObject(false);
        return *reading_->AddPoint();
    }
    void EndObject() override
    {
        TGeoObj *obj = reading_;
        reading_ = nullptr;
        if (obj)
            model_.SendImported(*obj);
    }

private:
    BuilderModel &model_;
    TGeoObj *reading_ = nullptr;
};

// Where a command's control stands (BuilderCommand::place).
enum BuilderPlace : int {
    kToolRow, // a button of the tool row under the grid
    kMenu,    // an item of the construction menu (PopupMenu1)
};

enum BuilderFlag : unsigned {
    kCheckable = 1,
};

constexpr int kPanelSystemHeight = 50;
constexpr int kPanelButtonHeight = 28;
constexpr int kDesignedWidth = 230;
constexpr int kDesignedHeight = 330;

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// The font of the grid's coordinate cells.
QFont CellFont()
{
    return QFont(QStringLiteral("Courier New"));
}

using plat::Named;
} // namespace

// ---------------------------------------------------------------- grid

int BuilderGridSource::RowCount() const
{
    return std::max(model_.RowCount - 1, 0);
}

int BuilderGridSource::ColumnCount() const
{
    return 3;
}

QString BuilderGridSource::CellText(int col, int row) const
{
    return Text(model_.CellText(row + 1, col));
}

QString BuilderGridSource::Heading(Qt::Orientation orientation, int section) const
{
    return orientation == Qt::Horizontal ? Text(model_.HeaderText(section)) : QString();
}

QVariant BuilderGridSource::CellData(int col, int /*row*/, int role) const
{
    if (role == Qt::FontRole && col > 0)
        return CellFont();
    return {};
}

bool BuilderGridSource::CellEditable(int col, int /*row*/) const
{
    // While the zone list covers the grid no cell editor opens: an editor
    // takes the focus as it opens, and the list would lose it at once.
    return col > 0 && model_.Editing && owner_.LBGauss->isHidden();
}

QString BuilderGridSource::GetEditText(int /*col*/, int /*row*/)
{
    editorSerial_ = model_.EditSerial;
    return Text(model_.EditText);
}

void BuilderGridSource::SetEditText(const QString &text, int /*col*/, int /*row*/)
{
    // A command started while a cell is being edited sees what was typed.
    // An editor opened before the cell's text was taken anew (a fetch, a
    // plot, an undo since) holds what is no longer the cell's: what it
    // commits is dropped, and the editor opens again with the cell's text.
    if (editorSerial_ != model_.EditSerial)
        return;
    model_.EditText = text.toStdString();
}

bool BuilderGridSource::Cursor(int &col, int &row) const
{
    col = model_.Col;
    row = model_.Row - 1;
    return true;
}

void BuilderGridSource::Sync()
{
    if (!grid_)
        return;
    // The editor takes the focus as it opens, and the view opens it as its
    // current cell moves: while the user is in another control of the window
    // it waits, and that control keeps what is typed.
    if (owner_.FocusElsewhere()) {
        const QAbstractItemView::EditTriggers triggers = grid_->editTriggers();
        grid_->setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
        grid_->Sync();
        grid_->setEditTriggers(triggers);
        return;
    }
    grid_->Sync();
    if (model_.Editing && grid_->CurrentRow() == model_.Row - 1 && grid_->CurrentCol() == model_.Col)
        grid_->OpenEditor();
}

void BuilderGridSource::CellSelected(int col, int row, int /*fromRow*/)
{
    const int gridRow = row + 1;
    const int gridCol = std::max(col, 1);
    if (gridRow == model_.Row && gridCol == model_.Col)
        return;
    plat::RunCommand([&] { model_.MoveTo(gridRow, gridCol); }, &owner_);
    // A refused move puts the cursor back.
    QMetaObject::invokeMethod(grid_, [this] { Sync(); }, Qt::QueuedConnection);
}

bool BuilderGridSource::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const Qt::KeyboardModifiers m = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    std::function<void()> action;
    if (m == Qt::ControlModifier && key == Qt::Key_A) {
        action = [this] {
            ApplySelection(1, 1, model_.RowCount - 1, 2);
            model_.MoveTo(model_.RowCount - 1, 2);
        };
    } else if (m == Qt::ControlModifier && key == Qt::Key_C) {
        action = [this] { owner_.CopySelection(); };
    } else if (m == Qt::ControlModifier && key == Qt::Key_V) {
        action = [this] { owner_.PasteClipboard(); };
    } else if (m == Qt::ControlModifier && key == Qt::Key_Insert) {
        action = [this] { model_.KeyCtrlInsert(); };
    } else if (m == Qt::AltModifier && key == Qt::Key_Insert) {
        action = [this] { model_.KeySectionBreak(); };
    } else if (m == Qt::ControlModifier && key == Qt::Key_Delete) {
        action = [this] { model_.KeyCtrlDelete(); };
    } else if (m == Qt::NoModifier && key == Qt::Key_Down && model_.Row == model_.RowCount - 1) {
        action = [this] { model_.KeyDownInLastRow(); };
    } else if (m == Qt::NoModifier && key == Qt::Key_Escape) {
        action = [this] { model_.KeyEscape(); };
    } else if ((m == Qt::NoModifier || m == Qt::KeypadModifier) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        action = [this] { model_.KeyEnter(); };
    }
    if (!action)
        return false;
    plat::RunCommand(action, &owner_);
    grid_->CloseEditor();
    QMetaObject::invokeMethod(grid_, [this] { Sync(); }, Qt::QueuedConnection);
    return true;
}

void BuilderGridSource::ApplySelection(int top, int left, int bottom, int right)
{
    if (grid_)
        grid_->SelectRange(left, top - 1, right, bottom - 1);
}

bool BuilderGridSource::GridDoubleClick()
{
    owner_.Send("ShowLastCosmeticObj");
    return false;
}

// ---------------------------------------------------------------- window

TBuilder::TBuilder(QWidget *parent, bool connect)
    : QWidget(parent, Qt::Tool), model_(this, &GisConversation::Instance().Exchange())
{
    setWindowTitle(QStringLiteral("Землар"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // The conversation outlives the window: what it sent still goes after
    // it has closed.
    DdeMapInfo = GisConversation::Instance().Client();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    BuildSystemPanel(root);
    BuildGridPanel(root);
    BuildMashtabPanel();
    BuildClonePanel();
    BuildParamPanel();
    BuildDecimalPanel();
    BuildBissectrisaPanel();
    BuildButtonPanel(root);
    BuildMenu();
    ConnectControls();
    WatchKeys(this);

    linked_ = connect && GisConversation::Instance().Open();
    if (!linked_)
        return;
    model_.ClauseList.clear();
    model_.CreateState();
    model_.AttachStream();
    RefreshGrid();
    DGxy->setFocus();
    // The designed width, or what the grid's columns need in the fonts at hand.
    int gridWidth = 2 * DGxy->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, DGxy);
    for (int c = 0; c < DGxy->model()->columnCount(); ++c)
        gridWidth += DGxy->columnWidth(c);
    resize(std::max(kDesignedWidth, gridWidth), kDesignedHeight);
}

TBuilder::~TBuilder()
{
    delete readTxt_; // it imports into this window's objects
    if (!linked_)
        return;
    model_.ClauseList.clear();
    model_.ZoneNames.clear();
    model_.FreeState();
    // "CloseGeo" goes after what the window sent, however late the GIS is.
    model_.DetachStream();
}

void TBuilder::BuildSystemPanel(QVBoxLayout *root)
{
    PNSystem = Named(new QWidget(this), "PNSystem");
    auto *sys = new QVBoxLayout(PNSystem);
    sys->setContentsMargins(1, 1, 1, 1);
    CBSource = Named(new QComboBox(PNSystem), "CBSource");
    CBSource->setToolTip(QStringLiteral("Система координат источника"));
    CBDest = Named(new QComboBox(PNSystem), "CBDest");
    CBDest->setToolTip(QStringLiteral("Система координат Землара"));
    for (QComboBox *list : {CBSource, CBDest}) {
        for (int i = 0; i < kCoordSystemCount; ++i)
            list->addItem(QString::fromUtf8(CoordSystemCaption(i)));
        list->setCurrentIndex(-1);
        // The panel's layout gives the list the panel's width less its
        // margins; its longest caption does not widen the window.
        list->setSizePolicy(QSizePolicy::Ignored, list->sizePolicy().verticalPolicy());
        list->setMinimumWidth(10);
        sys->addWidget(list);
    }
    PNSystem->setFixedHeight(kPanelSystemHeight);
    root->addWidget(PNSystem);
}

void TBuilder::BuildGridPanel(QVBoxLayout *root)
{
    PNDGxy = Named(new QWidget(this), "PNDGxy");
    auto *gridBox = new QVBoxLayout(PNDGxy);
    gridBox->setContentsMargins(0, 0, 0, 0);
    DGxy = Named(new StringGrid(gridSource_, PNDGxy), "DGxy");
    gridSource_.SetGrid(DGxy);
    DGxy->verticalHeader()->hide();
    DGxy->verticalHeader()->setDefaultSectionSize(18);
    DGxy->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DGxy->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DGxy->setTabKeyNavigation(false);
    // A coordinate is 15 characters in the cells' font; where the designed
    // widths are too narrow for them in the fonts at hand, the columns widen.
    const QFontMetrics cell(CellFont().resolve(DGxy->font()));
    const int textMargin = 2 * (DGxy->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DGxy) + 1);
    const int coordWidth = cell.horizontalAdvance(QString(15, QLatin1Char('0'))) + textMargin + 1;
    DGxy->setColumnWidth(0, 37);
    DGxy->setColumnWidth(1, std::max(84, coordWidth));
    DGxy->setColumnWidth(2, std::max(87, coordWidth));
    gridBox->addWidget(DGxy);
    PNDGxy->setContextMenuPolicy(Qt::CustomContextMenu);
    DGxy->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(PNDGxy, 1);

    LBGauss = Named(new QListWidget(PNDGxy), "LBGauss");
    LBGauss->hide();
}

void TBuilder::BuildMashtabPanel()
{
    PNMashtab = Named(new QWidget(PNDGxy), "PNMashtab");
    LBoxMashtab = Named(new QListWidget(PNMashtab), "LBoxMashtab");
    for (const char *s : {"1000000", "500000", "200000", "100000", "50000", "25000", "10000", "5000", "2000", "1000", "500"})
        LBoxMashtab->addItem(QString::fromLatin1(s));
    // Every scale in sight, without scrolling.
    auto *l = new QVBoxLayout(PNMashtab);
    l->addWidget(LBoxMashtab);
    LBoxMashtab->setMinimumHeight(LBoxMashtab->sizeHintForRow(0) * LBoxMashtab->count() + 2 * LBoxMashtab->frameWidth());
    PNMashtab->hide();
}

namespace {
// A line edit with the label above it, in a panel's column.
QLineEdit *LabelledEdit(QWidget *panel, QBoxLayout *layout, const QString &label, const char *name,
                        const QString &text = {})
{
    layout->addWidget(new QLabel(label, panel));
    auto *edit = Named(new QLineEdit(text, panel), name);
    layout->addWidget(edit);
    return edit;
}
} // namespace

void TBuilder::BuildClonePanel()
{
    PNClone = Named(new QWidget(PNDGxy), "PNClone");
    auto *l = new QVBoxLayout(PNClone);
    EDPosition = LabelledEdit(PNClone, l, QStringLiteral("Расстояние (м)"), "EDPosition", QStringLiteral("10"));
    RGPlacement = Named(new TRadioGroup(QStringLiteral("Положение"), {QStringLiteral("Справа"), QStringLiteral("Слева")}, 0,
                                        PNClone),
                        "RGPlacement");
    RGOrientation = Named(new TRadioGroup(QStringLiteral("Направление"), {QStringLiteral("вперед"), QStringLiteral("назад")},
                                          0, PNClone),
                          "RGOrientation");
    l->addWidget(RGPlacement);
    l->addWidget(RGOrientation);
    PNClone->hide();
}

void TBuilder::BuildParamPanel()
{
    PNParam = Named(new QWidget(PNDGxy), "PNParam");
    auto *l = new QVBoxLayout(PNParam);
    GBParam = Named(new QGroupBox(QStringLiteral("Параметры"), PNParam), "GBParam");
    auto *gl = new QVBoxLayout(GBParam);
    struct Box {
        QCheckBox *TBuilder::*member;
        const char *name;
        const char *caption;
        bool checked;
    };
    const Box boxes[] = {
        {&TBuilder::CBPeresec, "CBPeresec", "Добавлять узлы", false},
        {&TBuilder::CBFix, "CBFix", "Искать везде", false},
        {&TBuilder::CBChange, "CBChange", "Изменять объекты", true},
        {&TBuilder::CBPlace, "CBPlace", "Объект справа", true},
    };
    for (const Box &b : boxes) {
        auto *c = Named(new QCheckBox(QString::fromUtf8(b.caption), GBParam), b.name);
        c->setChecked(b.checked);
        gl->addWidget(c);
        this->*b.member = c;
    }
    l->addWidget(GBParam);
    PNParam->hide();
}

void TBuilder::BuildDecimalPanel()
{
    PNDecimal = Named(new QWidget(PNDGxy), "PNDecimal");
    auto *l = new QVBoxLayout(PNDecimal);
    LBX = Named(new QLabel(QStringLiteral("X"), PNDecimal), "LBX");
    LBY = Named(new QLabel(QStringLiteral("Y"), PNDecimal), "LBY");
    EDDecimal = Named(new QLineEdit(PNDecimal), "EDDecimal");
    EDDecimal->setMaxLength(6);
    EDX = Named(new QLineEdit(PNDecimal), "EDX");
    EDX->setToolTip(QStringLiteral("Изменить значение по  X"));
    EDY = Named(new QLineEdit(PNDecimal), "EDY");
    EDY->setToolTip(QStringLiteral("Изменить значение по  Y"));
    CBChangeXY = Named(new QCheckBox(QStringLiteral("Поменять X Y"), PNDecimal), "CBChangeXY");
    CBBounds = Named(new QCheckBox(QStringLiteral("Изменять размер"), PNDecimal), "CBBounds");
    // Every child stays hidden until a command shows the ones it needs.
    // Each label stands above its field.
    for (QWidget *w : std::initializer_list<QWidget *>{LBX, EDDecimal, EDX, LBY, EDY, CBChangeXY, CBBounds}) {
        l->addWidget(w);
        w->hide();
    }
    PNDecimal->hide();
}

void TBuilder::BuildBissectrisaPanel()
{
    PNBissectrisa = Named(new QWidget(PNDGxy), "PNBissectrisa");
    auto *l = new QVBoxLayout(PNBissectrisa);
    Edit1 = LabelledEdit(PNBissectrisa, l, QStringLiteral("Угол"), "Edit1");
    Edit2 = LabelledEdit(PNBissectrisa, l, QStringLiteral("Разделить на"), "Edit2", QStringLiteral("2"));
    PNBissectrisa->hide();
}

// The window's commands: the tool row's buttons, then the menu's items in
// their order ("-" a separator).
std::span<const BuilderCommand> TBuilder::Commands()
{
    using plat::Call;
    static const BuilderCommand rows[] = {
        {"SpeedButton1", "→", "Переслать в MapInfo", nullptr, Call<&TBuilder::SpeedButton1Click>, kToolRow},
        {"SpeedButton2", "←", "Взять из MapInfo", nullptr, Call<&TBuilder::SpeedButton2Click>, kToolRow},
        {"SpeedButton3", "↶", "Откат", nullptr, Call<&TBuilder::SpeedButton3Click>, kToolRow},
        {"SpeedButton4", "□", "Новый объект", nullptr, Call<&TBuilder::SpeedButton4Click>, kToolRow},
        {"SpeedButton5", "✎", "Начать дигитализацию", nullptr, Call<&TBuilder::SpeedButton5Click>, kToolRow},
        // Only its check mark, which a click inverts, makes map clicks build nodes.
        {"MNBuild", "Построение", "", nullptr, nullptr, kMenu, kCheckable},
        {"MNRevers", "Реверс координат", "", nullptr, Call<&TBuilder::MNReversClick>, kMenu},
        {"MNReplaceXY", "Поменять местами X Y", "Сменить местами координаты", nullptr, Call<&TBuilder::MNReplaceXYClick>,
         kMenu},
        {"MNRectangle", "Прямоугольник", "", nullptr, Call<&TBuilder::MNRectangleClick>, kMenu},
        {"MNClone", "Построить параллельно линии", "", nullptr, Call<&TBuilder::MNCloneClick>, kMenu},
        {"MNCloneTo", "Построить вокруг оси", "", nullptr, Call<&TBuilder::MNCloneToClick>, kMenu},
        {"MNOtvod", "Построить полосу отвода", "", nullptr, Call<&TBuilder::MNOtvodClick>, kMenu},
        {"MNLZas", "Линейная засечка", "", nullptr, Call<&TBuilder::MNLZasClick>, kMenu},
        {"MNProject", "Построить участки", "", nullptr, Call<&TBuilder::MNProjectClick>, kMenu},
        {"MNCyrcle", "Построить окружность", "", nullptr, Call<&TBuilder::MNCyrcleClick>, kMenu},
        {"MNSetka", "Построить сетку", "", nullptr, Call<&TBuilder::MNSetkaClick>, kMenu},
        {"MNTransfo", "Трансформация объектов", "", nullptr, Call<&TBuilder::MNTransfoClick>, kMenu},
        {"CheckBounds", "Корректировать Bounds", "", nullptr, Call<&TBuilder::CheckBoundsClick>, kMenu},
        {"MNTrap", "Трапеция 42 г", "", nullptr, Call<&TBuilder::MNTrapClick>, kMenu},
        {"MNText", "Импорт из текста по шаблону", "", nullptr, Call<&TBuilder::MNTextClick>, kMenu},
        {"MNExport", "Экспорт в текст", "", nullptr, Call<&TBuilder::MNExportClick>, kMenu},
        {"MNStep", "Смещение", "", nullptr, Call<&TBuilder::MNStepClick>, kMenu},
        {"MNCoordSys", "Система кординат", "", nullptr, Call<&TBuilder::MNCoordSysClick>, kMenu, kCheckable},
        {"MNGrad", "Градусы,минуты,секунды", "", nullptr, Call<&TBuilder::MNGradClick>, kMenu, kCheckable},
        {"MNParam", "Параметры построения", "", nullptr, Call<&TBuilder::MNParamClick>, kMenu},
        {"MNPapamRecalc", "Параметры перевычисления", "", nullptr, Call<&TBuilder::MNPapamRecalcClick>, kMenu},
        {"N1", "-", "", nullptr, nullptr, kMenu},
        {"MNChange", "Изменить координаты", "", nullptr, Call<&TBuilder::MNChangeClick>, kMenu},
        {"MNRecalc", "Перевычисление по ключю", "", nullptr, Call<&TBuilder::MNRecalcClick>, kMenu},
    };
    return rows;
}

void TBuilder::BuildButtonPanel(QVBoxLayout *root)
{
    PNButton = Named(new QWidget(this), "PNButton");
    auto *row = new QHBoxLayout(PNButton);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    // The tool buttons take their glyphs and hints from the command table.
    for (const BuilderCommand &command : Commands()) {
        if (command.place != kToolRow)
            continue;
        auto *b = Named(new QToolButton(PNButton), command.name);
        b->setAutoRaise(true);
        row->addWidget(b);
    }
    const auto button = [this](const char *name) { return PNButton->findChild<QToolButton *>(QLatin1String(name)); };
    SpeedButton1 = button("SpeedButton1");
    SpeedButton2 = button("SpeedButton2");
    SpeedButton3 = button("SpeedButton3");
    SpeedButton4 = button("SpeedButton4");
    SpeedButton5 = button("SpeedButton5");
    EDUgol = Named(new QLineEdit(PNButton), "EDUgol");
    EDUgol->setToolTip(QStringLiteral("Угол для расчета ПГЗ"));
    EDLine = Named(new QLineEdit(PNButton), "EDLine");
    EDLine->setToolTip(QStringLiteral("Линия для расчета ПГЗ"));
    // An angle shows whole ("045.00.00.00"), and a line to the millimetre up
    // to 10 km; the window widens for them if it must.
    EDUgol->setMinimumWidth(EDUgol->fontMetrics().horizontalAdvance(QStringLiteral("000.00.00.00 ")) + 8);
    EDLine->setMinimumWidth(EDLine->fontMetrics().horizontalAdvance(QStringLiteral("0000.000 ")) + 8);
    row->addWidget(EDUgol);
    row->addWidget(EDLine);
    PNButton->setFixedHeight(kPanelButtonHeight);
    root->addWidget(PNButton);
}

void TBuilder::ConnectControls()
{
    // Leaving an entry field turns every "," into ".".
    for (QLineEdit *e : {EDUgol, EDLine})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(e->text().replace(',', '.')); });

    connect(CBSource, &QComboBox::activated, this, [this](int i) {
        plat::RunCommand([&] { model_.SourceChange(i, true); }, this);
    });
    connect(CBDest, &QComboBox::activated, this, [this](int i) {
        // The destination selected on entering the list comes back when the
        // zone list is left without a pick.
        LBGauss->setProperty("Tag", destTag_);
        plat::RunCommand([&] { model_.DestChange(i, true); }, this);
    });
    CBDest->installEventFilter(this);
    connect(LBGauss, &QListWidget::itemDoubleClicked, this, [this] { plat::RunCommand([this] { PickZone(); }, this); });
    ConnectDigitise();
}

void TBuilder::BuildMenu()
{
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    for (const BuilderCommand &command : Commands()) {
        if (command.place != kMenu)
            continue;
        QAction *a = plat::AddMenuItem(*PopupMenu1, command.name, command.caption);
        a->setCheckable(command.flags & kCheckable);
        items_.emplace_back(command.name, a);
    }
    plat::WireTable<TBuilder>(*this, Commands());
    // The map sheet waits until the GIS's coordinate system enables it.
    MenuItem("MNTrap")->setEnabled(false);

    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    // The grid reports a right click on its cells (or on its cell editor) in
    // its viewport's coordinates.
    for (QWidget *w : {PNDGxy, static_cast<QWidget *>(DGxy)})
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) {
            const QWidget *origin = w == DGxy ? DGxy->viewport() : w;
            PopupMenu1->popup(origin->mapToGlobal(pos));
        });
}

QAction *TBuilder::MenuItem(const char *name) const
{
    for (const auto &[n, a] : items_)
        if (std::string_view(n) == name)
            return a;
    return nullptr;
}

void TBuilder::PopupMenu1Popup()
{
    const int nodes = model_.NodeCount();
    for (const char *n : {"MNRevers", "MNClone", "MNCloneTo", "MNOtvod", "MNLZas"})
        MenuItem(n)->setEnabled(nodes >= 2);
    MenuItem("MNRectangle")->setEnabled(nodes >= 3);
    MenuItem("MNProject")->setEnabled(nodes >= 1);
    MenuItem("MNTransfo")->setEnabled(model_.SlotCount() > 1);
    MenuItem("MNGrad")->setEnabled(model_.Dest == csLatLong);
    MenuItem("MNTrap")->setEnabled(model_.TrapEnabled);
}

void TBuilder::FormShow()
{
    HelpParent = plat::help::GetHelpParent();
    model_.MapInfoDir = MapInfoDir.toStdString();
    model_.LoadZoneList();
    SpeedButton2Click();
    Send(model_.StepCommand());
    show();
}

void TBuilder::MNTextClick()
{
    if (!textImport_)
        textImport_ = std::make_unique<BuilderTextImport>(model_);
    if (readTxt_)
        plat::CloseWhenIdle(readTxt_);
    readTxt_ = new TReadTxt(*textImport_, this);
    readTxt_->show();
}

void TBuilder::SpeedButton1Click()
{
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

void TBuilder::MNReversClick()
{
    model_.Reverse();
}

void TBuilder::MNReplaceXYClick()
{
    model_.SwapXY();
}

void TBuilder::CheckBoundsClick()
{
    Send("CheckBounds");
}

void TBuilder::MNGradClick()
{
    model_.ToggleGrad();
}

void TBuilder::MNCoordSysClick()
{
    QAction *item = MenuItem("MNCoordSys");
    const bool checked = item->isChecked();
    // The item was toggled by the trigger already.
    PNSystem->setVisible(!checked);
    const int delta = PNSystem->height() + 2;
    resize(width(), height() + (checked ? delta : -delta));
}

void TBuilder::MNExportClick()
{
    const QString name = QFileDialog::getSaveFileName(this, QString(), QStringLiteral("*.TXT"),
                                                      QStringLiteral("текст (*.TXT);;все файлы(*.*) (*)"));
    if (name.isEmpty())
        return;
    plat::WriteFileAtomically(QFile::encodeName(name).toStdString(), model_.ExportText());
}

void TBuilder::MNLZasClick()
{
    TLZas dialog(this);
    // The stations: the nodes from the grid's current row up to the first empty slot.
    const TGeoObj &o = model_.Obj();
    auto text = [](double v) {
        std::string s = plat::FormatFixed(v, Library().DisplayDecimals);
        if (s.size() < 15)
            s.insert(0, 15 - s.size(), ' ');
        return QString::fromStdString(s);
    };
    int station = 0;
    for (int slot = model_.Row - 1; slot >= 0 && slot < o.Count() && o.Point(slot); ++slot)
        dialog.SetStation(station++, text(o.Point(slot)->X), text(o.Point(slot)->Y));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The mean replaces the current row's node; the rows after it go. Nothing is sent.
    plat::RunSilently([&] {
        double X = 0, Y = 0;
        if (!dialog.Result(X, Y))
            return;
        TGeoObj &obj = model_.Obj();
        const int slot = model_.Row - 1;
        if (slot < 0 || slot >= obj.Count())
            return;
        obj.DimGeo.resize(size_t(slot) + 1);
        auto &node = obj.DimGeo[size_t(slot)];
        const bool wasEmpty = !node;
        if (wasEmpty)
            node = std::make_unique<TGeoPoint>(ZeroPoint());
        node->X = X;
        node->Y = Y;
        // Into the empty input row: numbered as a node typed there would be,
        // the line's next node.
        if (wasEmpty)
            model_.RenumberSections(model_.Row);
        model_.EditorOff();
        model_.RowCount = model_.Row + 1;
        model_.EditorOn();
        GridChanged();
    });
}

void TBuilder::CopySelection()
{
    const QModelIndexList sel = DGxy->selectionModel()->selectedIndexes();
    if (sel.size() <= 1)
        return;
    int top = INT_MAX, bottom = -1;
    for (const QModelIndex &i : sel) {
        top = std::min(top, i.row() + 1);
        bottom = std::max(bottom, i.row() + 1);
    }
    QApplication::clipboard()->setText(Text(model_.CopyText(top, bottom)));
    gridSource_.ApplySelection(1, 1, 1, 1);
}

void TBuilder::PasteClipboard()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        throw plat::GeoError("Буфер пуст");
    model_.Paste(QApplication::clipboard()->text().toStdString());
}

void TBuilder::PickZone()
{
    const int sel = LBGauss->currentRow();
    LBGauss->setProperty("Tag", model_.Dest);
    LBGauss->hide();
    // The grid's editor comes back with the grid, fetched or not.
    GridChanged();
    model_.PickZone(sel);
}

void TBuilder::LeaveZoneList()
{
    if (LBGauss->isHidden())
        return;
    const QVariant tag = LBGauss->property("Tag");
    LBGauss->hide();
    if (tag.isValid() && tag.toInt() != model_.Dest) {
        model_.Dest = tag.toInt();
        SystemsChanged();
    }
    GridChanged();
}

void TBuilder::Send(const std::string &command)
{
    model_.Send(command);
}

void TBuilder::GridChanged()
{
    // The model changes in the middle of the view's own handlers (a cell left,
    // a key): the grid is shown anew once they have returned.
    if (!DGxy || refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { RefreshGrid(); }, Qt::QueuedConnection);
}

void TBuilder::RefreshGrid()
{
    refreshPending_ = false;
    DGxy->CloseEditor();
    // The selection is the user's and outlives the refresh; the lone cell
    // under the cursor is not, or every cell the cursor left would stay
    // highlighted.
    std::vector<std::array<int, 4>> ranges;
    const QModelIndex cursor = DGxy->currentIndex();
    for (const QItemSelectionRange &r : DGxy->selectionModel()->selection())
        if (!(r.top() == r.bottom() && r.left() == r.right() && r.topLeft() == cursor))
            ranges.push_back({r.top() + 1, r.left(), r.bottom() + 1, r.right()});
    DGxy->Reset();
    gridSource_.Sync();
    const int last = model_.RowCount - 1;
    const QAbstractItemModel *cells = DGxy->model();
    for (const auto &r : ranges)
        if (r[0] <= last)
            DGxy->selectionModel()->select(
                QItemSelection(cells->index(r[0] - 1, r[1]), cells->index(std::min(r[2], last) - 1, r[3])),
                QItemSelectionModel::Select);
}

void TBuilder::FocusGrid()
{
    if (!LBGauss->isVisible())
        DGxy->setFocus();
}

void TBuilder::ShowZoneList()
{
    LBGauss->clear();
    for (const std::string &z : model_.ZoneNames)
        LBGauss->addItem(Text(z));
    LBGauss->setGeometry(DGxy->geometry().adjusted(0, 0, 0, 2));
    LBGauss->setCurrentRow(std::max(model_.ZoneSel, 0));
    LBGauss->show();
    LBGauss->raise();
    LBGauss->setFocus();
}

void TBuilder::SystemsChanged()
{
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

QLineEdit *TBuilder::ControlEdit(Control control) const
{
    switch (control) {
    case Control::Angle: return EDUgol;
    case Control::Line: return EDLine;
    default: return nullptr;
    }
}

BuilderHost::Control TBuilder::FocusedControl() const
{
    // The window's own focus child: it stays while the GIS holds activation.
    QWidget *f = focusWidget();
    if (!f || (f != this && !isAncestorOf(f)))
        return Control::Other;
    if (f == EDUgol)
        return Control::Angle;
    if (f == EDLine)
        return Control::Line;
    // The grid's cell editor is the grid's, not an entry field of the window.
    if (f == DGxy || DGxy->isAncestorOf(f))
        return Control::Grid;
    if (qobject_cast<QLineEdit *>(f))
        return Control::Edit;
    return Control::Other;
}

bool TBuilder::FocusElsewhere() const
{
    // The window's own focus child, kept while the GIS holds activation; a
    // hidden one (a list or panel put away) is nowhere the user types.
    const QWidget *f = focusWidget();
    return f && f != this && f->window() == this && f->isVisible() && f != DGxy && !DGxy->isAncestorOf(f);
}

void TBuilder::Focus(Control control)
{
    if (control == Control::Grid)
        DGxy->setFocus();
    else if (QLineEdit *e = ControlEdit(control))
        e->setFocus();
}

std::string TBuilder::ControlText(Control control) const
{
    const QLineEdit *e = ControlEdit(control);
    return e ? e->text().toStdString() : std::string();
}

void TBuilder::SetControlText(Control control, const std::string &text)
{
    if (QLineEdit *e = ControlEdit(control))
        e->setText(Text(text));
}

void TBuilder::SetCaption(const std::string &caption)
{
    setWindowTitle(Text(caption));
}

bool TBuilder::AskOkCancel(const std::string &text, const std::string &caption)
{
    return plat::AskOkCancel(Text(text), Text(caption), this);
}

QString TBuilder::CheckValueText()
{
    return QString::number(CheckValue(), 'g', 15);
}

void TBuilder::WatchKeys(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        if (child->isWidgetType())
            WatchKeys(child);
}

void TBuilder::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        WatchKeys(event->child());
}

bool TBuilder::OwnControl(const QObject *watched) const
{
    // Dialogs, boxes and pop-ups the window opens are its children as well,
    // but they are windows of their own, with keys of their own.
    return watched->isWidgetType() && static_cast<const QWidget *>(watched)->window() == this;
}

bool TBuilder::WindowKey(QKeyEvent *key)
{
    // What the two keys do runs once the key has been delivered and no
    // command runs: the command and the box run event loops of their own,
    // and the control the key is on its way to (the grid's cell editor) may
    // be gone when they return.
    const QPointer<TBuilder> self(this);
    if (key->key() == Qt::Key_Z) {
        // Later input waits for it: a click that follows the key acts after
        // the key has (RunDeferredKeys from the event filter).
        ++deferredKeys_;
        QMetaObject::invokeMethod(this, [this] { RunDeferredKeys(); }, Qt::QueuedConnection);
        return true;
    }
    // A key no control takes goes on to the control's parents, and the filter
    // sees it once for each: it shows the box once.
    if (key->key() == Qt::Key_B && !checkValuePending_) {
        checkValuePending_ = true;
        plat::WhenIdle([self] {
            if (self)
                self->ShowCheckValue();
        });
    }
    return false;
}

void TBuilder::RunDeferredKeys()
{
    if (deferredKeys_ == 0)
        return;
    const QPointer<TBuilder> self(this);
    if (plat::CommandDepth() > 0) {
        // A command runs (its own event loop delivered the key): after it.
        plat::WhenIdle([self] {
            if (self)
                self->RunDeferredKeys();
        });
        return;
    }
    while (self && deferredKeys_ > 0) {
        --deferredKeys_;
        plat::RunCommand([this] { model_.CyrcleObj(); }, this);
    }
}

void TBuilder::ShowCheckValue()
{
    checkValuePending_ = false;
    const bool inGrid = FocusedControl() == Control::Grid;
    const QPointer<QWidget> focus = focusWidget();
    const QPointer<TBuilder> self(this);
    plat::ShowMessage(CheckValueText(), this);
    if (!self)
        return;
    // The focus goes back where the key was typed; the grid's cell editor,
    // closed when the box took the focus, opens again.
    if (inGrid) {
        FocusGrid();
        gridSource_.Sync();
    } else if (focus) {
        focus->setFocus();
    }
}

bool TBuilder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto *ce = static_cast<QChildEvent *>(event);
        if (ce->child()->isWidgetType())
            WatchKeys(ce->child());
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && OwnControl(watched)) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Z) {
            event->accept();
            return false;
        }
    }
    if (event->type() == QEvent::FocusIn && watched == CBDest)
        destTag_ = model_.Dest;
    // The list is left when the focus has gone to another control of the
    // window by the time the event loop comes back; the focus that leaves
    // with the window (another program activated) or for a moment stays.
    if (event->type() == QEvent::FocusOut && watched == LBGauss && LBGauss->isVisible())
        QMetaObject::invokeMethod(this, [this] {
            if (focusWidget() != LBGauss)
                LeaveZoneList();
        }, Qt::QueuedConnection);
    // Input that follows a deferred key acts after that key's action.
    if (deferredKeys_ > 0 && OwnControl(watched) && plat::CommandDepth() == 0) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu: {
            const QPointer<QObject> target(watched);
            RunDeferredKeys();
            if (!target)
                return true;
            break;
        }
        default: break;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(event);
    if (OwnControl(watched) && WindowKey(k))
        return true;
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
            // The grid the list covered takes the focus back.
            DGxy->setFocus();
            LeaveZoneList();
            return true;
        }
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
            char file[261] = {}, topic[261] = {};
            plat::help::GetHelpFile(file, topic, 261);
            SavedHelpFile = QString::fromStdString(file);
            SavedHelpTopic = QString::fromStdString(topic);
            plat::help::SetHelpFile(HelpDoc.toStdString(), std::string());
        } else {
            plat::help::SetHelpParent(HelpParent);
            plat::help::SetHelpFile(SavedHelpFile.toStdString(), SavedHelpTopic.toStdString());
        }
    } catch (...) {
        // The help swap never stops the window.
    }
}

void TBuilder::closeEvent(QCloseEvent *event)
{
    event->accept();
}

} // namespace zemlar
