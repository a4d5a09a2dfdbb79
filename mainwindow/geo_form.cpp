#include "geo_form.h"

#include "browser.h"
#include "command_table.h"
#include "entry_bar.h"
#include "plan_canvas.h"
#include "plan_geometry.h"
#include "survey/fields.h"
#include "survey/geo_file.h"
#include "survey/geo_edit.h"
#include "survey/params.h"
#include "survey/ui/fields_form.h"
#include "survey/ui/geo_file_dialogs.h"
#include "survey/ui/plan_painter.h"
#include "survey/ui/radio_group.h"
#include "settings_commands.h"
#include "survey_hooks.h"

#include "platform/automation/word_basic.h"
#include "platform/command.h"
#include "platform/messages.h"
#include "platform/modal_on_top.h"
#include "platform/dde/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <charconv>
#include <optional>

namespace geodesy {

namespace {

QPointer<TGeoForm> g_geoForm;

const QString kService = QStringLiteral("MapInfo");
const QString kTitle = QStringLiteral("Zurazudu");

QColor ToColor(const Rgb &c)
{
    return QColor(c.r, c.g, c.b);
}

Rgb LabelColor(const QColor &c)
{
    return Rgb{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}

QRect ToQRect(const ScreenRect &r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

// A reply that is wholly a decimal whole number (32-bit), else nothing.
std::optional<int> WholeNumber(const QString &text)
{
    const std::string s = text.toStdString();
    int value = 0;
    const char *end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value, 10);
    if (s.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

TGeoForm *GeoForm()
{
    return g_geoForm.data();
}

TGeoForm::TGeoForm(const QString &topic, std::unique_ptr<GisLink> link, QWidget *parent)
    : QMainWindow(parent), mapInfoTopic_(topic), link_(link ? std::move(link) : MakeDefaultGisLink())
{
    g_geoForm = this;
    setObjectName(QStringLiteral("GeoForm"));
    setWindowTitle(kTitle);
    canvas_ = new TPlanCanvas(*this);
    setCentralWidget(canvas_);
    BuildLayout();
    SetUpEditingTools();
    BindCommandTable();
    connect(link_.get(), &GisLink::PeerClosed, this, &TGeoForm::DdeMapInfoClose);
    // A conversation broken on our side leaves the drawing open, unlinked.
    connect(link_.get(), &GisLink::Broken, this, [this] { linked_ = false; });
    // Only a choice by the user changes the layer sent with "SetInfoLayers".
    connect(CBLayers, &QComboBox::activated, this, [this](int index) { MapInfoLayer = index; });
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);
    FormCreate();
    // Key preview: keys of any control of this window pass FormKeyDown first.
    qApp->installEventFilter(this);
    // Dialogs open above the point tables and the other windows kept on top.
    plat::KeepModalDialogsOnTop();
    // The caption follows every command that changes or removes the active object.
    plat::AfterEachCommand(this, [this] { RefreshCaption(); });
}

TGeoForm::~TGeoForm()
{
    qApp->removeEventFilter(this);
    delete editingEvents_;
    // Free everything in the shut-down order: the detached objects, then the
    // objects of ObjList from the first; the child windows go with the window.
    disconnect(link_.get(), nullptr, this, nullptr);
    DrawingState &d = Drawing();
    if (d.View == this)
        d.View = nullptr;
    d.Clear();
    link_->Close();
    link_.reset();
}

void TGeoForm::FormCreate()
{
    DrawingState &d = Drawing();
    RubberLineOn = true;
    // Numbers are formatted and read with "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    d.Clear();
    d.View = this;
    // The options the editing operations read follow their controls (the
    // circle's panel through eventFilter).
    d.IntersectOffSegment = CBFindAll->isChecked();
    d.CircleRadiusShown = PNCircle->isVisibleTo(canvas_);
    MarkDrawingSaved(0); // nothing to save in the empty drawing

    if (LinkMapInfo()) {
        link_->Request(QStringLiteral("GetAppDir")); // the folder is not used
        const std::optional<int> wnd = WholeNumber(link_->Request(QStringLiteral("GetWnd")));
        if (wnd && *wnd != 0) {
            // The handle names a window of the GIS's own system; here the
            // window only stops starting maximised.
            setWindowState(windowState() & ~Qt::WindowMaximized);
            linked_ = true;
        }
    }

    SetDefaultParams();
    Params().ShowFractions = false;

    // The hidden window "Поля каталога" (FieldsForm, owned by this window)
    // over fresh catalogue columns with the default choice.
    CreateFieldsForm(*this);

    ZoomToAll();

    d.ToolMode = tmSelect;
    d.ActiveObj = nullptr;
    d.HeldObj = nullptr;
    d.UndoObj.reset();
    d.CopyObj.reset();
    d.KeyObj.reset();

    // The plan's own background; the panels on it keep the usual colours.
    Background = Qt::black;
    CanvasFont = QFont(QStringLiteral("Arial"), 7);
    CanvasFontColor = ToColor(PassiveColor);
    canvas_->setCursor(Qt::ArrowCursor);

    d.ObjCounter = 0;
    CurToolButton = SBSelect;
    UpdateClipWindow();
}

// ------------------------------------------------------------------ controls

void TGeoForm::RegisterControl(QObject *control)
{
    controls_.insert(control->objectName(), control);
}

QAction *TGeoForm::Action(const QString &name) const
{
    return qobject_cast<QAction *>(controls_.value(name));
}

QAbstractButton *TGeoForm::Button(const QString &name) const
{
    return qobject_cast<QAbstractButton *>(controls_.value(name));
}

QList<QFrame *> TGeoForm::Panels(int tag) const
{
    QList<QFrame *> out;
    for (QFrame *f : canvas_->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant t = f->property("Tag");
        if (t.isValid() && t.toInt() == tag)
            out << f;
    }
    return out;
}

void TGeoForm::BindCommandTable()
{
    // Menus and separators are no commands; every other control of a row is.
    auto controlOf = [this](const FormCommand &row) -> QObject * {
        QObject *control = controls_.value(QString::fromLatin1(row.name));
        if (auto *a = qobject_cast<QAction *>(control); a && (a->menu() || a->isSeparator()))
            return nullptr;
        return control;
    };
    // A control runs the handler bound to its name, so Bind can replace it.
    auto run = [this](const FormCommand &row) -> std::function<void()> {
        const QString name = QString::fromLatin1(row.name);
        handlers_.insert(name, [this, h = row.handler] { h(*this); });
        return [this, name] { handlers_.value(name)(); };
    };
    plat::WireTable<TGeoForm>(*this, CommandTable(), controlOf, run);
}

void TGeoForm::Bind(const QString &control, std::function<void()> handler)
{
    if (!handlers_.contains(control))
        qFatal("TGeoForm::Bind: %s is no command of the window", qPrintable(control));
    handlers_.insert(control, std::move(handler));
}

void TGeoForm::SetDefaultButton(QPushButton *button)
{
    if (DefaultButton && DefaultButton != button)
        DefaultButton->setDefault(false);
    DefaultButton = button;
    if (button)
        button->setDefault(true);
}

// ------------------------------------------------------------------ the link

bool TGeoForm::LinkMapInfo()
{
    // Without a topic there is no program of the GIS to answer.
    if (mapInfoTopic_.isEmpty())
        return false;
    if (!link_->Connect(kService, mapInfoTopic_))
        return false;
    if (!LinkAlive(link_->Request(QStringLiteral("SetLink"))))
        return false;
    for (const char *name : {"MNFromMapInfo", "MNToMapInfo", "Blank1", "Blank2"})
        Action(QString::fromLatin1(name))->setVisible(true);
    return true;
}

void TGeoForm::DdeMapInfoClose()
{
    if (!linked_)
        return;
    if (isVisible())
        activateWindow();
    linked_ = false;
    // The GIS ends the program, but not the user's work: the close goes
    // through RequestClose like any other, so a changed drawing is offered
    // for saving once the command the hang-up interrupted has returned.
    // Being unlinked, the close sends no "CloseGeo".
    RequestClose();
}

// ------------------------------------------------------------------ closing

void TGeoForm::RequestClose()
{
    QPointer<TGeoForm> self(this);
    plat::WhenIdle([self] {
        if (self)
            self->CloseNow();
    });
}

void TGeoForm::CloseNow()
{
    if (closing_)
        return; // decided already
    closing_ = true;
    OfferToSave();
    closeApproved_ = true;
    close();
}

void TGeoForm::OfferToSave()
{
    // Unsaved work is offered for saving until it is saved or the user says
    // "Нет": a cancelled save dialog or a file that cannot be written (its
    // error shown) brings the question back. Closing is never refused, so
    // there is no Cancel; and since Esc and the close box would be taken for
    // "Нет" and lose the work, they leave the question up.
    if (!HasUnsavedChanges(Drawing()))
        return;
    bool saved = false;
    while (!saved && plat::AskYesNoByButton(QStringLiteral("Сохранить изменения?"), this))
        plat::RunCommand([this, &saved] { saved = WriteGeoFileCommand(*SaveDialog1()); }, this);
}

void TGeoForm::MNQuitGeoClick()
{
    RequestClose();
}

void TGeoForm::closeEvent(QCloseEvent *event)
{
    // Every close (the close box, "Выход", the GIS) is decided from the event
    // loop once no command runs: a close asked for while a command runs (or
    // waits for the GIS) would free what that command walks, and the question
    // about unsaved changes must not run inside this handler.
    if (!closeApproved_) {
        event->ignore();
        RequestClose();
        return;
    }
    FormCloseQuery();
    event->accept();
}

void TGeoForm::FormCloseQuery()
{
    hide();
    if (linked_) {
        linked_ = false; // a hang-up in answer to "CloseGeo" closes nothing twice
        link_->Request(QStringLiteral("CloseGeo"));
        link_->Close();
    }
    // The program ends with this window: the windows it opened without an
    // owner (the network window, the map sheet, a print preview) close too.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && !w->parentWidget() && w->isVisible())
            w->close();
}

// ------------------------------------------------------------------ callbacks

int TGeoForm::ClientWidth() const
{
    return canvas_->width();
}

int TGeoForm::ClientHeight() const
{
    return canvas_->height();
}

TFieldsForm *TGeoForm::FieldsForm() const
{
    return fieldsForm_;
}

void TGeoForm::SetFieldsForm(TFieldsForm *form)
{
    fieldsForm_ = form;
}

TBrowser *TGeoForm::BrowserForm() const
{
    return browserForm_;
}

void TGeoForm::SetBrowserForm(TBrowser *table)
{
    browserForm_ = table;
}

int TGeoForm::ExportFilter() const
{
    return RGExport->ItemIndex();
}

bool TGeoForm::AskExchangeLayer(const QStringList &names, int preselected)
{
    CBLayers->clear();
    CBLayers->addItems(names);
    CBLayers->setCurrentIndex(preselected); // not a change by the user
    return hooks::ShowPanelModal(PNExportImport, this, QStringLiteral("Обмен с MapInfo"));
}

bool TGeoForm::AskCoordinateShift(QString &dX, QString &dY)
{
    LBChangeX->setText(QStringLiteral("X"));
    LBChangeY->setText(QStringLiteral("Y"));
    if (!hooks::ShowPanelModal(PNChangeXY, this, QStringLiteral("Изменить")))
        return false;
    dX = EDChangeX->text();
    dY = EDChangeY->text();
    return true;
}

int TGeoForm::InfoPanelHeight() const
{
    return PNInfo->height();
}


ScreenRect TGeoForm::ObjScreenRect(const TGeoObj &obj)
{
    return ObjectScreenRect(Drawing(), obj);
}

ScreenRect TGeoForm::PointScreenRect(const TGeoPoint &point)
{
    // Find the point's object: the active one first, it is nearly always there.
    const DrawingState &d = Drawing();
    auto owns = [&point](const TGeoObj *o) {
        for (const auto &p : o->DimGeo)
            if (p.get() == &point)
                return true;
        return false;
    };
    const TGeoObj *owner = (d.ActiveObj && owns(d.ActiveObj)) ? d.ActiveObj : nullptr;
    for (size_t i = 0; !owner && i < d.ObjList.size(); ++i)
        if (owns(d.ObjList[i].get()))
            owner = d.ObjList[i].get();
    return PointScreenRect(owner, &point);
}

ScreenRect TGeoForm::PointScreenRect(const TGeoObj *obj, const TGeoPoint *point)
{
    DrawingState &d = Drawing();
    if (!point)
        d.InvalidRect = {0, 0, width(), height()};
    else
        d.InvalidRect = PointArea(d, obj, *point, RubberLineOn, CursorPos);
    return d.InvalidRect;
}

void TGeoForm::UpdateClipWindow()
{
    DrawingState &d = Drawing();
    d.ClipXMax = d.ViewTop;
    d.ClipXMin = d.ViewTop - ClientHeight() * d.ViewScale;
    d.ClipYMin = d.ViewLeft;
    d.ClipYMax = d.ViewLeft + ClientWidth() * d.ViewScale;
}

void TGeoForm::InvalidatePoint(const TGeoPoint *point)
{
    if (!point)
        InvalidatePoint(nullptr, nullptr);
    else
        canvas_->InvalidatePlan(ToQRect(PointScreenRect(*point)));
}

void TGeoForm::InvalidatePoint(const TGeoObj *obj, const TGeoPoint *point)
{
    if (!point) {
        PointScreenRect(nullptr, nullptr);
        canvas_->InvalidateAll();
        UpdateClipWindow();
        return;
    }
    const QRect r = ToQRect(PointScreenRect(obj, point));
    // The object being edited is an overlay; the plan image is unchanged.
    if (obj && obj == canvas_->Excluded() && obj == Drawing().ActiveObj)
        canvas_->InvalidateOverlay(r);
    else
        canvas_->InvalidatePlan(r);
}

void TGeoForm::InvalidateRect(const ScreenRect &rect)
{
    // Objects changed inside the rectangle: that part of the plan is drawn anew.
    canvas_->InvalidatePlan(ToQRect(rect));
}

void TGeoForm::UpdateCaption()
{
    const TGeoObj *a = Drawing().ActiveObj;
    if (!a)
        return;
    setWindowTitle(CaptionText(*a, Drawing().HitIndex));
}

void TGeoForm::RefreshCaption()
{
    // The caption never shows an object that has gone, or the state of the
    // active object before the last command: without an active object it is
    // the program's title again.
    const DrawingState &d = Drawing();
    if (d.ActiveObj && d.Contains(d.ActiveObj))
        UpdateCaption();
    else
        setWindowTitle(kTitle);
}

QRect TGeoForm::RubberLineRect() const
{
    const DrawingState &d = Drawing();
    if (!RubberLineOn || !d.ActiveObj || d.ActiveObj->Count() < 1)
        return {};
    if (d.ToolMode != tmInput && d.ToolMode != tmRuler)
        return {};
    const TGeoPoint *last = d.ActiveObj->DimGeo.back().get();
    if (!last)
        return {};
    const ScreenPoint s = d.ToScreen(last->X, last->Y);
    return QRect(QPoint(s.x, s.y), QPoint(CursorPos.x, CursorPos.y)).normalized().adjusted(-2, -2, 2, 2);
}

void TGeoForm::DrawRubberLine()
{
    // The line is painted from the current state; this repaints where it is,
    // so one call before a change and one after move it.
    const QRect r = RubberLineRect();
    if (!r.isNull())
        canvas_->InvalidateOverlay(r);
}

void TGeoForm::HideToolPanels()
{
    const TGeoObj *a = Drawing().ActiveObj;
    if (a && a->State == stEdited)
        DrawRubberLine();
    for (QFrame *p : Panels(tagToolPanel)) {
        p->hide();
        for (QPushButton *b : p->findChildren<QPushButton *>()) {
            b->setDefault(false);
            if (DefaultButton == b)
                DefaultButton = nullptr;
        }
    }
}

void TGeoForm::SBSelectClick()
{
    DrawingState &d = Drawing();
    if (CurToolButton == SBLine && d.ActiveObj) {
        DrawRubberLine();
        hooks::DeleteActiveRuler(d);
        d.ActiveObj = nullptr;
        InvalidatePoint(nullptr, nullptr);
    }
    CurToolButton = SBSelect;
    if (d.ToolMode != tmSelect) {
        if (d.HeldObj) {
            d.ActiveObj = d.HeldObj;
            d.HeldObj = nullptr;
        }
        hooks::FinishActiveObj(d);
        HideToolPanels();
        d.ToolMode = tmSelect;
        canvas_->setCursor(Qt::ArrowCursor);
        SetDefaultButton(PNInfoOk);
    }
    // Also when the survey code ends a tool (an outline closed on its first point).
    ShowCurrentTool();
}

QToolButton *TGeoForm::ToolButton(int toolMode) const
{
    switch (toolMode) {
    case tmInput: return SBDigit;
    case tmSelect: return SBSelect;
    case tmMove: return SBMove;
    case tmOffset: return SBClone;
    case tmInsert: return SBInsert;
    case tmRuler: return SBLine;
    case tmCircles: return SBCircle;
    default: return nullptr;
    }
}

void TGeoForm::ShowCurrentTool()
{
    if (QToolButton *b = ToolButton(Drawing().ToolMode))
        b->setChecked(true);
}

void TGeoForm::SBSelectButtonClick()
{
    SBSelectClick();
    SBSelect->setChecked(true);
}

void TGeoForm::SBViewClick()
{
    ZoomToActive();
    InvalidatePoint(nullptr, nullptr);
}

// ------------------------------------------------------------------ input

bool TGeoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PNCircle && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        Drawing().CircleRadiusShown = event->type() == QEvent::ShowToParent;
    if (event->type() == QEvent::Hide)
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && w->windowType() == Qt::Dialog &&
                                                       w->parentWidget() && w->parentWidget()->window() == this)
            QMetaObject::invokeMethod(this, &TGeoForm::DialogClosed, Qt::QueuedConnection);
    // While a request waits for the GIS, the link holds keys back.
    if (event->type() != QEvent::KeyPress || plat::dde::Waiting())
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return false;
    // A key the focused control does not take travels up to its parents and
    // passes this filter once for each: only its first stop counts.
    QWidget *focus = QApplication::focusWidget();
    if (focus ? w != focus : w != this)
        return false;
    bool used = false;
    plat::RunCommand([&] { used = FormKeyDown(static_cast<QKeyEvent *>(event)); }, this);
    return used;
}

void TGeoForm::DialogClosed()
{
    if (QApplication::activeModalWidget() || !isVisible())
        return; // another dialog is still open, or the window is closing
    // A completion list of the dialog's name field can outlive the dialog
    // and would take every key.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    activateWindow();
    canvas_->setFocus(Qt::OtherFocusReason);
    // Whatever the dialog's lists left on the screen is painted over.
    canvas_->update();
}

void TGeoForm::FormMouseWheel(QWheelEvent *) {}

// ------------------------------------------------------------------ painting

void TGeoForm::PaintPlan(QPainter &painter, const TGeoObj *excluded)
{
    painter.setFont(CanvasFont);
    painter.setPen(CanvasFontColor);
    DrawObjects(painter, excluded, LabelColor(CanvasFontColor));
}

void TGeoForm::PaintOverlays(QPainter &painter)
{
    DrawingState &d = Drawing();
    painter.setFont(CanvasFont);
    painter.setPen(CanvasFontColor);
    if (d.ActiveObj) {
        QtPlanPainter canvas(painter, LabelColor(CanvasFontColor));
        d.ActiveObj->Draw(&canvas);
    }
    if (!RubberLineRect().isNull()) {
        const TGeoPoint *last = d.ActiveObj->DimGeo.back().get();
        const ScreenPoint s = d.ToScreen(last->X, last->Y);
        painter.setPen(QPen(ToColor(d.ToolMode == tmRuler ? PassiveColor : ActiveColor), 1));
        painter.drawLine(s.x, s.y, CursorPos.x, CursorPos.y);
    }
    if (viewTool_->PanLineShown()) {
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(viewTool_->PanStartX, viewTool_->PanStartY, CursorPos.x, CursorPos.y);
    }
}

int TGeoForm::PlanBuilds() const
{
    return canvas_->PlanBuilds();
}

void TGeoForm::FormResize()
{
    if (!PNInfo)
        return; // still being built
    PNInfo->setGeometry(0, 0, canvas_->width(), PNInfo->height());
    for (QFrame *p : Panels(tagToolPanel))
        p->move(width() - p->width() - 8, PNInfo->height());
    const QRect g = PNDigit->geometry();
    RBMoveAfterDrag(g);
    InvalidatePoint(Drawing().ActiveObj, nullptr);
}

void TGeoForm::RBMoveAfterDrag(QRect r)
{
    if (!RBMoveControl)
        return;
    // Left, top, right and bottom with the right and bottom edges exclusive.
    int left = r.left(), top = r.top();
    const int right = r.left() + r.width(), bottom = r.top() + r.height();
    if (left < 1)
        left = 1;
    if (ClientWidth() <= right)
        left = ClientWidth() - right + left - 1;
    if (InfoPanelHeight() > top)
        top = InfoPanelHeight();
    if (ClientHeight() <= bottom)
        top = ClientHeight() - bottom + top - 1;
    const QVariant tag = RBMoveControl->property("Tag");
    if (tag.isValid() && tag.toInt() == tagToolPanel)
        for (QFrame *p : Panels(tagToolPanel))
            p->move(left, top);
}

} // namespace geodesy
