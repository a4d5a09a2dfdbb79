/*
 * Turns the GIS's digitising clicks into nodes of the builder's current object, and supplies the
 * other construction steps the window starts. DigitiseClick converts the click into the
 * destination system. It then shows it in the caption, or sends it through CircleAroundClick,
 * RightAngleStep or BuildNextPoint, and then through StoreNode and SendObject. Peresec works in
 * the destination system and converts its answer back to the GIS's units. Its Kind 1 on an empty
 * object sets RightAnglePending and ShiftX, ShiftY, which the next click's RightAngleStep uses up.
 * BeginAngleDivision must come before EndAngleDivision: it drops the input slot that
 * EndAngleDivision then puts back.
 */
#include "construction/digitise.h"

#include "construction/coord_systems.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "survey/angles.h"
#include "survey/circle_by_area.h"
#include "survey/geometry.h"
#include "survey/params.h"

#include <cmath>

namespace construction {
namespace {

using Control = BuilderHost::Control;
using Mark = BuilderHost::Mark;

// A click this close to the first node (in X and in Y) closes the outline.
constexpr double kCloseTolerance = 0.01;
// A point lies on the picked segment when |AB| = |RA| + |RB| within this.
constexpr double kOnSegmentTolerance = 1e-6;

PlanePoint At(const TGeoPoint &p)
{
    return {p.X, p.Y};
}

double Distance(PlanePoint a, PlanePoint b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// Directional angle of the way from a to b, degrees in [0, 360).
double Direction(PlanePoint a, PlanePoint b)
{
    return DirAngle(b.X - a.X, b.Y - a.Y);
}

bool Finite(PlanePoint p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Reduces an angle by whole turns until it is below 360.
double BelowFullTurn(double w)
{
    // Only reduces from above, so a negative angle comes back unchanged; the callers add 540 to
    // inputs in [0, 360), which keeps the sum above zero.
    while (w >= 360.0)
        w -= 360.0;
    return w;
}

// The clicked point as the caption shows it, in the destination system.
std::string ClickCaption(const BuilderModel &m, double X, double Y)
{
    if (m.Dest == csLatLong) {
        if (m.Grad)
            return "B=" + AngleToStr(X) + " L=" + AngleToStr(Y);
        return "B=" + plat::FormatFixed(X, 6) + " L=" + plat::FormatFixed(Y, 6);
    }
    return "X=" + plat::FormatFixed(X, 3) + " Y = " + plat::FormatFixed(Y, 3);
}

// The pairs passing Peresec: GIS units and system in, destination system out,
// and back.
void IntoDestination(BuilderModel &m, PlanePoint &p)
{
    p.X *= m.UnitFactor;
    p.Y *= m.UnitFactor;
    ConvertBetweenSystems(m.Source, m.Dest, m.SZone, m.SL0, m.DZone, m.DL0, p.X, p.Y);
}

void BackToSource(BuilderModel &m, PlanePoint p, double &X, double &Y)
{
    // Undoes IntoDestination in the opposite order: the conversion first, then the division by the
    // unit factor.
    ConvertBetweenSystems(m.Dest, m.Source, m.DZone, m.DL0, m.SZone, m.SL0, p.X, p.Y);
    X = p.X / m.UnitFactor;
    Y = p.Y / m.UnitFactor;
}

// The circle around the click replaces the current object: a new object is
// announced (the GIS's answers run meanwhile), the circle's nodes form
// section 1 and it goes to the GIS closed.
void CircleAroundClick(BuilderModel &m, double X, double Y)
{
    TGeoObj *circle = MakeCircleByArea(X, Y);
    m.NewObject(true);
    DrawingState &d = Drawing();
    // The check keeps the new circle from being deleted if it is already the active object.
    if (d.ActiveObj && d.ActiveObj != circle)
        d.DeleteObject(d.ActiveObj);
    d.ActiveObj = circle;
    int i = 0;
    // Only slots holding a point are numbered, so i counts present nodes and empty slots take no
    // number.
    for (auto &slot : circle->DimGeo)
        if (slot)
            slot->Otmetka = MakeOtmetka(1, i++);
    // A copy of the first node closes the ring.
    if (const TGeoPoint *first = circle->Point(0))
        circle->DimGeo.push_back(std::make_unique<TGeoPoint>(*first));
    m.EditorOff();
    // One row more than the nodes, leaving the input row below them.
    m.RowCount = circle->Count() + 1;
    m.Row = 1;
    m.EditorOn();
    m.Host().GridChanged();
    m.SendObject();
}

// The click after a perpendicular pick on an empty object: the node laid off
// at a right angle from the foot of the perpendicular, away from the picked
// segment's start remembered in ShiftX, ShiftY.
void RightAngleStep(BuilderModel &m, double &X, double &Y)
{
    BuilderHost &host = m.Host();
    TGeoObj &o = m.Obj();
    // A temporary first node at the segment's start, present only while BuildNextPoint runs; it is
    // erased at the end, so StoreNode sees the object as it was.
    auto start = std::make_unique<TGeoPoint>(ZeroPoint());
    start->X = m.ShiftX;
    start->Y = m.ShiftY;
    o.DimGeo.insert(o.DimGeo.begin(), std::move(start));
    const Control focus = host.FocusedControl();
    // With the focus in the angle field, BuildNextPoint gets past its focus check and skips the
    // closing branch, which needs the line field. The typed angle and the focus are put back
    // afterwards.
    host.Focus(Control::Angle);
    const std::string angle = host.ControlText(Control::Angle);
    host.SetControlText(Control::Angle, "90");
    BuildNextPoint(m, X, Y);
    host.SetControlText(Control::Angle, angle);
    host.Focus(focus);
    m.RightAnglePending = false;
    o.DimGeo.erase(o.DimGeo.begin());
}

} // namespace

// ---------------------------------------------------------------- geometry

std::optional<PlanePoint> ForwardStep(const PlanePoint *before, PlanePoint base, std::string_view angleText,
                                      double L, PlanePoint click)
{
    double a = 0.0;
    if (!angleText.empty()) {
        a = StrToAngle(angleText);
        if (L == 0.0)
            L = Distance(base, click);
        if (before) {
            const double d = Direction(*before, base);
            const double t = Direction(base, click);
            // w is the turn from the way back (d + 180) to the click direction, in [0, 360).
            // Example: before (0,0), base (10,0), click (10,5): d = 0, t = 90, w = 450 reduced to
            // 90. That is below 180, so a = 180 - typed, and a typed 90 gives 90, eastwards.
            const double w = BelowFullTurn(d + 540.0 - t);
            a = w < 180.0 ? d + 180.0 - a : d - 180.0 + a;
        }
    } else {
        // No angle and no line: nothing to correct, and the click stays.
        if (L == 0.0)
            return std::nullopt;
        a = Direction(base, click);
    }
    // X is north, so the X step uses the cosine and the Y step the sine of the directional angle.
    const PlanePoint p{base.X + L * std::cos(a * DegToRad), base.Y + L * std::sin(a * DegToRad)};
    if (!Finite(p))
        return std::nullopt;
    return p;
}

std::optional<PlanePoint> CloseByIntersection(PlanePoint F, PlanePoint S, PlanePoint E, double L)
{
    const double R = Distance(F, S);
    const double dX = S.X - E.X, dY = S.Y - E.Y;
    const double D = std::hypot(dX, dY);
    if (D == 0.0)
        return std::nullopt;
    // Distance from E along E to S to the foot of the chord shared by the circle of radius L
    // around E and the circle of radius R around S. Example: E (0,0), S (10,0), L = 6, R = 8: a =
    // (100 + 36 - 64) / 20 = 3.6 and h = 4.8, so P = (3.6, ±4.8).
    const double a = (D * D + L * L - R * R) / (2.0 * D);
    // The negated form also rejects a NaN.
    if (!(std::fabs(a) <= std::fabs(L)))
        return std::nullopt; // the circles around E and S do not meet
    // fabs keeps a rounding error just below zero out of the square root.
    double h = std::sqrt(std::fabs(L * L - a * a));
    // The side: the closing side E-F turns into F-S the way the outline turns.
    // The turn is taken between -180 and 180, so that directions on both
    // sides of north compare as the turn they make.
    double turn = Direction(E, F) - Direction(F, S);
    if (turn >= 180.0)
        turn -= 360.0;
    else if (turn < -180.0)
        turn += 360.0;
    if (turn < 0.0)
        h = -h;
    // E plus a along the unit vector towards S, plus h along that vector turned by a right angle.
    const PlanePoint p{E.X + (a * dX - h * dY) / D, E.Y + (a * dY + h * dX) / D};
    if (!Finite(p))
        return std::nullopt;
    return p;
}

// ---------------------------------------------------------------- steps

void DigitiseClick(BuilderModel &m, double &X, double &Y)
{
    double x = X, y = Y;
    // Converted in local copies and written back: the caller sees the destination coordinates even
    // when only the caption is shown.
    ConvertBetweenSystems(m.Source, m.Dest, m.SZone, m.SL0, m.DZone, m.DL0, x, y);
    X = x;
    Y = y;
    BuilderHost &host = m.Host();
    if (!host.Marked(Mark::Build)) {
        host.SetCaption(ClickCaption(m, X, Y));
        return;
    }
    const TGeoObj &o = m.Obj();
    // A circle replaces a single-slot object and is sent by CircleAroundClick itself, so StoreNode
    // is skipped.
    if (o.Count() == 1 && Circle().CircleActive) {
        CircleAroundClick(m, X, Y);
        return;
    }
    // Armed by a Kind 1 Peresec on an empty object; a two-slot object is the first node plus the
    // input slot.
    if (m.RightAnglePending && o.Count() == 2)
        RightAngleStep(m, X, Y);
    else
        BuildNextPoint(m, X, Y);
    // Whatever the steps left in X, Y is stored, including the unchanged click when they gave
    // nothing.
    StoreNode(m, X, Y);
    m.SendObject();
}

void BuildNextPoint(BuilderModel &m, double &X, double &Y)
{
    BuilderHost &host = m.Host();
    const Control focus = host.FocusedControl();
    if (focus != Control::Angle && focus != Control::Line && focus != Control::Edit)
        return;
    const double L = plat::ReadNumber(host.ControlText(Control::Line)).value;
    TGeoObj &o = m.Obj();
    const PlanePoint click{X, Y};
    const int n = o.Count();

    TGeoPoint *first = o.Point(0);
    // Closing is offered only with a line typed, more than three slots, the focus in the line
    // field and the click within the tolerance of the first node; the user must confirm.
    if (L != 0.0 && n > 3 && focus == Control::Line && first && std::fabs(X - first->X) < kCloseTolerance &&
        std::fabs(Y - first->Y) < kCloseTolerance &&
        host.AskOkCancel("Определить пересечением?", "Концы не совпадают")) {
        const TGeoPoint *second = o.Point(1);
        // The last slot may be the empty input slot; then the node before it is the end.
        TGeoPoint *end = o.Point(n - 1) ? o.Point(n - 1) : o.Point(n - 2);
        if (!second || !end)
            return;
        const std::optional<PlanePoint> p = CloseByIntersection(At(*first), At(*second), At(*end), L);
        if (!p)
            return;
        // The end node keeps the offset to the second node and the offset to the intersection
        // point.
        end->DX = second->X - end->X;
        end->DY = second->Y - end->Y;
        end->IsprDX = p->X - end->X;
        end->IsprDY = p->Y - end->Y;
        // The first node moves onto P, and the click becomes P as well, so StoreNode stores the
        // same point.
        first->X = p->X;
        first->Y = p->Y;
        X = p->X;
        Y = p->Y;
        return;
    }

    // The base is the current row's node, or the node before it when the current slot is the empty
    // input slot.
    int k = m.Row - 1;
    const TGeoPoint *base = o.Point(k);
    if (!base)
        base = o.Point(--k);
    if (!base)
        return;
    const TGeoPoint *node = o.Point(k - 1);
    const PlanePoint before = node ? At(*node) : PlanePoint{};
    const std::optional<PlanePoint> p =
        ForwardStep(node ? &before : nullptr, At(*base), host.ControlText(Control::Angle), L, click);
    if (!p)
        return;
    X = p->X;
    Y = p->Y;
}

void StoreNode(BuilderModel &m, double X, double Y)
{
    m.SaveUndo();
    m.EditorOff();
    TGeoObj &o = m.Obj();
    // Row 0 is treated as the first slot; missing slots up to it are created empty, then filled
    // with a zeroed point.
    const int slot = std::max(m.Row - 1, 0);
    if (slot >= o.Count())
        o.DimGeo.resize(size_t(slot) + 1);
    auto &entry = o.DimGeo[size_t(slot)];
    if (!entry)
        entry = std::make_unique<TGeoPoint>(ZeroPoint());
    entry->X = X;
    entry->Y = Y;
    m.RenumberSections(m.Row);
    m.EditorOn();
    // When the cursor is on the last row, a new row is appended so that an input row always
    // follows.
    if (m.Row == m.RowCount - 1)
        m.InsertRow(m.RowCount);
    ++m.Row;
    m.EditorOn();
    m.Host().GridChanged();
}

int Peresec(BuilderModel &m, double &X, double &Y, double &NX, double &NY, double AX, double AY, double BX,
            double BY, int Kind)
{
    try {
        // The pairs change only at the end, so a GeoError from a conversion returns 0 with the
        // caller's pairs untouched.
        PlanePoint A{AX, AY}, B{BX, BY}, N{NX, NY};
        for (PlanePoint *p : {&A, &B, &N})
            IntoDestination(m, *p);
        const TGeoObj &o = m.Obj();
        int k = m.Row - 1;
        const TGeoPoint *C = o.Point(k);
        PlanePoint R;
        std::optional<PlanePoint> handBack;
        // An empty object: every Kind meets A-B starting from N. Kind 2 then takes the midpoint of
        // A-B instead, and Kind 1 remembers A, in destination coordinates as RightAngleStep
        // expects.
        if (!C && o.Count() == 1) {
            const PlanePoint M{(A.X + B.X) / 2.0, (A.Y + B.Y) / 2.0};
            if (!IntersectLines(R.X, R.Y, true, N.X, N.Y, M.X, M.Y, A.X, A.Y, B.X, B.Y, false))
                return 0;
            if (Kind == 2)
                R = M;
            if (Kind == 1) {
                m.RightAnglePending = true;
                m.ShiftX = A.X;
                m.ShiftY = A.Y;
            }
        } else {
            if (!C)
                C = o.Point(--k);
            if (!C)
                return 0;
            PlanePoint from = At(*C);
            // Kind 2 intersects the line from the node before through the current one, and hands
            // the current node back.
            if (Kind == 2) {
                // The last side, from the node before the current one through it.
                const TGeoPoint *before = o.Point(k - 1);
                if (!before)
                    return 0;
                handBack = from;
                N = from;
                from = At(*before);
            }
            if (!IntersectLines(R.X, R.Y, Kind == 1, from.X, from.Y, N.X, N.Y, A.X, A.Y, B.X, B.Y, false))
                return 0;
        }
        if (!Finite(R))
            return 0;
        // Unless searching everywhere, R must lie within A-B. Example: A (0,0), B (10,0), R
        // (12,0): 10 against 12 + 2 = 14, so it is rejected.
        if (!m.Host().Marked(Mark::SearchEverywhere) &&
            std::fabs(Distance(A, B) - Distance(R, A) - Distance(R, B)) > kOnSegmentTolerance)
            return 0;
        // nx, ny start from the caller's pair, so NX, NY stay the same unless a node is handed
        // back.
        double x = 0, y = 0, nx = NX, ny = NY;
        BackToSource(m, R, x, y);
        if (handBack)
            BackToSource(m, *handBack, nx, ny);
        X = x;
        Y = y;
        NX = nx;
        NY = ny;
        return m.Host().Marked(Mark::AddNodes) ? 2 : 1;
    } catch (const plat::GeoError &) {
        return 0;
    }
}

void StartDigitising(BuilderModel &m)
{
    // A negative source means no known system: a waited fetch of the system only, with no node
    // transfer.
    if (m.Source < 0) {
        m.Exchange().Fetch(false, true);
        if (m.Source < 0)
            throw plat::GeoError("Не могу обнаружить рабочую таблицу");
    }
    m.Send("StartDig");
}

double BeginAngleDivision(BuilderModel &m)
{
    TGeoObj &o = m.Obj();
    const int n = o.Count();
    // A trailing empty slot is the input slot, not a node.
    const bool inputSlot = n > 0 && !o.DimGeo.back();
    const int nodes = inputSlot ? n - 1 : n;
    if (nodes < 3 || !o.Point(nodes - 1) || !o.Point(nodes - 2) || !o.Point(nodes - 3))
        throw plat::GeoError("Недостаточно точек для построения");
    m.SaveUndo();
    if (inputSlot)
        o.DimGeo.pop_back();
    const PlanePoint P1 = At(*o.Point(nodes - 3)), P2 = At(*o.Point(nodes - 2)), P3 = At(*o.Point(nodes - 1));
    // The same turn as in ForwardStep, taken at P2. Example: P1 (0,0), P2 (10,0), P3 (10,10): 0 +
    // 540 - 90 = 450, reduced to 90.
    return BelowFullTurn(Direction(P1, P2) + 540.0 - Direction(P2, P3));
}

void EndAngleDivision(BuilderModel &m, double w, double n)
{
    TGeoObj &o = m.Obj();
    if (n != 0.0) {
        m.Host().SetControlText(Control::Angle, AngleToStr(w / n));
        m.EditorOff();
        // The input slot was dropped by BeginAngleDivision, so this removes the last node; the
        // empty slot added next is the new input slot.
        if (!o.DimGeo.empty())
            o.DimGeo.pop_back();
        o.DimGeo.emplace_back();
    } else {
        m.EditorOff();
    }
    m.RowCount = o.Count() + 1;
    // The cursor is clamped so it does not pass the last slot.
    m.Row = std::min(m.Row, o.Count());
    m.EditorOn();
    m.Host().GridChanged();
    if (n != 0.0)
        m.SendObject();
}

bool SetDigitisingStep(BuilderModel &m, std::string_view text)
{
    const plat::NumberReading r = plat::ReadNumber(text);
    const double v = std::trunc(r.value);
    // Step is set even when the text is rejected; a value outside the int range gives 0. Example:
    // "2.5" sets Step to 2 but returns false, and nothing is sent.
    m.Step = std::fabs(v) < 2147483647.0 ? int(v) : 0;
    const bool clean = r.ok() && !text.empty() && v == r.value;
    if (!clean || m.Step <= 0)
        return false;
    m.Send(m.StepCommand());
    return true;
}

void CheckCircleStart(const BuilderModel &m)
{
    const TGeoObj &o = m.Obj();
    // Allowed only with no slots, or with a single empty slot.
    if (o.Count() > 1 || o.Point(0))
        throw plat::GeoError("Закончите работу с текущим объектом");
}

} // namespace construction
