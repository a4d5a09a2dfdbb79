#pragma once
// TRecalc, the recalculation window: the settings of a recalculation between
// Gauss-Krueger zones (source and destination zone, axial meridian,
// conditional origin) and the key grid, from which "Расчет" computes a key
// (construction/recalc_key.h) that OK stores in the drawing's KeyObj.
//
// The openers create it for one command and choose the mode: SetZoneMode
// hides the key panel; otherwise the key panel covers the zone panel, whose
// defaults still pass the checks. After OK they read the zone settings from
// the public fields and the key from KeyObj. While the window is shown angles
// are written to hundredths of a second; the settings are restored when it
// closes, however it closes.
#include "construction/recalc_key.h"
#include "platform/action_table.h"

#include <QDialog>

class QAbstractSlider;
class QCheckBox;
class QFileDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class TRecalc;
using RecalcCommand = plat::ActionRow<TRecalc>;

class TRecalc : public QDialog {
    Q_OBJECT
public:
    explicit TRecalc(QWidget *parent = nullptr);
    ~TRecalc() override;

    // ---- controls (each carries its member name as its object name)
    QWidget *PNZone = nullptr;
    QLineEdit *EDZone = nullptr, *EDZone_ = nullptr;           // zone numbers, two characters
    QAbstractSlider *UDZone = nullptr, *UDZone_ = nullptr;     // their up-downs, 0..120
    QLineEdit *EDLantitude = nullptr, *EDLantitude_ = nullptr; // axial meridians, angle texts
    QLineEdit *EDX0 = nullptr, *EDY0 = nullptr, *EDX0_ = nullptr, *EDY0_ = nullptr;
    QWidget *PNUslovno = nullptr;
    QTableWidget *SGUslovno = nullptr; // the key grid; Qt's header is the fixed row
    QTableWidget *SGReport = nullptr;  // one row per pair, behind the key grid
    QCheckBox *CheckBox1 = nullptr;    // convergence of meridians
    QLineEdit *EDUslovno1 = nullptr;   // "Среднее значение ключа"
    QLineEdit *EDUslovno2 = nullptr;   // "Масштаб"
    QPushButton *BTReadKey = nullptr, *BTWriteKey = nullptr, *Button3 = nullptr, *BTShowKey = nullptr,
                *BTCloseKey = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;

    // ---- what the openers set and read
    // The control that has the focus when the window is shown (none: Qt's choice).
    QWidget *ActiveControl = nullptr;
    // Zone mode: the key panel hidden.
    void SetZoneMode();
    // Zones as their up-downs hold them.
    int SrcZone() const;
    int DstZone() const;
    // Read by CheckInput from the zone panel: conditional origins (metres)
    // and axial meridians (radians).
    double SrcX0 = 0, SrcY0 = 0, DstX0 = 0, DstY0 = 0;
    double SrcL0 = 0, DstL0 = 0;
    // The key of the last "Расчет" or key file read, and the axial eastings
    // of the last convergence term.
    construction::KeyParams Key;
    double OldEasting = 0, NewEasting = 0;

    // The key grid's data rows as cell texts, and filling it (row count and
    // texts) from them.
    std::vector<construction::KeyRow> KeyRows() const;
    void SetKeyRows(const std::vector<construction::KeyRow> &rows);

    // ---- commands of the window; each raises plat::GeoError to end itself
    // The buttons' commands, one row each.
    static std::span<const RecalcCommand> Commands();
    void CheckInput();
    void ComputeKey(); // "Расчет": cuts the grid to the rows in use, then computes
    void ReadKey();    // "Чтение": the open dialog, then ReadKeyFrom
    void WriteKey();   // "Запись": the save dialog, then WriteKeyTo
    void ReadKeyFrom(const QString &fileName);
    void WriteKeyTo(const QString &fileName);
    void ShowKey();  // "Просмотр": the report
    void CloseKey(); // "Закрыть": the key grid again
    void BitBtn1Click(); // OK: checks, stores the key, closes
    // Ctrl+V on the key grid.
    void Paste();

    // The dialogs of "Чтение" and "Запись", made on first use and kept.
    QFileDialog *OpenDialog();
    QFileDialog *SaveDialog();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class KeyGrid;
    // Keys of the key grid and its cell editor; true when used.
    bool SGUslovnoKeyDown(QKeyEvent *event);
    void SGUslovnoDblClick();
    void InsertKeyRow();
    void DeleteKeyRow();
    void Renumber(int from);
    void CurrentRowNumber();
    void ZoneChanged(QLineEdit *zone, QAbstractSlider *upDown, QLineEdit *meridian);
    void StoreKeyObj();
    void RestoreAngleForm();

    bool angleFormForced_ = false;
    bool savedSeconds_ = true, savedFractions_ = true;
    QFileDialog *openDialog_ = nullptr;
    QFileDialog *saveDialog_ = nullptr;
};
