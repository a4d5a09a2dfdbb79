/*
 * Keeps the construction window's grid over the current object of the shared drawing state, and
 * its traffic with the GIS. Grid row r shows slot r-1 of Obj().DimGeo, and row 0 is the header. A
 * null slot is an empty row, and usually one trails the list as the input row. RowCount, Row and
 * Col form the cursor, and ClampCursor keeps it in range. Cell edits pass through EditText, with
 * BeginEdit loading it and SelectCell storing it. Edits that change the list reset RowCount and
 * renumber the Otmetka that packs section and point number. SendObject and Fetch go through the
 * GisExchange, incoming nodes land through ApplayGeo/TransferNode, and EndTransfer closes a fetch.
 */
#include "construction/builder_model.h"

#include "construction/coord_systems.h"
#include "construction/digitise.h"
#include "construction/gis_coord_sys.h"
#include "construction/recalc_key.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"
#include "survey/angles.h"
#include "survey/params.h"
#include "survey/undo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace construction {
namespace {

// The point number sits in the five decimals after the section, so it must stay below 100000 or it
// carries into the section.
constexpr double kPointScale = 0.00001;

} // namespace

// Reads the point number back from the fraction: Otmetka 2.00003 gives 0.00003 * 100000 rounded,
// which is 3. A non-finite value gives 0.
int PointNoOf(const TGeoPoint &p)
{
    const double v = double(p.Otmetka);
    const double point = std::nearbyint((v - std::trunc(v)) * 100000.0);
    return std::isfinite(point) ? int(point) : 0;
}

// Example: section 2, point 3 gives 2.00003, rounded to float precision; PointNoOf rounds it back
// to 3.
float MakeOtmetka(int section, int point)
{
    return float(section + point * kPointScale);
}

// Copies at most TNomer::Capacity bytes and writes the terminator after them, so buf needs
// Capacity + 1 bytes.
void WriteName(std::string_view name, char *buf)
{
    const std::size_t n = std::min<std::size_t>(name.size(), TNomer::Capacity);
    if (n > 0) // an empty view may hold no pointer at all
        std::memcpy(buf, name.data(), n);
    buf[n] = 0;
}

std::string FormatGeneral(double v)
{
    return plat::FormatGeneral(v);
}

// One instance, made on first call and shared by every model; DisplayDecimals set here changes
// what every CoordText shows.
LibraryState &Library()
{
    static LibraryState state;
    return state;
}

double CheckValue()
{
    return (1.00336361 * std::sin(0.0029088820866572) * std::cos(1.0675597258032) -
            0.00112403 * std::sin(0.0087266462599716) * std::cos(3.2026791774096) +
            1.7e-6 * std::sin(0.014544410433286) * std::cos(5.3377986290160)) *
           705282.4446363115;
}

// A null host is replaced by nullHost_, so host_ is never null. Without an exchange the model
// makes its own and attaches the stream itself; a given exchange is not attached here.
BuilderModel::BuilderModel(BuilderHost *host, GisExchange *exchange) : host_(host ? host : &nullHost_)
{
    if (!exchange) {
        ownExchange_ = std::make_unique<GisExchange>(*host_);
        exchange = ownExchange_.get();
    }
    exchange_ = exchange;
    if (ownExchange_)
        AttachStream();
}

// Only an exchange the model owns is detached; a borrowed one stays as its owner left it.
BuilderModel::~BuilderModel()
{
    if (ownExchange_ && ownExchange_->Attached())
        ownExchange_->Detach();
}

void BuilderModel::AttachStream()
{
    // The callback holds this, which is why the destructor detaches an owned exchange before the
    // model goes.
    exchange_->Attach([this](int cursor) { EndTransfer(cursor); });
}

void BuilderModel::DetachStream()
{
    exchange_->Detach();
}

void BuilderModel::Send(const std::string &command)
{
    exchange_->Execute(command, false);
}

void BuilderModel::Changed()
{
    ClampCursor();
    host_->GridChanged();
}

// There is always at least one data row: RowCount 0 becomes 2, and then a Row of 5 is pulled back
// to 1. Col stays on 1 (X) or 2 (Y), never the number column 0.
void BuilderModel::ClampCursor()
{
    if (RowCount < 2)
        RowCount = 2;
    Row = std::clamp(Row, 1, RowCount - 1);
    Col = std::clamp(Col, 1, 2);
}

// ---------------------------------------------------------------- state

