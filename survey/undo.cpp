#include "undo.h"

#include "geo_object.h"

#include <algorithm>

void SaveUndo()
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.ActiveObj;
    if (!obj)
        return;
    const size_t records =
        size_t(std::count_if(obj->DimGeo.begin(), obj->DimGeo.end(), [](const auto &p) { return p != nullptr; }));
    if (records == 0)
        return;
    if (!d.UndoObj) {
        d.UndoObj = d.NewDetached(true);
        d.UndoStarts.clear();
    }
    TGeoObj &undo = *d.UndoObj;
    d.UndoStarts.push_back(undo.Count());
    // At most one growth of the list for the whole snapshot (and geometric,
    // as snapshots pile up), each record copied once.
    const size_t needed = undo.DimGeo.size() + records;
    if (needed > undo.DimGeo.capacity())
        undo.DimGeo.reserve(std::max(needed, 2 * undo.DimGeo.capacity()));
    for (const auto &p : obj->DimGeo)
        if (p)
            undo.DimGeo.push_back(std::make_unique<TGeoPoint>(*p));
}

void RestoreUndo()
{
    DrawingState &d = Drawing();
    if (!d.UndoObj || d.UndoObj->Count() == 0)
        return;
    TGeoObj &undo = *d.UndoObj;

    // The snapshot starts at the last recorded start still inside UndoObj; a
    // start list that does not fit (UndoObj changed behind our back) falls back
    // to the whole of UndoObj as one snapshot.
    while (!d.UndoStarts.empty() && d.UndoStarts.back() >= undo.Count())
        d.UndoStarts.pop_back();
    const int from = d.UndoStarts.empty() ? 0 : d.UndoStarts.back();
    if (!d.UndoStarts.empty())
        d.UndoStarts.pop_back();

    if (!d.ActiveObj)
        d.ActiveObj = d.NewObject(true);
    TGeoObj &obj = *d.ActiveObj;
    obj.BrowserEditorOff();
    obj.DimGeo.clear();
    for (int i = from; i < undo.Count(); ++i) {
        if (const TGeoPoint *p = undo.Point(i)) {
            TGeoPoint *copy = obj.AddPoint();
            *copy = *p;
            copy->Mark = 0;
        }
    }
    undo.DimGeo.erase(undo.DimGeo.begin() + from, undo.DimGeo.end());

    GeoView &view = d.view();
    view.InvalidatePoint(nullptr);
    obj.BrowserRefresh();
    view.UpdateCaption();
}
