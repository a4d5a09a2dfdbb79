#pragma once
// TOtvod "Построение полосы отвода": the pickets along the current object
// (ActiveObj of the program's drawing) or the outline of its right-of-way
// strip, from a chainage interval, a picket interval and a table of pickets
// with their widths (computation in survey/right_of_way.h). On OK the result
// is appended to the drawing's ObjList as a new object and the window closes
// with Accepted; a refusal shows its message and keeps the window open.
// The main program and the construction library open it modally; they differ
// only in the size of the table file's records.
#include "survey/geo_file.h"
#include "platform/action_table.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Record sizes of the strip's table files: the main program writes the full
// point record, the construction library the record without its last byte.
inline constexpr int OtvodRecordSizeMain = GeoRecordSize;
inline constexpr int OtvodRecordSizeLibrary = GeoRecordSize - 1;

class TOtvod;
using OtvodCommand = plat::ActionRow<TOtvod>;

class TOtvod : public QDialog {
    Q_OBJECT
public:
    explicit TOtvod(int recordSize = OtvodRecordSizeMain, QWidget *parent = nullptr);

    // ---- controls (each carries its member name as its object name)
    QLineEdit *Edit1 = nullptr; // "на отрезке (м) от": From
    QLineEdit *Edit2 = nullptr; // "до": To
    QLineEdit *Edit3 = nullptr; // "число пикетов": Count
    QLineEdit *Edit4 = nullptr; // "Пикетаж (м)": Step, initially "100"
    QLineEdit *Edit5 = nullptr; // "Абсолют. расстояние от начала": AbsStart
    QTableWidget *SGxy = nullptr; // the pickets; Qt's header is the fixed row 0
    QRadioButton *RBObject = nullptr; // "Объект" (the strip's outline), the default
    QRadioButton *RBPiket = nullptr;  // "Пикеты"
    QCheckBox *CBSplane = nullptr;    // "Удаление избыточных точек", ticked
    QPushButton *BitBtn1 = nullptr;   // "OK", default
    QPushButton *BitBtn2 = nullptr;   // Cancel
    QPushButton *SpeedButton4 = nullptr; // "Запись": writes the table file
    QPushButton *SpeedButton3 = nullptr; // "Чтение": reads the table file

    // The window's buttons, one row each.
    static std::span<const OtvodCommand> Commands();

    int RecordSize() const { return recordSize_; }

    // The text of a data row's cell (row 0 is the first under the header).
    QString Cell(int row, int col) const;

    // OK: builds the pickets or the strip and closes with Accepted; a refusal
    // raises GeoError and the window stays open.
    void BitBtn1Click();
    // The table file: written to or read from `path` (the buttons ask for it).
    void WriteTable(const std::string &path);
    void ReadTable(const std::string &path);

    // Tests replace the file dialogs of "Запись" and "Чтение" (an empty
    // name cancels); nullptr puts the real ones back.
    using FileChooser = std::function<QString()>;
    static void SetFileChoosers(FileChooser save, FileChooser open);

private:
    void SpeedButton4Click();
    void SpeedButton3Click();
    void EditExit(QLineEdit *edit);
    bool eventFilter(QObject *watched, QEvent *event) override;

    int recordSize_;
};