void BuilderModel::CreateState()
{
    // Replaces the whole shared drawing state. The active object gets its input slot, HeldObj is a
    // second list object for the constructions, and KeyObj is detached from the list.
    DrawingState &d = Drawing();
    d = DrawingState{};
    d.Form = ObjectModelForm::Construction;
    TGeoObj *active = d.NewObject(true);
    active->DimGeo.emplace_back(); // the input slot
    active->State = stObject;
    d.ActiveObj = active;
    d.HeldObj = d.NewObject(true);
    d.KeyObj = d.NewDetached(true);
    SetDefaultParams();
    RowCount = 2;
    Row = 1;
    Col = 1;
    Editing = true;
    RightAnglePending = false;
    Step = 4;
    RasterMode = 1;
}

void BuilderModel::FreeState()
{
    DrawingState &d = Drawing();
    // Each object is made active just before it is deleted, from the back of the list, until none
    // is left.
    while (!d.ObjList.empty()) {
        TGeoObj *last = d.ObjList.back().get();
        d.ActiveObj = last;
        d.DeleteObject(last);
    }
    d.Clear();
}

// Although const, this can add an object to the shared state when none is current, so callers
// always get a reference.
TGeoObj &BuilderModel::Obj() const
{
    DrawingState &d = Drawing();
    if (!d.ActiveObj) {
        // Every path keeps a current object; one is made should it ever be missing.
        TGeoObj *o = d.NewObject(true);
        o->DimGeo.emplace_back();
        o->State = stObject;
        d.ActiveObj = o;
    }
    return *d.ActiveObj;
}

int BuilderModel::SlotCount() const
{
    return Obj().Count();
}

// Only a trailing empty slot is left out: [node, node, empty] gives 2, while empty slots in the
// middle still count.
int BuilderModel::NodeCount() const
{
    const TGeoObj &o = Obj();
    int n = o.Count();
    if (n > 0 && !o.DimGeo.back())
        --n;
    return n;
}

// ---------------------------------------------------------------- systems

// Latitude and longitude show 8 decimals, plane systems 3 and no degrees.
void BuilderModel::DestinationDisplay()
{
    if (Dest == csLatLong) {
        Library().DisplayDecimals = 8;
    } else {
        Library().DisplayDecimals = 3;
        // Grad is only switched off here; switching it on is ToggleGrad's job, and only for
        // latitude/longitude.
        Grad = false;
    }
}

PairSystems BuilderModel::Systems() const
{
    return {Source, Dest, SZone, SL0, DZone, DL0, UnitFactor};
}

void BuilderModel::SetSystems(const PairSystems &s)
{
    Source = s.Source;
    Dest = s.Dest;
    SZone = s.SZone;
    SL0 = s.SL0;
    DZone = s.DZone;
    DL0 = s.DL0;
    UnitFactor = s.UnitFactor;
}

void BuilderModel::SetCoordSys(std::string_view clause)
{
    // An answer that belongs to an abandoned call changes nothing.
    if (exchange_->SystemAnswer() == CallOwner::Abandoned)
        return;
    const GisClause c = ParseCoordSys(clause);
    UnitFactor = c.UnitFactor;
    TrapEnabled = c.Trap;
    SZone = 0.0;
    SL0 = 0.0;
    const int s = c.System;
    if (s != 0) {
        // A new source system sets Dest to -1. DestChange(-1, false) then leaves Dest untouched,
        // so the destination falls back to the source itself.
        if (Source != s)
            Dest = -1;
        Source = s;
        if (Dest < 0) {
            DestChange(-1, false);
            if (Dest < 0)
                Dest = s;
        }
        SL0 = c.L0;
        SZone = c.Zone;
    }
    // After the block above Source equals s, so this only fires for a clause with system 0: the
    // source becomes csPlan unless it is csQXD.
    if (Source != csQXD && Source != s)
        Source = csPlan;
    if (Dest < 0)
        Dest = csPlan;
    DestinationDisplay();
    host_->SystemsChanged();
    host_->GridChanged();
}

void BuilderModel::LoadZoneList()
{
    std::string bytes;
    // With no projection file, the lists keep what they held.
    if (!plat::ReadRegularFile(MapInfoDir + "MapInfow.prj", bytes))
        return;
    std::istringstream in(bytes);
    // ZoneNames starts with the automatic item and ClauseList with the non-earth clause. The earth
    // clause is appended last, so ClauseList always holds one entry more than ZoneNames.
    ZoneNames.assign(1, kAutoZoneItem);
    ClauseList.assign(1, kNonEarthClause);
    ZoneSel = 0;
    const char *key = ZoneLineKey(Dest);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Without a key for this destination every line is read and none is taken.
        if (!key)
            continue;
        // The file is in cp1251, so it is converted before the UTF-8 key is searched for.
        const std::string text = plat::Cp1251ToUtf8(line);
        if (text.find(key) != std::string::npos)
            AddZoneLine(text);
    }
    ClauseList.push_back(kEarthClause);
}

