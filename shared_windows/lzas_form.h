#pragma once
// TLZas "Линейная засечка": the station grid of a linear intersection, its
// computation (construction/linear_intersection.h) and the mean point that
// the opener takes back after "Выход с результатом". The construction window
// and the construction program open it modally with their nodes as stations.
#include "construction/linear_intersection.h"
#include "platform/action_table.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QTableWidget;
class QWidget;

class TLZas;
using LZasCommand = plat::ActionRow<TLZas>;

class TLZas : public QDialog {
    Q_OBJECT
public:
    // `form` chooses the computation's form (the construction program
    // passes its own).
    explicit TLZas(QWidget *parent = nullptr,
                   construction::LZasForm form = construction::LZasForm::Main);

    // ---- controls (each carries its member name as its object name)
    QTableWidget *SGrid = nullptr;       // the stations; Qt's header is the fixed row
    QMenu *MNLZas = nullptr;             // the grid's menu
    QAction *MNCalcArrange = nullptr;    // "Расчет"
    QAction *MNResultCalc = nullptr;     // "Результаты расчета", enabled once computed
    QAction *MNGorizont = nullptr;       // "Горизонт инструмента"
    QAction *MNClose = nullptr;          // "Выход с результатом"
    QWidget *PNGorizont = nullptr;
    QLineEdit *MEGorizont = nullptr;     // "Значение горизонта"
    QWidget *PNLZas = nullptr;
    QTableWidget *StringGrid1 = nullptr; // one row per solution

    // Puts a station's coordinate texts into columns 1 and 2 of data row
    // `row` (0 is the first under the header), adding rows as needed.
    void SetStation(int row, const QString &x, const QString &y);
    // The cell text of a data row (empty beyond the grid).
    QString Cell(int row, int col) const;

    // The menu's commands, one row each.
    static std::span<const LZasCommand> Commands();
    void MNCalcArrangeClick();
    void MNResultCalcClick();
    void MNGorizontClick();
    void MNCloseClick(); // closes with OK only while a computed "Среднее" row stands

    // The mean point of the last computation, read from its "Среднее" row;
    // false when there is none.
    bool Result(double &X, double &Y) const;

    // Before the window appears its columns and its width are fitted to the
    // stations the opener has put in.
    void setVisible(bool visible) override;

private:
    // A click in the grid: a row appended under the last one, and the side
    // cell of a row with coordinates made "P".
    void GridClick(int row, int col);
    // Widens the station grid's columns to their headers and texts (X, Y and
    // H at least to a typical coordinate, so an empty grid reads too), and
    // the window (within the screen) to show them all.
    void FitGrid();
    int meanRow_ = -1;
    construction::LZasForm form_;
};
