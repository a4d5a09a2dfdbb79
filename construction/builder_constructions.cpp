#include "construction/builder_constructions.h"

#include "construction/coord_systems.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/angles.h"
#include "survey/gauss_kruger.h"
#include "survey/map_sheet.h"
#include "survey/offset_line.h"
#include "survey/text_lines.h"

#include <algorithm>
#include <cmath>

namespace construction {
namespace {

// Angles of the constructions are brought below 360 by whole turns.
double BelowFullTurn(double degrees)
{
    while (degrees >= 360.0)
        degrees -= 360.0;
    return degrees;
}

// Sine and cosine of an angle in degrees, reduced to the nearest quarter turn
// first: whole quarter turns give exact 0 and 1, so sides along the axes
// stay on them.
void SinCosDeg(double degrees, double &s, double &c)
{
    int quarter = 0;
    const double r = std::remquo(degrees, 90.0, &quarter) * DegToRad;
    const double sr = std::sin(r), cr = std::cos(r);
    switch (unsigned(quarter) & 3u) {
    case 0: s = sr; c = cr; break;
    case 1: s = cr; c = -sr; break;
    case 2: s = -sr; c = -cr; break;
    default: s = -cr; c = sr; break;
    }
}

// The point `length` metres from `from` in the direction `degrees`.
PlanePoint Polar(PlanePoint from, double degrees, double length)
{
    double s = 0.0, c = 0.0;
    SinCosDeg(degrees, s, c);
    return {from.X + length * c, from.Y + length * s};
}

void RemoveEmptySlots(TGeoObj &obj)
{
    obj.DimGeo.erase(std::remove(obj.DimGeo.begin(), obj.DimGeo.end(), nullptr), obj.DimGeo.end());
}

// The grid after the list lost slots: the row stays within the list, the row
// count follows the slots.
void FitGrid(BuilderModel &model)
{
    model.RowCount = model.SlotCount() + 1;
    model.Row = std::clamp(model.Row, 1, std::max(model.SlotCount(), 1));
}

void ClearHeld()
{
    if (TGeoObj *held = Drawing().HeldObj)
        held->DimGeo.clear();
}

bool SamePlace(const TGeoPoint &a, const TGeoPoint &b)
{
    return a.X == b.X && a.Y == b.Y;
}

// The offset result in HeldObj becomes the current object (the old nodes go
// to HeldObj), numbered as one section, announced by "NewObject" and sent.
void TakeHeldAsResult(BuilderModel &model)
{
    DrawingState &d = Drawing();
    if (!d.HeldObj || d.HeldObj == d.ActiveObj)
        return;
    model.Send("NewObject");
    model.NextObject();
    std::swap(model.Obj().DimGeo, d.HeldObj->DimGeo);
    model.RowCount = model.SlotCount() + 1;
    model.RenumberSections(1);
    model.EditorOn();
    model.Host().GridChanged();
    model.SendObject();
}

} // namespace

// ---------------------------------------------------------------- geometry

std::array<PlanePoint, 2> CompleteRectangle(PlanePoint p0, PlanePoint p1, PlanePoint p2)
{
    const double s1 = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
    const double s2 = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
    // A: from P1 back to P0; C: from P1 on to P2; E tells the side of P2.
    const double a = BelowFullTurn(DirAngle(p1.X - p0.X, p1.Y - p0.Y) + 180.0);
    const double c = BelowFullTurn(DirAngle(p2.X - p1.X, p2.Y - p1.Y));
    const double e = BelowFullTurn(a + 540.0 - c);
    const double g = e > 180.0 ? a - 90.0 : a + 90.0;
    const PlanePoint q2 = Polar(p1, g, s2);
    return {q2, Polar(q2, a, s1)};
}

std::vector<std::array<PlanePoint, 4>> PlotCorners(PlanePoint s, PlanePoint t, std::vector<PlotSize> &sizes,
                                                   bool right)
{
    std::vector<std::array<PlanePoint, 4>> plots;
    plots.reserve(sizes.size());
    double phi = DirAngle(t.X - s.X, t.Y - s.Y);
    const double turn = right ? 90.0 : -90.0;
    PlanePoint start = s;
    double width = 0.0, depth = 0.0;
    for (PlotSize &size : sizes) {
        if (size.Width == 0.0)
            size.Width = width;
        if (size.Depth == 0.0)
            size.Depth = depth;
        width = size.Width;
        depth = size.Depth;
        std::array<PlanePoint, 4> corners;
        PlanePoint c = start;
        for (int k = 0; k < 4; ++k) {
            corners[size_t(k)] = c;
            c = Polar(c, phi, k % 2 == 0 ? width : depth);
            if (k == 0)
                start = c;
            phi += turn;
        }
        plots.push_back(corners);
    }
    return plots;
}

std::string GridCommand(int step)
{
    const std::string digits = std::to_string(step);
    return "Setka" + std::string(digits.size() < 10 ? 10 - digits.size() : 0, ' ') + digits;
}

double FieldNumber(std::string_view text)
{
    const plat::NumberReading r = plat::ReadNumber(TrimBlanks(text));
    if (!r.ok())
        plat::ThrowConvert(std::string(text));
    return r.value;
}

int FieldInteger(std::string_view text)
{
    return int(StrictInt32(text));
}

// ---------------------------------------------------------------- commands

void CheckTwoNodes(const BuilderModel &model)
{
    const TGeoObj &o = model.Obj();
    if (o.Count() == 2 && (!o.DimGeo[0] || !o.DimGeo[1]))
        throw plat::GeoError("Недостаточно точек для построения");
}

void PrepareOffsetLine(BuilderModel &model)
{
    CheckTwoNodes(model);
    RemoveEmptySlots(model.Obj());
    FitGrid(model);
}

void CheckOffsetDistance(double distance)
{
    if (distance == 0.0)
        throw plat::GeoError("Расстояние переноса задано неверно");
}

void BuildOffsetObject(BuilderModel &model, double distance, bool left, bool backwards)
{
    TGeoObj &o = model.Obj();
    ClearHeld();
    o.SelectAll(1);
    model.EditorOff();
    // An outline that ends on its first node is offset as a closed figure.
    const int n = o.Count();
    o.Closed = n >= 4 && o.DimGeo.front() && o.DimGeo.back() && SamePlace(*o.DimGeo.front(), *o.DimGeo.back());
    if (o.Closed)
        o.DimGeo.pop_back();
    BuildOffsetLine(backwards ? -1 : 1, left ? 180.0 : 0.0, distance);
    TGeoObj *held = Drawing().HeldObj;
    if (o.Closed && held && held->Count() > 0 && held->DimGeo.front())
        held->DimGeo.push_back(std::make_unique<TGeoPoint>(*held->DimGeo.front()));
    TakeHeldAsResult(model);
}

void PrepareAxisStrip(BuilderModel &model, double distance)
{
    if (distance == 0.0)
        throw plat::GeoError("Не задано расстояние переноса");
    CheckTwoNodes(model);
    TGeoObj &o = model.Obj();
    RemoveEmptySlots(o);
    if (o.Count() > 3 && SamePlace(*o.DimGeo.front(), *o.DimGeo.back()))
        throw plat::GeoError("Объект не линейный");
    FitGrid(model);
    ClearHeld();
    o.SelectAll(1);
}

void BuildAxisStrip(BuilderModel &model, double distance)
{
    TGeoObj &o = model.Obj();
    model.EditorOff();
    // The line is open (it was checked): a closed flag left by an earlier
    // construction must not join its ends.
    o.Closed = false;
    // Right of the line walked forwards, then right of it walked back.
    BuildOffsetLine(1, 0.0, distance);
    BuildOffsetLine(-1, 0.0, distance);
    TGeoObj *held = Drawing().HeldObj;
    if (held && held->Count() > 0 && held->DimGeo.front())
        held->DimGeo.push_back(std::make_unique<TGeoPoint>(*held->DimGeo.front()));
    TakeHeldAsResult(model);
}

void PrepareStrip(BuilderModel &model)
{
    CheckTwoNodes(model);
    RemoveEmptySlots(model.Obj());
    FitGrid(model);
}

void TakeStrip(BuilderModel &model, bool outline, bool pickets)
{
    DrawingState &d = Drawing();
    model.NewObject(true);
    TGeoObj *strip = d.ObjList.empty() ? nullptr : d.ObjList.back().get();
    if (!strip || strip == d.ActiveObj || strip == d.HeldObj)
        return; // the window built nothing
    d.DeleteObject(d.ActiveObj);
    d.ActiveObj = strip;
    strip->State = stObject;
    RemoveEmptySlots(*strip);
    int point = 0;
    for (const auto &node : strip->DimGeo)
        node->Otmetka = MakeOtmetka(1, point++);
    if (outline && !strip->DimGeo.empty())
        strip->DimGeo.push_back(std::make_unique<TGeoPoint>(*strip->DimGeo.front()));
    model.EditorOff();
    model.RowCount = strip->Count() + 1;
    model.EditorOn();
    model.Host().GridChanged();
    model.SendObject();
    if (pickets)
        model.Send("RebuildObject");
}

bool BuildRectangle(BuilderModel &model)
{
    TGeoObj &o = model.Obj();
    auto &slots = o.DimGeo;
    if (slots.size() == 5 && !slots.back())
        slots.pop_back();
    if ((slots.size() != 3 && slots.size() != 4) || (slots.size() == 3 && !slots.back()))
        return false;
    // The three corners it is built from must all be there.
    if (!slots[0] || !slots[1] || !slots[2])
        return false;
    model.EditorOff();
    if (slots.size() == 3)
        o.AddPoint();
    else if (!slots[3])
        slots[3] = std::make_unique<TGeoPoint>(ZeroPoint());
    TGeoPoint &p0 = *slots[0], &p1 = *slots[1], &p2 = *slots[2], &p3 = *slots[3];
    const auto [q2, q3] = CompleteRectangle({p0.X, p0.Y}, {p1.X, p1.Y}, {p2.X, p2.Y});
    p2.X = q2.X;
    p2.Y = q2.Y;
    p3.X = q3.X;
    p3.Y = q3.Y;
    slots.push_back(std::make_unique<TGeoPoint>(p0));
    model.RowCount = o.Count() + 1;
    model.RenumberSections(1);
    model.EditorOn();
    model.Host().GridChanged();
    model.SendObject();
    return true;
}

void BuildPlots(BuilderModel &model, bool right)
{
    DrawingState &d = Drawing();
    TGeoObj &o = model.Obj();
    TGeoObj *held = d.HeldObj;
    if (!held || held == &o)
        return;
    RemoveEmptySlots(o);
    if (o.DimGeo.empty()) {
        o.DimGeo.emplace_back(); // the grid's input slot
        FitGrid(model);
        throw plat::GeoError("Нет данных для построения");
    }
    // The size rows wait in HeldObj while the base line comes from the GIS.
    held->DimGeo = std::move(o.DimGeo);
    o.DimGeo.clear();

    // Whatever happens now, the size rows come back as the current object.
    struct GiveBack {
        BuilderModel &model;
        TGeoObj *held;
        ~GiveBack()
        {
            TGeoObj &cur = model.Obj();
            cur.DimGeo = std::move(held->DimGeo);
            held->DimGeo.clear();
            model.RowCount = cur.Count() + 1;
            model.Row = std::max(cur.Count(), 1);
            // The editor's text was taken from the plots: the cell under the
            // cursor gives it anew, or leaving the cell would store a plot's
            // corner into the row.
            model.BeginEdit();
            model.Host().GridChanged();
        }
    } giveBack{model, held};
    // Only the answer to this fetch is the base line.
    const bool fetched = model.Fetch(true);

    TGeoObj &base = model.Obj();
    RemoveEmptySlots(base);
    if (!fetched || base.DimGeo.empty())
        throw plat::GeoError("Нет выбранных объектов");
    if (base.Count() < 2)
        plat::ThrowListIndex(1);
    const PlanePoint s{base.DimGeo[0]->X, base.DimGeo[0]->Y};
    const PlanePoint t{base.DimGeo[1]->X, base.DimGeo[1]->Y};
    model.NewObject(true);

    std::vector<PlotSize> sizes;
    for (const auto &row : held->DimGeo)
        sizes.push_back({row->X, row->Y});
    const std::vector<std::array<PlanePoint, 4>> plots = PlotCorners(s, t, sizes, right);
    // A zero size takes the value it repeats, in the rows as well.
    for (size_t i = 0; i < sizes.size(); ++i) {
        held->DimGeo[i]->X = sizes[i].Width;
        held->DimGeo[i]->Y = sizes[i].Depth;
    }
    for (const auto &corners : plots) {
        // Each plot is an object of its own: it takes the current object's
        // place and goes to the GIS as a copy. The GIS starts a new object
        // once it has built one, whenever it gets to it; a plot is never
        // added to the one before.
        TGeoObj &plot = model.Obj();
        plot.DimGeo.clear();
        model.NextObject();
        for (const PlanePoint &c : corners) {
            TGeoPoint *p = plot.AddPoint();
            p->X = c.X;
            p->Y = c.Y;
        }
        plot.DimGeo.push_back(std::make_unique<TGeoPoint>(*plot.DimGeo.front()));
        model.RowCount = plot.Count() + 1;
        model.RenumberSections(1);
        // The editor's text was the plot's before (or the rows'): sending
        // takes the cell under the cursor over, so it must be this plot's.
        model.BeginEdit();
        model.SendObject(true);
    }
}

bool SheetNode(const BuilderModel &model, PlanePoint &node)
{
    const TGeoObj &o = model.Obj();
    const TGeoPoint *q = o.Point(0) ? o.Point(0) : o.Point(1);
    if (!q)
        return false;
    // The grid shows the destination system; the sheet is named in the GIS's.
    double x = q->X, y = q->Y;
    double dZone = model.DZone, dL0 = model.DL0, sZone = model.SZone, sL0 = model.SL0;
    ConvertBetweenSystems(model.Dest, model.Source, dZone, dL0, sZone, sL0, x, y);
    node = {x, y};
    return true;
}

std::string SheetNameOfNode(PlanePoint node, int scale, double zone, double l0)
{
    double b = 0.0, l = 0.0;
    survey::GaussXYtoBL(b, l, node.X, node.Y - 500000.0 - zone * 1000000.0);
    std::string name;
    survey::SheetNomenclature(scale, name, b, l0 * DegToRad + l);
    return name;
}

void SendGrid(BuilderModel &model, int step)
{
    if (step != 0)
        model.Send(GridCommand(step));
}

} // namespace construction