void BuilderModel::AddZoneLine(std::string_view line)
{
    if (auto z = ParseZoneLine(line)) {
        ZoneNames.push_back(z->Name);
        ClauseList.push_back(z->Clause);
    }
}

bool BuilderModel::PickZone(int index)
{
    // Both lists are bounds-checked because ClauseList is one entry longer.
    if (index < 0 || index >= int(ClauseList.size()) || index >= int(ZoneNames.size()))
        return false;
    ZoneSel = index;
    ZoneOfClause(ClauseList[size_t(index)], DZone, DL0);
    // Index 0 is the automatic item, so whatever ZoneOfClause gave is cleared.
    if (index == 0) {
        DZone = 0.0;
        DL0 = 0.0;
    }
    Fetch();
    return true;
}

void BuilderModel::DestChange(int dest, bool byUser)
{
    // A negative dest that is not from the user keeps the current Dest; the zone is reset in every
    // case.
    if (byUser || dest >= 0)
        Dest = dest;
    DZone = 0.0;
    DL0 = 0.0;
    DestinationDisplay();
    host_->SystemsChanged();
    // Zoned systems need a zone before fetching, so the list is shown instead of refetching.
    if (Dest >= csGK && Dest <= csV) {
        LoadZoneList();
        host_->ShowZoneList();
    } else if (byUser) {
        Fetch();
    }
    host_->GridChanged();
}

void BuilderModel::SourceChange(int source, bool byUser)
{
    Source = source;
    // -1 marks the destination for re-choosing in SetCoordSys.
    Dest = -1;
    host_->SystemsChanged();
    if (byUser)
        Fetch();
}

std::string BuilderModel::DestinationClause() const
{
    size_t i = 0;
    // Dest 0 or 1 uses index 0. Lat-long uses the last entry, the earth clause, and other systems
    // use the picked zone. Any index outside the list, or no zone picked, raises the list index
    // error.
    if (Dest > 1 && Dest == csLatLong)
        i = ClauseList.empty() ? 0 : ClauseList.size() - 1;
    else if (Dest > 1)
        i = size_t(std::max(ZoneSel, 0));
    if (ClauseList.empty() || i >= ClauseList.size() || (Dest > 1 && Dest != csLatLong && ZoneSel < 0))
        plat::ThrowListIndex(static_cast<long long>(i));
    return ClauseList[i];
}

std::string BuilderModel::StepCommand() const
{
    const std::string step = std::to_string(Step);
    // "Step" plus the step right-aligned in 6 characters: Step 4 gives "Step     4", and 7 or more
    // digits get no padding.
    return "Step" + std::string(size_t(std::max(0, 6 - int(step.size()))), ' ') + step;
}

// ---------------------------------------------------------------- transfers

std::string BuilderModel::MapCommand() const
{
    return MapCommandAndCopy(nullptr);
}

// One pass over the slots gives both the command and the copy the GIS takes:
// on a large object the records lie scattered in memory, and each pass over
// them is what a click costs.
std::string BuilderModel::MapCommandAndCopy(SentObject *sent) const
{
    const TGeoObj &o = Obj();
    const int n = o.Count();
    // An empty list, or only the input slot, gives no command, and SendObject then sends nothing.
    if (n == 0 || (n == 1 && !o.DimGeo[0]))
        return {};
    // The slots "ApplayMap" counts: all but a trailing empty one.
    const int count = o.DimGeo.back() ? n : n - 1;
    if (sent) {
        sent->X.resize(std::size_t(count));
        sent->Y.resize(std::size_t(count));
        sent->Section.resize(std::size_t(count));
        sent->Systems = Systems();
    }
    double *xs = sent ? sent->X.data() : nullptr;
    double *ys = sent ? sent->Y.data() : nullptr;
    std::int32_t *sections = sent ? sent->Section.data() : nullptr;
    // The first section ends at the first slot from 1 on that is empty or
    // of a section above 1.
    int e = 0;
    for (int i = 0; i < n; ++i) {
        const TGeoPoint *p = o.DimGeo[std::size_t(i)].get();
        const int section = p ? SectionOf(*p) : 0;
        if (e == 0 && i > 0 && (!p || section > 1))
            e = i;
        // Only the trailing empty slot lies at or beyond count; it still takes part in finding e.
        if (!sent || i >= count)
            continue;
        if (p) {
            xs[i] = p->X;
            ys[i] = p->Y;
            sections[i] = section;
            if (!p->Nomer.empty())
                sent->Names.emplace_back(i, p->Nomer);
        } else {
            xs[i] = ys[i] = 0.0;
            // An empty slot inside the list is sent with zero coordinates and the empty-slot
            // marker instead of a section.
            sections[i] = SentObject::kEmptySlot;
        }
    }
    const TGeoPoint *first = o.Point(0);
    // With the first slot empty, type and count are both sent as 0, though the copy has already
    // been filled.
    if (!first)
        return "ApplayMap00";
    if (e == 0)
        e = n;
    int type = 1;
    const TGeoPoint *last = o.Point(e - 1);
    if (e == 1)
        type = 0;
    else if (e > 3 && last && std::fabs(first->X - last->X) <= 1e-5 && std::fabs(first->Y - last->Y) <= 1e-5)
        type = 2;
    return "ApplayMap" + std::to_string(type) + std::to_string(count);
}

