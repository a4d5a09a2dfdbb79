#pragma once
// The window "Увязка системы теодолитных ходов": the junction table of the
// selected traverses in four grids (directions, X, Y, elevations) over a
// NetworkTable, and the commands "Сброс", "Расчет", "Увязка". One window
// for the program, without owner, kept after closing and shown without
// blocking; showing it rebuilds the table.
#include "survey/network_adjustment.h"
#include "platform/action_table.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace geodesy {

class TGeoForm;

class TForm1;
using NetworkCommand = plat::ActionRow<TForm1>;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    NetworkTable Table;

    QTabWidget *PageControl1;
    QTableWidget *SGAlfa, *SGX, *SGY, *SGH;
    QWidget *PNError;
    QTableWidget *SGError;
    QWidget *Panel1;
    QPushButton *BitBtn1; // "Сброс"
    QPushButton *BitBtn2; // "Расчет"
    QPushButton *BitBtn3; // "Увязка"
    QPushButton *BitBtn5; // "Прииближения"
    QPushButton *BitBtn6; // close
    QCheckBox *CheckBox1; // "Привязка"
    QWidget *Panel2;
    QLabel *Label2;
    QSpinBox *UpDown1;    // "Число приближений"
    QMenu *PopupMenu1;
    QAction *MNSeqwensed;
    QAction *MNCalculation;

    // The window's commands, one row each.
    static std::span<const NetworkCommand> Commands();

    // Rebuilds the table (what showing the window does).
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void CheckBox1Click();
    void MNSeqwensedClick();
    void MNCalculationClick();
    // The grids show the table again.
    void Refresh();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void RefreshGrid(QTableWidget *view, const NetworkGrid &grid, bool calcShown);
    void Recolour();
    void SelectCell(int row, int col);
    void SGAlfaDblClick(int row, int col);
    void SetupsEdited(int row, int col);

    int SelRow = -1;
    int SelCol = -1;
    bool calcShown = false;   // columns 3 to 5 of SGAlfa
    bool approxShown = false; // approximations before the last column
    bool refreshing = false;
};

// "Систему ходов": the one window, created on first use, shown and rebuilt.
// A failure of the rebuild is reported over the window, and afterwards the
// window is on top with the focus, as it is after a rebuild that succeeded.
void MNSystemClick(TGeoForm &form);
// The window if it was created (for tests and the end of the program).
TForm1 *NetworkForm();
void FreeNetworkForm();

} // namespace geodesy
