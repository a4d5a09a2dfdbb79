#include "undo.h"

#include "geo_object.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using TopEntry = DrawingState::UndoTopView::Entry;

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

TopEntry Describe(const TGeoPoint *record)
{
    TopEntry e;
    e.record = record;
    if (OtherBits(*record) == 0) {
        e.x = Word(*record, kXWord);
        e.y = Word(*record, kYWord);
        e.heights = Word(*record, kHeightsWord);
        e.coordinatesOnly = true;
    }
    return e;
}

// Whether the record equals the snapshot's one byte for byte. A record
// holding coordinates only is compared with the words kept in the entry, so
// that the walk over a large object reads the snapshot's records only where
// they hold more.
bool SameAs(const TGeoPoint &p, const TopEntry &e)
{
    if (!e.coordinatesOnly)
        return std::memcmp(&p, e.record, sizeof(TGeoPoint)) == 0;
    return (OtherBits(p) | (Word(p, kXWord) ^ e.x) | (Word(p, kYWord) ^ e.y) | (Word(p, kHeightsWord) ^ e.heights)) ==
           0;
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
    std::vector<TopEntry> &view = d.UndoTop.records;
    if (d.UndoStarts.empty()) {
        view.clear();
        return;
    }
    size_t k = d.UndoStarts.size() - 1;
    size_t hi = size_t(d.UndoShared[k]) + size_t(undo.Count() - d.UndoStarts[k]);
    keep = std::min(keep, hi);
    view.resize(hi);
    for (;;) {
        const size_t shared = size_t(d.UndoShared[k]);
        const size_t start = size_t(d.UndoStarts[k]);
        // Level k's own records sit at shared.. of its full snapshot.
        for (size_t pos = std::max(shared, keep); pos < hi; ++pos)
            view[pos] = Describe(undo.DimGeo[start + pos - shared].get());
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
            d.UndoTop.records.push_back(Describe(it->get()));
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
    std::vector<TopEntry> &view = d.UndoTop.records;

    // The leading records that equal the top level's snapshot byte for byte
    // are shared with it; only the rest is copied. One walk over the list
    // finds them; the records after them are counted on.
    auto it = obj->DimGeo.begin();
    size_t shared = 0;
    for (; it != obj->DimGeo.end(); ++it) {
        if (!*it)
            continue;
        if (shared == view.size() || !SameAs(**it, view[shared]))
            break;
        ++shared;
    }
    d.UndoStarts.push_back(undo.Count());
    d.UndoShared.push_back(int(shared));
    view.resize(shared);
    // At most one growth of the list for the level (and geometric, as levels
    // pile up), each record copied once.
    const size_t own = size_t(std::count_if(it, obj->DimGeo.end(), isRecord));
    const size_t needed = undo.DimGeo.size() + own;
    if (needed > undo.DimGeo.capacity())
        undo.DimGeo.reserve(std::max(needed, 2 * undo.DimGeo.capacity()));
    for (; it != obj->DimGeo.end(); ++it)
        if (*it) {
            undo.DimGeo.push_back(std::make_unique<TGeoPoint>(**it));
            view.push_back(Describe(undo.DimGeo.back().get()));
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
    std::vector<TopEntry> &view = d.UndoTop.records;

    if (!d.ActiveObj)
        d.ActiveObj = d.NewObject(true);
    TGeoObj &obj = *d.ActiveObj;
    obj.BrowserEditorOff();
    obj.DimGeo.clear();
    obj.DimGeo.reserve(view.size());
    for (const TopEntry &e : view) {
        TGeoPoint *copy = obj.AddPoint();
        *copy = *e.record;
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
