/*
 * Serves the print preview from the drawing. The constructor takes a snapshot of the objects that
 * are not passive, in list order. Every query looks its object up through Object, which checks the
 * index and that the drawing still holds the pointer. A query on a missing or freed object gets
 * the empty answer: 0 rows, empty text, no point, not closed, kind 0. ShowCataloguePreview builds
 * the source on its stack, so the source lives only while ShowPrintPreview runs.
 */
#include "catalogue_source.h"

#include "printing/print_preview_form.h"
#include "survey/fields.h"
#include "survey/traverse_report.h"

namespace geodesy {

SelectedCatalogue::SelectedCatalogue()
{
    // Only raw pointers are stored. Objects added or selected after construction are not offered.
    for (auto &o : Drawing().ObjList)
        if (o->State != stPassive)
            objects_.push_back(o.get());
}

TGeoObj *SelectedCatalogue::Object(int object) const
{
    // An object freed while the preview is open is no longer offered.
    if (object < 0 || object >= int(objects_.size()) || !Drawing().Contains(objects_[size_t(object)]))
        return nullptr;
    return objects_[size_t(object)];
}

std::vector<printing::CatalogueColumn> SelectedCatalogue::Columns()
{
    ::Columns().SetDefaultFields();
    std::vector<printing::CatalogueColumn> out;
    for (const GField *f : ::Columns().ChosenFields())
        out.push_back({QString::fromUtf8(FieldCaptions[f->Index]), f->Index, f->Width, f->Offset});
    return out;
}

int SelectedCatalogue::ObjectCount()
{
    return int(objects_.size());
}

int SelectedCatalogue::RowCount(int object)
{
    const TGeoObj *o = Object(object);
    return o ? o->Count() : 0;
}

QString SelectedCatalogue::PointName(int object, int row)
{
    const TGeoObj *o = Object(object);
    const TGeoPoint *p = o ? o->Point(row) : nullptr;
    // The name is column field 0's text. An empty row or a missing object gives an empty string.
    return p ? QString::fromStdString(::Columns().Field(0).DataToString(p, 0)) : QString();
}

QString SelectedCatalogue::Cell(int object, int row, const printing::CatalogueColumn &column)
{
    const TGeoObj *o = Object(object);
    const TGeoPoint *p = o ? o->Point(row) : nullptr;
    // The column index is checked against FieldCount before Field is called with it, so a bad
    // index gives an empty cell.
    if (!p || column.index < 0 || column.index >= FieldCount)
        return {};
    return QString::fromStdString(::Columns().Field(column.index).DataToString(p, column.index));
}

QString SelectedCatalogue::Summary(int object)
{
    TGeoObj *o = Object(object);
    // The summary is the object's traverse report text.
    return o ? QString::fromStdString(TraverseReport(*o)) : QString();
}

std::optional<printing::GroundPoint> SelectedCatalogue::Point(int object, int row)
{
    const TGeoObj *o = Object(object);
    const TGeoPoint *p = o ? o->Point(row) : nullptr;
    if (!p)
        return std::nullopt;
    return printing::GroundPoint{p->X, p->Y};
}

bool SelectedCatalogue::Closed(int object)
{
    const TGeoObj *o = Object(object);
    return o && o->Closed;
}

int SelectedCatalogue::Kind(int object)
{
    const TGeoObj *o = Object(object);
    return o ? o->Kind : 0;
}

void ShowCataloguePreview(QWidget *parent)
{
    // The source must outlive the preview, which holds it by reference while it runs modally.
    SelectedCatalogue source;
    printing::ShowPrintPreview(source, parent);
}

} // namespace geodesy
