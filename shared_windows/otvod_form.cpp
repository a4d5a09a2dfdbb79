/*
 * Builds a right-of-way strip from a picket table. The dialog collects five distance fields and
 * the rows of an editable picket grid into a StripTable, then passes it to BuildRightOfWay with
 * the drawing, the Объект or Пикеты choice and the collinear-point option. The same StripTable is
 * written to or read from a .GEO file with the record size given to the constructor. PicketGrid
 * adds keys for inserting, deleting and stepping through rows, and keeps each cell's text from
 * when it was selected so that Escape can restore it. When focus leaves a number field, its
 * decimal comma is fixed and count and step are kept from both holding values.
 */
#include "otvod_form.h"

#include "survey/right_of_way.h"

#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Q;
using plat::S;

namespace {

// Column order of the picket grid. kColumns, five, gives the grid's column count and bounds every
// loop over a row's cells.
enum Column { colPicket = 0, colLeft, colRight, colMark, colDesign, kColumns };

// Text a new row's picket cell starts with. InsertRowHere refuses to insert while the current
// row's picket holds nothing more.
const QString kNewPicket = QStringLiteral("пк");

// File-name choosers shared by every TOtvod and set through SetFileChoosers. While one is empty,
// ChooseTableFile shows a file dialog instead.
TOtvod::FileChooser g_save;
TOtvod::FileChooser g_open;

// Cell editors: the picket column keeps its "пк" and takes ten characters
// more; the mark column is toggled by a double click, not typed.
class PicketDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor for the mark column means typing there never opens one; PicketGrid
    // toggles that cell on a double click.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == colMark)
            return nullptr;
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The two letters of the mask are fixed, and each x allows one character of any kind
        // without requiring it, so up to ten characters follow the prefix.
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && index.column() == colPicket)
            edit->setInputMask(QStringLiteral("пкxxxxxxxxxx"));
        return w;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        // Moves the cursor after the existing text, so typing appends to the picket.
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && index.column() == colPicket)
            edit->setCursorPosition(edit->text().size());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The picket is stored trimmed, so spaces left by the mask never reach the table.
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && index.column() == colPicket) {
            model->setData(index, edit->text().trimmed());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The picket table and its keys.
class PicketGrid : public QTableWidget {
public:
    PicketGrid(QWidget *parent) : QTableWidget(1, kColumns, parent)
    {
        // Records the cell's text on every change of the current cell. RestoreCell puts this text
        // back after Escape, whether in the grid or in an editor.
        connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
            saved_ = (row >= 0 && col >= 0) ? Text(row, col) : QString();
        });
        // A double click on the mark column switches it between "*" and empty.
        connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
            if (col == colMark)
                SetText(row, colMark, Text(row, colMark).isEmpty() ? QStringLiteral("*") : QString());
        });
    }

    QString Text(int row, int col) const
    {
        const QTableWidgetItem *it = item(row, col);
        return it ? it->text() : QString();
    }
    void SetText(int row, int col, const QString &text) { setItem(row, col, new QTableWidgetItem(text)); }

    // Appends a row whose picket cell holds the prefix; the current cell is left where it was.
    void AppendRow()
    {
        const int r = rowCount();
        insertRow(r);
        SetText(r, colPicket, kNewPicket);
    }

    // Ctrl+Insert: a row before the current one.
    void InsertRowHere()
    {
        const int r = currentRow();
        if (r < 0)
            return;
        // The GeoError, with a 1-based row number, stops the insertion. keyPressEvent calls this
        // method inside plat::RunCommand.
        if (Text(r, colPicket).trimmed() == kNewPicket)
            throw plat::GeoError("Ошибка ввода в строке " + std::to_string(r + 1));
        // The check above applies to the first row too, but no row is ever inserted above it.
        if (r == 0)
            return;
        insertRow(r);
        SetText(r, colPicket, kNewPicket);
        setCurrentCell(r, currentColumn() < 0 ? 0 : currentColumn());
    }

    // Ctrl+Delete: the current row goes; the only row is emptied instead.
    void DeleteRowHere()
    {
        const int r = currentRow();
        if (r < 0)
            return;
        // A single row has every cell cleared, the picket too, instead of being removed, so this
        // key always leaves at least one row.
        if (rowCount() == 1) {
            for (int c = 0; c < kColumns; ++c)
                SetText(0, c, QString());
            return;
        }
        const int col = currentColumn() < 0 ? 0 : currentColumn();
        removeRow(r);
        // Keeps the column and the row index, or moves to the new last row when the last one went:
        // deleting row 2 of 3 selects row 1.
        setCurrentCell(std::min(r, rowCount() - 1), col);
    }

    // Enter: the next column, from the last to the first of the next row
    // (a row is added after the last).
    void NextCell()
    {
        // From the last column of the last row, c wraps to 0, a row is appended and the cursor
        // lands in its picket cell.
        int r = currentRow(), c = currentColumn();
        if (r < 0)
            return;
        if (++c >= kColumns) {
            c = 0;
            if (++r >= rowCount())
                AppendRow();
        }
        setCurrentCell(r, c);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (ctrl && e->key() == Qt::Key_Insert) {
            // The row commands run inside plat::RunCommand, so the GeoError from InsertRowHere is
            // raised within that call and not out of the key handler.
            plat::RunCommand([this] { InsertRowHere(); }, this);
        } else if (ctrl && e->key() == Qt::Key_Delete) {
            plat::RunCommand([this] { DeleteRowHere(); }, this);
        } else if (e->key() == Qt::Key_Escape) {
            RestoreCell();
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // From a cell editor the key comes here too; closing the editor moves on.
            if (state() != EditingState)
                NextCell();
        } else if (e->key() == Qt::Key_Down && currentRow() == rowCount() - 1) {
            // Down on the last row adds a row and moves into it at the same column, or at column 0
            // when no column is current.
            AppendRow();
            setCurrentCell(rowCount() - 1, currentColumn() < 0 ? 0 : currentColumn());
        } else {
            // Any other key gets the table's own handling, which decides itself whether to accept
            // it.
            QTableWidget::keyPressEvent(e);
            return;
        }
        e->accept();
    }

    // Enter in a cell editor commits it and moves on like Enter in the grid;
    // Escape drops the edit and gives the cell back the text it had when it
    // was selected.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The two cache hints are passed on as NoHint, so the base class only closes the editor,
        // and the move or restore is done below.
        QTableWidget::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ||
                                                  hint == QAbstractItemDelegate::RevertModelCache
                                              ? QAbstractItemDelegate::NoHint
                                              : hint);
        if (hint == QAbstractItemDelegate::SubmitModelCache)
            NextCell();
        else if (hint == QAbstractItemDelegate::RevertModelCache)
            RestoreCell();
    }

