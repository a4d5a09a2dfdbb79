/*
 * Runs the recalculation window: the constructor places a zone panel and a key panel in the same
 * grid cell and raises the key panel over it, then binds the rows of Commands to the buttons.
 * KeyGrid and KeyCellDelegate send the keys of the grid and of each cell editor to
 * SGUslovnoKeyDown, which inserts, deletes, marks, pastes and appends rows. ComputeKey and
 * ReadKeyFrom fill the grid, the report and the key fields. OK ends any cell edit, runs CheckInput
 * and stores the key in KeyObj. showEvent forces seconds and fractions on, and done and the
 * destructor both put the saved settings back through RestoreAngleForm.
 */
#include "recalc_form.h"

#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

using namespace construction;
using plat::Q;
using plat::S;

namespace {

// A whole number as the zone fields take it: blanks before it, a sign, digits.
bool ReadInteger(const QString &text, int &value)
{
    // Only leading blanks are skipped. A trailing blank fails, because the parse must reach the
    // end: " 12" gives 12, "12 " gives false, and an empty or all-blank text gives false. Overflow
    // fails too, since from_chars then reports an error.
    const std::string s = S(text);
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    // from_chars does not take a leading plus, so it is stepped over here. A minus is left for
    // from_chars to read.
    if (s[i] == '+')
        ++i;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A number field: blanks around it allowed, an empty field is not a number.
bool ReadField(const QString &text, double &value)
{
    // value receives r.value whether or not r.ok(), so on failure the caller's variable may still
    // change.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const plat::NumberReading r = plat::ReadNumber(S(t));
    value = r.value;
    return r.ok();
}

// A cell that was never given an item reads as empty text, as do the cells of rows added by
// setRowCount.
QString CellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

// Rows added by setRowCount or insertRow have no items, so the item is created on first write.
void SetCell(QTableWidget *grid, int row, int col, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, col))
        item->setText(text);
    else
        grid->setItem(row, col, new QTableWidgetItem(text));
}

// The up-down beside a zone field: two arrow buttons, the upper one counting up.
class UpDown : public QAbstractSlider {
public:
    // The range matches the zone fields' 0..120 of the header. The default single step of 1 makes
    // each arrow press move the zone by one. triggerAction clamps to the range and emits
    // valueChanged, which rewrites the zone text.
    explicit UpDown(QWidget *parent) : QAbstractSlider(parent)
    {
        setRange(0, 120);
        setFixedSize(17, 24);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Auto repeat keeps stepping while an arrow is held. NoFocus leaves the keyboard focus in
        // the zone field.
        for (Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
            auto *b = new QToolButton(this);
            b->setArrowType(arrow);
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            layout->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, arrow] {
                triggerAction(arrow == Qt::UpArrow ? SliderSingleStepAdd : SliderSingleStepSub);
            });
        }
    }
};

// Hands the up-down out as a plain QAbstractSlider, so the UpDown class stays local to this file.
QAbstractSlider *NewUpDown(QWidget *parent)
{
    return new UpDown(parent);
}

} // namespace

// The key grid: its keys and those of its cell editor go to the window first.
class KeyGrid : public QTableWidget {
public:
    // Starts with one row of kKeyColumns cells; owner_ receives the keys and double clicks.
    KeyGrid(TRecalc *owner, QWidget *parent) : QTableWidget(1, kKeyColumns, parent), owner_(owner) {}

