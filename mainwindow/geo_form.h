#pragma once
// TGeoForm, the main window of geodesy: the plan of every survey object on a
// black background, the tool bar with the entry bar, the floating tool panels,
// the main menu and the conversation with the GIS.
//
// Menu, speed buttons and commands come from the table in command_table.cpp.
// The window owns the entry bar (entry_bar.h) and the plan tools
// (plan_tools.h) and hands them the mouse and the tool buttons' clicks; they
// see it as their PlanHost.
// Painting: the objects of ObjList are drawn into a cached plan image that is
// rebuilt only where objects or the view changed (InvalidatePoint); the
// active object being edited and the rubber line are overlays painted on top
// of it, so a mouse move never redraws the plan.
#include "gis_link.h"
#include "plan_tools.h"
#include "survey/geo_object.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class QPainter;
class QPushButton;
class QToolButton;
class TFieldsForm;
namespace plat {
class WordBasic;
}
class TRadioGroup;

namespace geodesy {

class TBrowser;
class TEntryBar;
class TPlanCanvas;
class TRubberBand;
class TRBandComponent;

// Tags of the window's panels.
enum PanelTag : int {
    tagToolPanel = 0,    // floating tool panels: hidden, docked and dragged together
    tagDialogPanel = 10, // contents of small modal dialogs
    tagToolBar = 11,     // the tool bar PNInfo
};

class TGeoForm : public QMainWindow, public GeoView, public PlanHost {
    Q_OBJECT
public:
    // `topic` is the first command-line argument (empty when there is none).
    // Without a link the program runs unlinked.
    explicit TGeoForm(const QString &topic, std::unique_ptr<GisLink> link = nullptr, QWidget *parent = nullptr);
    ~TGeoForm() override;

    // ---- callbacks of the survey code (GeoView)
    void InvalidatePoint(const TGeoPoint *point) override;
    void InvalidatePoint(const TGeoObj *obj, const TGeoPoint *point) override;
    void InvalidateRect(const ScreenRect &rect) override;
    ScreenRect ObjScreenRect(const TGeoObj &obj) override;
    ScreenRect PointScreenRect(const TGeoPoint &point) override;
    ScreenRect PointScreenRect(const TGeoObj *obj, const TGeoPoint *point) override;
    void UpdateClipWindow() override;
    void UpdateCaption() override;
    // After every command: the caption of the active object, or the
    // program's title when there is none.
    void RefreshCaption();
    void DrawRubberLine() override;
    void HideToolPanels() override;
    // The window's side of the plan tools (PlanHost).
    void InvalidateOverlay(const QRect &r) override;
    ScreenPoint &CursorPosition() override { return CursorPos; }
    void HideRubberLineUntilPress() override { RubberLineOn = false; }
    TRubberBand &ScaleBand() const override { return *RBScale; }
    PlanToolOptions ToolOptions() const override;
    void ShowCirclePanel(double radius) override;
    void ShowCircleRadius(double radius) override;
    void HideCirclePanel() override;
    void ShowRulerLengths(double lastSide, double total) override;
    void BackToInputTool() override;
    void ReturnToSelectTool() override { SBSelectClick(); }
    int InfoPanelHeight() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;

    // ---- the link with the GIS
    // Connects and asks "SetLink"; when alive shows the exchange menu items.
    bool LinkMapInfo();
    // The GIS ended the conversation: unlinks and closes the window once no
    // command runs, a changed drawing first offered for saving as on "Выход"
    // (no "CloseGeo" is sent).
    void DdeMapInfoClose();
    GisLink &Link() { return *link_; }
    // The objects "В MapInfo" sends: the index of RGExport.
    int ExportFilter() const;
    // The exchange panel offering the GIS's layers, `preselected` chosen;
    // true when the user confirmed it (MapInfoLayer holds the choice).
    bool AskExchangeLayer(const QStringList &names, int preselected);
    bool Linked() const { return linked_; }
    const QString &MapInfoTopic() const { return mapInfoTopic_; }
    int MapInfoLayer = 0;

    // ---- commands of the window
    void MNQuitGeoClick();
    void SBSelectClick();       // back to the select tool, the object in hand finished
    void SBSelectButtonClick(); // the button: SBSelectClick and the button pressed
    // The tool button of a tool mode, and the current tool's shown pressed.
    QToolButton *ToolButton(int toolMode) const;
    void ShowCurrentTool();
    // The tool button pressed last (CurToolButton); the ruler's is pressed.
    QAbstractButton *CurrentToolButton() const { return CurToolButton; }
    bool RulerToolOn() const;
    // The input tool's button pressed and current, the tool panels hidden
    // (a point table starts input on its own).
    void PressInputButton();
    // "Изменить": the shift panel asked for X and Y; false when cancelled.
    bool AskCoordinateShift(QString &dX, QString &dY);
    void SBViewClick();