private:
    void RestoreCell()
    {
        if (currentRow() >= 0 && currentColumn() >= 0)
            SetText(currentRow(), currentColumn(), saved_);
    }

    QString saved_;
};

// A number field carrying its name as object name and its UTF-8 hint as tooltip.
QLineEdit *NumberEdit(QWidget *parent, const char *name, const char *hint)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(QString::fromUtf8(hint));
    return e;
}

} // namespace

// The window's buttons.
std::span<const OtvodCommand> TOtvod::Commands()
{
    using plat::Call;
    // Each row gives a button's object name, caption and handler. The constructor creates buttons
    // under these names before passing the table to plat::WireTable.
    static const OtvodCommand rows[] = {
        // The window closes with OK once the strip is built.
        {"BitBtn1", "OK", "", nullptr,
         [](TOtvod &w) {
             // If BitBtn1Click throws, accept is never reached and the window stays open.
             w.BitBtn1Click();
             w.accept();
         }},
        {"BitBtn2", "Cancel", "", nullptr, Call<&TOtvod::reject>},
        {"SpeedButton4", "Запись", "", nullptr, Call<&TOtvod::SpeedButton4Click>},
        {"SpeedButton3", "Чтение", "", nullptr, Call<&TOtvod::SpeedButton3Click>},
    };
    return rows;
}

