/*
 * Holds the main window's single command table. Its rows stand in menu order, and each row's
 * place, compared with the row before it, decides the nesting. Handlers are either free functions
 * from the included command headers or lambdas forwarding to TGeoForm members. The rows that open
 * a menu or a submenu, and the separators, have no handler. No row here sets a shortcut.
 * CommandTable hands the whole array out as a span.
 */
#include "command_table.h"

#include "construction_commands.h"
#include "entry_bar.h"
#include "geo_files.h"
#include "geo_form.h"
#include "gis_exchange.h"
#include "import_commands.h"
#include "katalog.h"
#include "network_form.h"
#include "object_list.h"
#include "recalc_commands.h"
#include "traverse_commands.h"
#include "settings_commands.h"
#include "share_form.h"
#include "slope_form.h"

#include "survey/ui/trap_form.h"

namespace geodesy {

namespace {

// Map sheets: the window asks the GIS over the main window's conversation.
void MNTrapClick(TGeoForm &)
{
    // OpenTrapForm gets a request callback instead of the form. The form argument of this handler
    // plays no part.
    OpenTrapForm([](const QString &item) {
        // The main window is looked up anew on every request rather than captured. A request made
        // when there is no window gets an empty string.
        TGeoForm *form = GeoForm();
        // Each item goes over the main window's conversation with the GIS, and its answer is
        // returned as text.
        return form ? form->Link().Request(item) : QString();
    });
}

// The main menu in its order: a kMenuBar row opens a menu of the menu bar, a
// row followed by a deeper one opens a submenu, "-" is a separator.
const FormCommand kCommands[] = {
    {"MNFile", "&Файл", "работа с геоданными на внешнем уровне", nullptr, nullptr, kMenuBar},
    {"MNReadGeo", "&Чтение", "чтение ранее сохраненных геоданных", nullptr, MNReadGeoClick, kMenu},
    {"MNWriteGeo", "&Запись", "запись текущего листа геоданных", nullptr, MNWriteGeoClick, kMenu},
    {"MNKatalog", "Каталог базовых точек", "", nullptr, MNKatalogClick, kMenu},
    {"MNImport", "&Импорт", "", nullptr, nullptr, kMenu},
    {"MNTC600", "Из &ТС600", "чтение данных из файла в формате LEICA в текущий лист", nullptr, MNTC600Click, kSubmenu},
    {"MNTa3M", "Из Та3&М", "чтение данных из файла в формате тахеометра-автомата в текущий лист", nullptr, MNTa3MClick, kSubmenu},
    {"MN3Ta5", "Из 3Ta5", "", nullptr, MN3Ta5Click, kSubmenu},
    {"MN2Ta5Old", "Из 2Ta5 (старый формат)", "", nullptr, MN2Ta5OldClick, kSubmenu},
    {"MN2Ta5New", "Из 2Ta5 (новый формат)", "", nullptr, MN2Ta5NewClick, kSubmenu},
    {"MN2Ta5", "Из 2T&a5", "", nullptr, MN2Ta5Click, kSubmenu},
    {"TrimbleRec500", "Из Trimble(Rec500)", "", nullptr, TrimbleRec500Click, kSubmenu},
    {"MNSersel", "Sersel", "", nullptr, MNSerselClick, kSubmenu},
    {"MNCredo", "Из Кредо", "", nullptr, MNCredoClick, kSubmenu},
    {"TopconUser", "Topcon - формат пользователя (ВУ,ГУ,расстояние)", "", nullptr, TopconUserClick, kSubmenu},
    {"MNText", "Из текстового &файла", "", nullptr, MNTextClick, kSubmenu},
    {"MNRecalc", "Пе&ревычисление", "", nullptr, nullptr, kMenu},
    {"MNZone", "Через геодезические координаты", "", nullptr, MNZoneClick, kSubmenu},
    {"MNKey", "По ключу", "", nullptr, MNKeyClick, kSubmenu},
    {"MNReset", "Привязать объект", "", nullptr, MNResetClick, kSubmenu},
    {"MNBuild", "Собрать объект", "", nullptr, MNBuildClick, kMenu},
    {"MNOtkos", "Построить откосы", "", nullptr, MNOtkosClick, kMenu},
    {"MNTrap", "Трапеция", "", nullptr, MNTrapClick, kMenu},
    {"MNPrint", "&Печать", "предварительный просмотр сформированных каталогов и их печать", nullptr, MNPrintClick, kMenu},
    {"Blank1", "-", "", nullptr, nullptr, kMenu, kHidden},
    {"MNFromMapInfo", "Взять &из MapInfo", "", nullptr, MNFromMapInfoClick, kMenu, kHidden},
    {"MNToMapInfo", "Переслать в &MapInfo", "", nullptr, MNToMapInfoClick, kMenu, kHidden},
    {"Blank2", "-", "", nullptr, nullptr, kMenu},
    {"MNQuitGeo", "&Выход", "", nullptr, [](TGeoForm &f) { f.MNQuitGeoClick(); }, kMenu},
    {"MNCalc", "&Расчитать как ...", "вычисления", nullptr, nullptr, kMenuBar},
    {"MNPoligon", "Полигон", "расчет геоданных текущего листа по формулам замкнутого теодолитного хода", nullptr, MNPoligonClick, kMenu},
    {"MNHod", "Разомкнутый ход", "расчет геоданных текущего листа по формулам разомкнутого теодолитного хода", nullptr, MNHodClick, kMenu},
    {"MNIns", "Вставку хода", "расчет геоданных текущего листа ка теодолитного хода без примычных углов", nullptr, MNInsClick, kMenu},
    {"MNKoor", "Координатную привязку", "", nullptr, MNKoorClick, kMenu},
    {"MNVis", "Висячий ход", "обработка висячего теодолитного хода", nullptr, MNVisClick, kMenu},
    {"MNAzimut", "По азимутам", "", nullptr, MNAzimutClick, kMenu},
    {"MNSystem", "Систему ходов", "", nullptr, MNSystemClick, kMenu},
    {"MNOgz", "Обратную задачу", "расчет приращений координат,расстояний и внутренних углов по введенным координатам", nullptr, MNOgzClick, kMenu},
    {"MNZas", "Полярную засечку", "", nullptr, MNZasClick, kMenu},
    {"MNRectangle", "Прямоугольник по сторонам", "", nullptr, MNRectangleClick, kMenu},
    {"MNPolyTriangle", "Треугольник по сторонам", "", nullptr, MNPolyTriangleClick, kMenu},
    {"MNCyrcle", "Построение окружностей", "", nullptr, MNCyrcleClick, kMenu},
    {"MNDoli", "Разбить на участки", "", nullptr, MNDoliClick, kMenu},
    {"MNProject", "Прямоугольные участки", "", nullptr, MNProjectClick, kMenu},
    {"MNOtvod", "Полоса отвода", "", nullptr, MNOtvodClick, kMenu},
    {"MNTiangl", "Неприступка", "", nullptr, nullptr, kMenu},
    {"N1", "По углу и двум линиям", "", nullptr, N1Click, kSubmenu},
    {"N2", "По линии и двум углам", "", nullptr, N2Click, kSubmenu},
    {"MNPotenot", "Обратная засечка", "", nullptr, MNPotenotClick, kSubmenu},
    {"MNParam", "&Установки", "установка интерфейса и параметров", nullptr, nullptr, kMenuBar},
    {"MNParamCalc", "&Параметры рассчета", "задание исходных значений для расчетов и отображения", nullptr, MNParamCalcClick, kMenu},
    {"MNParamFields", "Поля &каталога", "определение видимыхполей для ввода и вывода данных", nullptr, MNParamFieldsClick, kMenu},
    {"MNChangeXY", "&Изменить значения", "", nullptr, MNChangeXYClick, kMenu},
    {"MNObjects", "Список объектов", "", nullptr, MNObjectsClick, kMenu},
    {"MNFind", "Найти точку по номеру", "", nullptr, [](TGeoForm &f) { f.MNFindClick(); }, kMenu},
    {"MNChange", "&Обмен", "", nullptr, MNChangeClick, kMenu},
    {"MNLayers", "&Слои", "", nullptr, [](TGeoForm &f) { f.MNLayersClick(); }, kMenu},
    // The tool bar: a speed button's hint doubles as its text; kTool buttons
    // are the exclusive group of the plan tools.
    {"SBDigit", "ввод", "ввод", nullptr, [](TGeoForm &f) { f.SBDigitClick(); }, kToolBar, kTool},
    {"SBCircle", "окружности", "окружности", nullptr, [](TGeoForm &f) { f.SBCircleClick(); }, kToolBar, kTool},
    {"SBSelect", "выбор", "выбор", nullptr, [](TGeoForm &f) { f.SBSelectButtonClick(); }, kToolBar, kTool},
    {"SBView", "обзор", "обзор", nullptr, [](TGeoForm &f) { f.SBViewClick(); }, kToolBar},
    {"SBInsert", "вставка", "вставка", nullptr, [](TGeoForm &f) { f.SBInsertClick(); }, kToolBar, kTool},
    {"SBMove", "перемещение", "перемещение", nullptr, [](TGeoForm &f) { f.SBMoveClick(); }, kToolBar, kTool},
    {"SBClone", "огибающая", "огибающая", nullptr, [](TGeoForm &f) { f.SBCloneClick(); }, kToolBar, kTool},
    {"SBLine", "линейка", "линейка", nullptr, [](TGeoForm &f) { f.SBLineClick(); }, kToolBar, kTool},
    {"SBBrowser", "браузер", "браузер", nullptr, SBBrowserClick, kToolBar},
    // Buttons of the entry bar and the envelope panel, check boxes of the
    // input panel (their captions and hints are the panel's).
    {"PNInfoOk", "", "", nullptr, [](TGeoForm &f) { f.Entry().PNInfoOkClick(); }, kPanel},
    {"PNCloneOk", "", "", nullptr, [](TGeoForm &f) { f.PNCloneOkClick(); }, kPanel},
    {"CB180", "", "", nullptr, [](TGeoForm &f) { f.CB180Click(); }, kPanel},
    {"CBPerpend", "", "", nullptr, [](TGeoForm &f) { f.CBPerpendClick(); }, kPanel},
    {"CBFindAll", "", "", nullptr, [](TGeoForm &f) { f.CBFindAllClick(); }, kPanel},
};

} // namespace

// The array has static storage, so the span stays valid for the whole run. Row order is
// meaningful. For example, MNImport is a kMenu row without a handler, and the eleven kSubmenu rows
// after it, up to MNText, make its submenu. Likewise MNRecalc holds MNZone, MNKey and MNReset, and
// MNTiangl holds N1, N2 and MNPotenot. SBView and SBBrowser lack kTool, so they are plain buttons
// outside the exclusive group of plan tools. Blank1 and the two GIS rows are kHidden; Blank2 is
// not.
std::span<const FormCommand> CommandTable() { return kCommands; }

} // namespace geodesy
