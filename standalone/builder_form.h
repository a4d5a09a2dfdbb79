#pragma once
// The construction program's window "Землар": the two coordinate-system
// lists, the grid of the current GIS object's points, the entry row for an
// angle and a line, and the four buttons. The grid's rows live in
// PointGrid; this window shows them and turns user actions into its calls.
#include "standalone/point_grid.h"
#include "survey/plane_points.h"
#include "standalone/core/gis_texts.h"
#include "survey/ui/string_grid.h"
#include "platform/action_table.h"

#include <memory>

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

namespace zemlar_program {

class TBuilder;

// The grid SGxy over PointGrid: the view's data row i is grid row i + 1,
// its column j grid column j + 1; the labels are the row headings, the
// headings of columns 1 and 2 the column headings.
class PointGridSource final : public StringGridSource {
public:
    PointGridSource(TBuilder &owner, PointGrid &grid) : owner_(owner), grid_(grid) {}
    void SetView(StringGrid *view) { view_ = view; }

    int RowCount() const override { return grid_.RowCount() - 1; }
    int ColumnCount() const override { return 2; }
    QString CellText(int col, int row) const override;
    QString Heading(Qt::Orientation orientation, int section) const override;
    QVariant CellData(int col, int row, int role) const override;
    QString GetEditText(int col, int row) override;
    // Each change of the editor's text is an edit of the grid at once (an
    // empty row becomes a point row as soon as something is typed in it).
    void SetEditText(const QString &text, int col, int row) override;
    void CellSelected(int col, int row, int fromRow) override;
    // The grid's keys; true when the key was the grid's.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool Cursor(int &col, int &row) const override;

private:
    TBuilder &owner_;
    PointGrid &grid_;
    StringGrid *view_ = nullptr;
};

using ProgramCommand = plat::ActionRow<TBuilder>;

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
    StringGrid *SGxy = nullptr;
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

    // The window's commands, one row each: its buttons and its menu's items.
    static std::span<const ProgramCommand> Commands();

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
    // The zone list's drop-down closed without a choice (Esc, a click
    // elsewhere, Tab): the list goes as when it is left, and the destination
    // list takes the focus it had.
    void SBGaussDismissed();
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
    // The zone list's drop-down: its closing and its Tab key.
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    PointGridSource gridSource_{*this, grid_};
    bool activating_ = false;
    bool closing_ = false;
};

} // namespace zemlar_program
