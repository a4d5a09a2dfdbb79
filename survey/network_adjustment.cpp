#include "network_adjustment.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "traverse.h"
#include "traverse_variants.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

const char *const LeaveTieModeText = "Выйдите из режима привязки";
const char *const TooFewObjectsText = "Недостаточно объектов";
const char *const NoTieDirectionsText = "Недостаточно исходных дирекционных углов";
const char *const LimitReachedText = "Исчерпан лимит приближений";

std::string TieModeHintText()
{
    return "Включите режим привязки и\n"
           "определите привязочные хода\n"
           "двойным щелчком мыши\n"
           "в колонке \"начало\"";
}

namespace {

// Means that moved by at most this much (degrees, about one second) have settled.
constexpr double SettledAngle = 0.000278;

TGeoPoint *FirstRec(const TGeoObj &o)
{
    for (const auto &p : o.DimGeo)
        if (p)
            return p.get();
    return nullptr;
}

TGeoPoint *LastRec(const TGeoObj &o)
{
    for (auto it = o.DimGeo.rbegin(); it != o.DimGeo.rend(); ++it)
        if (*it)
            return it->get();
    return nullptr;
}

int RecordIndex(const TGeoObj &o, const TGeoPoint *p)
{
    for (int i = 0; i < o.Count(); ++i)
        if (o.DimGeo[size_t(i)].get() == p)
            return i;
    return -1;
}

int PointCount(const TGeoObj &o)
{
    return int(std::count_if(o.DimGeo.begin(), o.DimGeo.end(), [](const auto &p) { return p != nullptr; }));
}

// At least two records, counted no further than the second.
bool TwoPoints(const TGeoObj &o)
{
    int n = 0;
    for (const auto &p : o.DimGeo)
        if (p && ++n == 2)
            return true;
    return false;
}

bool IsTraverse(const TGeoObj &o)
{
    return o.State != stPassive && TwoPoints(o);
}

bool IsTie(const TGeoObj &o)
{
    return o.Alfan > 0.0;
}

std::string_view FirstName(const TGeoObj &o)
{
    return FirstRec(o)->Nomer.bytes();
}

std::string_view LastName(const TGeoObj &o)
{
    return LastRec(o)->Nomer.bytes();
}

bool EndHasAngle(const TGeoObj &o)
{
    return LastRec(o)->Ugol != 0.0;
}

std::string AngleText(double degrees)
{
    return AngleToStr(degrees, CurrentAngleForm(), true);
}

constexpr uint8_t ReadAsNumber = NetworkCell::ReadAsNumber;

// The number's text written over the cell's own (its room used again), with
// the number that text reads as kept beside it.
void SetNumber(NetworkGrid &g, int row, int col, double v)
{
    NetworkCell &c = g.Cell(row, col);
    c.Read = 0;
    const double read = plat::FormatGeneralRead(plat::CheckedFinite(v), c.Text);
    if (col < g.AngleColumns) {
        c.Value = read;
        c.Read = ReadAsNumber;
    }
}

// The angle's text written over the cell's own, with the number that text
// reads as kept beside it.
void SetAngle(NetworkGrid &g, int row, int col, double degrees, AngleForm form)
{
    NetworkCell &c = g.Cell(row, col);
    c.Value = AngleToStrRead(degrees, form, true, c.Text);
    c.Read = col >= g.AngleColumns ? uint8_t(1 + int(form)) : 0;
}

double Num(const std::string &text)
{
    return plat::ReadNumber(text).value;
}

// The direction carried from Alfan through every angle of the traverse,
// reduced into [0, 360): the direction leaving its last point, or leaving its
// first point when walked backwards (the angles then count the other way).
double Walk(const TGeoObj &o, bool backwards)
{
    const bool right = Params().RightAngles != backwards;
    double a = o.Alfan;
    for (const auto &p : o.DimGeo)
        if (p)
            a += right ? 180.0 - p->Ugol : p->Ugol - 180.0;
    return ReduceAngle(a);
}

// Rows grouped by a junction id, each group in table order; the groups
// already there are refilled in their room.
void Group(std::vector<std::vector<int>> &g, const std::vector<NetworkRow> &rows, size_t junctions, bool byEnd)
{
    g.resize(junctions);
    for (auto &group : g)
        group.clear();
    for (size_t r = 0; r < rows.size(); ++r)
        g[size_t(byEnd ? rows[r].End : rows[r].Start)].push_back(int(r));
}

// The angular misclosure between the loaded junction directions, folded by
// half turns and spread; the sides laid out and their increments summed.
void LayOutBetweenJunctions(TGeoObj &o)
{
    o.Fb = HalfTurnFold(AngularMisclosure(o));
    DistributeAngularMisclosure(o);
    DirectionalAngles(o);
    Increments(o);
    RoundIncrements(o);
    SumIncrements(o);
}

// The first and last records and Alfan of an object, put back on leaving.
class SavedEnds {
public:
    explicit SavedEnds(TGeoObj &o) : obj(o), first(FirstRec(o)), last(LastRec(o)), f(*first), l(*last), alfan(o.Alfan) {}
    ~SavedEnds()
    {
        *first = f;
        *last = l;
        obj.Alfan = alfan;
    }
    SavedEnds(const SavedEnds &) = delete;
    SavedEnds &operator=(const SavedEnds &) = delete;

private:
    TGeoObj &obj;
    TGeoPoint *first, *last;
    TGeoPoint f, l;
    double alfan;
};

} // namespace

double HalfTurnFold(double degrees)
{
    double a = FoldAngle(degrees);
    if (a > 90.0)
        a -= 180.0;
    else if (a <= -90.0)
        a += 180.0;
    return a;
}

void ReverseTraverse(TGeoObj &obj)
{
    std::reverse(obj.DimGeo.begin(), obj.DimGeo.end());
    const std::vector<TGeoPoint *> pts = obj.Records();
    const size_t n = pts.size();
    if (n > 0) {
        // The side data of each point now belong to the side arriving at it:
        // every point takes those of the next one, the last those of the old last.
        const std::vector<TGeoPoint> old = [&] {
            std::vector<TGeoPoint> v;
            for (TGeoPoint *p : pts)
                v.push_back(*p);
            return v;
        }();
        for (size_t i = 0; i < n; ++i) {
            const TGeoPoint &src = i + 1 < n ? old[i + 1] : old[0];
            TGeoPoint *p = pts[i];
            p->DirUgol = src.DirUgol;
            p->Line = src.Line;
            p->DX = -src.DX;
            p->DY = -src.DY;
            p->IsprDX = -src.IsprDX;
            p->IsprDY = -src.IsprDY;
            p->DeltaH = -src.DeltaH;
        }
    }
    for (TGeoPoint *p : pts) {
        if (p->DirUgol > 0.0)
            p->DirUgol = ReduceAngle(p->DirUgol + 180.0);
        if (p->Ugol > 0.0)
            p->Ugol = 360.0 - p->Ugol;
        if (p->IsprUgol > 0.0)
            p->IsprUgol = 360.0 - p->IsprUgol;
    }
    obj.BrowserRefresh();
}

