/*
 * The editor dialog keeps a text block as lines in a plain text memo, and its read and write
 * buttons move them to and from Windows-1251 files whose lines end in CR LF. Commands() lists the
 * buttons and their handlers; the constructor makes one button per row, finds each by name and
 * passes the table to WireTable. The file and font dialogs are called through replaceable
 * std::function members, which default to Qt's dialogs. Each handler runs its body inside
 * plat::RunCommand, so an error thrown by a read or write leaves the body to it.
 */
#include "text_editor.h"

#include "platform/action_table.h"
#include "platform/atomic_file.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/qt_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace printing {

namespace {
// Passed both as the dialogs' filter and as their starting name, and it is the pattern the tests
// check.
const QString TextFiles = QStringLiteral("*.TXT");
} // namespace

void ReadTextBlock(const QString &fileName, QStringList &lines)
{
    // A text block is printed within one page, which holds a few hundred lines
    // at the smallest font: a file of more bytes or lines than these is no text
    // block and is refused before it is read, or before a line of it goes into
    // the list, whose lines take many times the bytes of a short line.
    constexpr uint64_t kMaxBytes = 1 << 20;
    constexpr size_t kMaxLines = 10000;
    std::string bytes;
    // Only '\n' bytes are counted, so a final line without a break is extra: 10000 breaks plus an
    // unterminated tail passes and gives 10001 lines.
    if (!plat::ReadRegularFile(QFile::encodeName(fileName).toStdString(), bytes, kMaxBytes) ||
        std::count(bytes.begin(), bytes.end(), '\n') > std::ptrdiff_t(kMaxLines))
        plat::ThrowInOut(fileName.toStdString());
    // Each pass takes the text up to the next '\n'. With no '\n' left, the rest is the last line
    // and the loop ends. A trailing '\n' leaves `rest` empty and adds no empty line: "a\r\nb\n"
    // gives "a" and "b", and an empty file adds nothing.
    for (std::string_view rest(bytes); !rest.empty();) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Only one CR just before the LF is dropped, so LF-only and CR LF files read alike, while
        // a CR inside a line stays.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines << plat::FromCp1251(QByteArray(line.data(), qsizetype(line.size())));
    }
}

void WriteTextBlock(const QString &fileName, const QStringList &lines)
{
    // Every line, the last included, gets CR LF. An empty list gives zero bytes and so an empty
    // file.
    QByteArray bytes;
    for (const QString &line : lines) {
        // All lines are encoded before the single write, so a character the code page refuses
        // leaves the old file as it was.
        bytes += plat::ToCp1251(line);
        bytes += "\r\n";
    }
    plat::WriteFileAtomically(fileName.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The window's buttons, in their row's order.
std::span<const EditorCommand> TMEditor::Commands()
{
    using plat::Call;
    // The names must match the findChild lookups in the constructor, and the rows' order is the
    // buttons' order in the row.
    static const EditorCommand rows[] = {
        {"BitBtn1", "OK", "", nullptr, Call<&TMEditor::accept>},
        {"BitBtn2", "Отмена", "", nullptr, Call<&TMEditor::reject>},
        {"BitBtn3", "Шрифт", "", nullptr, Call<&TMEditor::BitBtn3Click>},
        {"BitBtn4", "Чтение", "", nullptr, Call<&TMEditor::BitBtn4Click>},
        {"BitBtn5", "Запись", "", nullptr, Call<&TMEditor::BitBtn5Click>},
    };
    return rows;
}

TMEditor::TMEditor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Редактор"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QHBoxLayout;
    for (const EditorCommand &command : Commands()) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(command.name));
        // Stops a focused button from becoming the dialog's default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Finds the buttons by the object names just set; a name absent from Commands() gives nullptr.
    const auto button = [this](const char *name) { return findChild<QPushButton *>(QLatin1String(name)); };
    BitBtn1 = button("BitBtn1");
    BitBtn2 = button("BitBtn2");
    BitBtn3 = button("BitBtn3");
    BitBtn4 = button("BitBtn4");
    BitBtn5 = button("BitBtn5");
    plat::WireTable<TMEditor>(*this, Commands());
    auto *layout = new QVBoxLayout(this);
    // Stretch 1 gives the memo all the extra height.
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    AskOpenFile = [this](const QString &pattern) -> std::optional<QString> {
        const QString name = QFileDialog::getOpenFileName(this, QString(), pattern, pattern);
        // Qt's file dialogs return an empty name on Cancel, which becomes nullopt.
        return name.isEmpty() ? std::nullopt : std::optional(name);
    };
    AskSaveFile = [this](const QString &pattern) -> std::optional<QString> {
        const QString name = QFileDialog::getSaveFileName(this, QString(), pattern, pattern);
        return name.isEmpty() ? std::nullopt : std::optional(name);
    };
    AskFont = [this](const QFont &start, bool fixedPitchOnly) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, start, this, QString(),
                                                fixedPitchOnly ? QFontDialog::MonospacedFonts
                                                               : QFontDialog::ScalableFonts);
        return ok ? std::optional(font) : std::nullopt;
    };
}

// An empty memo gives no lines rather than one empty line, and one trailing '\n' is dropped:
// "a\nb\n" gives {"a","b"}, and "a\n\n" gives {"a",""}.
QStringList TMEditor::Lines() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Joined without a final break, so a list ending in an empty line loses it on the way back:
// {"a",""} becomes "a", and Lines() then gives {"a"}.
void TMEditor::SetLines(const QStringList &lines) { Memo1->setPlainText(lines.join(u'\n')); }

PageFont TMEditor::Font() const
{
    const QFont f = Memo1->font();
    PageFont pf;
    pf.name = f.family();
    // pointSize() is -1 for a font sized in pixels; 10 is used then.
    pf.size = f.pointSize() > 0 ? f.pointSize() : 10;
    pf.bold = f.bold();
    pf.italic = f.italic();
    pf.underline = f.underline();
    pf.color = color_;
    return pf;
}

void TMEditor::SetFont(const PageFont &font)
{
    QFont f(font.name);
    // A size of zero or below becomes 1.
    f.setPointSize(std::max(1, font.size));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    Memo1->setFont(f);
    color_ = font.color;
}

void TMEditor::BitBtn3Click()
{
    plat::RunCommand(
        [this] {
            if (!AskFont)
                return;
            // Cancel keeps the font. A chosen font replaces the whole memo font but never color_,
            // so the colour stays.
            if (const auto font = AskFont(Memo1->font(), fixedPitch_))
                Memo1->setFont(*font);
        },
        this);
}

void TMEditor::BitBtn4Click()
{
    plat::RunCommand(
        [this] {
            const auto name = AskOpenFile ? AskOpenFile(TextFiles) : std::nullopt;
            if (!name)
                return;
            // The file's lines are appended after the memo's current lines.
            QStringList lines = Lines();
            // What was read before a failure stays in the memo.
            try {
                ReadTextBlock(*name, lines);
            } catch (...) {
                SetLines(lines);
                // Rethrown after the memo is set, so RunCommand still receives the error.
                throw;
            }
            SetLines(lines);
        },
        this);
}

void TMEditor::BitBtn5Click()
{
    plat::RunCommand(
        [this] {
            const auto name = AskSaveFile ? AskSaveFile(TextFiles) : std::nullopt;
            // Cancel writes nothing; an empty memo writes an empty file.
            if (name)
                WriteTextBlock(*name, Lines());
        },
        this);
}

} // namespace printing