void BuilderModel::SendObject(bool wait)
{
    // Leaving the cell takes over a text still being edited.
    if (Editing)
        SelectCell(Row);
    Col = Col == 1 ? 2 : 1;
    if (Editing)
        BeginEdit();
    SentObject copy = exchange_->SpareCopy();
    const std::string cmd = MapCommandAndCopy(&copy);
    if (!cmd.empty())
        exchange_->Send(cmd, std::move(copy), objectId_, wait);
}

bool BuilderModel::Fetch(bool wait)
{
    // Editing stops and the cursor returns to row 1 before the answer rebuilds the list.
    EditorOff();
    Row = 1;
    NextObject();
    const bool answered = exchange_->Fetch(true, wait);
    // The undo snapshot belongs to the old list, so it is dropped.
    Drawing().UndoObj.reset();
    Changed();
    return answered;
}

void BuilderModel::ApplayGeo(int mode, double &X, double &Y, int section, int pointNo)
{
    if (mode == 0 || mode == 1) {
        int cursor = 0;
        // Modes 0 and 1 go through TransferNode only for a live fetch of this window. Otherwise X
        // and Y are converted and handed back without being stored.
        if (exchange_->TransferCall(mode == 0, cursor) != CallOwner::Live) {
            // No fetch of the window's asks for it (or one it gave up): the
            // pair is answered as usual, and nothing is kept.
            PairSystems s = Systems();
            double x = X, y = Y;
            try {
                if (mode == 1) {
                    FromGis(s, x, y);
                } else {
                    x *= UnitFactor;
                    y *= UnitFactor;
                }
            } catch (const plat::GeoError &) {
                x = X * UnitFactor;
                y = Y * UnitFactor;
            }
            X = x;
            Y = y;
            return;
        }
        TransferNode(mode, X, Y, section, pointNo, cursor);
        return;
    }
    if (mode == 3 || mode == 4) {
        // The table points go as the last recalculation handed over asked;
        // before any, as the window stands.
        std::shared_ptr<const RecalcCopy> now;
        // When the exchange holds no recalculation, a snapshot of the window is taken: kind 1 for
        // mode 3, kind 2 for mode 4.
        if (!exchange_->Recalc())
            now = RecalcState(mode == 3 ? 1 : 2);
        Settling([&](PairSystems &s) { exchange_->TablePoint(mode, X, Y, &s, now); });
        return;
    }
    X = X * UnitFactor;
    Y = Y * UnitFactor;
    if (mode == 2)
        DigitiseClick(*this, X, Y);
}

void BuilderModel::TransferNode(int mode, double &X, double &Y, int section, int pointNo, int cursor)
{
    // Mode 0 closes the transfer, and cursor is the number of nodes received.
    if (mode == 0) {
        X = X * UnitFactor;
        Y = Y * UnitFactor;
        EndTransfer(cursor);
        return;
    }
    TGeoObj &o = Obj();
    PairSystems s = Systems();
    FromGis(s, X, Y);
    // FromGis may update the systems, and they are kept.
    SetSystems(s);
    TGeoPoint *p = nullptr;
    // A cursor past the list appends a node, and an empty slot at the cursor gets a zero node to
    // write into.
    if (cursor >= o.Count()) {
        p = o.AddPoint();
    } else {
        auto &slot = o.DimGeo[size_t(cursor)];
        if (!slot)
            slot = std::make_unique<TGeoPoint>(ZeroPoint());
        p = slot.get();
    }
    p->X = X;
    p->Y = Y;
    p->Otmetka = MakeOtmetka(section, pointNo);
    exchange_->NodeTaken();
}