namespace {

// The exchange sort of SortObjects over positions first..last of any list:
// `at(i)` is the object at position i, `swap(i, j)` exchanges two positions.
// Each object's points and length are counted once, before the sort.
template <class At, class Swap>
void ExchangeSort(int first, int last, const At &at, const Swap &swap)
{
    if (last <= first)
        return;
    struct Key {
        int Points;
        double Length;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
        const TGeoObj &o = at(i);
        keys.push_back({PointCount(o), o.CalcPerimetr()});
    }
    for (int i = first; i <= last; ++i)
        for (int j = i + 1; j <= last; ++j) {
            Key &a = keys[size_t(i - first)];
            Key &b = keys[size_t(j - first)];
            if (b.Points < a.Points || (b.Points == a.Points && b.Length < a.Length)) {
                swap(i, j);
                std::swap(a, b);
            }
        }
}

} // namespace

void SortObjects(std::vector<std::unique_ptr<TGeoObj>> &list, int first, int last)
{
    ExchangeSort(
        first, last, [&](int i) -> const TGeoObj & { return *list[size_t(i)]; },
        [&](int i, int j) { std::swap(list[size_t(i)], list[size_t(j)]); });
}

double NetworkGrid::ReadValue(const NetworkCell &c, int col) const
{
    const AngleForm form = CurrentAngleForm();
    return ReadAs(c, col >= AngleColumns ? uint8_t(1 + int(form)) : ReadAsNumber, form);
}

double NetworkGrid::ReadAs(const NetworkCell &c, uint8_t how, AngleForm form) const
{
    if (c.Read != how) {
        c.Value = how != ReadAsNumber ? StrToAngle(c.Text, form) : Num(c.Text);
        c.Read = how;
    }
    return c.Value;
}

void NetworkGrid::Clear(size_t col, bool texts)
{
    if (columns.size() <= col)
        columns.resize(col + 1);
    std::vector<NetworkCell> &cells = columns[col];
    if (cells.size() < size_t(rows))
        cells.resize(size_t(rows));
    for (size_t r = 0; r < size_t(rows); ++r) {
        if (texts)
            cells[r].Text.clear();
        cells[r].Read = 0;
    }
}

void NetworkGrid::Reset(const std::vector<std::string> &headers, int rowCount)
{
    Headers = headers;
    rows = std::max(rowCount, 0);
    for (size_t c = 0; c < Headers.size(); ++c)
        Clear(c, true);
}

int NetworkGrid::AddRow()
{
    const size_t r = size_t(rows++);
    for (size_t c = 0; c < Headers.size(); ++c) {
        if (columns.size() <= c)
            columns.resize(c + 1);
        std::vector<NetworkCell> &cells = columns[c];
        if (cells.size() <= r)
            cells.resize(r + 1);
        cells[r].Text.clear();
        cells[r].Read = 0;
    }
    return int(r);
}

void NetworkGrid::Reorder(const std::vector<int> &from)
{
    std::vector<NetworkCell> moved;
    for (size_t c = 0; c < Headers.size(); ++c) {
        std::vector<NetworkCell> &cells = columns[c];
        moved.clear();
        moved.reserve(cells.size());
        for (int r : from)
            moved.push_back(std::move(cells[size_t(r)]));
        for (size_t r = from.size(); r < cells.size(); ++r)
            moved.push_back(std::move(cells[r]));
        cells.swap(moved);
    }
}

void NetworkGrid::Truncate()
{
    Headers.resize(NetworkBaseColumns);
}

void NetworkGrid::AddColumn(const std::string &header)
{
    Headers.push_back(header);
    Clear(Headers.size() - 1, true);
}

void NetworkGrid::AddColumnToWrite(const std::string &header)
{
    Headers.push_back(header);
    Clear(Headers.size() - 1, false);
}

namespace {

std::vector<std::string> BaseHeaders(const char *size)
{
    return {"", "начало", "конец", size, "вес", "1/вес", "Среднее", "Прибл. 1"};
}

} // namespace

NetworkTable::NetworkTable()
{
    Alfa.Reset(BaseHeaders("точек"), 0);
    Alfa.AngleColumns = ncMean;
    X.Reset(BaseHeaders("длина"), 0);
    Y.Reset(BaseHeaders("длина"), 0);
    H.Reset(BaseHeaders("штативы"), 0);
}

int NetworkTable::JunctionId(const std::string &name)
{
    const auto [it, added] = NameIds.try_emplace(name, int(Names.size()));
    if (added)
        Names.push_back(name);
    return it->second;
}

namespace {

// The objects of the drawing, ordered by address for InDrawing.
std::vector<const TGeoObj *> ObjectsOfDrawing()
{
    std::vector<const TGeoObj *> v;
    v.reserve(Drawing().ObjList.size());
    for (const auto &o : Drawing().ObjList)
        v.push_back(o.get());
    std::sort(v.begin(), v.end(), std::less<>());
    return v;
}

bool InDrawing(const std::vector<const TGeoObj *> &objects, const TGeoObj *o)
{
    return std::binary_search(objects.begin(), objects.end(), o, std::less<>());
}

} // namespace

void NetworkTable::RequireObjects() const
{
    // The drawing may have changed while the window was open.
    const auto objects = ObjectsOfDrawing();
    for (size_t r = 0; r < Rows.size(); ++r)
        if (!InDrawing(objects, Rows[r].Obj) || Rows[r].Obj->Number != Rows[r].Number || !TwoPoints(*Rows[r].Obj))
            plat::ThrowListIndex((long long)r);
}

void NetworkTable::ReorderRows(const std::vector<int> &from)
{
    std::vector<NetworkRow> rows;
    rows.reserve(Rows.size());
    for (int r : from)
        rows.push_back(Rows[size_t(r)]);
    Rows.swap(rows);
    for (NetworkGrid *g : {&Alfa, &X, &Y, &H})
        if (g->RowCount() == int(from.size()))
            g->Reorder(from);
}

