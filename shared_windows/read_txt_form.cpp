/*
 * Loads sample lines from the first chosen text file, helps the user build a template grid from
 * them, reads and writes templates to files, and imports every chosen file through the template
 * into `host_`. Each grid row describes one kind of record: a mask of fixed characters in column
 * `tcMask`, and for each quantity column 1..9 a "start length" position with an optional
 * "~formula". Selecting text in the sample line and picking an item of PopupMenu1 fills a cell of
 * the current grid row. "формула" opens Panel2, where a column's formula is edited. "Запись" and
 * "&Импорт" sort the rows first, and refusals are raised as `plat::GeoError`.
 */
#include "read_txt_form.h"

#include "wait_cursor.h"
#include "whole_file.h"
#include "survey/text_lines.h"
#include "platform/atomic_file.h"
#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace {

// Hooks set by SetChoosers; while one is empty, BitBtn6Click, BitBtn1Click and BitBtn2Click show
// the real file dialog instead.
TReadTxt::FilesChooser g_textFiles;
TReadTxt::FileChooser g_templateToRead;
TReadTxt::FileChooser g_templateToWrite;

// For example, a 2500-byte line gives three samples of 1000, 1000 and 500 bytes.
constexpr int SampleLength = 1000; // a longer line is shown in pieces of this many bytes
// The most samples a file gives, and the most of the file read for them.
constexpr int MaxSamples = 10000;
// 10000 × 1002 = 10,020,000 bytes, which leaves room for up to two bytes of line ending after each
// full sample.
constexpr size_t MaxSampleBytes = size_t(MaxSamples) * (SampleLength + 2);

// The captions of the quantities, in menu and grid-column order (columns 1..9).
const char *const QuantityCaptions[9] = {
    "N точки",       "горизонтальный угол", "дирекционный угол", "линия",   "координата X",
    "координата Y",  "вертикальный угол",   "превышение",        "отметка",
};

// Where a command's control stands (ReadTxtCommand::place).
enum ReadTxtPlace : int {
    kButton,       // a button the layout makes
    kSampleMenu,   // an item of the sample line's menu (PopupMenu1)
    kTemplateMenu, // an item of the template grid's menu (PopupMenu2)
};

// The menu item of the quantity of grid column `Column`.
template <int Column>
void ChooseQuantity(TReadTxt &w)
{
    // OnMenuClick stores the sample selection's "start length" in grid column `Column` of the
    // current row.
    w.OnMenuClick(Column);
}

// The entry order matters: ChooseOpen picks entry `filter`, so 0 selects templates and 2 selects
// text.
const QString OpenFilter = QStringLiteral("шаблоны (*.TPL);;GPS(*.LOG);;текст(*.TXT);;все файлы(*)");
const QString SaveFilter = QStringLiteral("шаблоны (*.TPL);;все файлы(*)");

// Turns the name into the file system's 8-bit encoding for the std::string file API.
std::string LocalPath(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

// Returns the chosen paths joined by '\n' (several only if `several`), or an empty string when the
// dialog is cancelled; `filter` indexes OpenFilter's entries.
QString ChooseOpen(QWidget *parent, const QString &name, int filter, bool several)
{
    QFileDialog dialog(parent, QStringLiteral("Открыть файл"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("TPL"));
    dialog.setOption(QFileDialog::ReadOnly);
    const QStringList filters = OpenFilter.split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[filter]);
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().join(QLatin1Char('\n'));
}

} // namespace

// Maps each CP1251 byte to exactly one UTF-16 unit, so the text is as long as the bytes and a
// character position in a sample equals its byte offset in the line.
QString BytesToText(std::string_view bytes)
{
    QString s;
    s.reserve(qsizetype(bytes.size()));
    for (char b : bytes)
        s.append(QChar(char16_t(plat::Cp1251ToUnicode(static_cast<unsigned char>(b)))));
    return s;
}

// The inverse of BytesToText, used for the template's cells and separator.
std::string TextToBytes(const QString &text)
{
    const QByteArray b = plat::ToCp1251(text);
    return std::string(b.constData(), size_t(b.size()));
}