    // Replaces the handler of a command of the table (by control name); the
    // control runs it through plat::RunCommand.
    void Bind(const QString &control, std::function<void()> handler);
    // The menu item or button of that name, or nullptr.
    QAction *Action(const QString &name) const;
    QAbstractButton *Button(const QString &name) const;
    // Closes the window once no command runs (never inside its own handlers):
    // a drawing changed since it was last read or written is first offered
    // for saving ("Сохранить изменения?"), also when the GIS ended the program.
    void RequestClose();

    // ---- state of the window
    bool RubberLineOn = true;
    ScreenPoint CursorPos;
    QColor Background;      // of the plan: black
    QFont CanvasFont;       // point labels: "Arial" 7 pt
    QColor CanvasFontColor; // PassiveColor

    // ---- input of the plan. The plan and the key preview call these through
    // plat::RunCommand; the editing tools fill them in.
    void FormMouseDown(QMouseEvent *event);
    void FormMouseMove(QMouseEvent *event);
    void FormMouseUp(QMouseEvent *event);
    void FormDblClick(QMouseEvent *event);
    void FormMouseWheel(QWheelEvent *event);
    // Sees every key pressed in the window before the focused control does;
    // true when the key was used (the control then does not get it).
    bool FormKeyDown(QKeyEvent *event);

    // ---- editing tools of the plan (tool_buttons.cpp, plan_keys.cpp). Each
    // is a command; the command table and the mouse and key handlers call them.
    void SBDigitClick();   // input
    void SBCircleClick();  // circles
    void SBInsertClick();  // insert
    void SBLineClick();    // ruler
    void SBMoveClick();    // move
    void SBCloneClick();   // offset
    void PNCloneOkClick(); // builds the offset polyline
    // The check boxes of the input panel: "Продолжить" and "Перпендикуляр"
    // exclude each other; "Искать везде" lets an intersection lie off the
    // picked segment.
    void CB180Click();
    void CBPerpendClick();
    void CBFindAllClick();
    void KeepPanelInside(QWidget *panel);
    void CopyActiveObj();
    void PasteObj();
    void FormActivate();
    void MNFindClick();
    void MNLayersClick();
    void EDCircleChange();
    void PanelMouseDown(QWidget *panel, QMouseEvent *event);
    void PanelMouseMove(QWidget *panel, QMouseEvent *event);
    void PanelMouseUp(QWidget *panel, QMouseEvent *event);
    // The line of a plan drag is shown.
    bool PanLineShown() const;

    // The entry bar of the tool bar.
    TEntryBar &Entry() const override { return *entry_; }
    // The tool of a tool mode (nullptr for none), and the plan drag and band.
    TPlanTool *Tool(int toolMode) const;
    TViewTool &ViewTool() const { return *viewTool_; }
    // Repaints the part `r` of an object (the overlay for the one being
    // edited), or the whole of one still in ObjList.
    void RepaintObject(const TGeoObj *obj, const QRect &r) override;
    void RedrawObject(const TGeoObj *obj) override;

    // ---- painting (TPlanCanvas calls these)
    // The plan image: every object of ObjList from the last to the first,
    // except `excluded` (the object being edited, painted as an overlay).
    void PaintPlan(QPainter &painter, const TGeoObj *excluded);
    // Over the plan: the active object once more, then the rubber line.
    void PaintOverlays(QPainter &painter);
    void FormResize();
    // Keeps the common position of the tool panels inside the client area
    // once a panel has been dragged (RBMoveControl: the panel dragged last).
    void RBMoveAfterDrag(QRect r);
    // How many times the plan image has been (re)built.
    int PlanBuilds() const;

    // The button that Enter presses (PNInfoOk while the select tool is on).
    QPushButton *EnterButton() const { return DefaultButton; }
    void SetDefaultButton(QPushButton *button);

    // Windows and servers this window keeps: the hidden catalogue-columns
    // window, the point table opened last by the table button or the point
    // search, and the word processor of the last print command (kept so
    // that its document stays open for the user).
    TFieldsForm *FieldsForm() const;
    void SetFieldsForm(TFieldsForm *form);
    TBrowser *BrowserForm() const;
    void SetBrowserForm(TBrowser *table);
    std::unique_ptr<plat::WordBasic> WordApp;

    // The window's open and save dialogs for GEO and instrument files, made
    // on first use and kept, so that the folder and filter chosen last stay.
    QFileDialog *OpenDialog1();
    QFileDialog *SaveDialog1();