void NetworkTable::IndexRows()
{
    Group(ByEnd, Rows, Names.size(), true);
    Group(ByStart, Rows, Names.size(), false);
    Leader.assign(Names.size(), -1);
    for (size_t r = Rows.size(); r-- > 0;)
        Leader[size_t(Rows[r].End)] = int(r);
}

void NetworkTable::AddRows(TGeoObj &obj, int objIndex)
{
    obj.Alfak = 0.0;
    NetworkRow row;
    row.Obj = &obj;
    row.Number = obj.Number;
    row.Tie = IsTie(obj);
    row.Start = JunctionId(std::string(FirstName(obj)));
    row.End = JunctionId(std::string(LastName(obj)));
    const int n = PointCount(obj);
    const int r = Alfa.AddRow();
    Alfa.At(r, ncIndex) = std::to_string(objIndex) + (row.Tie ? "*" : "");
    Alfa.At(r, ncStart) = FirstRec(obj)->Nomer.utf8();
    Alfa.At(r, ncEnd) = LastRec(obj)->Nomer.utf8();
    Alfa.At(r, ncSize) = std::to_string(n);
    SetNumber(Alfa, r, ncWeight, 1.0 / n);
    Alfa.At(r, ncInverse) = std::to_string(n);
    if (row.Tie)
        // With Alfak 0 this is the traverse's final direction turned back.
        Alfa.At(r, ncFirst) = AngleText(ReduceAngle(Walk(obj, false) + 180.0));
    Rows.push_back(row);
    if (row.Tie)
        return;
    const int q = Alfa.AddRow();
    for (int c = 0; c < Alfa.ColCount(); ++c)
        Alfa.Cell(q, c) = Alfa.Cell(r, c);
    std::swap(row.Start, row.End);
    row.Reverse = true;
    Alfa.At(q, ncIndex) += "+";
    std::swap(Alfa.Cell(q, ncStart), Alfa.Cell(q, ncEnd));
    Rows.push_back(row);
}

TraverseSnapshot::TraverseSnapshot(const std::vector<TGeoObj *> &traverses)
{
    const DrawingState &d = Drawing();
    order.reserve(d.ObjList.size());
    for (const auto &o : d.ObjList)
        order.push_back(o.get());
    saved.reserve(traverses.size());
    size_t entries = 0;
    for (const TGeoObj *o : traverses)
        entries += o->DimGeo.size();
    records.reserve(entries);
    values.reserve(entries);
    for (TGeoObj *o : traverses) {
        saved.push_back({o, records.size(), o->DimGeo.size(), values.size(), o->Alfan, o->Alfak, o->Perimetr, o->Fb,
                         o->Fx, o->Fy, o->Fh, o->Stativ, o->Closed, o->Kind});
        for (const auto &p : o->DimGeo) {
            records.push_back(p.get());
            if (p)
                values.push_back(*p);
        }
    }
}

void TraverseSnapshot::Restore() const
{
    DrawingState &d = Drawing();
    // The objects in their old order, any new ones after them.
    std::unordered_map<const TGeoObj *, size_t> place;
    for (size_t i = 0; i < order.size(); ++i)
        place.emplace(order[i], i);
    std::stable_sort(d.ObjList.begin(), d.ObjList.end(), [&](const auto &a, const auto &b) {
        const auto pa = place.find(a.get()), pb = place.find(b.get());
        const size_t ia = pa == place.end() ? order.size() : pa->second;
        const size_t ib = pb == place.end() ? order.size() : pb->second;
        return ia < ib;
    });
    for (const Saved &s : saved) {
        if (!d.Contains(s.Obj))
            continue;
        TGeoObj &o = *s.Obj;
        o.BrowserEditorOff();
        // The same records in their old places, with their old values.
        std::unordered_map<const TGeoPoint *, std::unique_ptr<TGeoPoint>> kept;
        for (auto &p : o.DimGeo)
            if (p)
                kept.emplace(p.get(), std::move(p));
        o.DimGeo.clear();
        size_t v = s.Values;
        for (size_t i = s.Records; i < s.Records + s.Count; ++i) {
            TGeoPoint *r = records[i];
            std::unique_ptr<TGeoPoint> p;
            if (r) {
                const auto it = kept.find(r);
                p = it != kept.end() ? std::move(it->second) : std::make_unique<TGeoPoint>();
                *p = values[v++];
            }
            o.DimGeo.push_back(std::move(p));
        }
        o.Alfan = s.Alfan;
        o.Alfak = s.Alfak;
        o.Perimetr = s.Perimetr;
        o.Fb = s.Fb;
        o.Fx = s.Fx;
        o.Fy = s.Fy;
        o.Fh = s.Fh;
        o.Stativ = s.Stativ;
        o.Closed = s.Closed;
        o.Kind = s.Kind;
        o.BrowserRefresh(true);
    }
    d.view().InvalidatePoint(nullptr);
}

std::vector<TGeoObj *> DrawingTraverses()
{
    std::vector<TGeoObj *> v;
    for (const auto &o : Drawing().ObjList)
        if (IsTraverse(*o))
            v.push_back(o.get());
    return v;
}

std::vector<TGeoObj *> NetworkTable::RowObjects() const
{
    std::vector<TGeoObj *> v;
    const auto objects = ObjectsOfDrawing();
    for (const NetworkRow &r : Rows)
        if (!r.Reverse && InDrawing(objects, r.Obj))
            v.push_back(r.Obj);
    return v;
}

void NetworkTable::Reset(const std::function<bool(std::vector<MissingAngle> &)> &ask)
{
    if (TieMode)
        throw plat::GeoError(LeaveTieModeText);
    const TraverseSnapshot before(DrawingTraverses());
    try {
        Rebuild(ask);
    } catch (...) {
        before.Restore();
        Ready = false;
        throw;
    }
}

// Where "Сброс" put the traverses: the tie traverses at the head of ObjList,
// then level by level those that start where a placed one ends.
struct NetworkTable::Placement {
    int Ties = 0;    // tie traverses at the head
    int Placed = 0;  // traverses placed, from the head
    int Deepest = 0; // the deepest level reached
    int Names = 0;   // the distinct names of the traverses' ends
    // By position in ObjList: the position of the traverse each one follows
    // (-1: none), and the ids of the names of its first and last point (-1:
    // not a traverse).
    std::vector<int> Pred, First, Last;
};