    // KeyCellDelegate installs this filter on every cell editor, so watched is normally the
    // editor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Enter ends the cell edit (the delegate commits it), and goes no
        // further: it does not press the window's OK.
        if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event)))
            return true;
        // The editor covers its cell: a double click on it is one on the cell.
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Runs as a window command, as the constructor's cellDoubleClicked connection does.
            plat::RunCommand([this] { owner_->SGUslovnoDblClick(); }, owner_);
            return true;
        }
        // Only the Ctrl keys of Special go to the window from an editor. When SGUslovnoKeyDown
        // returns false, for example on Ctrl+V with one cell selected, the key falls through to
        // the editor.
        if (event->type() == QEvent::KeyPress && Special(static_cast<QKeyEvent *>(event))) {
            bool used = false;
            plat::RunCommand([&] { used = owner_->SGUslovnoKeyDown(static_cast<QKeyEvent *>(event)); }, owner_);
            if (used)
                return true;
        }
        return QTableWidget::eventFilter(watched, event);
    }

    // Ends the cell edit in progress, keeping its text.
    void FinishEditing()
    {
        // Does nothing outside an edit, or once the editor is gone (the QPointer then reads null).
        // editor_ is cleared before the commit, so a second call does not commit the same editor
        // again.
        if (state() != EditingState || !editor_)
            return;
        QWidget *editor = editor_;
        editor_ = nullptr;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // The delegate's editor of the cell being edited.
    QPointer<QWidget> editor_;

protected:
    // Enter is swallowed here as well. Otherwise it would reach the dialog and press BitBtn1, the
    // default button.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (IsEnter(event)) {
            event->accept();
            return;
        }
        bool used = false;
        plat::RunCommand([&] { used = owner_->SGUslovnoKeyDown(event); }, owner_);
        if (!used)
            QTableWidget::keyPressEvent(event);
    }

private:
    static bool IsEnter(const QKeyEvent *e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
    // Keys an editor would take for itself that belong to the grid.
    static bool Special(const QKeyEvent *e)
    {
        // Ctrl with Insert, Delete, V or asterisk. SGUslovnoKeyDown takes the asterisk only with
        // the keypad modifier, so Ctrl with the main-keyboard asterisk comes back unused.
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        return ctrl && (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Delete || e->key() == Qt::Key_V ||
                        e->key() == Qt::Key_Asterisk);
    }
    TRecalc *owner_;
};

namespace {

// Every cell editor of the key grid reports its keys to the grid.
class KeyCellDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so the grid owns it.
    KeyCellDelegate(KeyGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Each new editor is filtered by the grid and recorded for FinishEditing.
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (w) {
            w->installEventFilter(grid_);
            grid_->editor_ = w;
        }
        return w;
    }

private:
    KeyGrid *grid_;
};

} // namespace

// The window's buttons: the key panel's, then OK and Cancel.
std::span<const RecalcCommand> TRecalc::Commands()
{
    using plat::Call;
    // The buttons are created without captions; these rows give each button, named by its object
    // name, its caption and its handler. Cancel runs reject, which reaches the overridden done.
    static const RecalcCommand rows[] = {
        {"ReadKey", "Чтение", "", nullptr, Call<&TRecalc::ReadKey>},
        {"WriteKey", "Запись", "", nullptr, Call<&TRecalc::WriteKey>},
        {"Button3", "Расчет", "", nullptr, Call<&TRecalc::ComputeKey>},
        {"ShowKey", "Просмотр", "", nullptr, Call<&TRecalc::ShowKey>},
        {"CloseKey", "Закрыть", "", nullptr, Call<&TRecalc::CloseKey>},
        {"BitBtn1", "OK", "", nullptr, Call<&TRecalc::BitBtn1Click>},
        {"BitBtn2", "Cancel", "", nullptr, Call<&TRecalc::reject>},
    };
    return rows;
}

