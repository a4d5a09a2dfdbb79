// The fixed layout of the main window: menu, tool bar, tool panels and dialog
// panels with their captions, hints and initial values.
#include "entry_bar.h"
#include "geo_form.h"
#include "plan_canvas.h"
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

namespace {

// One line of the main menu. `level` 0 is a menu of the menu bar; an entry
// followed by a deeper one opens a submenu. "-" is a separator.
struct MenuItemSpec {
    const char *name;
    int level;
    const char *caption;
    const char *hint;
    bool visible = true;
    bool enabled = true; // separators only; commands are enabled by their binding
};

const MenuItemSpec kMenu[] = {
    {"MNFile", 0, "&Файл", "работа с геоданными на внешнем уровне"},
    {"MNReadGeo", 1, "&Чтение", "чтение ранее сохраненных геоданных"},
    {"MNWriteGeo", 1, "&Запись", "запись текущего листа геоданных"},
    {"MNKatalog", 1, "Каталог базовых точек", ""},
    {"MNImport", 1, "&Импорт", ""},
    {"MNTC600", 2, "Из &ТС600", "чтение данных из файла в формате LEICA в текущий лист"},
    {"MNTa3M", 2, "Из Та3&М", "чтение данных из файла в формате тахеометра-автомата в текущий лист"},
    {"MN3Ta5", 2, "Из 3Ta5", ""},
    {"MN2Ta5Old", 2, "Из 2Ta5 (старый формат)", ""},
    {"MN2Ta5New", 2, "Из 2Ta5 (новый формат)", ""},
    {"MN2Ta5", 2, "Из 2T&a5", ""},
    {"TrimbleRec500", 2, "Из Trimble(Rec500)", ""},
    {"MNSersel", 2, "Sersel", ""},
    {"MNCredo", 2, "Из Кредо", ""},
    {"TopconUser", 2, "Topcon - формат пользователя (ВУ,ГУ,расстояние)", ""},
    {"MNText", 2, "Из текстового &файла", ""},
    {"MNRecalc", 1, "Пе&ревычисление", ""},
    {"MNZone", 2, "Через геодезические координаты", ""},
    {"MNKey", 2, "По ключу", ""},
    {"MNReset", 2, "Привязать объект", ""},
    {"MNBuild", 1, "Собрать объект", ""},
    {"MNOtkos", 1, "Построить откосы", ""},
    {"MNTrap", 1, "Трапеция", ""},
    {"MNPrint", 1, "&Печать", "предварительный просмотр сформированных каталогов и их печать"},
    {"Blank1", 1, "-", "", false, false},
    {"MNFromMapInfo", 1, "Взять &из MapInfo", "", false},
    {"MNToMapInfo", 1, "Переслать в &MapInfo", "", false},
    {"Blank2", 1, "-", "", true, false},
    {"MNQuitGeo", 1, "&Выход", ""},
    {"MNCalc", 0, "&Расчитать как ...", "вычисления"},
    {"MNPoligon", 1, "Полигон", "расчет геоданных текущего листа по формулам замкнутого теодолитного хода"},
    {"MNHod", 1, "Разомкнутый ход", "расчет геоданных текущего листа по формулам разомкнутого теодолитного хода"},
    {"MNIns", 1, "Вставку хода", "расчет геоданных текущего листа ка теодолитного хода без примычных углов"},
    {"MNKoor", 1, "Координатную привязку", ""},
    {"MNVis", 1, "Висячий ход", "обработка висячего теодолитного хода"},
    {"MNAzimut", 1, "По азимутам", ""},
    {"MNSystem", 1, "Систему ходов", ""},
    {"MNOgz", 1, "Обратную задачу",
     "расчет приращений координат,расстояний и внутренних углов по введенным координатам"},
    {"MNZas", 1, "Полярную засечку", ""},
    {"MNRectangle", 1, "Прямоугольник по сторонам", ""},
    {"MNPolyTriangle", 1, "Треугольник по сторонам", ""},
    {"MNCyrcle", 1, "Построение окружностей", ""},
    {"MNDoli", 1, "Разбить на участки", ""},
    {"MNProject", 1, "Прямоугольные участки", ""},
    {"MNOtvod", 1, "Полоса отвода", ""},
    {"MNTiangl", 1, "Неприступка", ""},
    {"N1", 2, "По углу и двум линиям", ""},
    {"N2", 2, "По линии и двум углам", ""},
    {"MNPotenot", 2, "Обратная засечка", ""},
    {"MNParam", 0, "&Установки", "установка интерфейса и параметров"},
    {"MNParamCalc", 1, "&Параметры рассчета", "задание исходных значений для расчетов и отображения"},
    {"MNParamFields", 1, "Поля &каталога", "определение видимыхполей для ввода и вывода данных"},
    {"MNChangeXY", 1, "&Изменить значения", ""},
    {"MNObjects", 1, "Список объектов", ""},
    {"MNFind", 1, "Найти точку по номеру", ""},
    {"MNChange", 1, "&Обмен", ""},
    {"MNLayers", 1, "&Слои", ""},
};

// A speed button of the tool bar: its hint doubles as its text.
struct SpeedButtonSpec {
    QToolButton *TGeoForm::*field;
    const char *name;
    const char *hint;
    bool exclusive; // group 1: the tools
};

const SpeedButtonSpec kSpeedButtons[] = {
    {&TGeoForm::SBDigit, "SBDigit", "ввод", true},
    {&TGeoForm::SBCircle, "SBCircle", "окружности", true},
    {&TGeoForm::SBSelect, "SBSelect", "выбор", true},
    {&TGeoForm::SBView, "SBView", "обзор", false},
    {&TGeoForm::SBInsert, "SBInsert", "вставка", true},
    {&TGeoForm::SBMove, "SBMove", "перемещение", true},
    {&TGeoForm::SBClone, "SBClone", "огибающая", true},
    {&TGeoForm::SBLine, "SBLine", "линейка", true},
    {&TGeoForm::SBBrowser, "SBBrowser", "браузер", false},
};

template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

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
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    BuildMenu();
    BuildToolBar();
    BuildPanels();
}