namespace {

// Values grouped by a small id, each group in the order they were added:
// the values of id g are Values[Start[g]] up to Values[Start[g + 1]].
struct IdGroups {
    std::vector<int> Start, Values;

    // From (id, value) pairs, ids below `ids`.
    IdGroups(size_t ids, const std::vector<std::pair<int, int>> &pairs) : Start(ids + 1, 0), Values(pairs.size())
    {
        for (const auto &pr : pairs)
            ++Start[size_t(pr.first) + 1];
        for (size_t g = 0; g < ids; ++g)
            Start[g + 1] += Start[g];
        std::vector<int> next(Start.begin(), Start.end() - 1);
        for (const auto &pr : pairs)
            Values[size_t(next[size_t(pr.first)]++)] = pr.second;
    }
    const int *begin(int id) const { return Values.data() + Start[size_t(id)]; }
    const int *end(int id) const { return Values.data() + Start[size_t(id) + 1]; }
};

} // namespace

void NetworkTable::Rebuild(const std::function<bool(std::vector<MissingAngle> &)> &ask)
{
    ClearTable();
    DrawingState &d = Drawing();
    for (auto &o : d.ObjList)
        if (IsTraverse(*o))
            o->BrowserEditorOff();
    const Placement placement = PlaceTraverses();
    DropLoneEndAngles(placement);
    HangTraverses(placement);
    StoreMissingAngles(ask);
    for (auto &o : d.ObjList)
        if (IsTraverse(*o))
            o->BrowserRefresh(true);
    d.view().InvalidatePoint(nullptr);
    MakeRows();
}

void NetworkTable::ClearTable()
{
    Ready = false;
    Computed = false;
    Rows.clear();
    Names.clear();
    NameIds.clear();
    Missing.clear();
    for (NetworkGrid *g : {&Alfa, &X, &Y, &H})
        g->Reset(std::vector<std::string>(g->Headers.begin(), g->Headers.begin() + NetworkBaseColumns), 0);
}

NetworkTable::Placement NetworkTable::PlaceTraverses()
{
    // Order: the tie traverses at the head, then level by level every
    // traverse that starts where a placed one ends, turned round when it ends
    // there instead, those of one placed traverse in list order and then
    // sorted. The level stands in Alfak meanwhile.
    auto &list = Drawing().ObjList;
    for (auto &o : list)
        if (IsTraverse(*o))
            o->Alfak = 0.0;
    Placement pl;
    pl.Ties = int(std::stable_partition(list.begin(), list.end(),
                                        [](const auto &o) { return IsTraverse(*o) && IsTie(*o); }) -
                  list.begin());
    for (int i = 0; i < pl.Ties; ++i)
        list[size_t(i)]->Alfak = 1.0;
    SortObjects(list, 0, pl.Ties - 1);

    // Every end name an id, and every traverse the ids of its ends, by its
    // position in the list as it stands. The names of a traverse change
    // only when it is turned round, and its ids with them.
    const size_t count = list.size();
    std::vector<int> first(count, -1), last(count, -1);
    std::unordered_map<std::string_view, int> ids;
    auto id = [&ids](std::string_view name) {
        const int next = int(ids.size());
        return ids.try_emplace(name, next).first->second;
    };
    for (size_t j = 0; j < count; ++j)
        if (IsTraverse(*list[j])) {
            first[j] = id(FirstName(*list[j]));
            last[j] = id(LastName(*list[j]));
        }

    // The new order as positions in the list, which takes it at the end; the
    // traverses after the ties by the ids of their ends, in list order. A
    // waiting traverse is found under both of its names.
    std::vector<size_t> order(size_t(pl.Ties));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    enum : uint8_t { Other, Waiting, Taken };
    std::vector<uint8_t> state(count, Other);
    std::vector<std::pair<int, int>> ends;
    for (size_t j = size_t(pl.Ties); j < count; ++j) {
        if (first[j] < 0)
            continue;
        state[j] = Waiting;
        ends.push_back({first[j], int(j)});
        if (last[j] != first[j])
            ends.push_back({last[j], int(j)});
    }
    const IdGroups byEnd(ids.size(), ends);
    std::vector<char> taken(ids.size(), 0); // every traverse with an end of this name is placed
    std::vector<int> pred(count, -1);       // by position in the list as it stands
    auto at = [&](int i) -> const TGeoObj & { return *list[order[size_t(i)]]; };
    auto swap = [&](int i, int j) { std::swap(order[size_t(i)], order[size_t(j)]); };

    pl.Placed = pl.Ties;
    pl.Deepest = pl.Ties > 0 ? 1 : 0;
    for (int begin = 0, end = pl.Ties, level = 1; begin < end; begin = end, end = pl.Placed, ++level) {
        for (int p = begin; p < end; ++p) {
            const size_t P = order[size_t(p)];
            const int name = last[P];
            if (taken[size_t(name)])
                continue;
            taken[size_t(name)] = 1;
            const int group = pl.Placed;
            for (const int *j = byEnd.begin(name); j != byEnd.end(name); ++j) {
                const size_t J = size_t(*j);
                if (state[J] != Waiting)
                    continue;
                TGeoObj *N = list[J].get();
                if (last[J] == name) {
                    ReverseTraverse(*N);
                    std::swap(first[J], last[J]);
                }
                N->Alfak = level + 1;
                pl.Deepest = level + 1;
                pred[J] = int(P);
                state[J] = Taken;
                order.push_back(J);
                ++pl.Placed;
            }
            ExchangeSort(group, pl.Placed - 1, at, swap);
        }
    }

    // The placed ones in their order, the others after them as they stood.
    for (size_t j = size_t(pl.Ties); j < count; ++j)
        if (state[j] != Taken)
            order.push_back(j);
    std::vector<int> moved(count); // where each position goes
    for (size_t k = 0; k < count; ++k)
        moved[order[k]] = int(k);
    pl.Names = int(ids.size());
    pl.Pred.resize(count);
    pl.First.resize(count);
    pl.Last.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const size_t j = order[k];
        pl.Pred[k] = pred[j] < 0 ? -1 : moved[size_t(pred[j])];
        pl.First[k] = first[j];
        pl.Last[k] = last[j];
    }
    std::vector<std::unique_ptr<TGeoObj>> placed;
    placed.reserve(count);
    for (size_t j : order)
        placed.push_back(std::move(list[j]));
    list = std::move(placed);
    return pl;
}