TRecalc::TRecalc(QWidget *parent) : QDialog(parent)
{
    setObjectName("Recalc");
    setWindowTitle(QStringLiteral("1"));
    auto *root = new QVBoxLayout(this);

    auto *panels = new QWidget(this);
    // Both panels go into cell (0,0). PNUslovno is added later and raised, so it covers PNZone
    // until SetZoneMode hides it.
    auto *stack = new QGridLayout(panels);
    stack->setContentsMargins(0, 0, 0, 0);
    root->addWidget(panels, 1);

    // ---- the zone panel
    PNZone = new QWidget(panels);
    PNZone->setObjectName("PNZone");
    auto *zl = new QHBoxLayout(PNZone);
    // Builds one zone group. The suffix "" names the source fields and "_" the destination ones,
    // for example EDZone and EDZone_. The defaults are zone 1, meridian 3 and origin X 0, Y
    // 500000.
    auto zoneGroup = [this](const QString &caption, const char *suffix, QLineEdit *&zone, QAbstractSlider *&upDown,
                            QLineEdit *&meridian, QLineEdit *&x0, QLineEdit *&y0) {
        auto *box = new QGroupBox(caption, PNZone);
        auto *g = new QGridLayout(box);
        zone = new QLineEdit(QStringLiteral("1"), box);
        zone->setObjectName(QStringLiteral("EDZone") + suffix);
        zone->setMaxLength(2);
        zone->setFixedWidth(40);
        upDown = NewUpDown(box);
        upDown->setObjectName(QStringLiteral("UDZone") + suffix);
        upDown->setValue(1);
        auto *zoneRow = new QHBoxLayout;
        zoneRow->setSpacing(0);
        zoneRow->addWidget(zone);
        zoneRow->addWidget(upDown);
        zoneRow->addStretch(1);
        g->addLayout(zoneRow, 0, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Долгота осевого меридиана"), box), 1, 0);
        meridian = new QLineEdit(QStringLiteral("3"), box);
        meridian->setObjectName(QStringLiteral("EDLantitude") + suffix);
        g->addWidget(meridian, 1, 1);
        auto *origin = new QGroupBox(QStringLiteral("Условное начало координат"), box);
        auto *og = new QGridLayout(origin);
        x0 = new QLineEdit(QStringLiteral("0"), origin);
        y0 = new QLineEdit(QStringLiteral("500000"), origin);
        x0->setObjectName(QStringLiteral("EDX0") + suffix);
        y0->setObjectName(QStringLiteral("EDY0") + suffix);
        og->addWidget(new QLabel(QStringLiteral("X"), origin), 0, 0);
        og->addWidget(x0, 0, 1);
        og->addWidget(new QLabel(QStringLiteral("Y"), origin), 1, 0);
        og->addWidget(y0, 1, 1);
        g->addWidget(origin, 2, 0, 1, 2);
        g->setRowStretch(3, 1);
        // Plain pointer copies are captured, so the connections hold the widgets themselves.
        QLineEdit *zoneField = zone, *meridianField = meridian;
        QAbstractSlider *ud = upDown;
        // Typing a zone sets the meridian and the up-down. Moving the up-down sets the text, whose
        // textChanged runs ZoneChanged again; the signal blocker there keeps this from looping.
        connect(zone, &QLineEdit::textChanged, this, [=, this] { ZoneChanged(zoneField, ud, meridianField); });
        connect(upDown, &QAbstractSlider::valueChanged, this,
                [zoneField](int v) { zoneField->setText(QString::number(v)); });
        return box;
    };
    zl->addWidget(zoneGroup(QStringLiteral("Исходная зона"), "", EDZone, UDZone, EDLantitude, EDX0, EDY0));
    zl->addWidget(zoneGroup(QStringLiteral("Зона назначения"), "_", EDZone_, UDZone_, EDLantitude_, EDX0_, EDY0_));
    stack->addWidget(PNZone, 0, 0);

    // ---- the key panel, over the zone panel
    PNUslovno = new QWidget(panels);
    PNUslovno->setObjectName("PNUslovno");
    // The filled background keeps the covered zone panel from showing through.
    PNUslovno->setAutoFillBackground(true);
    auto *ul = new QGridLayout(PNUslovno);
    auto *gridArea = new QWidget(PNUslovno);
    auto *gridStack = new QStackedLayout(gridArea);
    // StackAll keeps both grids in the same area. Only their own visibility, switched by ShowKey
    // and CloseKey, decides which one is seen.
    gridStack->setStackingMode(QStackedLayout::StackAll);
    auto *keyGrid = new KeyGrid(this, gridArea);
    SGUslovno = keyGrid;
    SGUslovno->setObjectName("SGUslovno");
    SGUslovno->setHorizontalHeaderLabels({QStringLiteral(" N"), QStringLiteral("X старое"),
                                          QStringLiteral("Y старое"), QStringLiteral("X новое"),
                                          QStringLiteral("Y новое")});
    SGUslovno->verticalHeader()->hide();
    // Every cell editor is created through this delegate, so every one reports its keys to the
    // grid.
    SGUslovno->setItemDelegate(new KeyCellDelegate(keyGrid));
    // The current cell is always being edited.
    SGUslovno->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::EditKeyPressed);
    SGUslovno->setColumnWidth(kcNumber, 40);
    for (int c = kcOldX; c <= kcNewY; ++c)
        SGUslovno->setColumnWidth(c, 110);
    SGReport = new QTableWidget(0, 4, gridArea);
    SGReport->setObjectName("SGReport");
    SGReport->setHorizontalHeaderLabels({QStringLiteral("точки"), QStringLiteral("разность линий"),
                                         QStringLiteral("разность углов"), QStringLiteral("Ключ")});
    SGReport->verticalHeader()->hide();
    SGReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGReport->setColumnWidth(0, 60);
    for (int c = 1; c < 4; ++c)
        SGReport->setColumnWidth(c, 140);
    gridStack->addWidget(SGReport);
    gridStack->addWidget(SGUslovno);
    SGReport->hide();
    ul->addWidget(gridArea, 0, 0);

    CheckBox1 = new QCheckBox(QStringLiteral("Учет поправки за сближение меридианов при расчете  ключа"), PNUslovno);
    CheckBox1->setObjectName("CheckBox1");
    ul->addWidget(CheckBox1, 1, 0);
    auto *keyBox = new QGroupBox(QStringLiteral("Ключ"), PNUslovno);
    auto *kl = new QGridLayout(keyBox);
    EDUslovno1 = new QLineEdit(keyBox);
    EDUslovno2 = new QLineEdit(keyBox);
    EDUslovno1->setObjectName("EDUslovno1");
    EDUslovno2->setObjectName("EDUslovno2");
    kl->addWidget(new QLabel(QStringLiteral("Среднее значение ключа"), keyBox), 0, 0);
    kl->addWidget(EDUslovno1, 0, 1);
    kl->addWidget(new QLabel(QStringLiteral("Масштаб"), keyBox), 0, 2);
    kl->addWidget(EDUslovno2, 0, 3);
    ul->addWidget(keyBox, 2, 0);

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const char *name) {
        auto *b = plat::Named(new QPushButton(PNUslovno), name);
        // Only BitBtn1 is a default button; the panel's buttons never take Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BTReadKey = button("ReadKey");
    BTWriteKey = button("WriteKey");
    Button3 = button("Button3");
    BTShowKey = button("ShowKey");
    BTCloseKey = button("CloseKey");
    buttons->addStretch(1);
    ul->addLayout(buttons, 0, 1, 3, 1);
    stack->addWidget(PNUslovno, 0, 0);
    PNUslovno->raise();

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setAutoDefault(false);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    root->addLayout(bottom);

    plat::WireTable<TRecalc>(*this, Commands());
    // The report starts hidden, so "Закрыть" has nothing to close yet.
    BTCloseKey->setEnabled(false);
    // A double click on a cell toggles the mark in its row's number cell.
    connect(SGUslovno, &QTableWidget::cellDoubleClicked, this,
            [this] { plat::RunCommand([this] { SGUslovnoDblClick(); }, this); });
    // Connected before setCurrentCell below, so the first row gets its number "1" at once.
    connect(SGUslovno, &QTableWidget::currentCellChanged, this, [this] { CurrentRowNumber(); });

    SGUslovno->setCurrentCell(0, kcOldX);
    resize(660, 430);
}