void TGeoForm::BuildMenu()
{
    MNGeo = menuBar();
    MNGeo->setObjectName(QStringLiteral("MNGeo"));
    // The menus open at each level; an entry followed by a deeper one is a submenu.
    QMenu *open[3] = {nullptr, nullptr, nullptr};
    const int n = int(std::size(kMenu));
    for (int i = 0; i < n; ++i) {
        const MenuItemSpec &m = kMenu[i];
        const bool submenu = i + 1 < n && kMenu[i + 1].level > m.level;
        const QString name = QString::fromLatin1(m.name);
        const QString caption = QString::fromUtf8(m.caption);
        QAction *action = nullptr;
        if (m.level == 0 || submenu) {
            QMenu *menu = m.level == 0 ? MNGeo->addMenu(caption) : open[m.level - 1]->addMenu(caption);
            menu->setObjectName(name + QStringLiteral("Menu"));
            open[m.level] = menu;
            action = menu->menuAction();
        } else if (caption == QLatin1String("-")) {
            action = open[m.level - 1]->addSeparator();
            action->setEnabled(m.enabled);
        } else {
            action = open[m.level - 1]->addAction(caption);
            action->setEnabled(false); // until a handler is bound
        }
        action->setObjectName(name);
        action->setVisible(m.visible);
        const QString hint = QString::fromUtf8(m.hint);
        if (!hint.isEmpty()) {
            action->setStatusTip(hint);
            action->setToolTip(hint);
        }
        RegisterControl(action);
    }
}

void TGeoForm::BuildToolBar()
{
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
    PNInfoOk->setEnabled(false);
    row->addWidget(PNInfoOk);
    RegisterControl(PNInfoOk);

    auto *tools = new QButtonGroup(this);
    tools->setObjectName(QStringLiteral("ToolButtons"));
    tools->setExclusive(true);
    for (const SpeedButtonSpec &b : kSpeedButtons) {
        auto *button = Named(new QToolButton(PNInfo), b.name);
        button->setText(QString::fromUtf8(b.hint));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setAutoRaise(true);
        button->setEnabled(false); // until a handler is bound
        if (b.exclusive) {
            button->setCheckable(true);
            tools->addButton(button);
        }
        row->addWidget(button);
        this->*(b.field) = button;
        RegisterControl(button);
    }
    row->addStretch(1);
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
        CBInsert->setChecked(true);
        CB180 = Check(group, "CB180", QStringLiteral("Продолжить"), QStringLiteral("азимут линии равен предыдущему"));
        const QString perpHint = QStringLiteral("восстановление перпендикуляра при пересечении с линией");
        CBPerpend = Check(group, "CBPerpend", QStringLiteral("Перпендикуляр"), perpHint);
        CBFindAll = Check(group, "CBFindAll", QStringLiteral("Искать везде"), perpHint);
        for (QCheckBox *c : {CBInsert, CB180, CBPerpend, CBFindAll})
            v->addWidget(c);
        outer->addWidget(group);
    }
    PNClone = Panel(canvas_, "PNClone", tagToolPanel);
    {
        auto *v = new QVBoxLayout(PNClone);
        LBPosition = Named(new QLabel(QStringLiteral("Расстояние (м)"), PNClone), "LBPosition");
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
    for (QFrame *p : Panels(tagToolPanel))
        p->adjustSize();

    // Contents of small modal dialogs.
    PNExportImport = Panel(canvas_, "PNExportImport", tagDialogPanel);
    {
        auto *v = new QVBoxLayout(PNExportImport);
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
    if (!openDialog_) {
        openDialog_ = Named(new QFileDialog(this, QStringLiteral("Открыть файл")), "OpenDialog1");
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog_->setFileMode(QFileDialog::ExistingFiles); // several files may be chosen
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
        saveDialog_ = Named(new QFileDialog(this, QStringLiteral("Сохранить файл")), "SaveDialog1");
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave); // asks before overwriting
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setDefaultSuffix(QStringLiteral("geo"));
        saveDialog_->setNameFilters({QStringLiteral("геоданные (*.GEO)"), QStringLiteral("все файлы(*)")});
    }
    return saveDialog_;
}