// recordSize_ is the record size that WriteTable and ReadTable pass to the strip-table file
// routines.
TOtvod::TOtvod(int recordSize, QWidget *parent) : QDialog(parent), recordSize_(recordSize)
{
    setObjectName(QStringLiteral("Otvod"));
    setWindowTitle(QStringLiteral("Построение полосы отвода"));

    Edit1 = NumberEdit(this, "Edit1", "Относительное значение пикетажа от начала объекта");
    Edit2 = NumberEdit(this, "Edit2", "Относительный конец пикетажа от начала объекта");
    Edit3 = NumberEdit(this, "Edit3", "Черз это значение можно вычисляеть пикетаж");
    Edit4 = NumberEdit(this, "Edit4", "Это значение можно расчитать или задать");
    // Step starts at 100 and count starts empty, which matches EditExit's rule that only one of
    // them holds a value.
    Edit4->setText(QStringLiteral("100"));
    Edit5 = NumberEdit(this, "Edit5", "Абсолютное удаление начала объекта от начала отсчета");
    // Focus leaving any of the five fields reaches eventFilter, and through it EditExit.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->installEventFilter(this);

    // The grid is built as a PicketGrid but stored in the QTableWidget member SGxy. The casts in
    // Cell and ReadTable rely on this.
    auto *grid = new PicketGrid(this);
    SGxy = grid;
    SGxy->setObjectName(QStringLiteral("SGxy"));
    SGxy->setHorizontalHeaderLabels({QStringLiteral("пикеты"), QStringLiteral("слева"), QStringLiteral("справа"),
                                     QStringLiteral("-"), QStringLiteral("теория")});
    SGxy->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows can be dragged by their headers, which changes only the order they are shown in.
    // TableOf reads that order, and ReadTable resets it.
    SGxy->verticalHeader()->setSectionsMovable(true);
    SGxy->setItemDelegate(new PicketDelegate(SGxy));
    // A typed key in a cell starts an edit, as do a double click and the edit key.
    SGxy->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    SGxy->setColumnWidth(colPicket, 110);
    SGxy->setColumnWidth(colLeft, 70);
    SGxy->setColumnWidth(colRight, 70);
    SGxy->setColumnWidth(colMark, 24);
    SGxy->setColumnWidth(colDesign, 80);
    // The first row starts with the picket prefix and is current, so typing goes straight into it.
    grid->SetText(0, colPicket, kNewPicket);
    SGxy->setCurrentCell(0, colPicket);

    RBObject = new QRadioButton(QStringLiteral("Объект"), this);
    RBObject->setObjectName(QStringLiteral("RBObject"));
    RBObject->setToolTip(QStringLiteral("Построение полосы отвода"));
    RBObject->setChecked(true);
    RBPiket = new QRadioButton(QStringLiteral("Пикеты"), this);
    RBPiket->setObjectName(QStringLiteral("RBPiket"));
    RBPiket->setToolTip(QStringLiteral("Построение пикетов"));
    CBSplane = new QCheckBox(QStringLiteral("Удаление избыточных точек"), this);
    CBSplane->setObjectName(QStringLiteral("CBSplane"));
    CBSplane->setToolTip(QStringLiteral("Удаление точек, лежащих на одной прямой"));
    CBSplane->setChecked(true);

    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BitBtn1 = button("BitBtn1");
    // OK reacts to Enter as the dialog's default button.
    BitBtn1->setDefault(true);
    BitBtn2 = button("BitBtn2");
    SpeedButton4 = button("SpeedButton4");
    SpeedButton3 = button("SpeedButton3");
    // The file buttons do not take over Enter when they have focus.
    for (QPushButton *b : {SpeedButton4, SpeedButton3})
        b->setAutoDefault(false);
    plat::WireTable<TOtvod>(*this, Commands());

    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("на отрезке (м) от"), this), 0, 0);
    edits->addWidget(Edit1, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("до"), this), 0, 2);
    edits->addWidget(Edit2, 0, 3);
    edits->addWidget(new QLabel(QStringLiteral("число пикетов"), this), 1, 0);
    edits->addWidget(Edit3, 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("Пикетаж (м)"), this), 1, 2);
    edits->addWidget(Edit4, 1, 3);
    edits->addWidget(new QLabel(QStringLiteral("Абсолют. расстояние от начала"), this), 2, 0, 1, 3);
    edits->addWidget(Edit5, 2, 3);

    auto *choice = new QHBoxLayout;
    choice->addWidget(RBObject);
    choice->addWidget(RBPiket);
    choice->addStretch();
    choice->addWidget(CBSplane);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton4);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *root = new QVBoxLayout(this);
    root->addLayout(edits);
    root->addWidget(SGxy, 1);
    root->addLayout(choice);
    root->addLayout(buttons);
    resize(440, 420);
}

QString TOtvod::Cell(int row, int col) const
{
    return static_cast<const PicketGrid *>(SGxy)->Text(row, col);
}

namespace {

// The dialog's state for building or writing: the five field texts as typed, and each row's five
// cells trimmed.
StripTable TableOf(const TOtvod &w)
{
    StripTable t;
    t.Edits = {S(w.Edit1->text()), S(w.Edit2->text()), S(w.Edit3->text()), S(w.Edit4->text()),
               S(w.Edit5->text())};
    // Rows in the order shown (they may have been moved by their headers).
    const QHeaderView *rows = w.SGxy->verticalHeader();
    t.Rows.reserve(size_t(w.SGxy->rowCount()));
    for (int v = 0; v < w.SGxy->rowCount(); ++v) {
        // logicalIndex maps a shown position to the row it holds: if the last of three rows was
        // dragged to the top, v = 0 gives r = 2.
        const int r = rows->logicalIndex(v);
        t.Rows.push_back({S(w.Cell(r, colPicket).trimmed()), S(w.Cell(r, colLeft).trimmed()),
                          S(w.Cell(r, colRight).trimmed()), S(w.Cell(r, colMark).trimmed()),
                          S(w.Cell(r, colDesign).trimmed())});
    }
    return t;
}

} // namespace

