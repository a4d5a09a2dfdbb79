// The fixed layout of the main window: menu, tool bar, tool panels and dialog
// panels with their captions, hints and initial values.
#include "command_table.h"
#include "entry_bar.h"
#include "geo_form.h"
#include "plan_canvas.h"
#include "platform/action_table.h"
#include "survey/ui/radio_group.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace geodesy {

namespace {

using plat::Named;

// Makes a line edit through plat::Named with `text` as its start value; the tool tip is set only
// for a non-empty hint, so fields that need no tip pass none.
QLineEdit *Edit(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *e = Named(new QLineEdit(text, parent), name);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    return e;
}

QCheckBox *Check(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *c = Named(new QCheckBox(caption, parent), name);
    if (!hint.isEmpty())
        c->setToolTip(hint);
    return c;
}

// Every panel made here starts hidden and framed as a raised panel. It fills its own background,
// so it covers the plan beneath it. Its PanelTag is kept in the dynamic property "Tag", the same
// property BuildToolBar sets on PNInfo.
QFrame *Panel(QWidget *parent, const char *name, int tag)
{
    auto *p = Named(new QFrame(parent), name);
    p->setProperty("Tag", tag);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

} // namespace

void TGeoForm::BuildLayout()
{
    // The font is set before the controls below exist, so the child controls built afterwards take
    // it over. BuildToolBar and BuildPanels parent their frames to canvas_, so the canvas has to
    // exist before this runs.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    BuildMenu();
    BuildToolBar();
    BuildPanels();
}

void TGeoForm::BuildMenu()
{
    MNGeo = menuBar();
    MNGeo->setObjectName(QStringLiteral("MNGeo"));
    // The menu rows lead the table. The menus open at each level; a row
    // followed by a deeper one is a submenu.
    std::span<const FormCommand> rows = CommandTable();
    // n counts the leading menu rows. The first row placed beyond kSubmenu ends the menu part, and
    // no later row becomes a menu item.
    std::size_t n = 0;
    while (n < rows.size() && rows[n].place <= kSubmenu)
        ++n;
    // open holds the menu opened last at each level, and a row is added to the menu one level up
    // from its own. So a row can only follow its menu, or an earlier row of that menu.
    QMenu *open[3] = {nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < n; ++i) {
        const FormCommand &m = rows[i];
        // A row is a submenu when the next row is deeper. For example, after a top menu, a
        // level-one row followed by a level-two row becomes a submenu of that top menu. The
        // level-two row goes into the submenu, and the next level-one row goes back into the top
        // menu.
        const bool submenu = i + 1 < n && rows[i + 1].place > m.place;
        const QString name = QString::fromLatin1(m.name);
        const QString caption = QString::fromUtf8(m.caption);
        QAction *action = nullptr;
        if (m.place == kMenuBar || submenu) {
            QMenu *menu = m.place == kMenuBar ? MNGeo->addMenu(caption) : open[m.place - 1]->addMenu(caption);
            // The QMenu takes the name with "Menu" added, so the plain name stays with its action,
            // which is the object registered below.
            menu->setObjectName(name + QStringLiteral("Menu"));
            open[m.place] = menu;
            action = menu->menuAction();
            const QString hint = QString::fromUtf8(m.hint);
            if (!hint.isEmpty()) {
                action->setStatusTip(hint);
                action->setToolTip(hint);
            }
        } else if (caption == QLatin1String("-")) {
            // A "-" caption makes a disabled separator, which is still named and registered like
            // any other row.
            action = open[m.place - 1]->addSeparator();
            action->setEnabled(false);
        } else {
            action = open[m.place - 1]->addAction(caption);
        }
        action->setObjectName(name);
        // Hidden rows are still built and registered, so Action() can find them and they can be
        // shown later, as the exchange items are once the GIS link is alive.
        action->setVisible(!(m.flags & kHidden));
        RegisterControl(action);
    }
}

void TGeoForm::BuildToolBar()
{
    // PNInfo is a frame on the plan canvas rather than a QToolBar, with its height fixed at 33
    // pixels. The entry bar enters the row first, so it sits at the left, before PNInfoOk and the
    // tool buttons.
    PNInfo = Named(new QFrame(canvas_), "PNInfo");
    PNInfo->setProperty("Tag", int(tagToolBar));
    PNInfo->setFrameShape(QFrame::Panel);
    PNInfo->setFrameShadow(QFrame::Raised);
    PNInfo->setAutoFillBackground(true);
    PNInfo->setFixedHeight(33);
    auto *row = new QHBoxLayout(PNInfo);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    entry_ = new TEntryBar(*this, PNInfo, row);
    PNInfoOk = Named(new QPushButton(QStringLiteral("PNInfoOk"), PNInfo), "PNInfoOk");
    // PNInfoOk starts disabled and is registered, so a handler of the command table can be bound
    // to it by name.
    PNInfoOk->setEnabled(false);
    row->addWidget(PNInfoOk);
    RegisterControl(PNInfoOk);

    auto *tools = new QButtonGroup(this);
    tools->setObjectName(QStringLiteral("ToolButtons"));
    tools->setExclusive(true);
    // Buttons come from the table rows placed on the tool bar, in table order. Rows flagged kTool
    // become checkable and join one exclusive group, so pressing a tool releases the one pressed
    // before; the other buttons are not checkable.
    for (const FormCommand &b : CommandTable()) {
        if (b.place != kToolBar)
            continue;
        auto *button = Named(new QToolButton(PNInfo), b.name);
        button->setAutoRaise(true);
        if (b.flags & kTool) {
            button->setCheckable(true);
            tools->addButton(button);
        }
        row->addWidget(button);
        RegisterControl(button);
    }
    row->addStretch(1);
    // Looks up a button registered above by name. If the table lacks it, the program stops at
    // start, so the SB members below are never null afterwards.
    auto tool = [this](const char *name) {
        auto *button = qobject_cast<QToolButton *>(Button(QString::fromLatin1(name)));
        if (!button)
            qFatal("the tool bar has no button %s", name);
        return button;
    };
    SBDigit = tool("SBDigit");
    SBCircle = tool("SBCircle");
    SBSelect = tool("SBSelect");
    SBView = tool("SBView");
    SBInsert = tool("SBInsert");
    SBMove = tool("SBMove");
    SBClone = tool("SBClone");
    SBLine = tool("SBLine");
    SBBrowser = tool("SBBrowser");
    // The window starts in the select tool, so its button is the one shown pressed.
    SBSelect->setChecked(true);
}

void TGeoForm::BuildPanels()
{
    // Floating tool panels.
    PNDigit = Panel(canvas_, "PNDigit", tagToolPanel);
    {
        auto *outer = new QVBoxLayout(PNDigit);
        auto *group = Named(new QGroupBox(QStringLiteral("Пересечения"), PNDigit), "GBIntersections");
        auto *v = new QVBoxLayout(group);
        CBInsert = Check(group, "CBInsert", QStringLiteral("Вставка в смежник"),
                         QStringLiteral("вставка новой точки в смежный объект"));
        // Only this box starts checked. It is also the one box of the four that is not registered,
        // so no command of the table can be bound to it.
        CBInsert->setChecked(true);
        CB180 = Check(group, "CB180", QStringLiteral("Продолжить"), QStringLiteral("азимут линии равен предыдущему"));
        const QString perpHint = QStringLiteral("восстановление перпендикуляра при пересечении с линией");
        CBPerpend = Check(group, "CBPerpend", QStringLiteral("Перпендикуляр"), perpHint);
        CBFindAll = Check(group, "CBFindAll", QStringLiteral("Искать везде"), perpHint);
        for (QCheckBox *c : {CBInsert, CB180, CBPerpend, CBFindAll})
            v->addWidget(c);
        for (QCheckBox *c : {CB180, CBPerpend, CBFindAll})
            RegisterControl(c);
        outer->addWidget(group);
    }
    PNClone = Panel(canvas_, "PNClone", tagToolPanel);
    {
        auto *v = new QVBoxLayout(PNClone);
        LBPosition = Named(new QLabel(QStringLiteral("Расстояние (м)"), PNClone), "LBPosition");
        // The offset panel starts at 10 m, on the right (index 0 of RGPlacement) and forward
        // (index 0 of RGOrientation). PNCloneOk starts disabled.
        EDPosition = Edit(PNClone, "EDPosition", QStringLiteral("10"), QStringLiteral("задание размера отступа"));
        RGPlacement = Named(new TRadioGroup(QStringLiteral("Положение"), {QStringLiteral("Справа"), QStringLiteral("Слева")},
                                            0, PNClone),
                            "RGPlacement");
        RGPlacement->setToolTip(QStringLiteral("задание положения линии"));
        RGOrientation = Named(new TRadioGroup(QStringLiteral("Направление"),
                                              {QStringLiteral("вперед"), QStringLiteral("назад")}, 0, PNClone),
                              "RGOrientation");
        PNCloneOk = Named(new QPushButton(QStringLiteral("PNCloneOk"), PNClone), "PNCloneOk");
        PNCloneOk->setEnabled(false);
        RegisterControl(PNCloneOk);
        v->addWidget(LBPosition);
        v->addWidget(EDPosition);
        v->addWidget(RGPlacement);
        v->addWidget(RGOrientation);
        v->addWidget(PNCloneOk);
    }
    PNMove = Panel(canvas_, "PNMove", tagToolPanel);
    {
        auto *v = new QVBoxLayout(PNMove);
        RGMovePlace = Named(new TRadioGroup(QStringLiteral("Сместить"),
                                            {QStringLiteral("произвольно"), QStringLiteral("параллельно"),
                                             QStringLiteral("вдоль линии"), QStringLiteral("от точки"),
                                             QStringLiteral("вращением")},
                                            0, PNMove),
                            "RGMovePlace");
        // Five kinds of shift, the first ("произвольно") chosen; Edit6 holds the amount, starting
        // at 0.
        RGMovePlace->setToolTip(QStringLiteral("задание типа смещения"));
        Label6 = Named(new QLabel(QStringLiteral("на"), PNMove), "Label6");
        Edit6 = Edit(PNMove, "Edit6", QStringLiteral("0"), QStringLiteral("задание размера смещения"));
        auto *h = new QHBoxLayout;
        h->addWidget(Label6);
        h->addWidget(Edit6);
        v->addWidget(RGMovePlace);
        v->addLayout(h);
    }
    PNChangeXY = Panel(canvas_, "PNChangeXY", tagToolPanel);
    {
        auto *g = new QHBoxLayout(PNChangeXY);
        LBChangeX = Named(new QLabel(QStringLiteral("X"), PNChangeXY), "LBChangeX");
        // Both shift fields start empty; AskCoordinateShift reads dX and dY from this panel.
        EDChangeX = Edit(PNChangeXY, "EDChangeX", QString());
        LBChangeY = Named(new QLabel(QStringLiteral("Y"), PNChangeXY), "LBChangeY");
        EDChangeY = Edit(PNChangeXY, "EDChangeY", QString());
        g->addWidget(LBChangeX);
        g->addWidget(EDChangeX);
        g->addWidget(LBChangeY);
        g->addWidget(EDChangeY);
    }
    PNCircle = Panel(canvas_, "PNCircle", tagToolPanel);
    {
        auto *h = new QHBoxLayout(PNCircle);
        Label1 = Named(new QLabel(QStringLiteral("Радиус"), PNCircle), "Label1");
        EDCircle = Edit(PNCircle, "EDCircle", QString());
        h->addWidget(Label1);
        h->addWidget(EDCircle);
    }
    PNFind = Panel(canvas_, "PNFind", tagToolPanel);
    {
        auto *h = new QHBoxLayout(PNFind);
        Label2 = Named(new QLabel(QStringLiteral("Найти точку"), PNFind), "Label2");
        EDFind = Edit(PNFind, "EDFind", QString());
        h->addWidget(Label2);
        h->addWidget(EDFind);
    }
    // Sized once every tool panel exists: they sit in no parent layout, so without this each would
    // keep its default geometry instead of fitting its contents. The dialog panels below are not
    // sized here.
    for (QFrame *p : Panels(tagToolPanel))
        p->adjustSize();

    // Contents of small modal dialogs.
    PNExportImport = Panel(canvas_, "PNExportImport", tagDialogPanel);
    {
        auto *v = new QVBoxLayout(PNExportImport);
        // RGExport starts on index 3, "активный объект". ExportFilter returns this index, and
        // MNToMapInfoClick reads 3 as skipping passive objects.
        RGExport = Named(new TRadioGroup(QStringLiteral("Экспорт"),
                                         {QStringLiteral("новые объекты"), QStringLiteral("старые объекты"),
                                          QStringLiteral("все объекты"), QStringLiteral("активный объект")},
                                         3, PNExportImport),
                         "RGExport");
        RGExport->setToolTip(QStringLiteral("выбор объектов для экспорта"));
        CBLayers = Named(new QComboBox(PNExportImport), "CBLayers");
        v->addWidget(RGExport);
        v->addWidget(CBLayers);
    }
    PNVisible = Panel(canvas_, "PNVisible", tagDialogPanel);
    {
        auto *h = new QHBoxLayout(PNVisible);
        auto *oldGroup = Named(new QGroupBox(QStringLiteral("Старые"), PNVisible), "GBOld");
        auto *newGroup = Named(new QGroupBox(QStringLiteral("Новые"), PNVisible), "GBNew");
        auto *vo = new QVBoxLayout(oldGroup);
        auto *vn = new QVBoxLayout(newGroup);
        CBPoint = Check(oldGroup, "CBPoint", QStringLiteral("Точечные"));
        CBLine = Check(oldGroup, "CBLine", QStringLiteral("Линейные"));
        CBArea = Check(oldGroup, "CBArea", QStringLiteral("Площадные"));
        // The new-objects boxes repeat the old ones' captions, so their names end in "_" to keep
        // every control name distinct.
        CBPoint_ = Check(newGroup, "CBPoint_", QStringLiteral("Точечные"));
        CBLine_ = Check(newGroup, "CBLine_", QStringLiteral("Линейные"));
        CBArea_ = Check(newGroup, "CBArea_", QStringLiteral("Площадные"));
        for (QCheckBox *c : {CBPoint, CBLine, CBArea})
            vo->addWidget(c);
        for (QCheckBox *c : {CBPoint_, CBLine_, CBArea_})
            vn->addWidget(c);
        h->addWidget(oldGroup);
        h->addWidget(newGroup);
    }
}

QFileDialog *TGeoForm::OpenDialog1()
{
    // Made on the first call as a child of the window, which owns it; every later call hands out
    // that same object.
    if (!openDialog_) {
        openDialog_ = Named(new QFileDialog(this, QStringLiteral("Открыть файл")), "OpenDialog1");
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog_->setFileMode(QFileDialog::ExistingFiles); // several files may be chosen
        // A name typed without a suffix gets ".geo".
        openDialog_->setDefaultSuffix(QStringLiteral("geo"));
        // Name filters match regardless of case, as the files come from Windows.
        openDialog_->setNameFilters({QStringLiteral("геоданные  (*.GEO)"), QStringLiteral("текст (*.TXT)"),
                                     QStringLiteral("все файлы (*)"), QStringLiteral("Кинематика из Sersel (*.KIN)"),
                                     QStringLiteral("Траектография из Sersel (*.TRA)")});
    }
    return openDialog_;
}

QFileDialog *TGeoForm::SaveDialog1()
{
    if (!saveDialog_) {
        // Built once like OpenDialog1, but it accepts any file name and offers only two filters.
        saveDialog_ = Named(new QFileDialog(this, QStringLiteral("Сохранить файл")), "SaveDialog1");
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setDefaultSuffix(QStringLiteral("geo"));
        saveDialog_->setNameFilters({QStringLiteral("геоданные (*.GEO)"), QStringLiteral("все файлы(*)")});
    }
    return saveDialog_;
}

} // namespace geodesy
