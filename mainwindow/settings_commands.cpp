/*
 * Runs the main window's settings commands. Each opens its dialog and, only after it is accepted,
 * refreshes what shows the changed settings.
 */
#include "settings_commands.h"

#include "entry_bar.h"
#include "geo_form.h"
#include "survey/fields.h"
#include "survey/geo_object.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/fields_form.h"
#include "survey/ui/param_form.h"

#include <QLineEdit>

namespace geodesy {

void MNParamCalcClick(TGeoForm &form)
{
    // When the dialog is not accepted, nothing is repainted.
    if (!OpenParamForm(&form))
        return;
    DrawingState &d = Drawing();
    if (d.ActiveObj)
        d.ActiveObj->BrowserRefresh();
    const TEntryBar &bar = form.Entry();
    for (QLineEdit *edit : {bar.Edit1, bar.Edit2, bar.Edit3, bar.Edit4})
        edit->update();
    form.InvalidatePoint(nullptr);
}

void MNParamFieldsClick(TGeoForm &form)
{
    // The columns window is made on first use and kept for later calls.
    if (!form.FieldsForm())
        CreateFieldsForm(form);
    if (form.FieldsForm()->exec() != QDialog::Accepted)
        return;
    for (const auto &obj : Drawing().ObjList)
        obj->BrowserRefresh();
}

void MNCyrcleClick(TGeoForm &form)
{
    OpenCircleForm(&form);
}

void CreateFieldsForm(TGeoForm &form)
{
    // Any earlier window is deleted first. The columns are reset before the new window is built,
    // and the defaults are chosen before RefreshLists fills its lists.
    delete form.FieldsForm();
    Columns() = CatalogueColumns();
    auto *fields = new TFieldsForm(&form);
    form.SetFieldsForm(fields);
    fields->hide();
    Columns().SetDefaultFields();
    fields->RefreshLists();
}

} // namespace geodesy