void TOtvod::BitBtn1Click()
{
    StripEcho echo;
    // Texts that BuildRightOfWay hands to ShowTo replace Edit2, and those it hands to ShowStep
    // replace Edit4.
    echo.ShowTo = [this](const std::string &t) { Edit2->setText(Q(t)); };
    echo.ShowStep = [this](const std::string &t) { Edit4->setText(Q(t)); };
    // Пикеты selects StripResult::Pickets, and otherwise the outline is built. The check box's
    // state is passed as the option for dropping collinear points.
    BuildRightOfWay(Drawing(), TableOf(*this), RBPiket->isChecked() ? StripResult::Pickets : StripResult::Outline,
                    CBSplane->isChecked(), echo);
}

void TOtvod::WriteTable(const std::string &path)
{
    WriteStripTable(path, TableOf(*this), recordSize_);
}

void TOtvod::ReadTable(const std::string &path)
{
    StripTable t;
    // A failed read leaves the fields and the grid as they were.
    if (!ReadStripTable(path, recordSize_, t))
        return;
    Edit1->setText(Q(t.Edits.From));
    Edit2->setText(Q(t.Edits.To));
    Edit3->setText(Q(t.Edits.Count));
    Edit4->setText(Q(t.Edits.Step));
    Edit5->setText(Q(t.Edits.AbsStart));
    auto *grid = static_cast<PicketGrid *>(SGxy);
    // Rows moved by their headers go back to their places.
    SGxy->verticalHeader()->reset();
    // Clearing to no rows first drops every old item, so no cell of the previous table survives
    // into the new rows.
    grid->setRowCount(0);
    grid->setRowCount(int(t.Rows.size()));
    for (int r = 0; r < int(t.Rows.size()); ++r) {
        const StripRow &row = t.Rows[size_t(r)];
        grid->SetText(r, colPicket, Q(row.Picket));
        grid->SetText(r, colLeft, Q(row.Left));
        grid->SetText(r, colRight, Q(row.Right));
        grid->SetText(r, colMark, Q(row.Mark));
        grid->SetText(r, colDesign, Q(row.Design));
    }
    SGxy->setCurrentCell(0, colPicket);
}

void TOtvod::SetFileChoosers(FileChooser save, FileChooser open)
{
    // These choosers apply to every TOtvod from now on, since they are held in file-level
    // variables.
    g_save = std::move(save);
    g_open = std::move(open);
}

namespace {

// The table file's name from the save or the open dialog (or the test's
// chooser); empty when cancelled.
QString ChooseTableFile(QWidget *parent, const TOtvod::FileChooser &chooser, bool save)
{
    // A set chooser replaces the dialog entirely, and its result is used as the name.
    if (chooser)
        return chooser();
    QFileDialog dialog(parent, save ? QStringLiteral("Сохранить файл") : QStringLiteral("Открыть файл"));
    dialog.setNameFilter(QStringLiteral("*.GEO"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        dialog.setDefaultSuffix(QStringLiteral("GEO"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(QStringLiteral("*.GEO"));
    }
    // Cancelling, or accepting with no file selected, yields the empty name that the callers treat
    // as doing nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TOtvod::SpeedButton4Click()
{
    const QString name = ChooseTableFile(this, g_save, true);
    // QFile::encodeName turns the name into the file system's local 8-bit encoding for the
    // std::string path.
    if (!name.isEmpty())
        WriteTable(QFile::encodeName(name).toStdString());
}

void TOtvod::SpeedButton3Click()
{
    const QString name = ChooseTableFile(this, g_open, false);
    if (!name.isEmpty())
        ReadTable(QFile::encodeName(name).toStdString());
}

void TOtvod::EditExit(QLineEdit *edit)
{
    // The comma fix runs first, so the number below is read from the corrected text.
    edit->setText(Q(plat::FixDecimalComma(S(edit->text()))));
    // Count and Step: the one left with a value empties the other.
    const double value = plat::ReadNumber(S(edit->text())).value;
    // Count is judged by its whole part: 2.5 empties the step, but 0.5 does not. Any nonzero step
    // empties the count, while a step of 0 leaves it alone.
    if (edit == Edit3 && std::trunc(value) != 0.0)
        Edit4->clear();
    else if (edit == Edit4 && value != 0.0)
        Edit3->clear();
}

bool TOtvod::eventFilter(QObject *watched, QEvent *event)
{
    // Only the five fields have this filter installed, so a FocusOut from a QLineEdit here comes
    // from one of them.
    if (event->type() == QEvent::FocusOut)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            EditExit(edit);
    // The event then goes on to the base filter, so normal focus handling still takes place.
    return QDialog::eventFilter(watched, event);
}
