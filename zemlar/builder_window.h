#pragma once
// The construction window "Землар": the two coordinate systems, the grid of
// the current object's nodes, the tool row and the construction menu, and the
// conversation with the GIS. The nodes and their transfers live in
// BuilderModel; this window shows them and turns user actions into its calls.
#include "construction/builder_model.h"
#include "survey/ui/string_grid.h"
#include "platform/action_table.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class QCheckBox;
class QGroupBox;
class TRadioGroup;
class QLabel;
class QVBoxLayout;
class TReadTxt;
class TextImportHost;

namespace plat::dde {
class DdeClient;
}

namespace zemlar {

class TBuilder;
using BuilderCommand = plat::ActionRow<TBuilder>;

// The grid DGxy over the model: the view's data row i is grid row i + 1;
// the model's cursor is the grid's, and the view follows it.
class BuilderGridSource final : public StringGridSource {
public:
    BuilderGridSource(TBuilder &owner, construction::BuilderModel &model) : owner_(owner), model_(model) {}
    void SetGrid(StringGrid *grid) { grid_ = grid; }

    int RowCount() const override;
    int ColumnCount() const override;
    QString CellText(int col, int row) const override;
    QString Heading(Qt::Orientation orientation, int section) const override;
    QVariant CellData(int col, int row, int role) const override;
    bool CellEditable(int col, int row) const override;
    // The editor's text is the model's EditText, both ways.
    QString GetEditText(int col, int row) override;
    void SetEditText(const QString &text, int col, int row) override;
    void CellSelected(int col, int row, int fromRow) override;
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool GridDoubleClick() override;
    bool Cursor(int &col, int &row) const override;

    // The model's cursor and editor onto the view.
    void Sync();
    // Selects grid rows top..bottom, columns left..right.
    void ApplySelection(int top, int left, int bottom, int right);

private:
    TBuilder &owner_;
    construction::BuilderModel &model_;
    StringGrid *grid_ = nullptr;
    std::uint64_t editorSerial_ = 0; // the model's EditSerial when the editor took its text
};

class TBuilder : public QWidget, public construction::BuilderHost {
public:
    // FormCreate: opens the link; Linked() tells whether it came up.
    explicit TBuilder(QWidget *parent = nullptr, bool connect = true);
    ~TBuilder() override; // FormDestroy

    bool Linked() const { return linked_; }
    construction::BuilderModel &Model() { return model_; }
    // FormShow: zone list, first fetch, step command.
    void FormShow();

    QString HelpDoc;
    QString MapInfoDir;
    int32_t ParentWnd = 0;
    intptr_t HelpParent = 0;
    QString SavedHelpFile, SavedHelpTopic;

    // Controls, in the order the window declares them. Each carries its name
    // as its object name; the hidden panels are shown by the commands that use them.
    QWidget *PNSystem = nullptr;
    QComboBox *CBSource = nullptr;
    QComboBox *CBDest = nullptr;
    QWidget *PNDGxy = nullptr;
    StringGrid *DGxy = nullptr;
    QListWidget *LBGauss = nullptr;
    QWidget *PNMashtab = nullptr;
    QListWidget *LBoxMashtab = nullptr;
    QWidget *PNClone = nullptr;
    QLineEdit *EDPosition = nullptr;
    TRadioGroup *RGPlacement = nullptr;   // "Справа" (item 0), "Слева"
    TRadioGroup *RGOrientation = nullptr; // "вперед" (item 0), "назад"
    QWidget *PNParam = nullptr;
    QGroupBox *GBParam = nullptr;
    QCheckBox *CBPeresec = nullptr, *CBFix = nullptr, *CBChange = nullptr, *CBPlace = nullptr;
    QWidget *PNDecimal = nullptr;
    QLabel *LBX = nullptr, *LBY = nullptr;
    QLineEdit *EDDecimal = nullptr, *EDX = nullptr, *EDY = nullptr;
    QCheckBox *CBChangeXY = nullptr, *CBBounds = nullptr;
    QWidget *PNBissectrisa = nullptr;
    QLineEdit *Edit1 = nullptr; // "Угол"
    QLineEdit *Edit2 = nullptr; // "Разделить на"
    QWidget *PNButton = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr, *SpeedButton5 = nullptr;
    QLineEdit *EDUgol = nullptr;
    QLineEdit *EDLine = nullptr;
    plat::dde::DdeClient *DdeMapInfo = nullptr; // the library's conversation, not the window's own
    QMenu *PopupMenu1 = nullptr;

    // The checked item of a radio group (RGPlacement, RGOrientation), -1 none.

    // The window's commands, one row each: the tool row's buttons and the
    // construction menu's items.
    static std::span<const BuilderCommand> Commands();
    // Menu items by name ("MNBuild", ...), in menu order.
    QAction *MenuItem(const char *name) const;
    // PopupMenu1Popup: enables the items for the current object.
    void PopupMenu1Popup();