// ---------------------------------------------------------------- SampleCombo

SampleCombo::SampleCombo(QWidget *parent) : QWidget(parent)
{
    // An edit stacked over a list: picking a list row copies that sample into the edit, where text
    // is selected for the menus.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("ComboBox1Edit"));
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("ComboBox1List"));
    // The list always shows 12 lines.
    List->setFixedHeight(List->fontMetrics().height() * 12 + 2 * List->frameWidth() + 4);
    v->addWidget(Edit);
    v->addWidget(List);
    connect(List, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list is cleared or has no current row.
        if (row >= 0)
            Edit->setText(List->item(row)->text());
    });
    // A fixed-width font keeps the fields of successive sample lines in the same columns.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    Edit->setFont(mono);
    List->setFont(mono);
}

void SampleCombo::AddSample(const QString &text)
{
    List->addItem(text);
}

int SampleCombo::Count() const
{
    return List->count();
}

void SampleCombo::Select(int index)
{
    List->setCurrentRow(index);
    // currentRowChanged does not fire when the row is already current, so the text is set here as
    // well.
    if (index >= 0 && index < List->count())
        Edit->setText(List->item(index)->text());
}

// ---------------------------------------------------------------- TReadTxt

void TReadTxt::SetChoosers(FilesChooser textFiles, FileChooser templateToRead, FileChooser templateToWrite)
{
    // Passing empty functions restores the real file dialogs.
    g_textFiles = std::move(textFiles);
    g_templateToRead = std::move(templateToRead);
    g_templateToWrite = std::move(templateToWrite);
}

TReadTxt::TReadTxt(TextImportHost &host, QWidget *owner) : QDialog(owner), host_(host)
{
    setObjectName(QStringLiteral("ReadTxt"));
    setWindowTitle(QStringLiteral("Импорт из текстового файла"));
    // The window is not modal; imported data goes to `host_`.
    setModal(false);
    BuildLayout();
    resize(640, 520);
}

// The window's commands: its buttons, the sample's menu (PopupMenu1) and the
// template grid's menu (PopupMenu2), each menu in its order.
std::span<const ReadTxtCommand> TReadTxt::Commands()
{
    using plat::Call;
    // The order of rows is the order of each menu's items, and ChooseQuantity<N> stands beside
    // QuantityCaptions[N-1], so menu item N fills grid column N.
    static const ReadTxtCommand rows[] = {
        {"BitBtn1", "Чтение", "", nullptr, Call<&TReadTxt::BitBtn1Click>, kButton},
        {"BitBtn2", "Запись", "", nullptr, Call<&TReadTxt::BitBtn2Click>, kButton},
        {"BitBtn6", "&Файл", "", nullptr, Call<&TReadTxt::BitBtn6Click>, kButton},
        {"BitBtn4", "&Импорт", "", nullptr, Call<&TReadTxt::BitBtn4Click>, kButton},
        {"BitBtn5", "OK", "", nullptr, Call<&TReadTxt::BitBtn5Click>, kButton},
        {"N10", "новый шаблон", "", nullptr, Call<&TReadTxt::N10Click>, kSampleMenu},
        {"N1", QuantityCaptions[0], "", nullptr, ChooseQuantity<1>, kSampleMenu},
        {"N2", QuantityCaptions[1], "", nullptr, ChooseQuantity<2>, kSampleMenu},
        {"N3", QuantityCaptions[2], "", nullptr, ChooseQuantity<3>, kSampleMenu},
        {"N4", QuantityCaptions[3], "", nullptr, ChooseQuantity<4>, kSampleMenu},
        {"N5", QuantityCaptions[4], "", nullptr, ChooseQuantity<5>, kSampleMenu},
        {"N6", QuantityCaptions[5], "", nullptr, ChooseQuantity<6>, kSampleMenu},
        {"N7", QuantityCaptions[6], "", nullptr, ChooseQuantity<7>, kSampleMenu},
        {"N8", QuantityCaptions[7], "", nullptr, ChooseQuantity<8>, kSampleMenu},
        {"N9", QuantityCaptions[8], "", nullptr, ChooseQuantity<9>, kSampleMenu},
        {"N0", "маска строки", "", nullptr, Call<&TReadTxt::N0Click>, kSampleMenu},
        {"N200", "формула", "", nullptr, Call<&TReadTxt::N200Click>, kSampleMenu},
        {"N300", "Строка разделитель объектов", "", nullptr, Call<&TReadTxt::N300Click>, kSampleMenu},
        {"N101", "Удалить шаблон", "", nullptr, Call<&TReadTxt::N101Click>, kTemplateMenu},
    };
    // The array is static, so the returned span stays valid after the call.
    return rows;
}