void NetworkTable::DropLoneEndAngles(const Placement &pl)
{
    // An angle at the end of a traverse short of the deepest level is kept
    // only where it ends at a junction of a traverse placed before it.
    if (pl.Deepest <= 1)
        return;
    const auto &list = Drawing().ObjList;
    std::vector<char> before(size_t(pl.Names), 0); // the end names of the traverses before
    for (int k = 0; k < pl.Placed; ++k) {
        TGeoObj &o = *list[size_t(k)];
        const size_t first = size_t(pl.First[size_t(k)]), last = size_t(pl.Last[size_t(k)]);
        if (int(o.Alfak) < pl.Deepest && !(LastRec(o)->Ugol <= 0.0) && !before[last])
            LastRec(o)->Ugol = 0.0;
        before[first] = 1;
        before[last] = 1;
    }
}

void NetworkTable::HangTraverses(const Placement &pl)
{
    // Approximate coordinates: each traverse hanging from the end of its
    // predecessor; Alfak carries the direction on from its end. Angles
    // missing at the junctions are noted for the user.
    const auto &list = Drawing().ObjList;
    auto hang = [](TGeoObj &n, const TGeoObj *p) {
        LastRec(n)->Line = 0.0;
        if (p) {
            n.Alfan = p->Alfak;
            FirstRec(n)->X = LastRec(*p)->X;
            FirstRec(n)->Y = LastRec(*p)->Y;
        }
        SolveHangingTraverse(n);
        TGeoPoint *e = LastRec(n);
        if (e->Ugol == 0.0)
            e->DirUgol = ReduceAngle(e->DirUgol + 180.0);
        n.Alfak = e->DirUgol;
        if (p)
            n.Alfan = 0.0;
    };
    auto missing = [this](const std::string &text, const TGeoObj &o, const TGeoPoint *p) {
        Missing.push_back({text, o.Number, RecordIndex(o, p), {}});
    };
    for (int k = 0; k < pl.Ties; ++k) {
        TGeoObj &t = *list[size_t(k)];
        if (FirstRec(t)->Ugol == 0.0) {
            const std::string a = FirstRec(t)->Nomer.utf8(), b = LastRec(t)->Nomer.utf8();
            missing(a + " - " + b + " Точка " + a, t, FirstRec(t));
        }
        hang(t, nullptr);
    }
    // The ends without an angle of the traverses after the ties, by the ids
    // of their names, in list order (of each traverse its last end, 2 j,
    // before its first, 2 j + 1). Hanging a traverse changes no name and no
    // other traverse, so every traverse after the one just hung still stands
    // as the index found it.
    std::optional<IdGroups> openEnds;
    auto indexOpenEnds = [&] {
        std::vector<std::pair<int, int>> ends;
        for (size_t j = size_t(pl.Ties); j < list.size(); ++j) {
            if (pl.First[j] < 0)
                continue;
            const TGeoObj &u = *list[j];
            if (LastRec(u)->Ugol == 0.0)
                ends.push_back({pl.Last[j], int(2 * j)});
            if (FirstRec(u)->Ugol == 0.0)
                ends.push_back({pl.First[j], int(2 * j + 1)});
        }
        openEnds.emplace(size_t(pl.Names), ends);
    };
    for (int k = pl.Ties; k < pl.Placed; ++k) {
        TGeoObj &n = *list[size_t(k)];
        const int pred = pl.Pred[size_t(k)];
        hang(n, pred < 0 ? nullptr : list[size_t(pred)].get());
        if (LastRec(n)->Ugol != 0.0)
            continue;
        if (!openEnds)
            indexOpenEnds();
        const int end = pl.Last[size_t(k)];
        const int *e = std::upper_bound(openEnds->begin(end), openEnds->end(end), 2 * k + 1);
        if (e == openEnds->end(end))
            continue;
        const std::string nFirst = FirstRec(n)->Nomer.utf8();
        for (; e != openEnds->end(end); ++e) {
            TGeoObj &u = *list[size_t(*e / 2)];
            const std::string uFirst = FirstRec(u)->Nomer.utf8(), uLast = LastRec(u)->Nomer.utf8();
            if (*e % 2 == 0)
                missing(uFirst + " - " + uLast + " - " + nFirst + " Точка " + uLast, u, LastRec(u));
            else
                missing(nFirst + " - " + uFirst + " - " + uLast + " Точка " + uFirst, u, FirstRec(u));
        }
    }
}

void NetworkTable::StoreMissingAngles(const std::function<bool(std::vector<MissingAngle> &)> &ask)
{
    // The angles typed for the missing ones (true from `ask`: OK).
    if (Missing.empty() || !ask || !ask(Missing))
        return;
    const auto &list = Drawing().ObjList;
    for (const MissingAngle &m : Missing) {
        if (m.Angle.empty())
            continue;
        for (const auto &o : list)
            if (o->Number == m.Number) {
                if (TGeoPoint *p = o->Point(m.Index))
                    p->Ugol = StrToAngle(m.Angle);
                break;
            }
    }
}

void NetworkTable::MakeRows()
{
    // The rows in ObjList order; the commands may run from here on, even
    // when the checks below stop "Сброс".
    const auto &list = Drawing().ObjList;
    for (size_t k = 0; k < list.size(); ++k)
        if (IsTraverse(*list[k]))
            AddRows(*list[k], int(k));
    Ready = true;
    try {
        if (Rows.size() < 3)
            throw plat::GeoError(TooFewObjectsText);
        BuildChains();
        bool allValued = true;
        for (int r = 0; r < Alfa.RowCount(); ++r)
            allValued = allValued && !Alfa.Empty(r, ncFirst);
        if (allValued && Rows.size() != 3)
            throw plat::GeoError(TieModeHintText());
    } catch (...) {
        // The other grids always follow the rows, so that no command reads beyond them.
        BuildXYH();
        throw;
    }
    BuildXYH();
}

void NetworkTable::BuildXYH()
{
    const int rows = int(Rows.size());
    X.Reset(X.Headers, rows);
    Y.Reset(Y.Headers, rows);
    H.Reset(H.Headers, rows);
    AllStativ = true;
    for (int r = 0; r < rows; ++r) {
        const TGeoObj &o = *Rows[size_t(r)].Obj;
        for (NetworkGrid *g : {&X, &Y, &H})
            for (int c = ncIndex; c <= ncEnd; ++c)
                g->At(r, c) = std::as_const(Alfa).At(r, c);
        const double len = o.CalcPerimetr();
        for (NetworkGrid *g : {&X, &Y}) {
            SetNumber(*g, r, ncSize, len);
            SetNumber(*g, r, ncWeight, plat::CheckedDiv(1000.0, len));
        }
        H.At(r, ncSize) = std::to_string(o.Stativ);
        if (o.Stativ == 0)
            AllStativ = false;
    }
}