void BuilderModel::EndTransfer(int cursor)
{
    TGeoObj &o = Obj();
    // With no node received, the list goes back to just the input slot.
    if (cursor == 0) {
        // Nothing came: the input slot stays.
        o.DimGeo.clear();
        o.DimGeo.emplace_back();
        RowCount = 2;
        Row = 1;
    } else {
        // Slots past the last received node are cut. Example: cursor 3 with 5 slots leaves 3
        // slots, RowCount 4 and Row 3.
        if (cursor < o.Count())
            o.DimGeo.erase(o.DimGeo.begin() + cursor, o.DimGeo.end());
        RowCount = cursor + 1;
        Row = cursor;
    }
    Editing = true;
    ClampCursor();
    BeginEdit();
    host_->GridChanged();
    host_->FocusGrid();
}

std::shared_ptr<const RecalcCopy> BuilderModel::RecalcState(int kind) const
{
    // A const copy for the exchange, so later window changes don't alter a recalculation already
    // handed over.
    auto r = std::make_shared<RecalcCopy>();
    r->Kind = kind;
    r->ShiftX = ShiftX;
    r->ShiftY = ShiftY;
    r->ChangeXY = ChangeXY;
    r->Systems = Systems();
    // A clause error leaves Clause empty, and a key error is kept as text in KeyError, so a copy
    // is always returned.
    try {
        r->Clause = DestinationClause();
    } catch (const plat::GeoError &) {
    }
    r->RasterMode = RasterMode;
    const TGeoObj *key = Drawing().KeyObj.get();
    try {
        r->Key = ReduceKey(key);
    } catch (const plat::GeoError &e) {
        r->KeyError = e.what();
    }
    if (key)
        if (const TGeoPoint *k = key->Point(0)) {
            r->KeyAngle = k->X;
            r->KeyScale = k->Y;
        }
    return r;
}

void BuilderModel::ApplayMap(double &X, double &Y, int32_t &Flag)
{
    Settling([&](PairSystems &s) { exchange_->Pull(X, Y, Flag, &s); });
}

// ---------------------------------------------------------------- grid

std::string BuilderModel::HeaderText(int col) const
{
    const bool geo = Dest == csLatLong;
    switch (col) {
    case 0: return "номер";
    case 1: return geo ? "           B" : "           X";
    case 2: return geo ? "           L" : "           Y";
    default: return {};
    }
}

std::string BuilderModel::CoordText(double v) const
{
    // Degrees use the angle text; otherwise fixed decimals, right-aligned to 15 characters.
    if (Grad)
        return AngleToStr(v);
    std::string s = plat::FormatFixed(v, Library().DisplayDecimals);
    if (s.size() < 15)
        s.insert(0, 15 - s.size(), ' ');
    return s;
}

std::string BuilderModel::CellText(int row, int col) const
{
    if (row == 0)
        return HeaderText(col);
    const TGeoPoint *p = Obj().Point(row - 1);
    if (!p)
        return {};
    // The number column shows section-point: Otmetka 2.00003 reads "2-3".
    if (col == 0)
        return std::to_string(SectionOf(*p)) + "-" + std::to_string(PointNoOf(*p));
    return CoordText(col == 1 ? p->X : p->Y);
}

void BuilderModel::BeginEdit()
{
    // The serial goes up on every call, even when the cursor row lies beyond the list and EditText
    // stays as it was.
    ++EditSerial;
    if (Row - 1 >= SlotCount())
        return;
    const TGeoPoint *p = Obj().Point(Row - 1);
    EditText = p ? CoordText(Col == 1 ? p->X : p->Y) : std::string();
}

void BuilderModel::EditorOff()
{
    Editing = false;
}

void BuilderModel::EditorOn()
{
    Editing = true;
    ClampCursor();
    BeginEdit();
}

// Stores EditText into the cursor cell before the cursor moves to targetRow. It returns false only
// when an empty row was deleted while moving down: the row below has then moved up into Row, and
// MoveTo must not step on.
bool BuilderModel::SelectCell(int targetRow)
{
    if (!Editing || Row < 1 || Row - 1 >= SlotCount() || Col < 1)
        return true;
    TGeoObj &o = Obj();
    const int slot = Row - 1;
    const bool wasEmpty = !o.DimGeo[size_t(slot)];
    // A decimal comma is accepted as well as a point.
    std::replace(EditText.begin(), EditText.end(), ',', '.');
    if (EditText.empty()) {
        if (wasEmpty && targetRow != Row) {
            const bool down = targetRow > Row;
            DeleteRow(Row);
            return !down;
        }
        return true;
    }
    const double value = Grad ? StrToAngle(EditText) : plat::ReadNumber(EditText).value;
    // Typing into an empty slot creates a node and renumbers from it, so the new node gets its
    // section and point.
    if (wasEmpty) {
        o.DimGeo[size_t(slot)] = std::make_unique<TGeoPoint>(ZeroPoint());
        RenumberSections(Row);
    }
    // A value is written only when the text differs from what the cell shows, so leaving an
    // untouched cell keeps the node's full precision instead of the rounded display.
    if (CellText(Row, Col) != EditText) {
        TGeoPoint *p = o.Point(slot);
        (Col == 1 ? p->X : p->Y) = value;
    }
    return true;
}