void TReadTxt::BuildLayout()
{
    auto *main = new QVBoxLayout(this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(1, 1, 1, 1);
    ComboBox1 = new SampleCombo(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The panel's layout gives the samples the panel's width less its
    // margins, however wide or narrow the window is made.
    ComboBox1->setSizePolicy(QSizePolicy::Ignored, ComboBox1->sizePolicy().verticalPolicy());
    p1->addWidget(ComboBox1);
    main->addWidget(Panel1);

    // The grid starts with one row, and its headers are hidden, so row 0 is the first template
    // row.
    SG = new QTableWidget(1, TemplateColumns, this);
    SG->setObjectName(QStringLiteral("SG"));
    SG->horizontalHeader()->hide();
    SG->verticalHeader()->hide();
    SG->horizontalHeader()->setDefaultSectionSize(40);
    SG->verticalHeader()->setDefaultSectionSize(18);
    // Cells change only through the menus and the formula panel, never by typing into the grid.
    SG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    // This makes CurrentRow start at row 0.
    SG->setCurrentCell(0, 0);
    main->addWidget(SG, 1);

    auto *bottom = new QHBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("Шаблон"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QHBoxLayout(GroupBox1);
    auto *buttons = new QVBoxLayout;
    BitBtn1 = new QPushButton(GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->addLayout(buttons);
    RGUgol = new QGroupBox(QStringLiteral("Угол"), GroupBox1);
    RGUgol->setObjectName(QStringLiteral("RGUgol"));
    // The button ids 0..2 are cast straight to TemplateAngle in Template(), and SetTemplate checks
    // button `int(tpl.Angle)`, so angleItems must follow TemplateAngle's order.
    RGUgolItems = new QButtonGroup(RGUgol);
    auto *rg = new QVBoxLayout(RGUgol);
    rg->setSpacing(0);
    const QString angleItems[] = {QStringLiteral("г.м.с."), QStringLiteral("г.десятые гр"), QStringLiteral("3г2м2с")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(angleItems[i], RGUgol);
        RGUgolItems->addButton(b, i);
        rg->addWidget(b);
    }
    RGUgolItems->button(0)->setChecked(true);
    g->addWidget(RGUgol);
    auto *sep = new QVBoxLayout;
    sep->addWidget(new QLabel(QStringLiteral("Строка разделитель объектов"), GroupBox1));
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    sep->addWidget(Edit2);
    sep->addStretch();
    g->addLayout(sep);
    bottom->addWidget(GroupBox1, 1);

    auto *actions = new QVBoxLayout;
    BitBtn6 = new QPushButton(this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn4 = new QPushButton(this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    actions->addWidget(BitBtn6);
    actions->addWidget(BitBtn4);
    actions->addStretch();
    bottom->addLayout(actions);
    main->addLayout(bottom);

    // The formula panel, hidden until "формула".
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    auto *p2 = new QHBoxLayout(Panel2);
    ListBox1 = new QListWidget(Panel2);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    p2->addWidget(ListBox1);
    auto *f = new QVBoxLayout;
    f->addWidget(new QLabel(QStringLiteral("Формула"), Panel2));
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    f->addWidget(Edit1);
    BitBtn5 = new QPushButton(Panel2);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    f->addWidget(BitBtn5);
    f->addStretch();
    p2->addLayout(f);
    Panel2->hide();
    main->addWidget(Panel2);

    // The list is never shown; it holds the paths that "&Файл" chose and "&Импорт" consumes.
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->hide();

    // Pop-up menus.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Only kSampleMenu and kTemplateMenu rows get a menu item, each in the order of Commands.
    for (const ReadTxtCommand &command : Commands()) {
        QMenu *menu = command.place == kSampleMenu ? PopupMenu1 : command.place == kTemplateMenu ? PopupMenu2 : nullptr;
        if (menu)
            plat::AddMenuItem(*menu, command.name, command.caption);
    }
    // This comes after the menu items were added and is given every row, buttons and menu items
    // alike.
    plat::WireTable<TReadTxt>(*this, Commands());
    // A template is read only right after samples were loaded ("&Файл").
    BitBtn1->setEnabled(false);

    // A right click on the sample line opens PopupMenu1 at the pointer.
    ComboBox1->Edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ComboBox1->Edit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ComboBox1->Edit->mapToGlobal(pos)); });
    SG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SG, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // For the table, the request's position is in viewport coordinates, so the viewport maps
        // it.
        PopupMenu2->popup(SG->viewport()->mapToGlobal(pos));
    });

    // Choosing a quantity or "OK" leaves the formula field first, as moving
    // the focus would; the field keeps the focus, so it is checked once.
    ListBox1->setFocusPolicy(Qt::NoFocus);
    BitBtn5->setFocusPolicy(Qt::NoFocus);
    // Edit1Exit stores a pending formula in the previously chosen column and clears the field, so
    // ListBox1Click then finds the field empty and does not append the formula a second time; if
    // Edit1Exit refuses, the new column is not chosen.
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        Run([this, it] {
            Edit1Exit();
            ListBox1Click(ListBox1->row(it));
        });
    });
    // The filter below checks the formula when the focus leaves Edit1.
    Edit1->installEventFilter(this);
}

