#include "undo.h"

#include "geo_object.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using TopView = DrawingState::UndoTopView;

// A record seen as words of 8 bytes: X, Y, and DeltaH with Otmetka fill one
// word each.
constexpr size_t kWords = sizeof(TGeoPoint) / 8;
constexpr size_t kXWord = offsetof(TGeoPoint, X) / 8;
constexpr size_t kYWord = offsetof(TGeoPoint, Y) / 8;
constexpr size_t kHeightsWord = offsetof(TGeoPoint, DeltaH) / 8;
static_assert(sizeof(TGeoPoint) % 8 == 0 && offsetof(TGeoPoint, X) % 8 == 0 && offsetof(TGeoPoint, Y) % 8 == 0 &&
              offsetof(TGeoPoint, DeltaH) % 8 == 0 && offsetof(TGeoPoint, Otmetka) == offsetof(TGeoPoint, DeltaH) + 4);

uint64_t Word(const TGeoPoint &p, size_t i)
{
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char *>(&p) + 8 * i, sizeof w);
    return w;
}

// The bits set anywhere in the record outside X, Y, DeltaH and Otmetka.
uint64_t OtherBits(const TGeoPoint &p)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < kWords; ++i)
        if (i != kXWord && i != kYWord && i != kHeightsWord)
            bits |= Word(p, i);
    return bits;
}

void Resize(TopView &top, size_t n)
{
    top.records.resize(n);
    top.coordinatesOnly.resize(n);
    top.coordinates.resize(n);
}

// Makes `record` the snapshot's record at `pos`.
void Put(TopView &top, size_t pos, const TGeoPoint *record)
{
    top.records[pos] = record;
    top.coordinatesOnly[pos] = OtherBits(*record) == 0;
    if (top.coordinatesOnly[pos])
        top.coordinates[pos] = {Word(*record, kXWord), Word(*record, kYWord), Word(*record, kHeightsWord)};
}

void Push(TopView &top, const TGeoPoint *record)
{
    Resize(top, top.records.size() + 1);
    Put(top, top.records.size() - 1, record);
}

// Whether the record equals the snapshot's one at `pos` byte for byte. A
// record holding coordinates only is compared with the words kept for it, so
// that the walk over a large object reads the snapshot's records only where
// they hold more.
bool SameAs(const TGeoPoint &p, const TopView &top, size_t pos)
{
    if (!top.coordinatesOnly[pos])
        return std::memcmp(&p, top.records[pos], sizeof(TGeoPoint)) == 0;
    const std::array<uint64_t, 3> &c = top.coordinates[pos];
    return (OtherBits(p) | (Word(p, kXWord) ^ c[0]) | (Word(p, kYWord) ^ c[1]) | (Word(p, kHeightsWord) ^ c[2])) == 0;
}

// Whether the levels and the view are still those SaveUndo or RestoreUndo left
// for this very UndoObj.
bool LevelsIntact(const DrawingState &d)
{
    const TGeoObj &undo = *d.UndoObj;
    const DrawingState::UndoTopView &top = d.UndoTop;
    return top.of == &undo && top.count == undo.Count() && top.levels == d.UndoStarts.size() &&
           d.UndoShared.size() == d.UndoStarts.size() &&
           top.last == (undo.DimGeo.empty() ? nullptr : undo.DimGeo.back().get());
}

void Remember(DrawingState &d)
{
    const TGeoObj &undo = *d.UndoObj;
    DrawingState::UndoTopView &top = d.UndoTop;
    top.of = &undo;
    top.count = undo.Count();
    top.last = undo.DimGeo.empty() ? nullptr : undo.DimGeo.back().get();
    top.levels = d.UndoStarts.size();
}

// Completes the view of the top level's full snapshot, keeping its first
// `keep` entries (already those of the top level). Walks down the levels
// taking each level's own records that fall below what is still missing:
// O(records filled + levels walked).
void FillTop(DrawingState &d, size_t keep)
{
    const TGeoObj &undo = *d.UndoObj;
    TopView &top = d.UndoTop;
    if (d.UndoStarts.empty()) {
        Resize(top, 0);
        return;
    }
    size_t k = d.UndoStarts.size() - 1;
    size_t hi = size_t(d.UndoShared[k]) + size_t(undo.Count() - d.UndoStarts[k]);
    keep = std::min(keep, hi);
    Resize(top, hi);
    for (;;) {
        const size_t shared = size_t(d.UndoShared[k]);
        const size_t start = size_t(d.UndoStarts[k]);
        // Level k's own records sit at shared.. of its full snapshot.
        for (size_t pos = std::max(shared, keep); pos < hi; ++pos)
            Put(top, pos, undo.DimGeo[start + pos - shared].get());
        hi = std::min(hi, shared);
        if (hi <= keep || k == 0)
            break;
        --k;
    }
}