TRecalc::~TRecalc()
{
    // Also restores the settings when the window is destroyed without passing through done.
    RestoreAngleForm();
}

void TRecalc::showEvent(QShowEvent *event)
{
    // Only the first show saves the settings. A later show would otherwise save the forced values
    // over the user's own.
    if (!angleFormForced_) {
        CalcParams &p = Params();
        savedSeconds_ = p.ShowSeconds;
        savedFractions_ = p.ShowFractions;
        p.ShowSeconds = true;
        p.ShowFractions = true;
        angleFormForced_ = true;
    }
    QDialog::showEvent(event);
    // Set after the base showEvent, so this focus replaces any the dialog picks while showing.
    if (ActiveControl)
        ActiveControl->setFocus();
}

void TRecalc::RestoreAngleForm()
{
    // The flag makes the restore happen once: done restores, and the destructor then finds nothing
    // to do.
    if (!angleFormForced_)
        return;
    Params().ShowSeconds = savedSeconds_;
    Params().ShowFractions = savedFractions_;
    angleFormForced_ = false;
}

void TRecalc::done(int result)
{
    RestoreAngleForm();
    QDialog::done(result);
}

void TRecalc::SetZoneMode()
{
    PNUslovno->hide();
}

int TRecalc::SrcZone() const { return UDZone->value(); }
int TRecalc::DstZone() const { return UDZone_->value(); }