void NetworkTable::BuildChains()
{
    const int rows = int(Rows.size());
    const int last = Alfa.ColCount() - 1;

    // Inverse weights accumulated along the chains: a row that starts where
    // an earlier row ends adds its points to that row's count. Of all such
    // earlier rows before the last row without a direction, the latest counts.
    IndexRows();
    {
        int lastEmpty = -1;
        for (int s = 0; s < rows; ++s) {
            if (Alfa.Empty(s, last))
                lastEmpty = s;
            if (lastEmpty < 0)
                continue;
            const auto &ends = ByEnd[size_t(Rows[size_t(s)].Start)];
            auto it = std::lower_bound(ends.begin(), ends.end(), lastEmpty);
            if (it == ends.begin())
                continue;
            const int q = *(it - 1);
            SetNumber(Alfa, s, ncInverse, Alfa.Value(q, ncInverse) + PointCount(*Rows[size_t(s)].Obj) - 1);
        }
    }

    PropagateDirections();

    // One leading row a junction: every tie row ending there, else the row
    // with the smallest inverse weight (the first of equal ones).
    for (const auto &group : ByEnd) {
        if (group.empty())
            continue;
        const bool tie = std::any_of(group.begin(), group.end(), [&](int r) { return Rows[size_t(r)].Tie; });
        int keep = group.front();
        for (int r : group)
            if (Alfa.Value(r, ncInverse) < Alfa.Value(keep, ncInverse))
                keep = r;
        for (int r : group)
            if (tie ? !Rows[size_t(r)].Tie : r != keep)
                Alfa.At(r, last).clear();
    }

    // The leading rows move up, each exchanged with every earlier row
    // without a direction: the exchanges are made on the row numbers, and
    // the rows moved once.
    {
        std::vector<int> from(static_cast<size_t>(rows));
        std::vector<char> empty(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            from[size_t(r)] = r;
            empty[size_t(r)] = Alfa.Empty(r, last);
        }
        bool moved = false;
        for (int i = 0; i < rows; ++i) {
            if (empty[size_t(from[size_t(i)])])
                continue;
            for (int j = 0; j < i; ++j)
                if (empty[size_t(from[size_t(j)])]) {
                    std::swap(from[size_t(i)], from[size_t(j)]);
                    moved = true;
                }
        }
        if (moved)
            ReorderRows(from);
    }
    IndexRows();

    NormaliseWeights(Alfa);
}

void NetworkTable::NormaliseWeights(NetworkGrid &g)
{
    for (const auto &group : ByEnd) {
        if (group.empty() || Alfa.Empty(group.front(), ncFirst))
            continue;
        double w = 0.0;
        for (int r : group)
            w += g.Value(r, ncWeight);
        for (int r : group)
            SetNumber(g, r, ncInverse, plat::CheckedDiv(g.Value(r, ncWeight), w));
    }
}

void NetworkTable::PropagateDirections()
{
    const int rows = int(Rows.size());
    const int last = Alfa.ColCount() - 1;
    const AngleForm form = CurrentAngleForm();
    for (int p = 0; p < rows; ++p) {
        if (Alfa.Empty(p, last))
            throw plat::GeoError(NoTieDirectionsText);
        const NetworkRow &from = Rows[size_t(p)];
        const double carried = Alfa.Value(p, Alfa.Empty(p, ncMean) ? last : ncMean, form);
        for (int q : ByStart[size_t(from.End)]) {
            if (q <= p || !Alfa.Empty(q, last))
                continue;
            const NetworkRow &to = Rows[size_t(q)];
            TGeoObj &o = *to.Obj;
            o.Alfan = carried;
            double a = walks ? walks->Walk(q, carried, to.Reverse) : Walk(o, to.Reverse);
            if (!to.Reverse && (walks ? walks->EndAngle[size_t(p)] : EndHasAngle(*from.Obj)))
                a += 180.0;
            // Half a turn for the row walking back the very traverse the
            // direction came along. Another traverse between the same two
            // junctions keeps the direction as carried, though its names read
            // the same way round: its value then stands half a turn from the
            // others of its junction, and the junction's mean folds it back
            // (HalfTurnFold), so the means come out the same.
            if (to.Start == from.End && to.End == from.Start && to.Obj == from.Obj)
                a += 180.0;
            if (!(walks ? walks->EndAngle[size_t(q)] : EndHasAngle(o)))
                a += 180.0;
            SetAngle(Alfa, q, last, ReduceAngle(a), form);
            o.Alfan = 0.0;
        }
    }
}

NetworkTable::Walks::Walks(const std::vector<NetworkRow> &rows)
{
    Right = Params().RightAngles;
    Start.reserve(rows.size() + 1);
    EndAngle.reserve(rows.size());
    for (const NetworkRow &r : rows) {
        Start.push_back(Turns.size());
        for (const auto &p : r.Obj->DimGeo)
            if (p)
                Turns.push_back(180.0 - p->Ugol);
        EndAngle.push_back(EndHasAngle(*r.Obj));
    }
    Start.push_back(Turns.size());
}

double NetworkTable::Walks::Walk(int row, double alfan, bool backwards) const
{
    // As Walk() does it: each angle's 180 - Ugol added, or Ugol - 180 (its
    // exact negative) when the angles count the other way.
    double a = alfan;
    const double *t = Turns.data() + Start[size_t(row)], *const end = Turns.data() + Start[size_t(row) + 1];
    if (Right != backwards)
        for (; t != end; ++t)
            a += *t;
    else
        for (; t != end; ++t)
            a -= *t;
    return ReduceAngle(a);
}