    // Commands (each runs through the command wrapper when the user starts it).
    void SpeedButton1Click(); // Переслать в MapInfo
    void SpeedButton2Click(); // Взять из MapInfo
    void SpeedButton3Click(); // Откат
    void SpeedButton4Click(); // Новый объект
    void MNReversClick();
    void MNReplaceXYClick();
    void CheckBoundsClick();
    void MNExportClick();
    void MNCoordSysClick();
    void MNGradClick();
    void MNTextClick();       // "Импорт из текста по шаблону"
    void MNLZasClick();       // linear intersection: its mean replaces the current node
    // Constructions (builder_constructions.cpp).
    void MNCloneClick();      // "Построить параллельно линии"
    void MNCloneToClick();    // "Построить вокруг оси"
    void MNRectangleClick();  // "Прямоугольник"
    void MNProjectClick();    // "Построить участки"
    void MNOtvodClick();      // "Построить полосу отвода"
    void MNTrapClick();       // "Трапеция 42 г"
    void MNSetkaClick();      // "Построить сетку"
    void CopySelection();     // Ctrl+C
    void PasteClipboard();    // Ctrl+V
    void PickZone();          // double click or Enter in the zone list
    void LeaveZoneList();     // Esc or focus elsewhere: the earlier destination returns

    // Digitising (builder_digitise.cpp).
    void SpeedButton5Click(); // Начать дигитализацию
    void MNCyrcleClick();     // Построить окружность
    void MNParamClick();      // Параметры построения
    void MNStepClick();       // Смещение
    void EDUgolDblClick();    // the angle division

    // Recalculation of the GIS's tables and rasters (builder_recalc.cpp).
    void MNChangeClick();      // "Изменить координаты"
    void MNRecalcClick();      // "Перевычисление по ключю"
    void MNTransfoClick();     // "Трансформация объектов"
    void MNPapamRecalcClick(); // "Параметры перевычисления"
    // Re-registers one raster table (mode 0: reconciles the folder FileName).
    int Raster(const std::string &fileName, int mode);
    void CheckRaster(const std::string &dir);
    // PopupMenu1.Tag: 1 after "Изменить координаты", 2 after a command by
    // key, 0 at start; how the GIS's rasters are carried.
    int RecalcTag = 0;

    // Hands a command to the GIS, after what the window sent before, not
    // looking at what becomes of it.
    void Send(const std::string &command);

    // construction::BuilderHost
    void GridChanged() override;
    void RefreshGrid(); // shows the model's rows, cursor and editor now
    void ShowZoneList() override;
    void FocusGrid() override;
    void SystemsChanged() override;
    void ClearClipboard() override;
    Control FocusedControl() const override;
    // A visible control of the window other than the grid holds the focus.
    bool FocusElsewhere() const;
    void Focus(Control control) override;
    std::string ControlText(Control control) const override;
    void SetControlText(Control control, const std::string &text) override;
    void SetCaption(const std::string &caption) override;
    bool AskOkCancel(const std::string &text, const std::string &caption) override;
    bool Marked(Mark mark) const override;

    // The text the "B" key last showed (also shown in a message box).
    static QString CheckValueText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    // The panels, top to bottom; the hidden dialog panels lie on PNDGxy.
    void BuildSystemPanel(QVBoxLayout *root);
    void BuildGridPanel(QVBoxLayout *root);
    void BuildMashtabPanel();
    void BuildClonePanel();
    void BuildParamPanel();
    void BuildDecimalPanel();
    void BuildBissectrisaPanel();
    void BuildButtonPanel(QVBoxLayout *root);
    void BuildMenu();
    void ConnectControls();
    void ConnectDigitise();
    void WatchKeys(QObject *object);
    bool OwnControl(const QObject *watched) const; // a control of this window, not of a window it opened
    bool WindowKey(QKeyEvent *key); // true: swallowed
    void ShowCheckValue();          // the box of the "B" key
    // The actions of the "Z" keys typed and not yet run, in order.
    void RunDeferredKeys();
    int deferredKeys_ = 0;
    // Sends "RecalcTables" for `mode` with the flags and the destination
    // clause; without a clause says so and sends nothing.
    void SendRecalcTables(int mode);
    // The key window pre-filled with the current object's node pairs; true
    // when it closed with OK and the key it stored has key points.
    bool AskKey();
    QLineEdit *ControlEdit(Control control) const;

    construction::BuilderModel model_;
    BuilderGridSource gridSource_{*this, model_};
    bool linked_ = false;
    bool checkValuePending_ = false; // the "B" key's box is on its way
    int destTag_ = -1;
    bool refreshPending_ = false;
    std::vector<std::pair<const char *, QAction *>> items_;
    std::unique_ptr<TextImportHost> textImport_; // where TReadTxt's objects go
    QPointer<TReadTxt> readTxt_;
};

} // namespace zemlar