void TRecalc::ZoneChanged(QLineEdit *zone, QAbstractSlider *upDown, QLineEdit *meridian)
{
    int z = 0;
    if (!ReadInteger(zone->text(), z))
        return;
    // The meridian is 6·z−3, so zone 7 gives 39 and a zone of 0 or below gives "0".
    meridian->setText(z <= 0 ? QStringLiteral("0") : QString::number(6 * z - 3));
    // A zone below the up-down's minimum, such as "-5", sets the meridian but leaves the up-down
    // where it was.
    if (z >= upDown->minimum() && z <= upDown->maximum()) {
        // Blocked, so the up-down's valueChanged does not rewrite the text being typed; "07" would
        // otherwise become "7".
        const QSignalBlocker block(upDown);
        upDown->setValue(z);
    }
}

// ---------------------------------------------------------------- grid

std::vector<KeyRow> TRecalc::KeyRows() const
{
    // Every row is read, empty ones included; cells without items give "".
    std::vector<KeyRow> rows(size_t(SGUslovno->rowCount()));
    for (int r = 0; r < SGUslovno->rowCount(); ++r)
        for (int c = 0; c < kKeyColumns; ++c)
            rows[size_t(r)][size_t(c)] = S(CellText(SGUslovno, r, c));
    return rows;
}

void TRecalc::SetKeyRows(const std::vector<KeyRow> &rows)
{
    // Sets the row count first so every row exists before its texts are written.
    SGUslovno->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < kKeyColumns; ++c)
            SetCell(SGUslovno, r, c, Q(rows[size_t(r)][size_t(c)]));
    CurrentRowNumber();
}

void TRecalc::CurrentRowNumber()
{
    const int row = SGUslovno->currentRow();
    // Writes row+1 only into an empty number cell, so a typed or marked number stays.
    if (row >= 0 && row < SGUslovno->rowCount() && CellText(SGUslovno, row, kcNumber).isEmpty())
        SetCell(SGUslovno, row, kcNumber, QString::number(row + 1));
}

void TRecalc::Renumber(int from)
{
    // Rewrites the number of every row from `from` down, giving RenumberKeyRow the row's new
    // 1-based position.
    for (int r = std::max(from, 0); r < SGUslovno->rowCount(); ++r)
        SetCell(SGUslovno, r, kcNumber, Q(RenumberKeyRow(S(CellText(SGUslovno, r, kcNumber)), r + 1)));
}

void TRecalc::SGUslovnoDblClick()
{
    const int row = SGUslovno->currentRow();
    if (row < 0)
        return;
    SetCell(SGUslovno, row, kcNumber, Q(ToggleKeyMark(S(CellText(SGUslovno, row, kcNumber)))));
}

void TRecalc::InsertKeyRow()
{
    // Inserts above the current row, or at the top when no row is current. The new current column
    // is at least kcOldX, never the number column.
    const int row = std::max(SGUslovno->currentRow(), 0);
    SGUslovno->insertRow(row);
    Renumber(row);
    SGUslovno->setCurrentCell(row, std::max(SGUslovno->currentColumn(), int(kcOldX)));
}