bool NetworkTable::AnglesConverged()
{
    bool settled = true;
    const int last = Alfa.ColCount() - 1;
    const AngleForm form = CurrentAngleForm();
    for (const auto &group : ByEnd) {
        if (group.empty() || Alfa.Empty(group.front(), ncFirst))
            continue;
        const int p = group.front();
        const double v = Alfa.Value(p, ncFirst, form);
        // Differences through the shorter way round, folded by half turns.
        double s = 0.0;
        for (int r : group)
            if (r != p && !Alfa.Empty(r, last))
                s += Alfa.Value(r, ncInverse, form) * HalfTurnFold(Alfa.Value(r, last, form) - v);
        const double m = ReduceAngle(v + s);
        if (Alfa.Empty(p, ncMean) || std::abs(FoldAngle(Alfa.Value(p, ncMean, form) - m)) > SettledAngle)
            settled = false;
        SetAngle(Alfa, p, ncMean, m, form);
    }
    return settled;
}

double NetworkTable::Mean(const NetworkGrid &g, int row) const
{
    return g.Value(row, ncMean);
}

bool NetworkTable::JunctionStart(const NetworkRow &row, double &x, double &y, double &h) const
{
    const int from = Leader[size_t(row.Start)];
    if (row.Tie || from < 0)
        return false;
    const bool means = !X.Empty(from, ncMean);
    x = means ? X.Value(from, ncMean) : X.NewestValue(from);
    y = means ? Y.Value(from, ncMean) : Y.NewestValue(from);
    h = double(float(means ? H.Value(from, ncMean) : H.NewestValue(from)));
    return true;
}

void NetworkTable::LoadNodeDirections(TGeoObj &obj, int q)
{
    const NetworkRow &row = Rows[size_t(q)];
    // Several tie rows may end at one junction: the mean stands on the first.
    obj.Alfak = Mean(Alfa, Leader[size_t(row.End)]);
    double x, y, h;
    if (!JunctionStart(row, x, y, h))
        return;
    int r = Leader[size_t(row.Start)];
    int s = Leader[size_t(row.End)];
    if (row.Reverse)
        std::swap(r, s);
    obj.Alfan = Mean(Alfa, r);
    obj.Alfak = Mean(Alfa, s);
    if (EndHasAngle(*Rows[size_t(r)].Obj))
        obj.Alfan += 180.0;
    if (EndHasAngle(*Rows[size_t(s)].Obj))
        obj.Alfak += 180.0;
    obj.Alfan = ReduceAngle(obj.Alfan);
    obj.Alfak = ReduceAngle(obj.Alfak);
    TGeoPoint *start = row.Reverse ? LastRec(obj) : FirstRec(obj);
    start->X = x;
    start->Y = y;
    start->Otmetka = float(h);
}

void NetworkTable::LoadNodeCoordinates(TGeoObj &obj, int q)
{
    const NetworkRow &row = Rows[size_t(q)];
    const int s = Leader[size_t(row.End)];
    TGeoPoint *end = row.Reverse ? FirstRec(obj) : LastRec(obj);
    end->X = X.Value(s, ncMean);
    end->Y = Y.Value(s, ncMean);
    end->Otmetka = float(H.Value(s, ncMean));
}

void NetworkTable::SolveTraversesXYH()
{
    const int last = X.ColCount() - 1;
    const bool reuse = reuseLaidOut && laidOut.size() == Rows.size();
    if (!reuse)
        laidOut.clear();
    // A traverse's two rows, each starting at a junction with a leading row,
    // lay it out between the same two junction directions (the reverse row
    // swaps its ends twice): the same sums, and the same state of the
    // traverse afterwards. The second takes the first one's sums.
    std::unordered_map<const TGeoObj *, size_t> laidBetweenJunctions;
    for (int p = 0; p < int(Rows.size()); ++p) {
        const NetworkRow &row = Rows[size_t(p)];
        double x, y, h;
        Sums sums;
        if (reuse) {
            // The traverse stands as its last layout left it (the same for
            // every approximation); only the start junction's mean moved.
            sums = laidOut[size_t(p)].Sum;
            if (!JunctionStart(row, x, y, h)) {
                x = laidOut[size_t(p)].X;
                y = laidOut[size_t(p)].Y;
                h = laidOut[size_t(p)].H;
            }
        } else if (const auto twin = laidBetweenJunctions.find(row.Obj);
                   twin != laidBetweenJunctions.end() && JunctionStart(row, x, y, h)) {
            sums = laidOut[twin->second].Sum;
            laidOut.push_back({sums, x, y, h});
        } else {
            TGeoObj &o = *row.Obj;
            if (JunctionStart(row, x, y, h))
                laidBetweenJunctions.emplace(row.Obj, laidOut.size());
            SavedEnds saved(o);
            LoadNodeDirections(o, p);
            LayOutBetweenJunctions(o);
            const TGeoPoint *start = row.Reverse ? LastRec(o) : FirstRec(o);
            x = start->X;
            y = start->Y;
            h = double(start->Otmetka);
            sums = {o.Fx, o.Fy, o.Fh};
            laidOut.push_back({sums, x, y, h});
        }
        if (row.Reverse) {
            SetNumber(X, p, last, x - sums.Fx);
            SetNumber(Y, p, last, y - sums.Fy);
            SetNumber(H, p, last, h - sums.Fh);
        } else {
            SetNumber(X, p, last, x + sums.Fx);
            SetNumber(Y, p, last, y + sums.Fy);
            SetNumber(H, p, last, h + sums.Fh);
        }
    }
}

void NetworkTable::WeightsXYH()
{
    SolveTraversesXYH();
    const int rows = int(Rows.size());
    for (int r = 0; r < rows; ++r)
        if (Alfa.Newest(r).empty())
            for (NetworkGrid *g : {&X, &Y, &H})
                g->At(r, g->ColCount() - 1).clear();
    NormaliseWeights(X);
    NormaliseWeights(Y);
    // Heights weigh 1 / set-ups, or 1 / length for every traverse when one
    // has no set-ups, normalised over the rows of each junction as X and Y
    // are: the fewer set-ups, the heavier, and the weights of a junction sum
    // to 1. (Shares of the set-ups of the whole network would weigh the longer
    // traverses more and leave a junction's mean short of its rows.)
    bool lengths = false;
    for (int r = 0; r < rows; ++r)
        if (!(H.Value(r, ncSize) > 0.0))
            lengths = true;
    for (int r = 0; r < rows; ++r) {
        if (lengths)
            H.Cell(r, ncSize) = X.Cell(r, ncSize);
        SetNumber(H, r, ncWeight, plat::CheckedDiv(1.0, H.Value(r, ncSize)));
    }
    NormaliseWeights(H);
    AllStativ = !lengths;
}