bool BuilderModel::MoveTo(int row, int col)
{
    if (!SelectCell(row))
        return false;
    Row = row;
    Col = col;
    ClampCursor();
    if (Editing)
        BeginEdit();
    host_->GridChanged();
    return true;
}

void BuilderModel::RenumberSections(int row)
{
    TGeoObj &o = Obj();
    int section = 1, point = 0;
    // Numbering carries on from the node above row: with 1-4 above and nodes of sections 1, 1, 2
    // below, they become 1-5, 1-6, 2-1. Section 0 nodes join the running section, and empty slots
    // are skipped.
    if (const TGeoPoint *above = o.Point(row - 2)) {
        section = SectionOf(*above);
        point = PointNoOf(*above);
    }
    for (int i = std::max(row - 1, 0); i < o.Count(); ++i) {
        TGeoPoint *p = o.Point(i);
        if (!p)
            continue;
        const int s = SectionOf(*p);
        if (s != section && s != 0) {
            section = s;
            point = 0;
        }
        ++point;
        p->Otmetka = MakeOtmetka(section, point);
    }
    host_->GridChanged();
}

void BuilderModel::InsertRow(int row)
{
    // With an empty editor no row is inserted, so no second empty row appears under an empty one.
    if (EditText.empty())
        return;
    TGeoObj &o = Obj();
    const int at = std::clamp(row - 1, 0, o.Count());
    o.DimGeo.insert(o.DimGeo.begin() + at, nullptr);
    ++RowCount;
    host_->GridChanged();
}

void BuilderModel::DeleteRow(int row)
{
    // The snapshot comes first, so Undo can bring the row back.
    SaveUndo();
    EditorOff();
    TGeoObj &o = Obj();
    const int slot = row - 1;
    if (o.Point(slot)) {
        o.DimGeo.erase(o.DimGeo.begin() + slot);
    } else {
        // On an empty row, the first empty slot of the list is removed, which may lie above the
        // cursor.
        auto it = std::find(o.DimGeo.begin(), o.DimGeo.end(), nullptr);
        if (it != o.DimGeo.end())
            o.DimGeo.erase(it);
    }
    // The list is never left without a slot.
    if (o.DimGeo.empty())
        o.DimGeo.emplace_back();
    RowCount = o.Count() + 1;
    ClampCursor();
    RenumberSections(Row);
    EditorOn();
    host_->GridChanged();
}

void BuilderModel::KeyCtrlInsert()
{
    EditorOff();
    InsertRow(Row);
    EditorOn();
    host_->GridChanged();
}

void BuilderModel::KeySectionBreak()
{
    EditorOff();
    TGeoObj &o = Obj();
    int section = 0;
    // An empty row takes its section from the nearest node above it, and 0 when there is none.
    if (const TGeoPoint *p = o.Point(Row - 1)) {
        section = SectionOf(*p);
    } else {
        // An empty row continues from the nearest node above it.
        for (int i = Row - 2; i >= 0; --i)
            if (const TGeoPoint *q = o.Point(i)) {
                section = SectionOf(*q);
                break;
            }
    }
    const int newSection = section + 1;
    // With an empty editor nothing is inserted, and the node already at the cursor is relabelled
    // as point 1 of the new section.
    InsertRow(Row);
    const int slot = Row - 1;
    if (slot >= o.Count())
        o.DimGeo.emplace_back();
    auto &entry = o.DimGeo[size_t(slot)];
    if (!entry)
        entry = std::make_unique<TGeoPoint>(ZeroPoint());
    entry->Otmetka = MakeOtmetka(newSection, 1);
    if (RowCount < o.Count() + 1)
        RowCount = o.Count() + 1;
    EditorOn();
    host_->GridChanged();
}

void BuilderModel::KeyCtrlDelete()
{
    DeleteRow(Row);
}

void BuilderModel::KeyDownInLastRow()
{
    // The empty slot goes to the end of the list, because the insert index is clamped to the slot
    // count.
    InsertRow(RowCount);
    MoveTo(Row + 1, Col);
}

void BuilderModel::KeyEscape()
{
    EditorOff();
    EditorOn();
    host_->GridChanged();
}

void BuilderModel::KeyEnter()
{
    // On a node row, X moves to Y, and Y moves to the next row's X, adding a row when on the last
    // one. On an empty row only X moves to Y.
    const bool node = Obj().Point(Row - 1) != nullptr;
    if (node) {
        if (Col == 2 && Row == RowCount - 1)
            InsertRow(RowCount);
        if (Col == 2)
            MoveTo(Row + 1, 1);
        else
            MoveTo(Row, Col + 1);
    } else if (Col < 2) {
        MoveTo(Row, Col + 1);
    }
    EditorOn();
    host_->GridChanged();
}