void TRecalc::DeleteKeyRow()
{
    const int row = SGUslovno->currentRow();
    if (row < 0)
        return;
    const int col = SGUslovno->currentColumn();
    SGUslovno->removeRow(row);
    // The grid is never left without a row.
    if (SGUslovno->rowCount() == 0)
        SGUslovno->setRowCount(1);
    Renumber(row);
    // The current row is kept within the grid. Deleting row 4 of five leaves four rows, and row 3
    // becomes current.
    SGUslovno->setCurrentCell(std::min(row, SGUslovno->rowCount() - 1), std::max(col, int(kcOldX)));
}

bool TRecalc::SGUslovnoKeyDown(QKeyEvent *event)
{
    auto *grid = static_cast<KeyGrid *>(SGUslovno);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The asterisk counts only with the keypad modifier.
    if (ctrl && event->key() == Qt::Key_Asterisk && (event->modifiers() & Qt::KeypadModifier)) {
        grid->FinishEditing();
        SGUslovnoDblClick();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_Insert) {
        grid->FinishEditing();
        InsertKeyRow();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_Delete) {
        grid->FinishEditing();
        DeleteKeyRow();
        return true;
    }
    if (ctrl && event->key() == Qt::Key_V) {
        // True with no selection or a single 1×1 range.
        const bool oneCell = SGUslovno->selectedRanges().size() <= 1 &&
                             (SGUslovno->selectedRanges().isEmpty() ||
                              (SGUslovno->selectedRanges()[0].rowCount() == 1 &&
                               SGUslovno->selectedRanges()[0].columnCount() == 1));
        // An empty clipboard raises kPasteEmpty even for a single cell, before the editor could
        // paste.
        if (QApplication::clipboard()->text().isEmpty())
            throw plat::GeoError(kPasteEmpty);
        if (oneCell)
            return false; // the cell editor pastes into its own text
        grid->FinishEditing();
        Paste();
        return true;
    }
    // Down without Ctrl on the last row appends a row and moves to it, in at least the kcOldX
    // column.
    if (!ctrl && event->key() == Qt::Key_Down && SGUslovno->currentRow() == SGUslovno->rowCount() - 1) {
        grid->FinishEditing();
        const int col = std::max(SGUslovno->currentColumn(), int(kcOldX));
        SGUslovno->setRowCount(SGUslovno->rowCount() + 1);
        SGUslovno->setCurrentCell(SGUslovno->rowCount() - 1, col);
        return true;
    }
    return false;
}

void TRecalc::Paste()
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString text = clipboard->text();
    const QList<QTableWidgetSelectionRange> ranges = SGUslovno->selectedRanges();
    // The same empty check as in SGUslovnoKeyDown.
    if (text.isEmpty())
        throw plat::GeoError(kPasteEmpty);
    // A single cell, no selection, or text without a tab pastes nothing here.
    if (ranges.isEmpty() || (ranges[0].rowCount() == 1 && ranges[0].columnCount() == 1))
        return;
    if (!text.contains(QLatin1Char('\t')))
        return;
    const QTableWidgetSelectionRange range = ranges[0];
    // The number of cells in the first selected range. For a 2×3 range SplitPastedKey receives 6.
    const size_t cells = size_t(range.rowCount()) * size_t(range.columnCount());
    const std::vector<std::string> runs = SplitPastedKey(S(text), cells);
    // The clipboard is emptied before filling, so a second Ctrl+V raises kPasteEmpty.
    clipboard->clear();
    try {
        size_t k = 0;
        // Fills the range row by row, left to right, and stops when the runs or the cells run out.
        // Cells the runs do not reach keep their text.
        for (int r = range.topRow(); r <= range.bottomRow() && k < runs.size(); ++r)
            for (int c = range.leftColumn(); c <= range.rightColumn() && k < runs.size(); ++c)
                SetCell(SGUslovno, r, c, Q(runs[k++]));
    } catch (const std::exception &) {
        // Any failure while filling becomes kPasteError. The clipboard stays emptied, and cells
        // already written keep the new text.
        throw plat::GeoError(kPasteError);
    }
}

