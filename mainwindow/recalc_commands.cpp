/*
 * Recomputes the coordinates of the drawing's points in place, each command going through the
 * TRecalc dialog. MNZoneClick carries every object from one Gauss–Krüger zone to another,
 * MNKeyClick applies the transform reduced from d.KeyObj to every object, and MNResetClick applies
 * it only to objects in fixed selection, offering the active object's points as key rows. Once the
 * dialog is accepted, each command passes the objects and a per-point function to MoveRecords,
 * which computes every new position before writing any, then refreshes the browsers and the view.
 * The zone and key commands finish the active object first and end with ZoomToActive.
 */
#include "recalc_commands.h"

#include "geo_form.h"
#include "survey_hooks.h"

#include "shared_windows/recalc_form.h"
#include "survey/gauss_kruger.h"
#include "survey/geo_edit.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace geodesy {

using construction::KeyRow;

namespace {

// Fixed whole-object selection.
constexpr uint8_t kFixedObject = 12;

// Moves every record of `objects` to where `move` puts it. All new positions
// are computed first, so a point that cannot be carried changes nothing.
void MoveRecords(const std::vector<TGeoObj *> &objects, const std::function<void(double &, double &)> &move)
{
    // Positions are gathered in the order of objects and their non-empty rows, and the write pass
    // walks the same order; moved[k] lines up only while move leaves every DimGeo unchanged.
    std::vector<std::pair<double, double>> moved;
    for (const TGeoObj *o : objects)
        for (const auto &p : o->DimGeo)
            if (p) {
                double X = p->X, Y = p->Y;
                move(X, Y);
                // Each result passes through CheckedFinite before anything is written.
                moved.emplace_back(plat::CheckedFinite(X), plat::CheckedFinite(Y));
            }
    // Browser editors are switched off only once every position is known, and they are refreshed
    // after all positions are written.
    for (TGeoObj *o : objects)
        o->BrowserEditorOff();
    size_t k = 0;
    for (TGeoObj *o : objects)
        for (auto &p : o->DimGeo)
            if (p) {
                p->X = moved[k].first;
                p->Y = moved[k].second;
                ++k;
            }
    for (TGeoObj *o : objects)
        o->BrowserRefresh();
    Drawing().view().InvalidatePoint(nullptr);
}

std::vector<TGeoObj *> AllObjects()
{
    std::vector<TGeoObj *> all;
    for (auto &o : Drawing().ObjList)
        all.push_back(o.get());
    return all;
}

// The first record of the drawing, skipping empty rows and objects without records.
const TGeoPoint *FirstRecord()
{
    for (auto &o : Drawing().ObjList)
        for (const auto &p : o->DimGeo)
            if (p)
                return p.get();
    return nullptr;
}

} // namespace

void MNZoneClick(TGeoForm &)
{
    DrawingState &d = Drawing();
    const char *none = "Нет объектов для перевычисления";
    if (d.ObjList.empty())
        throw plat::GeoError(none);
    if (d.ActiveObj)
        hooks::FinishActiveObj(d);
    const TGeoPoint *first = FirstRecord();
    if (!first)
        throw plat::GeoError(none);
    // The zone is the millions part of the first record's Y: Y = 7 500 000 gives zone 7, whose
    // central longitude is 6 * 7 - 3 = 39.
    const int zone = plat::TruncInt32(first->Y * 0.000001);

    TRecalc window;
    window.SetZoneMode();
    window.UDZone->setValue(zone);
    window.EDZone->setText(QString::number(zone));
    window.EDLantitude->setText(QString::number(6 * zone - 3));
    if (window.exec() != QDialog::Accepted)
        return;
    // Every object moves, each point carried from SrcZone to DstZone with the dialog's origins and
    // longitudes.
    MoveRecords(AllObjects(), [&window](double &X, double &Y) {
        double NX = 0, NY = 0;
        survey::RecalcZoneToZone(window.SrcZone(), window.DstZone(), X, Y, window.SrcX0, window.SrcY0,
                                 window.DstX0, window.DstY0, window.SrcL0, window.DstL0, NX, NY);
        X = NX;
        Y = NY;
    });
    ZoomToActive();
}

void MNKeyClick(TGeoForm &)
{
    DrawingState &d = Drawing();
    if (d.ActiveObj)
        hooks::FinishActiveObj(d);
    TRecalc window;
    window.ActiveControl = window.SGUslovno;
    if (window.exec() != QDialog::Accepted)
        return;
    // The key is reduced from d.KeyObj only after the dialog is accepted.
    const construction::KeyTransform key = construction::ReduceKey(d.KeyObj.get());
    MoveRecords(AllObjects(), [&key](double &X, double &Y) { key.Apply(X, Y); });
    ZoomToActive();
}

void MNResetClick(TGeoForm &)
{
    DrawingState &d = Drawing();
    // Only objects in fixed whole-object selection move, and the active object is not finished
    // here.
    std::vector<TGeoObj *> fixed;
    for (auto &o : d.ObjList)
        if (o->State == kFixedObject)
            fixed.push_back(o.get());
    if (fixed.empty())
        throw plat::GeoError("Должены быть выделенные объекты");

    TRecalc window;
    if (d.ActiveObj) {
        // Each pair of the active object's points, an old position followed by
        // the new one, makes a key row; a single point pairs with itself.
        const std::vector<TGeoPoint *> entries = d.ActiveObj->Records();
        const int n = int(entries.size());
        if (n > 0) {
            // Records pair off in order: five records make two rows and the fifth goes unused; one
            // record makes one row that maps to itself.
            std::vector<KeyRow> rows(size_t(std::max(1, n / 2)));
            auto text = [](double v) { return plat::FormatFixed(v, 3); };
            for (int r = 0; r < int(rows.size()); ++r) {
                KeyRow &row = rows[size_t(r)];
                const TGeoPoint *from = entries[size_t(2 * r)];
                const TGeoPoint *to = 2 * r + 1 < n ? entries[size_t(2 * r + 1)] : from;
                row = {std::to_string(r + 1), text(from->X), text(from->Y), text(to->X), text(to->Y)};
            }
            window.SetKeyRows(rows);
        }
    }
    if (window.exec() != QDialog::Accepted)
        return;
    const construction::KeyTransform key = construction::ReduceKey(d.KeyObj.get());
    // Unlike MNKeyClick, only the fixed objects move, and the view is not zoomed afterwards.
    MoveRecords(fixed, [&key](double &X, double &Y) { key.Apply(X, Y); });
}

} // namespace geodesy