    TPlanCanvas *Canvas() const { return canvas_; }
    // The panels of one tag, children of the plan.
    QList<QFrame *> Panels(int tag) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- controls (each carries its member name as its object name)
    QMenuBar *MNGeo = nullptr;
    QFrame *PNInfo = nullptr;
    QPushButton *PNInfoOk = nullptr;
    QToolButton *SBDigit = nullptr, *SBCircle = nullptr, *SBSelect = nullptr, *SBView = nullptr,
                *SBInsert = nullptr, *SBMove = nullptr, *SBClone = nullptr, *SBLine = nullptr,
                *SBBrowser = nullptr;
    QFrame *PNDigit = nullptr, *PNClone = nullptr, *PNMove = nullptr, *PNChangeXY = nullptr, *PNCircle = nullptr,
           *PNFind = nullptr;
    QCheckBox *CBInsert = nullptr, *CB180 = nullptr, *CBPerpend = nullptr, *CBFindAll = nullptr;
    QLabel *LBPosition = nullptr;
    QLineEdit *EDPosition = nullptr;
    TRadioGroup *RGPlacement = nullptr, *RGOrientation = nullptr, *RGMovePlace = nullptr;
    QPushButton *PNCloneOk = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLabel *LBChangeX = nullptr, *LBChangeY = nullptr;
    QLineEdit *EDChangeX = nullptr, *EDChangeY = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit *EDCircle = nullptr, *EDFind = nullptr;
    QFrame *PNExportImport = nullptr, *PNVisible = nullptr;
    TRadioGroup *RGExport = nullptr;
    QComboBox *CBLayers = nullptr;
    QCheckBox *CBPoint = nullptr, *CBLine = nullptr, *CBArea = nullptr;
    QCheckBox *CBPoint_ = nullptr, *CBLine_ = nullptr, *CBArea_ = nullptr;
    // The button that Enter presses (PNInfoOk while the select tool is on).
    QPushButton *DefaultButton = nullptr;

    QAbstractButton *CurToolButton = nullptr;
    TRubberBand *RBScale = nullptr;    // zoom and selection band of the plan
    TRBandComponent *RBMove = nullptr; // drags the floating tool panels
    QWidget *RBMoveControl = nullptr;  // the panel dragged last
    QPointer<TFieldsForm> fieldsForm_;
    QPointer<TBrowser> browserForm_;

    void FormCreate();
    // A dialog of this window has closed: the plan takes the keyboard back.
    void DialogClosed();
    void BuildLayout();
    void BuildMenu();
    void BuildToolBar();
    void BuildPanels();
    void BindCommandTable();
    void FormCloseQuery();
    void CloseNow();
    void OfferToSave();
    void RegisterControl(QObject *control);
    QRect RubberLineRect() const;

    // Editing tools.
    void SetUpEditingTools();
    PlanMouse PlanMouseOf(const QMouseEvent *event) const;
    void MouseDown(const PlanMouse &m, bool doubleClick);

    // The common start of the tool buttons. A ruler line being measured is
    // kept, dropped, or (ToSelect) ends the click in the select tool. Then
    // `button` becomes the current tool button (unless tsKeepCurrent); when
    // `mode` is on already nothing more happens. With tsCheck the button is
    // shown pressed, with tsTakeBackHeld the held object is active again.
    // True when the caller goes on to start the tool.
    enum class RulerEnd { Keep, Drop, ToSelect };
    enum : unsigned { tsCheck = 1, tsTakeBackHeld = 2, tsKeepCurrent = 4 };
    bool BeginToolSwitch(QToolButton *button, uint8_t mode, RulerEnd ruler, unsigned steps);
    // The tool mode on, with the cross cursor.
    void StartToolMode(uint8_t mode);
    bool EndRuler();
    void TakeBackHeld();
    bool ControlFocused() const;
    QObject *editingEvents_ = nullptr; // routes events of the fields and panels; goes first
    TEntryBar *entry_ = nullptr;
    std::unique_ptr<TViewTool> viewTool_;
    std::unique_ptr<TInputTool> inputTool_;
    std::unique_ptr<TSelectTool> selectTool_;
    std::unique_ptr<TCloneTool> cloneTool_;
    std::unique_ptr<TInsertTool> insertTool_;
    std::unique_ptr<TRulerTool> rulerTool_;
    std::unique_ptr<TCirclesTool> circlesTool_;
    std::unique_ptr<TMoveTool> moveTool_;

    QString mapInfoTopic_;
    std::unique_ptr<GisLink> link_;
    bool linked_ = false;
    bool closeApproved_ = false;
    bool closing_ = false;     // the close has been decided
    TPlanCanvas *canvas_ = nullptr;
    QFileDialog *openDialog_ = nullptr;
    QFileDialog *saveDialog_ = nullptr;
    QHash<QString, QObject *> controls_;
    QHash<QString, std::function<void()>> handlers_;
};

// The one main window of the program, or nullptr.
TGeoForm *GeoForm();

} // namespace geodesy