// ---------------------------------------------------------------- commands

void TRecalc::CheckInput()
{
    // isVisibleTo asks relative to the dialog, so the check also works before the window is shown.
    // In zone mode PNUslovno is hidden, and only the zone panel is read.
    if (PNZone->isVisibleTo(this)) {
        // The meridian texts are read as angles and converted to radians.
        SrcL0 = StrToAngle(S(EDLantitude->text())) * DegToRad;
        DstL0 = StrToAngle(S(EDLantitude_->text())) * DegToRad;
        int zone = 0;
        if (!ReadInteger(EDZone->text(), zone))
            throw plat::GeoError("Ошибка в задании номера исходной зоны");
        // Writing the up-down clamps to 0..120 and rewrites the field through valueChanged. " 7"
        // becomes "7", and "-3" gives zone 0.
        UDZone->setValue(zone);
        if (!ReadInteger(EDZone_->text(), zone))
            throw plat::GeoError("Ошибка в задании номера зоны назначения");
        UDZone_->setValue(zone);
        if (!ReadField(EDX0->text(), SrcX0))
            throw plat::GeoError("Ошибка в задании условной абциссы\nв исходной зоне");
        if (!ReadField(EDY0->text(), SrcY0))
            throw plat::GeoError("Ошибка в задании условной ординаты\nв исходной зоне");
        if (!ReadField(EDX0_->text(), DstX0))
            throw plat::GeoError("Ошибка в задании условной абциссы\nв зоне назначения");
        if (!ReadField(EDY0_->text(), DstY0))
            throw plat::GeoError("Ошибка в задании условной ординаты\nв зоне назначения");
    }
    // ComputeKey can cut the grid to no rows, and this check catches that case.
    if (PNUslovno->isVisibleTo(this) && SGUslovno->rowCount() < 1)
        throw plat::GeoError(kKeyTooFew);
}

void TRecalc::ComputeKey()
{
    // Commits the open cell, so its typed text reaches KeyRows.
    static_cast<KeyGrid *>(SGUslovno)->FinishEditing();
    const std::vector<KeyRow> rows = KeyRows();
    const KeyComputation k = construction::ComputeKey(rows, CheckBox1->isChecked());
    // The key ends at the first row without an old X ("" or "0.000"): that
    // row and every row below it leave the grid, so that "Запись" and OK
    // take the key's rows only. A refused computation leaves the grid as it
    // was typed. With no row left, Down or Ctrl+Insert gives a new one.
    SGUslovno->setRowCount(KeyRowsInUse(rows));
    // Key and the eastings change only after ComputeKey has returned.
    Key = k.Key;
    OldEasting = k.OldEasting;
    NewEasting = k.NewEasting;
    SGReport->setRowCount(int(k.Report.size()));
    for (int r = 0; r < int(k.Report.size()); ++r) {
        const KeyReportRow &row = k.Report[size_t(r)];
        // The four texts of each report row, in the order of the report columns.
        const std::string *cells[] = {&row.Points, &row.LineDiff, &row.AngleDiff, &row.Key};
        for (int c = 0; c < 4; ++c)
            SetCell(SGReport, r, c, Q(*cells[c]));
    }
    EDUslovno1->setText(Q(k.AngleText));
    EDUslovno2->setText(Q(k.ScaleText));
}

void TRecalc::ShowKey()
{
    SGUslovno->hide();
    SGReport->show();
    BTShowKey->setEnabled(false);
    BTCloseKey->setEnabled(true);
    SGReport->setFocus();
}

void TRecalc::CloseKey()
{
    SGReport->hide();
    SGUslovno->show();
    BTCloseKey->setEnabled(false);
    BTShowKey->setEnabled(true);
    SGUslovno->setFocus();
}