// Puts the levels right for the UndoObj as it is now, when it was changed
// elsewhere. Records added at the end join the top level; after any other
// change (reset, replaced, records removed) every level that still starts
// inside it is taken as a full snapshot of its own (its empty rows dropped),
// and the view is built anew.
void CheckLevels(DrawingState &d)
{
    if (LevelsIntact(d))
        return;
    TGeoObj &undo = *d.UndoObj;
    const DrawingState::UndoTopView &top = d.UndoTop;
    if (top.of == &undo && top.levels == d.UndoStarts.size() && d.UndoShared.size() == d.UndoStarts.size() &&
        !d.UndoStarts.empty() && top.count < undo.Count() && top.count > 0 &&
        top.last == undo.DimGeo[size_t(top.count) - 1].get()) {
        // Records added after the levels: they join the top level.
        auto added = undo.DimGeo.begin() + top.count;
        undo.DimGeo.erase(std::remove(added, undo.DimGeo.end(), nullptr), undo.DimGeo.end());
        for (auto it = undo.DimGeo.begin() + top.count; it != undo.DimGeo.end(); ++it)
            Push(d.UndoTop, it->get());
        Remember(d);
        return;
    }
    while (!d.UndoStarts.empty() && d.UndoStarts.back() >= undo.Count())
        d.UndoStarts.pop_back();
    size_t level = 0, kept = 0;
    for (size_t i = 0; i < undo.DimGeo.size(); ++i) {
        for (; level < d.UndoStarts.size() && size_t(d.UndoStarts[level]) <= i; ++level)
            d.UndoStarts[level] = int(kept);
        if (undo.DimGeo[i])
            undo.DimGeo[kept++] = std::move(undo.DimGeo[i]);
    }
    undo.DimGeo.resize(kept);
    d.UndoShared.assign(d.UndoStarts.size(), 0);
    FillTop(d, 0);
    Remember(d);
}

} // namespace

void SaveUndo()
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.ActiveObj;
    if (!obj)
        return;
    const auto isRecord = [](const std::unique_ptr<TGeoPoint> &p) { return p != nullptr; };
    if (std::none_of(obj->DimGeo.begin(), obj->DimGeo.end(), isRecord))
        return;
    if (!d.UndoObj) {
        d.UndoObj = d.NewDetached(true);
        d.UndoStarts.clear();
        d.UndoShared.clear();
        d.UndoTop = {};
        Remember(d);
    }
    CheckLevels(d);
    TGeoObj &undo = *d.UndoObj;
    TopView &top = d.UndoTop;

    // The leading records that equal the top level's snapshot byte for byte
    // are shared with it; only the rest is copied. One walk over the list
    // finds them; the records after them are counted on.
    auto it = obj->DimGeo.begin();
    const auto end = obj->DimGeo.end();
    const size_t topCount = top.records.size();
    size_t shared = 0;
    for (; it != end; ++it) {
        if (!*it)
            continue;
        if (shared == topCount || !SameAs(**it, top, shared))
            break;
        ++shared;
    }
    d.UndoStarts.push_back(undo.Count());
    d.UndoShared.push_back(int(shared));
    Resize(top, shared);
    // At most one growth of the list for the level (and geometric, as levels
    // pile up), each record copied once.
    const size_t own = size_t(std::count_if(it, obj->DimGeo.end(), isRecord));
    const size_t needed = undo.DimGeo.size() + own;
    if (needed > undo.DimGeo.capacity())
        undo.DimGeo.reserve(std::max(needed, 2 * undo.DimGeo.capacity()));
    for (; it != obj->DimGeo.end(); ++it)
        if (*it) {
            undo.DimGeo.push_back(std::make_unique<TGeoPoint>(**it));
            Push(top, undo.DimGeo.back().get());
        }
    Remember(d);
}

void RestoreUndo()
{
    DrawingState &d = Drawing();
    if (!d.UndoObj || d.UndoObj->Count() == 0)
        return;
    CheckLevels(d);
    TGeoObj &undo = *d.UndoObj;
    const std::vector<const TGeoPoint *> &view = d.UndoTop.records;

    if (!d.ActiveObj)
        d.ActiveObj = d.NewObject(true);
    TGeoObj &obj = *d.ActiveObj;
    obj.BrowserEditorOff();
    obj.DimGeo.clear();
    obj.DimGeo.reserve(view.size());
    for (const TGeoPoint *p : view) {
        TGeoPoint *copy = obj.AddPoint();
        *copy = *p;
        copy->Mark = 0;
    }

    // Only the top level's own records go; the level below it shares the
    // view's first records and gets the rest from the levels under it.
    const int from = d.UndoStarts.empty() ? 0 : d.UndoStarts.back();
    const size_t keep = d.UndoShared.empty() ? 0 : size_t(d.UndoShared.back());
    if (!d.UndoStarts.empty()) {
        d.UndoStarts.pop_back();
        d.UndoShared.pop_back();
    }
    undo.DimGeo.erase(undo.DimGeo.begin() + from, undo.DimGeo.end());
    FillTop(d, keep);
    Remember(d);

    GeoView &view_ = d.view();
    view_.InvalidatePoint(nullptr);
    obj.BrowserRefresh();
    view_.UpdateCaption();
}