void NetworkTable::NodeMeansXYH()
{
    for (const auto &group : ByEnd) {
        if (group.empty() || Alfa.Empty(group.front(), ncFirst))
            continue;
        const int p = group.front();
        for (NetworkGrid *g : {&X, &Y, &H}) {
            const double v = g->Value(p, ncFirst);
            double m = v;
            for (int s : group)
                if (s != p && !g->Newest(s).empty())
                    m += g->Value(s, ncInverse) * (g->NewestValue(s) - v);
            SetNumber(*g, p, ncMean, m);
        }
    }
}

void NetworkTable::Calculate()
{
    if (TieMode)
        throw plat::GeoError(LeaveTieModeText);
    if (!Ready)
        return;
    RequireObjects();
    Computed = false;
    const TraverseSnapshot before(RowObjects());
    try {
        Approximate();
    } catch (...) {
        before.Restore();
        throw;
    }
    Computed = true;
}

void NetworkTable::Approximate()
{
    for (NetworkGrid *g : {&Alfa, &X, &Y, &H})
        g->Truncate();
    IndexRows();
    // Every run carries the final directions of the traverses (Alfak 0),
    // from the junction means in column 6: "Сброс" leaves them empty, a run
    // leaves its last means there. So a second run without "Сброс" goes on
    // from where the first one ended (it settles sooner, and the junctions
    // may move by a centimetre or two), and only "Сброс" repeats the first.
    for (const NetworkRow &r : Rows)
        r.Obj->Alfak = 0.0;
    // The angles stay as they are while the directions are carried.
    const Walks kept(Rows);
    struct Use {
        const Walks *&in;
        Use(const Walks *&at, const Walks &w) : in(at) { in = &w; }
        ~Use() { in = nullptr; }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
    } use(walks, kept);
    // A new approximation starts as a copy of the one before it, in the
    // rows that have a first one.
    auto carry = [](NetworkGrid &g, int row) {
        const int last = g.ColCount() - 1;
        if (!g.Empty(row, ncFirst))
            g.Cell(row, last) = g.Cell(row, last - 1);
    };
    auto header = [](const NetworkGrid &g) { return "Прибл. " + std::to_string(g.ColCount() + 1 - ncFirst); };
    for (int i = 1;;) {
        Alfa.AddColumn(header(Alfa));
        for (int r = 0; r < Alfa.RowCount(); ++r)
            carry(Alfa, r);
        PropagateDirections();
        if (Limit <= ++i) {
            if (Notice)
                Notice(LimitReachedText);
            // The means of the last approximation, for the coordinates.
            AnglesConverged();
            break;
        }
        if (AnglesConverged())
            break;
    }
    WeightsXYH();
    // The directions stand from here on: the traverses keep the layouts
    // the first approximation of the coordinates gave them.
    struct Reuse {
        bool &on;
        explicit Reuse(bool &flag) : on(flag) { on = true; }
        ~Reuse() { on = false; }
        Reuse(const Reuse &) = delete;
        Reuse &operator=(const Reuse &) = delete;
    } reuse(reuseLaidOut);
    while (X.ColCount() < Alfa.ColCount()) {
        // Every row of X, Y and H gets a new value, so the copy is made
        // only where one could not be worked out (SetNumber marks the cells
        // it writes as read).
        for (NetworkGrid *g : {&X, &Y, &H})
            g->AddColumnToWrite(header(*g));
        try {
            SolveTraversesXYH();
        } catch (...) {
            for (NetworkGrid *g : {&X, &Y, &H})
                for (int r = 0; r < g->RowCount(); ++r) {
                    NetworkCell &c = g->Cell(r, g->ColCount() - 1);
                    if (c.Read == 0) {
                        c.Text.clear();
                        carry(*g, r);
                    }
                }
            throw;
        }
        NodeMeansXYH();
    }
}

void NetworkTable::Adjust()
{
    if (TieMode)
        throw plat::GeoError(LeaveTieModeText);
    if (!Computed)
        return;
    RequireObjects();
    const TraverseSnapshot before(RowObjects());
    try {
        AdjustRows();
    } catch (...) {
        before.Restore();
        throw;
    }
}

void NetworkTable::AdjustRows()
{
    IndexRows();
    for (const NetworkRow &r : Rows)
        r.Obj->BrowserEditorOff();
    Alfa.AddColumn("D alfa");
    X.AddColumn("dX");
    Y.AddColumn("dY");
    H.AddColumn("dH");
    const int last = Alfa.ColCount() - 1;
    for (int q = 0; q < int(Rows.size()); ++q) {
        const NetworkRow &row = Rows[size_t(q)];
        if (row.Reverse)
            continue;
        TGeoObj &o = *row.Obj;
        LoadNodeDirections(o, q);
        LoadNodeCoordinates(o, q);
        o.Kind = okHod;
        LayOutBetweenJunctions(o);
        Alfa.At(q, last) = AngleText(o.Fb);
        OpenTraverseMisclosures(o);
        X.At(q, last) = plat::FormatFixed(o.Fx, 4);
        Y.At(q, last) = plat::FormatFixed(o.Fy, 4);
        H.At(q, last) = plat::FormatFixed(o.Fh, 4);
        DistributeClosures(o);
    }
    DrawingState &d = Drawing();
    // The point tables show the adjusted points and the misclosures.
    for (const auto &o : d.ObjList)
        if (o->State != stPassive)
            o->BrowserRefresh(true);
    d.view().InvalidatePoint(nullptr);
}

void NetworkTable::EnterTieMode()
{
    if (Rows.size() < 3)
        throw plat::GeoError(TooFewObjectsText);
    RequireObjects();
    TieMode = true;
    for (const NetworkRow &r : Rows)
        r.Obj->Fx = 0.0;
}

void NetworkTable::ToggleMark(int row)
{
    if (!TieMode || row < 0 || row >= int(Rows.size()))
        return;
    RequireObjects();
    TGeoObj &o = *Rows[size_t(row)].Obj;
    o.Fx = o.Fx == 1.0 ? 0.0 : 1.0;
}

bool NetworkTable::Marked(int row) const
{
    if (row < 0 || row >= int(Rows.size()))
        return false;
    const NetworkRow &r = Rows[size_t(row)];
    return Drawing().Contains(r.Obj) && r.Obj->Number == r.Number && r.Obj->Fx == 1.0;
}

void NetworkTable::LeaveTieMode()
{
    TieMode = false;
    RequireObjects();
    for (const NetworkRow &r : Rows)
        if (r.Obj->Fx != 1.0)
            r.Obj->Alfan = 0.0;
}