// ---------------------------------------------------------------- whole list

void BuilderModel::SaveUndo()
{
    ::SaveUndo();
}

void BuilderModel::RestoreUndo()
{
    // Makes sure a current object exists for the snapshot to go into.
    Obj(); // the snapshot goes back into the current object
    ::RestoreUndo();
}

void BuilderModel::Undo()
{
    DrawingState &d = Drawing();
    if (!d.UndoObj || d.UndoObj->Records().empty())
        return;
    EditorOff();
    RestoreUndo();
    TGeoObj &o = Obj();
    // The trailing input slot comes back if the snapshot lacks it; the cursor goes to the last row
    // and the object is resent.
    if (o.DimGeo.empty() || o.DimGeo.back())
        o.DimGeo.emplace_back();
    RowCount = o.Count() + 1;
    Row = RowCount - 1;
    EditorOn();
    host_->GridChanged();
    SendObject();
}

void BuilderModel::ClearObject()
{
    // The undo snapshot is dropped with the list it belonged to.
    Drawing().UndoObj.reset();
    RightAnglePending = false;
    TGeoObj &o = Obj();
    o.DimGeo.clear();
    o.DimGeo.emplace_back();
    Row = 1;
    RowCount = 2;
    EditorOn();
    host_->GridChanged();
    NextObject();
}

void BuilderModel::NewObject(bool wait)
{
    ClearObject();
    exchange_->Execute("NewObject", wait);
}

void BuilderModel::TerminateObj()
{
    // The GIS starts a new object after building one it was sent. The
    // "NewObject" goes right after what the GIS is handling, whatever that
    // was; after a request the window gave up (or of a window since closed),
    // the grid holds what the user has since and stays.
    if (exchange_->OwnerOfCall() != CallOwner::Abandoned)
        ClearObject();
    // The reply goes whether or not the grid was cleared.
    exchange_->Reply("NewObject");
}

bool BuilderModel::BeginImport()
{
    NewObject(true);
    return Dest == csLatLong;
}

void BuilderModel::SendImported(TGeoObj &obj)
{
    DrawingState &d = Drawing();
    EditorOff();
    // The imported object takes the place of the current one. Its nodes are numbered section 1
    // from point 1, a trailing empty slot is added, it is sent, and a new object is started.
    if (d.ActiveObj != &obj) {
        d.DeleteObject(d.ActiveObj);
        d.ActiveObj = &obj;
    }
    obj.State = stObject;
    int point = 0;
    for (TGeoPoint *p : obj.Records())
        p->Otmetka = MakeOtmetka(1, ++point);
    if (obj.DimGeo.empty() || obj.DimGeo.back())
        obj.DimGeo.emplace_back(); // the grid's trailing empty slot
    RowCount = obj.Count() + 1;
    Row = 1;
    host_->GridChanged();
    SendObject(true);
    NewObject(true);
}

void BuilderModel::Reverse()
{
    EditorOff();
    TGeoObj &o = Obj();
    std::reverse(o.DimGeo.begin(), o.DimGeo.end());
    // Reversing moves the trailing empty slot to the front. Example: [a, b, empty] becomes [empty,
    // b, a], then [b, a, empty]. Empty slots in the middle go too, but only in this case.
    if (!o.DimGeo.empty() && !o.DimGeo.front()) {
        o.DimGeo.erase(std::remove(o.DimGeo.begin(), o.DimGeo.end(), nullptr), o.DimGeo.end());
        o.DimGeo.emplace_back();
    }
    RowCount = o.Count() + 1;
    EditorOn();
    host_->GridChanged();
}

void BuilderModel::SwapXY()
{
    for (TGeoPoint *p : Obj().Records()) {
        // DX serves as the temporary, so each node's DX is left holding its old X.
        p->DX = p->X;
        p->X = p->Y;
        p->Y = p->DX;
    }
    BeginEdit();
    host_->GridChanged();
}

void BuilderModel::ToggleGrad()
{
    if (Dest != csLatLong)
        return;
    Grad = !Grad;
    BeginEdit();
    host_->SystemsChanged();
    host_->GridChanged();
}

std::string BuilderModel::CopyText(int top, int bottom) const
{
    std::string out;
    const TGeoObj &o = Obj();
    // Rows from top to bottom, never row 0. Empty rows are skipped, X and Y are tab-separated, and
    // lines are joined by CRLF with none after the last.
    for (int r = std::max(top, 1); r <= bottom; ++r) {
        const TGeoPoint *p = o.Point(r - 1);
        if (!p)
            continue;
        if (!out.empty())
            out += "\r\n";
        out += FormatGeneral(p->X) + "\t" + FormatGeneral(p->Y);
    }
    return out;
}

