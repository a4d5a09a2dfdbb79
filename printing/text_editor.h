#pragma once
// "Редактор": the small modal editor of a text block, point label or geodata
// callout of the print page, with its font, reading from and writing to
// plain text files (Windows-1251, lines ended by CR LF).
#include "page_font.h"
#include "platform/action_table.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QFont;
class QFontDialog;
class QPlainTextEdit;
class QPushButton;

namespace printing {

class TMEditor;
using EditorCommand = plat::ActionRow<TMEditor>;

class TMEditor : public QDialog {
    Q_OBJECT
public:
    explicit TMEditor(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1; // OK
    QPushButton *BitBtn2; // Cancel
    QPushButton *BitBtn3; // "Шрифт"
    QPushButton *BitBtn4; // "Чтение"
    QPushButton *BitBtn5; // "Запись"

    // The window's buttons, one row each.
    static std::span<const EditorCommand> Commands();

    // The memo's lines: none for an empty memo; a final line break adds no line.
    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    // The memo's font as the page draws it.
    PageFont Font() const;
    void SetFont(const PageFont &font);
    // The font dialog offers fixed-pitch fonts only (callouts), or all
    // scalable fonts (every other item).
    void SetFixedPitchOnly(bool fixed) { fixedPitch_ = fixed; }
    bool FixedPitchOnly() const { return fixedPitch_; }

    // The dialogs, replaceable for tests: the chosen file (none on Cancel),
    // the chosen font (none on Cancel).
    std::function<std::optional<QString>(const QString &pattern)> AskOpenFile;
    std::function<std::optional<QString>(const QString &pattern)> AskSaveFile;
    std::function<std::optional<QFont>(const QFont &start, bool fixedPitchOnly)> AskFont;

public slots:
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

private:
    bool fixedPitch_ = false;
    QColor color_ = Qt::black; // the page font's colour, which the font dialog does not offer
};

// Reads a text block file: its lines appended to `lines`. A file that cannot
// be read ends with the input/output error; the lines read so far stay.
void ReadTextBlock(const QString &fileName, QStringList &lines);
// Writes the lines, each ended by CR LF, in Windows-1251, replacing the file
// whole. A character the code page lacks is refused before anything is written.
void WriteTextBlock(const QString &fileName, const QStringList &lines);

} // namespace printing
