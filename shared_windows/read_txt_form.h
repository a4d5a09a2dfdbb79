#pragma once
// TReadTxt "Импорт из текстового файла": builds a template on a sample of a
// text file and imports points by it (survey/text_template.h does the work).
// The main program and the construction library open it; each gives the
// window a host that turns the imported objects into its own.
//
// Samples are Windows-1251 bytes shown one character per byte, so the
// selection positions in the sample are byte positions.
#include "survey/text_template.h"
#include "platform/action_table.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;

// Where the window's imports go. The construction library's host sends each
// object to the GIS as it ends ("Переслать в MapInfo", then "Новый объект").
// There a node's Otmetka carries its section and point number, so that host
// numbers the imported nodes itself as one section: imported elevations
// never split an object into sections.
class TextImportHost : public TextImportTarget {
public:
    // A file's import starts (the main program chooses its select tool, the
    // construction library starts a new object); true when X and Y are to be
    // read as angles.
    virtual bool BeginFile() = 0;
    // The file is read (what was read stays even when an error ended it).
    virtual void EndFile() {}
};

// The simple combo box: an edit line over a list that is always shown.
class SampleCombo : public QWidget {
    Q_OBJECT
public:
    explicit SampleCombo(QWidget *parent = nullptr);
    QLineEdit *Edit = nullptr;
    QListWidget *List = nullptr;
    void AddSample(const QString &text);
    int Count() const;
    void Select(int index); // the item into the edit line
};

class TReadTxt;
using ReadTxtCommand = plat::ActionRow<TReadTxt>;

class TReadTxt : public QDialog {
    Q_OBJECT
public:
    TReadTxt(TextImportHost &host, QWidget *owner);

    // ---- controls (each carries its member name as its object name)
    QFrame *Panel1 = nullptr;
    SampleCombo *ComboBox1 = nullptr;
    QTableWidget *SG = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;
    QGroupBox *RGUgol = nullptr;
    QButtonGroup *RGUgolItems = nullptr;
    QLineEdit *Edit2 = nullptr;
    QFrame *Panel2 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QPushButton *BitBtn6 = nullptr, *BitBtn4 = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
    int FormulaIndex = 0;

    // ---- handlers (each runs as a command)
    // The buttons' and menu items' commands, one row each.
    static std::span<const ReadTxtCommand> Commands();
    void BitBtn6Click(); // "&Файл"
    void N10Click();     // "новый шаблон"
    void N0Click();      // "маска строки"
    void OnMenuClick(int column); // the nine quantities
    void N300Click();    // "Строка разделитель объектов"
    void N200Click();    // "формула"
    void ListBox1Click(int index);
    void Edit1Exit();
    void BitBtn5Click(); // "OK"
    void N101Click();    // "Удалить шаблон"
    void BitBtn1Click(); // "Чтение"
    void BitBtn2Click(); // "Запись"
    void BitBtn4Click(); // "&Импорт"
    void FormResize();
    void SortTemplates();

    // The template in the grid, as bytes.
    TextTemplate Template() const;
    void SetTemplate(const TextTemplate &tpl);

    // The file dialogs; tests replace them (nullptr puts the real ones back).
    using FilesChooser = std::function<QStringList()>;
    using FileChooser = std::function<QString()>;
    static void SetChoosers(FilesChooser textFiles, FileChooser templateToRead, FileChooser templateToWrite);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Run(const std::function<void()> &handler);
    void BuildLayout();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    int CurrentRow() const;
    // The selection in the sample: start (0-based) and length; the cursor
    // position and 0 without a selection.
    std::pair<int, int> Selection() const;
    void RequireSelection() const;
    QString SelectedText() const;
    void LoadSamples(const QString &fileName);

    TextImportHost &host_;
};

// The one way Windows-1251 bytes become the window's characters and back:
// one character per byte.
QString BytesToText(std::string_view bytes);
std::string TextToBytes(const QString &text);