bool TReadTxt::eventFilter(QObject *watched, QEvent *event)
{
    // The check runs only while the formula panel is shown. A menu popping up or the window losing
    // activation does not count as leaving the field.
    if (watched == Edit1 && event->type() == QEvent::FocusOut && Panel2->isVisible()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Run([this] { Edit1Exit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TReadTxt::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TReadTxt::Run(const std::function<void()> &handler)
{
    // The handler is passed to plat::RunCommand with this window.
    plat::RunCommand(handler, this);
}

void TReadTxt::FormResize()
{
    // Column 0 fills the viewport less 4 pixels, at least 40: a viewport 600 wide gives 596. The
    // other columns keep the default width of 40.
    SG->setColumnWidth(0, std::max(40, SG->viewport()->width() - 4));
    // A template is read only right after samples were loaded ("&Файл").
    BitBtn1->setEnabled(false);
}

QString TReadTxt::Cell(int row, int column) const
{
    // A cell that SetCell never set has no item and reads as empty.
    const QTableWidgetItem *it = SG->item(row, column);
    return it ? it->text() : QString();
}

void TReadTxt::SetCell(int row, int column, const QString &text)
{
    // A grid that has fewer columns is widened back to TemplateColumns before the item is set.
    if (column >= SG->columnCount())
        SG->setColumnCount(TemplateColumns);
    if (QTableWidgetItem *it = SG->item(row, column))
        it->setText(text);
    else
        SG->setItem(row, column, new QTableWidgetItem(text));
}

int TReadTxt::CurrentRow() const
{
    // With no current cell, Qt gives -1, which is read as row 0.
    return std::max(0, SG->currentRow());
}

std::pair<int, int> TReadTxt::Selection() const
{
    // Positions count characters, which by BytesToText are byte offsets. Selecting 6 characters
    // from position 10 gives {10, 6}; with no selection, the result is the cursor position and
    // length 0.
    const QLineEdit *e = ComboBox1->Edit;
    if (e->hasSelectedText())
        return {e->selectionStart(), int(e->selectedText().size())};
    return {e->cursorPosition(), 0};
}

void TReadTxt::RequireSelection() const
{
    if (!ComboBox1->Edit->hasSelectedText())
        throw plat::GeoError("Нет выделенного текста");
}

QString TReadTxt::SelectedText() const
{
    return ComboBox1->Edit->selectedText();
}

// "&Файл": the files to import; the first gives the samples.
void TReadTxt::BitBtn6Click()
{
    // The chosen files come from the test hook or from a dialog showing the text filter. On
    // cancel, only BitBtn1's state is recomputed.
    QStringList files;
    if (g_textFiles) {
        files = g_textFiles();
    } else {
        const QString chosen = ChooseOpen(this, QStringLiteral("*.txt"), 2, true);
        if (!chosen.isEmpty())
            files = chosen.split(QLatin1Char('\n'));
    }
    if (!files.isEmpty()) {
        ListBox2->clear();
        ListBox2->addItems(files);
        // Only the first file gives samples; every file is listed for the import.
        LoadSamples(files.constFirst());
        ComboBox1->Select(0);
        SG->setColumnCount(TemplateColumns);
    }
    // "Чтение" becomes available only when there are at least two samples; FormResize turns it off
    // again.
    BitBtn1->setEnabled(ComboBox1->Count() >= 2);
}

// The samples are read from the start of the file, MaxSamples of them at
// most: they serve to build a template, and the import itself reads the
// whole file a piece at a time, however large. A longer file loads its
// first samples, and the message that the file was not read to its end
// tells how many.
void TReadTxt::LoadSamples(const QString &fileName)
{
    plat::RegularFile file(QFile::encodeName(fileName).toStdString());
    std::string data;
    bool whole = false;
    // `whole` reports whether the whole file fitted into MaxSampleBytes.
    const bool read = file.ReadPrefix(data, MaxSampleBytes, whole);
    if (read && !whole) {
        // The line the prefix cuts is left out, unless it is the only one.
        const size_t end = data.find_last_of("\r\n");
        if (end != std::string::npos)
            data.resize(end + 1);
    }
    // `cut` is also set when the prefix yields more than MaxSamples pieces, since long lines are
    // split.
    bool cut = read && !whole;
    int added = 0;
    auto add = [this, &added, &cut](const QString &sample) {
        if (added == MaxSamples) {
            cut = true;
            return;
        }
        ComboBox1->AddSample(sample);
        ++added;
    };
    if (read)
        ForEachLine(std::string_view(data), [&add](std::string_view line) {
            // An empty line gives one empty sample; the loop below adds nothing for it.
            if (line.empty())
                add(QString());
            for (size_t start = 0; start < line.size(); start += SampleLength)
                add(BytesToText(line.substr(start, SampleLength)));
        });
    // The message reports how many samples were loaded, and appears both when the file could not
    // be read and when it was cut.
    if (!read || cut)
        plat::ShowMessage(QStringLiteral("Загружено %1 строк").arg(ComboBox1->Count()), this);
}

// "новый шаблон": the selection becomes the sample record and a new mask of
// wildcards as long as it.
void TReadTxt::N10Click()
{
    RequireSelection();
    const QString record = SelectedText();
    ComboBox1->Edit->setText(record);
    // A 20-character selection gives 20 MaskFillChar characters, so every position starts as a
    // wildcard.
    const QString mask(record.size(), QChar(char16_t(MaskFillChar)));
    int row = CurrentRow();
    // An empty current row is reused; otherwise, a row is appended and made current.
    if (!Cell(row, tcMask).isEmpty()) {
        row = SG->rowCount();
        SG->setRowCount(row + 1);
        SG->setCurrentCell(row, 0);
    }
    SetCell(row, tcMask, mask);
    FormResize();
}

// "маска строки": the selected characters must match exactly.
void TReadTxt::N0Click()
{
    const auto [start, length] = Selection();
    const QString sample = ComboBox1->Edit->text();
    const int row = CurrentRow();
    QString mask = Cell(row, tcMask);
    // The loop stops at the end of the mask or of the sample, so a selection with no length
    // changes nothing.
    for (int k = start; k < start + length && k < mask.size() && k < sample.size(); ++k)
        mask[k] = sample[k];
    SetCell(row, tcMask, mask);
}

void TReadTxt::OnMenuClick(int column)
{
    const auto [start, length] = Selection();
    // The start is stored 1-based: a selection from position 10 with 6 characters gives "11 6".
    SetCell(CurrentRow(), column, QStringLiteral("%1 %2").arg(start + 1).arg(length));
}

void TReadTxt::N300Click()
{
    RequireSelection();
    // The selected text becomes the line that separates objects.
    Edit2->setText(SelectedText());
}

void TReadTxt::N200Click()
{
    // The list shows the 9 quantities and then "маска строки"; list entry i stands for grid column
    // i + 1. FormulaIndex is reset before ListBox1Click(0), so column 1's formula is loaded into
    // the field.
    ListBox1->clear();
    for (const char *c : QuantityCaptions)
        ListBox1->addItem(QString::fromUtf8(c));
    ListBox1->addItem(QStringLiteral("маска строки"));
    ListBox1->setCurrentRow(0);
    FormulaIndex = 0;
    ListBox1Click(0);
    Panel2->show();
}

// While the panel is open, the chosen column's formula lives in Edit1 rather than in its cell.
// Text left in Edit1 is appended to the previous column (FormulaIndex + 1). Then the part after
// the first '~' of the new column's cell moves into Edit1: "5 3~*2" leaves "5 3" in the cell and
// "*2" in the field. The field is enabled only if that column has a position.
void TReadTxt::ListBox1Click(int index)
{
    const int row = CurrentRow();
    const int column = index + 1;
    Edit1->setEnabled(!Cell(row, column).isEmpty());
    if (!Edit1->text().isEmpty())
        SetCell(row, FormulaIndex + 1, Cell(row, FormulaIndex + 1) + QLatin1Char('~') + Edit1->text());
    const QString cell = Cell(row, column);
    const qsizetype tilde = cell.indexOf(QLatin1Char('~'));
    if (tilde >= 0) {
        Edit1->setText(cell.mid(tilde + 1));
        SetCell(row, column, cell.left(tilde));
    } else {
        Edit1->setText(QString());
    }
    FormulaIndex = index;
}

void TReadTxt::Edit1Exit()
{
    QString text = Edit1->text();
    if (text.isEmpty())
        return;
    // A formula without a leading operator is taken as an addition: "0.5" becomes "+0.5".
    if (!QStringLiteral("*+-/").contains(text[0]))
        text.prepend(QLatin1Char('+'));
    const std::string number = plat::S(text.mid(1));
    const plat::NumberReading r = plat::ReadNumber(number);
    // The text after the operator must read as a number, so a lone "*" is refused as well.
    if (number.empty() || !r.ok()) {
        // The list goes back to the column the formula belongs to.
        ListBox1->setCurrentRow(FormulaIndex);
        // Back into the field once the focus change that left it is over.
        QTimer::singleShot(0, Edit1, [this] { Edit1->setFocus(); });
        throw plat::GeoError("Ошибка в формуле");
    }
    const int row = CurrentRow();
    // The cell gains "~+0.5"; clearing the field stops ListBox1Click from appending it again.
    SetCell(row, FormulaIndex + 1, Cell(row, FormulaIndex + 1) + QLatin1Char('~') + text);
    Edit1->clear();
}

void TReadTxt::BitBtn5Click()
{
    Edit1Exit();
    Panel2->hide();
}

void TReadTxt::N101Click()
{
    // The last remaining row is cleared rather than removed, so the grid always keeps at least one
    // row.
    if (SG->rowCount() == 1) {
        for (int c = 0; c < SG->columnCount(); ++c)
            SetCell(0, c, QString());
        return;
    }
    SG->removeRow(CurrentRow());
}

TextTemplate TReadTxt::Template() const
{
    TextTemplate tpl;
    tpl.Separator = TextToBytes(Edit2->text());
    // When no button is checked, the id is -1, which is read as the first angle format.
    tpl.Angle = TemplateAngle(std::max(0, RGUgolItems->checkedId()));
    for (int r = 0; r < SG->rowCount(); ++r) {
        TemplateRow &row = tpl.Rows.emplace_back();
        for (int c = 0; c < TemplateColumns; ++c)
            row[size_t(c)] = TextToBytes(Cell(r, c));
    }
    return tpl;
}

void TReadTxt::SetTemplate(const TextTemplate &tpl)
{
    // An empty template still leaves one empty row.
    SG->setRowCount(std::max<int>(1, int(tpl.Rows.size())));
    SG->setColumnCount(TemplateColumns);
    for (int r = 0; r < SG->rowCount(); ++r)
        for (int c = 0; c < TemplateColumns; ++c)
            SetCell(r, c, r < int(tpl.Rows.size()) ? BytesToText(tpl.Rows[size_t(r)][size_t(c)]) : QString());
    Edit2->setText(BytesToText(tpl.Separator));
    RGUgolItems->button(int(tpl.Angle))->setChecked(true);
}

void TReadTxt::SortTemplates()
{
    // The rows are sorted by round-tripping through Template() and SetTemplate(). The current row
    // keeps its index, which may now hold a different template.
    TextTemplate tpl = Template();
    ::SortTemplates(tpl.Rows);
    const int current = SG->currentRow();
    SetTemplate(tpl);
    SG->setCurrentCell(std::max(0, current), 0);
}

// "Чтение": a template file replaces the grid.
void TReadTxt::BitBtn1Click()
{
    // The name comes from the test hook or from a dialog showing the template filter.
    const QString name = g_templateToRead ? g_templateToRead() : ChooseOpen(this, QStringLiteral("*.TPL"), 0, false);
    if (name.isEmpty())
        return;
    std::string data;
    // The file is read whole, up to MaxTemplateBytes; if it cannot be read, the grid is left
    // unchanged.
    if (!ReadWholeFile(name, data, MaxTemplateBytes))
        throw plat::GeoError(kTemplateOpenError);
    SetTemplate(ReadTemplateFile(data));
    SG->setCurrentCell(0, 0);
    FormResize();
}

// "Запись": the grid into a template file.
void TReadTxt::BitBtn2Click()
{
    SortTemplates();
    // There is nothing to write when the only row has no mask.
    if (SG->rowCount() == 1 && Cell(0, tcMask).isEmpty())
        throw plat::GeoError("Нет шаблона для записей");
    QString name;
    if (g_templateToWrite) {
        name = g_templateToWrite();
    } else {
        QFileDialog dialog(this, QStringLiteral("Сохранить файл"));
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        dialog.setDefaultSuffix(QStringLiteral("TPL"));
        dialog.setNameFilters(SaveFilter.split(QStringLiteral(";;")));
        dialog.selectFile(QStringLiteral("*.TPL"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().constFirst();
    }
    if (name.isEmpty())
        return;
    const std::string bytes = WriteTemplateFile(Template());
    // The sorted template is written through plat::WriteFileAtomically.
    plat::WriteFileAtomically(LocalPath(name), bytes);
}

// "&Импорт": every chosen file through the template.
void TReadTxt::BitBtn4Click()
{
    // The grid is sorted, and shown sorted, before its template is taken.
    SortTemplates();
    if (ListBox2->count() == 0)
        throw plat::GeoError("Список файлов пуст");
    const TextTemplate tpl = Template();
    {
        WaitCursor wait;
        for (int i = 0; i < ListBox2->count(); ++i) {
            // Read a piece at a time: a large file is never held whole.
            plat::RegularFile file(QFile::encodeName(ListBox2->item(i)->text()).toStdString());
            if (!file.IsOpen())
                continue; // a file that cannot be opened (or is not a file) is skipped
            // Each file is opened with BeginFile, whose result says whether X and Y are read as
            // angles, and closed with EndFile after the scan.
            const bool xyAsAngles = host_.BeginFile();
            bool failed = false;
            ScanTextFile(FileSource(file, failed), tpl, xyAsAngles, host_);
            host_.EndFile();
        }
    }
    // The file list is emptied, so another import needs "&Файл" again.
    ListBox2->clear();
}