QFileDialog *TRecalc::OpenDialog()
{
    // Made once and parented to the window. The same dialog object is reopened by each "Чтение".
    if (!openDialog_) {
        openDialog_ = new QFileDialog(this);
        openDialog_->setObjectName("OpenDialog1");
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog_->setFileMode(QFileDialog::ExistingFile);
        openDialog_->setNameFilters({QStringLiteral("геоданные  (*.KEY)"), QStringLiteral("текст (*.TXT)"),
                                     QStringLiteral("все файлы (*.*)")});
        openDialog_->setDefaultSuffix(QStringLiteral("KEY"));
        openDialog_->selectFile(QStringLiteral("*.KEY"));
    }
    return openDialog_;
}

QFileDialog *TRecalc::SaveDialog()
{
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(this);
        saveDialog_->setObjectName("SaveDialog1");
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setNameFilters({QStringLiteral("*.KEY")});
        saveDialog_->setDefaultSuffix(QStringLiteral("KEY"));
    }
    return saveDialog_;
}

void TRecalc::ReadKey()
{
    QFileDialog *dialog = OpenDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    ReadKeyFrom(dialog->selectedFiles().first());
}

void TRecalc::WriteKey()
{
    QFileDialog *dialog = SaveDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    WriteKeyTo(dialog->selectedFiles().first());
}

void TRecalc::ReadKeyFrom(const QString &fileName)
{
    static_cast<KeyGrid *>(SGUslovno)->FinishEditing();
    const KeyFile file = ReadKeyFile(S(fileName));
    // Whether a file is binary is judged from its name alone.
    const bool binary = !IsTextKeyName(S(fileName));
    Key.Angle = file.Angle;
    Key.Scale = file.Scale;
    EDUslovno1->setText(Q(AngleToStr(file.Angle)));
    EDUslovno2->setText(Q(plat::FormatFixed(file.Scale, 9)));
    const int old = SGUslovno->rowCount();
    SGUslovno->setRowCount(int(file.Rows.size()));
    for (int r = 0; r < int(file.Rows.size()); ++r) {
        // Binary files renumber every row from 1. Text files number only the rows beyond the old
        // row count, so earlier number cells keep their text and marks.
        if (binary || r >= old)
            SetCell(SGUslovno, r, kcNumber, QString::number(r + 1));
        for (int c = 0; c < 4; ++c)
            SetCell(SGUslovno, r, kcOldX + c, Q(plat::FormatFixed(file.Rows[size_t(r)][size_t(c)], 3)));
    }
}

void TRecalc::WriteKeyTo(const QString &fileName)
{
    static_cast<KeyGrid *>(SGUslovno)->FinishEditing();
    KeyFile file;
    // The key written is Key, from the last "Расчет" or file read, not the texts now in the key
    // fields.
    file.Angle = Key.Angle;
    file.Scale = Key.Scale;
    for (const KeyRow &row : KeyRows())
        file.Rows.push_back(KeyRowValues(row));
    WriteKeyFile(S(fileName), file);
}

void TRecalc::StoreKeyObj()
{
    // Starts from Key so its other members are kept. Angle and scale come from the edit fields, so
    // edits there count.
    KeyParams key = Key;
    key.Angle = StrToAngle(S(EDUslovno1->text()));
    double scale = 0;
    // An empty scale field gives scale 0 without an error. Any other text that is not a number
    // raises.
    if (!ReadField(EDUslovno2->text(), scale) && !EDUslovno2->text().trimmed().isEmpty())
        plat::ThrowConvert(S(EDUslovno2->text()));
    key.Scale = scale;
    DrawingState &d = Drawing();
    // KeyObj is created on the first store and reused afterwards.
    if (!d.KeyObj)
        d.KeyObj = d.NewDetached(true);
    StoreKey(*d.KeyObj, key, KeyRows());
}

void TRecalc::BitBtn1Click()
{
    // The steps run in order: the cell edit is committed, the checks may throw and leave the
    // window open, the key is stored only when the key panel is visible, and accept then reaches
    // done, which restores the angle settings.
    static_cast<KeyGrid *>(SGUslovno)->FinishEditing();
    CheckInput();
    if (PNUslovno->isVisibleTo(this))
        StoreKeyObj();
    accept();
}
