#pragma once
// The construction program's window "Землар": the two coordinate-system
// lists, the grid of the current GIS object's points, the entry row for an
// angle and a line, and the four buttons. The grid's rows live in
// PointGrid; this window shows them and turns user actions into its calls.
#include "standalone/point_grid.h"
#include "survey/plane_points.h"
#include "standalone/core/gis_texts.h"

#include <memory>

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class TRadioGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace standalone {
class ProgramServer;
}

namespace zemlar {

class TBuilder;

// The grid's cells as Qt sees them: data row i is grid row i + 1, data
// column j grid column j + 1; the labels are the vertical header.
class PointGridModel : public QAbstractTableModel {
public:
    explicit PointGridModel(PointGrid &grid, QObject *parent = nullptr) : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void Reset();

private:
    PointGrid &grid_;
};

// The grid SGxy: the labels are its fixed column (rows are dragged by them),
// the headings its fixed row.
class PointGridView : public QTableView {
public:
    PointGridView(TBuilder &owner, PointGrid &grid, QWidget *parent);
    // The grid's current cell onto the view.
    void Sync();
    // The grid's keys; true when the key was the grid's.
    bool HandleKey(int key, Qt::KeyboardModifiers mods);
    void CloseEditor();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TBuilder &owner_;
    PointGrid &grid_;
    bool syncing_ = false;
};

class TBuilder : public QWidget, public standalone::PokeTarget {
public:
    // FormCreate. `topic`: the first command-line argument (the GIS's topic).
    explicit TBuilder(const QString &topic, QWidget *parent = nullptr);
    ~TBuilder() override;

    QString MapInfoTopic;
    std::string MapInfoDir;
    int NextRow = 1;
    // The GIS window the start-up link reported (only checked: no window
    // of another process becomes this one's owner).
    long long MapInfoWnd = 0;

    PointGrid &Grid() { return grid_; }

    // Row r as a point (X, Y read from its texts) with its part text; false
    // when r is beyond the last row.
    bool RowToPoint(int r, GroundXY &point, std::string &part) const;

    // Controls, each carrying its name as its object name.
    QWidget *PNSystem = nullptr;
    QComboBox *SBSource = nullptr, *SBDest = nullptr, *SBGauss = nullptr;
    QWidget *PNSGxy = nullptr;
    PointGridView *SGxy = nullptr;
    QWidget *PNMashtab = nullptr;
    QListWidget *LBoxMashtab = nullptr;
    QWidget *PNClone = nullptr;
    QLineEdit *EDPosition = nullptr;
    TRadioGroup *RGPlacement = nullptr;   // "Справа" (item 0), "Слева"
    TRadioGroup *RGOrientation = nullptr; // "вперед" (item 0), "назад"
    QPushButton *PNCloneOk = nullptr;
    QWidget *PNDecimal = nullptr;
    QLabel *LBX = nullptr, *LBY = nullptr;
    QLineEdit *EDX = nullptr, *EDY = nullptr, *EDDecimal = nullptr;
    QCheckBox *CBRecalc = nullptr;
    QWidget *PNInput = nullptr;
    QLineEdit *EDUgol = nullptr, *EDLine = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QWidget *PNButton = nullptr;
    QPushButton *Button1 = nullptr, *Button4 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *MNBuild = nullptr, *MNRevers = nullptr, *MNReplaceXY = nullptr, *MNClone = nullptr, *MNLZas = nullptr,
            *MNTrap = nullptr, *MNCoordSys = nullptr, *MNChange = nullptr;

    // The checked item of a radio group, -1 none.

    // Handlers (each runs through the command wrapper when the user starts it).
    void FormActivate();
    void FormResize();
    void Button1Click(); // "&Экспорт"
    void Button4Click(); // "&Импорт"
    void Button2Click(); // "&Новый"
    void Button3Click(); // "&Закрыть"
    void MNBuildClick();
    void MNReversClick();
    void MNReplaceXYClick();
    void MNCoordSysClick();
    void MNCloneClick();      // "Построить параллельно"
    void MNLZasClick();       // "Линейная засечка"
    void MNTrapClick();       // "Трапеция"
    void MNChangeClick();     // "Изменить координаты"
    void SpeedButton1Click(); // the test batch: test objects drawn in the GIS
    // A coordinate cell selected: its text rewritten as a coordinate text.
    void SelectCell(int col, int row);

    // Writes the area of the closed parts into the caption (4 point rows at least).
    void UpdateAreaCaption() override;

    void SBSourceChange();
    void SBDestChange();
    void SBGaussChange();
    void SBGaussExit(); // the zone list left without a choice: it hides
    void ImportFromMapInfo();
    void ExportToMapInfo();
    // The construction step of a cursor poke, the cursor in the destination system.
    void BuildNextPoint(const std::string &X, const std::string &Y, const std::string &data) override;

    // PokeTarget
    standalone::ProgramSystems &Systems() override { return systems_; }
    bool BuildChecked() const override;
    void SetCaption(const std::string &utf8) override;
    void SetRowCount(int rows) override;
    void SelectLastRow() override;
    void SystemsChanged() override;
    // The program's server (null when its service could not be registered).
    standalone::ProgramServer *Server() const { return server_.get(); }

    // The grid changed under the view: show it.
    void RefreshGrid();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildSystemPanel();
    void BuildGridPanel();
    void BuildMashtabPanel();
    void BuildClonePanel();
    void BuildDecimalPanel();
    void BuildInputPanel();
    void BuildButtonPanel();
    void BuildMenu();
    void FocusChanged(QWidget *old, QWidget *now);
    void ShowMenu(QWidget *from, const QPoint &pos);

    // The row `r` as a point; false (and nothing) beyond the last row.
    bool RowPoint(int r, GroundXY &point) const;
    // Writes the point into row r with the label of the row above, renumbered.
    void PointToRow(const GroundXY &point, int r);
    // The construction's advance: a new row after the last, or the next row.
    void AdvanceRow();

    standalone::ProgramSystems systems_;
    std::unique_ptr<standalone::ProgramServer> server_;
    PointGrid grid_;
    PointGridModel *gridModel_ = nullptr;
    bool activating_ = false;
    bool closing_ = false;
};

} // namespace zemlar
