#include "settings_commands.h"

#include "geo_form.h"
#include "survey/fields.h"
#include "survey/geo_object.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/fields_form.h"
#include "survey/ui/param_form.h"

#include <QLineEdit>

void MNParamCalcClick(TGeoForm &form)
{
    if (!OpenParamForm(&form))
        return;
    DrawingState &d = Drawing();
    if (d.ActiveObj)
        d.ActiveObj->BrowserRefresh();
    for (QLineEdit *edit : {form.Edit1, form.Edit2, form.Edit3, form.Edit4})
        if (edit)
            edit->update();
    form.InvalidatePoint(nullptr);
}

void MNParamFieldsClick(TGeoForm &form)
{
    if (!FieldsForm)
        CreateFieldsForm(form);
    if (FieldsForm->exec() != QDialog::Accepted)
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
    delete FieldsForm;
    Columns() = CatalogueColumns();
    FieldsForm = new TFieldsForm(&form);
    FieldsForm->hide();
    Columns().SetDefaultFields();
    FieldsForm->RefreshLists();
}

void ReleaseFieldsForm(TGeoForm &form)
{
    if (FieldsForm && FieldsForm->parentWidget() == &form) {
        delete FieldsForm;
        FieldsForm = nullptr;
    }
}