bool BuilderModel::Paste(std::string_view text)
{
    // Text without a tab is not taken (false); with a tab but no line break it is an error.
    if (text.find('\t') == std::string_view::npos)
        return false;
    if (text.find('\n') == std::string_view::npos)
        throw plat::GeoError("Нет строкового разделителя");
    EditorOff();
    host_->ClearClipboard();
    TGeoObj &o = Obj();
    // Nodes are inserted in order at the cursor's slot. Example: "1\t2\r\n3\t4" inserts (1, 2)
    // then (3, 4).
    int index = std::clamp(Row - 1, 0, o.Count());
    // Whitespace-separated numbers, two to a node; a missing last number reads as 0.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    bool failed = false;
    for (size_t t = 0; t < tokens.size(); t += 2) {
        const plat::NumberReading x = plat::ReadNumber(tokens[t]);
        const plat::NumberReading y = t + 1 < tokens.size() ? plat::ReadNumber(tokens[t + 1]) : plat::NumberReading{};
        if (!x.ok() || !y.ok()) {
            failed = true;
            continue;
        }
        // A pair of two zeros is dropped.
        if (x.value == 0.0 && y.value == 0.0)
            continue;
        TGeoPoint *p = o.InsertPoint(index);
        p->X = x.value;
        p->Y = y.value;
        ++index;
    }
    RowCount = o.Count() + 1;
    RenumberSections(1);
    EditorOn();
    host_->GridChanged();
    // Unreadable pairs are skipped, the rest still go in and are numbered, and only then is the
    // error raised.
    if (failed)
        throw plat::GeoError("Ошибка чтения");
    return true;
}

std::string BuilderModel::ExportText() const
{
    std::string out;
    // Unlike CopyText, every line here ends with CRLF.
    for (const TGeoPoint *p : Obj().Records())
        out += FormatGeneral(p->X) + "\t" + FormatGeneral(p->Y) + "\r\n";
    return out;
}

// ---------------------------------------------------------------- small exports

void BuilderModel::CyrcleObj()
{
    TGeoObj &o = Obj();
    const int n = o.Count();
    // Closing copies the first node to the end: [a, b, c] becomes [a, b, c, a], and a trailing
    // empty slot is filled with the copy instead. Two nodes and an empty slot are left as they
    // are.
    if (n < 3 || !o.DimGeo[0])
        return;
    if (o.DimGeo.back()) {
        o.DimGeo.push_back(std::make_unique<TGeoPoint>(*o.DimGeo[0]));
    } else {
        if (n == 3)
            return;
        o.DimGeo.back() = std::make_unique<TGeoPoint>(*o.DimGeo[0]);
    }
    RowCount = o.Count() + 1;
    host_->GridChanged();
    SendObject();
}

// buf needs TNomer::Capacity + 1 bytes. The name comes from the send in progress if it has one,
// otherwise from the current object's node, and is left empty when neither gives one.
void BuilderModel::GetNomer(int index, char *buf) const
{
    if (!buf)
        return;
    buf[0] = 0;
    // The names of the send the GIS is taking, or of the current object.
    std::string_view b;
    if (!exchange_->NameFromSend(index, b)) {
        const TGeoPoint *p = Obj().Point(index);
        if (!p)
            return;
        b = p->Nomer.bytes();
    }
    WriteName(b, buf);
}

double BuilderModel::GetAngle(double A, double B) const
{
    // A non-zero pair gives its direction angle, with A and B passed to DirAngle as (B, A).
    if (A != 0.0 || B != 0.0)
        return DirAngle(B, A);
    // The key of a recalculation the GIS may still be walking, or the window's.
    if (const RecalcCopy *r = exchange_->KeyCall())
        return r->Angle();
    // Without a recalculation in progress, the key node's X is returned negated; with no key node
    // the angle is 0.
    const DrawingState &d = Drawing();
    if (d.KeyObj)
        if (const TGeoPoint *k = d.KeyObj->Point(0))
            return -k->X;
    return 0.0;
}

// The scale comes from the recalculation in progress, then the key node's Y, and is 1 when neither
// is there.
double BuilderModel::GetMK() const
{
    if (const RecalcCopy *r = exchange_->KeyCall())
        return r->Scale();
    const DrawingState &d = Drawing();
    if (d.KeyObj)
        if (const TGeoPoint *k = d.KeyObj->Point(0))
            return k->Y;
    return 1.0;
}

} // namespace construction
