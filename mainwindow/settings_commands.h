#pragma once

namespace geodesy {

// The main window's commands for the settings: "&Параметры рассчета",
// "Поля &каталога" and "Построение окружностей", and the catalogue-columns
// window the main window keeps for the whole run.
class TGeoForm;

// "&Параметры рассчета": the settings dialog; after OK the settings are taken
// and the active object's point table, the entry fields and the plan are
// repainted.
void MNParamCalcClick(TGeoForm &form);

// "Поля &каталога": the catalogue-columns window, modally; after OK every
// open point table is rebuilt.
void MNParamFieldsClick(TGeoForm &form);

// "Построение окружностей": the circle tool's parameters (refused while the
// active object has points).
void MNCyrcleClick(TGeoForm &form);

// Creates the hidden window "Поля каталога" (the window's FieldsForm) over
// fresh catalogue columns and chooses the default columns.
void CreateFieldsForm(TGeoForm &form);

} // namespace geodesy
