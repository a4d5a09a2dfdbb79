#include "geo_file.h"

#include "geo_edit.h"
#include "old_formats.h"
#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

#define XXH_STATIC_LINKING_ONLY // XXH3_state_t kept in place, not allocated
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
// The hashing itself on the widest vectors the processor has, chosen on the
// first call; reset and digest are the common ones, on the same state.
#include <xxh_x86dispatch.h>
#else
#include <xxhash.h>
#endif


namespace {

// ---------------------------------------------------------------- sources

// Where the records come from: bytes in memory or a file. Headers and legacy
// records are taken from the bytes in view, a file being read a block at a
// time for them; records of the current form are copied straight into their
// places (Read). Both know how many bytes are left, so a count can be
// checked before anything is allocated.
class ByteSource {
public:
    // The whole data in memory.
    explicit ByteSource(std::string_view data)
        : view_(reinterpret_cast<const uint8_t *>(data.data())), end_(data.size()), size_(data.size())
    {
    }
    // A file; IsOpen() tells whether it could be opened.
    explicit ByteSource(const std::string &path)
        : file_(std::make_unique<plat::RegularFile>(path)), size_(file_->Size())
    {
        if (file_->IsOpen()) {
            block_.resize(kBlock);
            view_ = block_.data();
        }
    }
    bool IsOpen() const { return !file_ || file_->IsOpen(); }
    // A read of the file failed.
    bool Bad() const { return bad_; }

    // The bytes in view from the current position: at least `least` of them
    // unless the data ends first (fewer, possibly none, then).
    std::span<const uint8_t> Peek(size_t least)
    {
        if (end_ - pos_ < least)
            Fill();
        return {view_ + pos_, end_ - pos_};
    }
    // Moves past `n` bytes of those in view.
    void Consume(size_t n)
    {
        pos_ += n;
        consumed_ += n;
    }
    // Moves past `n` bytes; false when the data ends first.
    bool Skip(uint64_t n)
    {
        while (n > 0) {
            const std::span<const uint8_t> bytes = Peek(1);
            if (bytes.empty())
                return false;
            const size_t k = size_t(std::min<uint64_t>(n, bytes.size()));
            Consume(k);
            n -= k;
        }
        return true;
    }
    uint64_t Remaining() const { return consumed_ < size_ ? size_ - consumed_ : 0; }
    // Copies the next `n` bytes to `to` and moves past them; false when the
    // data ends first or a read fails. The bytes in view are copied; a long
    // rest of a file is read straight into place.
    bool Read(uint8_t *to, size_t n)
    {
        const size_t held = std::min(n, end_ - pos_);
        if (held > 0)
            std::memcpy(to, view_ + pos_, held);
        Consume(held);
        to += held;
        n -= held;
        if (n == 0)
            return true;
        if (!file_ || n < kStraight) {
            const std::span<const uint8_t> bytes = Peek(n);
            if (bytes.size() < n)
                return false;
            std::memcpy(to, bytes.data(), n);
            Consume(n);
            return true;
        }
        while (n > 0 && !bad_) {
            const ssize_t got = file_->Read(to, n);
            if (got < 0)
                bad_ = true;
            if (got <= 0)
                return false;
            to += got;
            n -= size_t(got);
            consumed_ += uint64_t(got);
        }
        return n == 0;
    }

private:
    // 256 KiB: the block the system copies into stays in the core's cache
    // while its records are taken from it.
    static constexpr size_t kBlock = size_t(1) << 18;
    // A rest this long is read straight into place.
    static constexpr size_t kStraight = size_t(1) << 14;

    // Keeps the bytes not yet taken and reads the file after them.
    void Fill()
    {
        if (!file_ || !file_->IsOpen() || bad_)
            return;
        std::memmove(block_.data(), block_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (end_ < block_.size()) {
            const ssize_t got = file_->Read(block_.data() + end_, block_.size() - end_);
            if (got < 0)
                bad_ = true;
            if (got <= 0)
                return;
            end_ += size_t(got);
        }
    }

    std::unique_ptr<plat::RegularFile> file_;
    std::vector<uint8_t> block_;
    const uint8_t *view_ = nullptr;
    size_t pos_ = 0, end_ = 0;
    uint64_t size_ = 0;
    uint64_t consumed_ = 0;
    bool bad_ = false;
};

// ---------------------------------------------------------------- records

template <typename T>
T Load(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Store(uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// The legacy 96-byte record converted into a zeroed 112-byte one: the three
// angles, the seven 6-byte reals and the name; nothing else is taken.
TGeoPoint FromOldRecord(const uint8_t *r)
{
    const TOldGeoPoint o = ReadOldPoint(r);
    TGeoPoint p = ZeroPoint();
    p.Ugol = DmsToDegrees(o.Ugol);
    p.IsprUgol = DmsToDegrees(o.IsprUgol);
    p.DirUgol = DmsToDegrees(o.DirUgol);
    p.Line = o.Line.get();
    p.DX = o.DX.get();
    p.DY = o.DY.get();
    p.IsprDX = o.IsprDX.get();
    p.IsprDY = o.IsprDY.get();
    p.X = o.X.get();
    p.Y = o.Y.get();
    p.Nomer = o.Nomer;
    p.Nomer.Len = uint8_t(std::min<int>(o.Nomer.Len, TNomer::Capacity));
    return p;
}

// The reals of a record (the eleven 8-byte reals and the two 4-byte ones)
// folded into one pair whose bits stay 0 while every real is finite: x - x is
// +0 for every finite x and NaN for an infinity or a NaN, and a NaN stays in
// every sum. The bits of many records are gathered with |, which waits for
// no sum, and judged once. (This holds only while the compiler keeps x - x,
// as it does without -ffast-math or -ffinite-math-only.)
using RealPair = double __attribute__((vector_size(16)));
using RealBits = uint64_t __attribute__((vector_size(16)));

RealPair RealsAt(const uint8_t *r, size_t offset)
{
    RealPair v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}

RealBits NonFinite(const uint8_t *r)
{
    const RealPair a = RealsAt(r, 0), b = RealsAt(r, 16), c = RealsAt(r, 32), d = RealsAt(r, 48),
                   e = RealsAt(r, 64), f = RealsAt(r, 72); // reals 9 and 10: the last pair overlaps
    const float g = Load<float>(r + 88), h = Load<float>(r + 92);
    return (RealBits)(((a - a) + (b - b)) + ((c - c) + (d - d)) + ((e - e) + (f - f)) + RealPair{g - g, h - h});
}

bool AllFinite(RealBits bits)
{
    return (bits[0] | bits[1]) == 0;
}

// Word 12 of a record read (bytes 96..103) as the record keeps it: Selected
// cleared, a name length above 12 cut to 12.
uint64_t ReadWord12(uint64_t w)
{
    constexpr uint64_t kLen = uint64_t(0xFF) << 16; // byte 98
    const uint64_t len = std::min<uint64_t>((w & kLen) >> 16, TNomer::Capacity);
    return (w & ~(kLen | 0xFF)) | len << 16;
}

bool Finite(const TGeoPoint &p)
{
    return AllFinite(NonFinite(reinterpret_cast<const uint8_t *>(&p)));
}

// A real rounded into a byte field; the low eight bits, as the byte
// assignment of the old run time kept them. Values beyond any sensible range give 0.
uint8_t RoundToByte(double v)
{
    if (!(std::fabs(v) < 4.0e18))
        return 0;
    return uint8_t(int64_t(plat::RoundHalfEven(v)) & 0xFF);
}

// ---------------------------------------------------------------- digest

// The content digest is XXH3 of 64 bits. An object's records, its header
// first, go through a hash state of their own as the file holds them, but
// with the selection cleared (in a copy, unless those bytes are 0 already):
// a header's State (byte 96), a record's Selected and Mark (bytes 96 and 97;
// a header's byte 97 is Closed, which counts). The objects' hashes then go
// through the drawing's state in list order. So a change of any kept byte,
// two kept words or fields exchanged, and records or objects exchanged or
// moved all change the digest, but for a chance of one in 2^64.
constexpr size_t kHeaderCleared = 1; // bytes of a header cleared from byte 96 on
constexpr size_t kRecordCleared = 2; // of a point record
static_assert(offsetof(TGeoPoint, Selected) == 96 && offsetof(TGeoPoint, Mark) == 97);

// XXH3 of one object's records.
class ObjectHash {
public:
    ObjectHash() { Reset(); }
    void Reset()
    {
        XXH3_64bits_reset(&state_);
        count_ = 0;
    }
    // One record of 112 bytes, its first `cleared` bytes from byte 96 on
    // hashed as 0. Records are gathered and hashed many at a time.
    void Add(const uint8_t *r, size_t cleared)
    {
        uint8_t *copy = held_ + count_ * GeoRecordSize;
        std::memcpy(copy, r, GeoRecordSize);
        std::memset(copy + 96, 0, cleared);
        if (++count_ == kHeld)
            Flush();
    }
    // `n` records lying in a row; `clean` when none has a byte of the
    // selection set, so that they can be hashed where they lie.
    void Add(const uint8_t *r, size_t n, size_t cleared, bool clean)
    {
        if (!clean) {
            for (size_t i = 0; i < n; ++i)
                Add(r + i * GeoRecordSize, cleared);
            return;
        }
        Flush();
        XXH3_64bits_update(&state_, r, n * GeoRecordSize);
    }
    uint64_t Value()
    {
        Flush();
        return XXH3_64bits_digest(&state_);
    }

    // 3.5 KB of records, which stay in the core's first cache.
    static constexpr size_t kHeld = 32;

private:
    void Flush()
    {
        if (count_ > 0)
            XXH3_64bits_update(&state_, held_, count_ * GeoRecordSize);
        count_ = 0;
    }

    XXH3_state_t state_;
    size_t count_ = 0;
    uint8_t held_[kHeld * GeoRecordSize];
};

// The line the ruler tool is drawing: the active object, of the ruler's
// kind, while the tool is on. It is a measurement, not part of the drawing.
// A line of that kind read from a file is an object like any other.
const TGeoObj *LiveRulerLine(const DrawingState &drawing)
{
    const TGeoObj *a = drawing.ActiveObj;
    return drawing.ToolMode == tmRuler && a && a->Kind == okRuler ? a : nullptr;
}

// The objects' hashes folded in list order; `leftOut`, the ruler's line,
// does not count.
class DrawingDigest {
public:
    explicit DrawingDigest(const TGeoObj *leftOut = nullptr) : leftOut_(leftOut) { XXH3_64bits_reset(&state_); }
    // Whether an object with records counts.
    bool Counts(const TGeoObj &obj) const { return &obj != leftOut_; }
    // A whole object's hash, after the object whose records were being added.
    void Add(uint64_t object)
    {
        Close();
        Fold(object);
    }
    // The records as EachFileRecord hands them out, object by object.
    void operator()(const TGeoObj &obj, const uint8_t *raw, bool header)
    {
        if (!Counts(obj))
            return;
        if (header) {
            Close();
            object_.Reset();
            open_ = true;
        }
        object_.Add(raw, header ? kHeaderCleared : kRecordCleared);
    }
    // 0 for a drawing without records; never 0 otherwise.
    uint64_t Value() const
    {
        if (!any_ && !open_)
            return 0;
        DrawingDigest all = *this;
        all.Close();
        const uint64_t h = XXH3_64bits_digest(&all.state_);
        return h != 0 ? h : 1;
    }

private:
    void Fold(uint64_t object)
    {
        uint8_t bytes[sizeof object];
        Store<uint64_t>(bytes, object);
        XXH3_64bits_update(&state_, bytes, sizeof bytes);
        any_ = true;
    }
    void Close()
    {
        if (open_)
            Fold(object_.Value());
        open_ = false;
    }

    XXH3_state_t state_;
    const TGeoObj *leftOut_;
    bool any_ = false;
    ObjectHash object_; // the object whose records are being added
    bool open_ = false;
};

// The header record of an object as the file holds it.
void MakeHeader(const TGeoObj &obj, size_t count, uint8_t *h)
{
    std::memset(h, 0, GeoRecordSize);
    Store<double>(h + 0, obj.Alfan);
    Store<double>(h + 8, obj.Alfak);
    Store<double>(h + 16, obj.Fb);
    Store<double>(h + 24, obj.Perimetr);
    Store<double>(h + 48, obj.Fx);
    Store<double>(h + 56, obj.Fy);
    Store<double>(h + 64, double(count));
    Store<double>(h + 72, GeoFormatVersion);
    Store<float>(h + 88, float(obj.Fh));
    Store<float>(h + 92, float(obj.Stativ));
    h[96] = obj.State;
    h[97] = obj.Closed ? 1 : 0;
    h[98] = obj.Kind;
}

// Every record that a GEO file of the drawing holds, in file order: for each
// object with records its header, then its records; empty rows are left out.
// `sink`(object, record bytes, is header).
template <class Sink>
void EachFileRecord(const DrawingState &drawing, Sink &&sink)
{
    for (const auto &obj : drawing.ObjList) {
        size_t count = 0;
        for (const auto &p : obj->DimGeo)
            if (p)
                ++count;
        if (count == 0)
            continue;
        uint8_t header[GeoRecordSize];
        MakeHeader(*obj, count, header);
        sink(*obj, header, true);
        for (const auto &p : obj->DimGeo)
            if (p)
                sink(*obj, reinterpret_cast<const uint8_t *>(p.get()), false);
    }
}

// The digest of every object of the drawing but the ruler's line.
DrawingDigest DigestOf(const DrawingState &drawing)
{
    DrawingDigest digest(LiveRulerLine(drawing));
    EachFileRecord(drawing, digest);
    return digest;
}

// Judges and completes `n` records lying in a row that a read has put in
// place (records of the legacy form converted already): word 12 is set as a
// record read keeps it, the records go into `hash` (when given) and their
// points into `extent`. Returns false when a record holds a real that is not
// finite; the object is then refused whole.
bool TakeRecords(TGeoPoint *records, size_t n, ObjectHash *hash, PointExtent &extent)
{
    RealPair most = {extent.xMax, extent.yMax}, least = {extent.xMin, extent.yMin};
    RealBits bad = {0, 0};
    auto *r = reinterpret_cast<uint8_t *>(records);
    // A few kilobytes at a time, hashed while they are in the first cache;
    // where the selection bytes are all 0 (as they mostly are) the records
    // are hashed where they lie, not copied.
    for (size_t done = 0; done < n;) {
        const size_t block = std::min(n - done, ObjectHash::kHeld);
        const uint8_t *first = r;
        uint64_t selection = 0;
        for (size_t i = 0; i < block; ++i, r += GeoRecordSize) {
            bad |= NonFinite(r);
            const RealPair xy = RealsAt(r, 64); // X and Y, both at once
            most = most < xy ? xy : most;
            least = xy < least ? xy : least;
            const uint64_t word12 = Load<uint64_t>(r + 96), kept = ReadWord12(word12);
            if (kept != word12) // a line left as read stays clean
                Store<uint64_t>(r + 96, kept);
            selection |= kept & 0xFFFF; // bytes 96 and 97
        }
        if (hash)
            hash->Add(first, block, kRecordCleared, selection == 0);
        done += block;
    }
    extent.xMax = most[0];
    extent.yMax = most[1];
    extent.xMin = least[0];
    extent.yMin = least[1];
    extent.any = extent.any || n > 0;
    return AllFinite(bad);
}

// ---------------------------------------------------------------- reading

std::string Quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string BadCountText(const std::string &name, double count)
{
    return "Файл " + Quoted(name) + ": недопустимое число точек объекта (" + plat::FormatShortest(count) +
           "); объект не прочитан";
}

// The objects refused for their numbers, by their places in the file
// (counted from 1, every object of the file counted); the first few are named.
std::string BadDataText(const std::string &name, const std::vector<uint64_t> &places)
{
    constexpr size_t kNamed = 10;
    std::string list;
    for (size_t k = 0; k < places.size() && k < kNamed; ++k) {
        if (k > 0)
            list += k + 1 == places.size() ? " и " : ", ";
        list += std::to_string(places[k]);
    }
    if (places.size() > kNamed)
        list += " и ещё " + std::to_string(places.size() - kNamed);
    if (places.size() == 1)
        return "Файл " + Quoted(name) + ": объект " + list + " содержит недопустимые числа и не прочитан";
    return "Файл " + Quoted(name) + ": объекты " + list + " содержат недопустимые числа и не прочитаны";
}

std::string CutShortText(const std::string &name)
{
    return "Файл " + Quoted(name) + " обрывается внутри объекта; этот объект не прочитан";
}

std::string CutShortText(const std::string &name, double announced, uint64_t held)
{
    return "Файл " + Quoted(name) + " обрывается внутри объекта (объявлено точек: " +
           plat::FormatShortest(announced) + ", в файле осталось: " + std::to_string(held) +
           "); этот объект не прочитан";
}

// Sets up an object from its header record (already converted to 112 bytes).
// Returns false when the header holds numbers no object may take.
bool ApplyHeader(TGeoObj &obj, const TGeoPoint &h, const uint8_t *raw, bool old)
{
    if (!std::isfinite(h.Ugol) || !std::isfinite(h.IsprUgol))
        return false;
    obj.Alfan = h.Ugol;
    obj.Alfak = h.IsprUgol;
    obj.Closed = h.Line == 1.0;
    obj.Kind = RoundToByte(h.DX);
    // The legacy form takes only the fields every version has, whatever its version.
    const double version = old ? 0.0 : h.Y;
    if (version == 3.0) {
        obj.State = RoundToByte(h.DY);
    } else if (version == 4.0) {
        const float fh = Load<float>(raw + 88);
        const float stativ = Load<float>(raw + 92);
        const double fb = Load<double>(raw + 16);
        const double perimetr = Load<double>(raw + 24);
        const double fx = Load<double>(raw + 48);
        const double fy = Load<double>(raw + 56);
        for (double v : {double(fh), double(stativ), fb, perimetr, fx, fy})
            if (!std::isfinite(v))
                return false;
        if (!(std::fabs(stativ) <= 2147483647.0))
            return false;
        obj.Kind = raw[98];
        obj.State = 0; // the Selected byte, cleared on reading
        obj.Closed = raw[97] == 1;
        obj.Stativ = int32_t(plat::RoundHalfEven(stativ));
        obj.Fb = fb;
        obj.Fx = fx;
        obj.Fy = fy;
        obj.Fh = fh;
        obj.Perimetr = perimetr;
    }
    return true;
}

// Removes an object the reader has just made, the last of the list, without
// looking for it among all the others.
void DropNewest(DrawingState &drawing, TGeoObj *obj)
{
    if (!drawing.ObjList.empty() && drawing.ObjList.back().get() == obj && drawing.ActiveObj != obj &&
        drawing.HeldObj != obj)
        drawing.ObjList.pop_back();
    else
        drawing.DeleteObject(obj);
}

// The records of one source in file order, headers and points alike. Those
// of the current form are read a span at a time straight into the rooms of
// point records; a point keeps the room it was read into. The rooms that held
// a header or a passed-over point are kept aside and freed when the source is
// done, so that the pool's next span is not one of them. The legacy form is
// converted from the bytes in view into rooms taken the same way.
class RecordStream {
public:
    RecordStream(ByteSource &src, bool legacy) : src_(src), legacy_(legacy) {}
    RecordStream(const RecordStream &) = delete;
    RecordStream &operator=(const RecordStream &) = delete;
    ~RecordStream()
    {
        for (TGeoPoint *p : spare_)
            delete p;
        for (size_t i = 0; i < left_; ++i)
            delete (span_ + i);
    }

    // The size of one record in the source.
    size_t Size() const { return legacy_ ? OldGeoRecordSize : GeoRecordSize; }
    // The whole records still to come.
    uint64_t Remaining() const { return left_ + src_.Remaining() / Size(); }

    enum class Got { Record, End, Short };
    // The next record's bytes (Size() of them) copied to `to`, for a header.
    // Short when only part of a record is left; End when nothing is, or when
    // a read failed (the source tells).
    Got Next(uint8_t *to)
    {
        if (legacy_) {
            const std::span<const uint8_t> first = src_.Peek(Size());
            if (first.empty())
                return Got::End;
            if (first.size() < Size())
                return Got::Short;
            std::memcpy(to, first.data(), Size());
            src_.Consume(Size());
            return Got::Record;
        }
        if (left_ == 0 && !ReadSpan())
            return src_.Remaining() > 0 && !src_.Bad() ? Got::Short : Got::End;
        std::memcpy(to, span_, GeoRecordSize);
        PassOver(1);
        return Got::Record;
    }

    // Appends records to `obj`: at most `most`, and at least one unless the
    // source ends first. They lie in a row; returns the first of them and
    // sets `n` to how many (0 when the source ended). They are not judged yet.
    TGeoPoint *Append(TGeoObj &obj, size_t most, size_t &n)
    {
        n = 0;
        TGeoPoint *records = nullptr;
        if (legacy_) {
            const std::span<const uint8_t> bytes = src_.Peek(Size());
            const size_t inView = std::min(bytes.size() / Size(), most);
            if (inView == 0)
                return nullptr;
            obj.DimGeo.reserve(obj.DimGeo.size() + inView);
            records = static_cast<TGeoPoint *>(TGeoPoint::NewRun(inView, n));
            for (size_t i = 0; i < n; ++i)
                obj.DimGeo.emplace_back(::new (records + i) TGeoPoint(FromOldRecord(bytes.data() + i * Size())));
            src_.Consume(n * Size());
            return records;
        }
        if (left_ == 0 && !ReadSpan())
            return nullptr;
        const size_t take = std::min(most, left_);
        // With the room reserved first nothing below can fail: each room is
        // the span's or the object's, never both.
        obj.DimGeo.reserve(obj.DimGeo.size() + take);
        records = span_;
        for (size_t i = 0; i < take; ++i)
            obj.DimGeo.emplace_back(records + i);
        span_ += take;
        left_ -= take;
        n = take;
        return records;
    }

    // Passes over `n` records; false when the source ends first.
    bool Skip(uint64_t n)
    {
        const size_t here = size_t(std::min<uint64_t>(n, left_));
        PassOver(here);
        return src_.Skip((n - here) * Size());
    }

private:
    // The most records read with one read (3.5 MB, a block of the pool):
    // each read costs the system a fixed time besides its copy, so reads of
    // a few hundred kilobytes cost a plain read's time again.
    static constexpr size_t kSpan = 32768;

    // Reads the next span; false when no whole record is left or the read fails.
    bool ReadSpan()
    {
        const uint64_t whole = src_.Remaining() / GeoRecordSize;
        if (whole == 0)
            return false;
        size_t got = 0;
        void *room = TGeoPoint::NewRun(size_t(std::min<uint64_t>(whole, kSpan)), got);
        auto *records = static_cast<TGeoPoint *>(room);
        for (size_t i = 0; i < got; ++i)
            ::new (records + i) TGeoPoint;
        span_ = records;
        left_ = got;
        if (!src_.Read(reinterpret_cast<uint8_t *>(room), got * GeoRecordSize)) {
            PassOver(got);
            return false;
        }
        return true;
    }
    // The next `n` rooms of the span, set aside. Each leaves the span as it
    // joins spare_: when spare_ cannot grow, the rooms not yet set aside are
    // still the span's, and every room is given back once.
    void PassOver(size_t n)
    {
        for (; n > 0; --n) {
            spare_.push_back(span_);
            ++span_;
            --left_;
        }
    }

    ByteSource &src_;
    const bool legacy_;
    TGeoPoint *span_ = nullptr; // the rooms of the span not yet taken
    size_t left_ = 0;
    std::vector<TGeoPoint *> spare_;
};

// Reads the records of one source. The first record tells the form: a version
// of 0 at offset 72 marks the legacy 96-byte records. Each object's records
// are judged as they are read: an object holding a real that is not finite
// is refused and the reading goes on after it, since its count tells where
// the next object starts; a count that cannot be taken or a file cut short
// ends the source. Every object kept is added to `digest` when one is given.
void ReadSource(DrawingState &drawing, ByteSource &src, const std::string &name, bool legacy,
                std::vector<std::string> &problems, DrawingDigest *digest, PointExtent *extent)
{
    auto &list = drawing.ObjList;
    const size_t first = list.size(); // the objects of this source follow
    std::vector<uint64_t> refused;    // places in the file of the objects refused for their numbers
    std::string ending;               // why the source ended before its end, if it did
    RecordStream records(src, legacy);
    ObjectHash hash;
    try {
        for (uint64_t place = 1;; ++place) {
            uint8_t head[GeoRecordSize];
            const RecordStream::Got got = records.Next(head);
            if (got == RecordStream::Got::End)
                break;
            if (got == RecordStream::Got::Short) {
                ending = CutShortText(name);
                break;
            }
            TGeoPoint h = legacy ? FromOldRecord(head) : DecodeGeoRecord(head, GeoRecordSize);
            h.Selected = 0;
            // The count is checked against what the file still holds before any
            // allocation: NaN, negative or absurd counts are refused.
            const double countValue = h.X;
            const double rounded = plat::RoundHalfEven(countValue);
            if (!(rounded >= 0.0) || !std::isfinite(rounded)) {
                ending = BadCountText(name, countValue);
                break;
            }
            const uint64_t available = records.Remaining();
            if (rounded > double(available)) {
                ending = CutShortText(name, rounded, available);
                break;
            }
            const size_t count = size_t(rounded);
            // The object is constructed as each header is read, so a header with
            // no points still advances the object counter before it is destroyed.
            TGeoObj *obj = drawing.NewObject(false);
            if (!ApplyHeader(*obj, h, head, legacy)) {
                // Its records are passed over; the file said it holds that many.
                DropNewest(drawing, obj);
                refused.push_back(place);
                if (!records.Skip(count)) {
                    ending = CutShortText(name);
                    break;
                }
                continue;
            }
            if (count == 0) {
                DropNewest(drawing, obj);
                continue;
            }
            const bool digested = digest && digest->Counts(*obj);
            if (digested) {
                uint8_t header[GeoRecordSize];
                MakeHeader(*obj, count, header);
                hash.Reset();
                hash.Add(header, kHeaderCleared);
            }
            obj->DimGeo.reserve(count);
            PointExtent points;
            bool ok = true;
            size_t k = 0;
            while (k < count) {
                size_t n = 0;
                TGeoPoint *run = records.Append(*obj, count - k, n);
                if (n == 0)
                    break;
                ok = TakeRecords(run, n, digested && ok ? &hash : nullptr, points) && ok;
                k += n;
            }
            if (k < count) {
                // Cut short inside the object: it goes.
                DropNewest(drawing, obj);
                ending = CutShortText(name);
                break;
            }
            if (!ok) {
                DropNewest(drawing, obj);
                refused.push_back(place);
                continue;
            }
            if (digested)
                digest->Add(hash.Value());
            if (extent)
                extent->Add(points);
        }
        if (!refused.empty())
            problems.push_back(BadDataText(name, refused));
        if (!ending.empty())
            problems.push_back(ending);
    } catch (...) {
        // What ends the command (an allocation that failed) takes every
        // object of this source, the one being read among them.
        list.erase(list.begin() + ptrdiff_t(std::min(first, list.size())), list.end());
        throw;
    }
}

bool IsLegacy(const uint8_t *first, size_t got)
{
    uint8_t probe[GeoRecordSize] = {};
    std::memcpy(probe, first, std::min<size_t>(got, GeoRecordSize));
    return Load<double>(probe + 72) == 0.0;
}

std::string JoinProblems(const std::vector<std::string> &problems)
{
    std::string text;
    for (const std::string &p : problems) {
        if (!text.empty())
            text += ".\n";
        text += p;
    }
    return text;
}

} // namespace

TGeoPoint DecodeGeoRecord(const uint8_t *raw, size_t size)
{
    TGeoPoint p = ZeroPoint();
    std::memcpy(&p, raw, std::min(size, sizeof p));
    if (p.Nomer.Len > TNomer::Capacity)
        p.Nomer.Len = TNomer::Capacity;
    return p;
}

void EncodeGeoRecord(const TGeoPoint &point, uint8_t *raw, size_t size)
{
    std::memset(raw, 0, size);
    std::memcpy(raw, &point, std::min(size, sizeof point));
}

std::vector<std::string> ReadGeoData(DrawingState &drawing, std::string_view data, const std::string &name,
                                     uint64_t *digest)
{
    std::vector<std::string> problems;
    const bool legacy = IsLegacy(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    ByteSource src(data);
    DrawingDigest sum;
    if (digest)
        sum = DigestOf(drawing);
    ReadSource(drawing, src, name, legacy, problems, digest ? &sum : nullptr, nullptr);
    if (digest)
        *digest = sum.Value();
    return problems;
}

uint64_t ReadGeoFiles(DrawingState &drawing, const std::vector<std::string> &paths, PointExtent *extent)
{
    std::vector<std::string> problems;
    auto fail = [&](const std::string &path) {
        problems.push_back(plat::InOutErrorText(path));
        throw plat::GeoError(JoinProblems(problems));
    };
    // The objects already there, then each object as it is read.
    DrawingDigest digest = DigestOf(drawing);
    if (extent) {
        *extent = PointExtent();
        for (const auto &obj : drawing.ObjList)
            extent->Add(*obj);
    }
    for (const std::string &path : paths) {
        ByteSource src(path);
        if (!src.IsOpen())
            fail(path);
        const std::span<const uint8_t> first = src.Peek(GeoRecordSize);
        if (src.Bad())
            fail(path);
        const bool legacy = IsLegacy(first.data(), first.size());
        ReadSource(drawing, src, path, legacy, problems, &digest, extent);
        if (src.Bad())
            fail(path);
    }
    if (!problems.empty())
        throw plat::GeoError(JoinProblems(problems));
    return digest.Value();
}

// ---------------------------------------------------------------- writing

uint64_t WriteGeoFile(const DrawingState &drawing, const std::string &path)
{
    // Nothing is written until every number has been checked.
    for (const auto &obj : drawing.ObjList) {
        for (double v : {obj->Alfan, obj->Alfak, obj->Fb, obj->Perimetr, obj->Fx, obj->Fy, obj->Fh})
            plat::CheckedFinite(v);
        for (const auto &p : obj->DimGeo)
            if (p && !Finite(*p))
                plat::ThrowInvalidOp();
    }

    // The digest is taken as each record goes to the file, while it is at hand.
    plat::AtomicFile file(path);
    DrawingDigest digest(LiveRulerLine(drawing));
    EachFileRecord(drawing, [&](const TGeoObj &obj, const uint8_t *record, bool header) {
        file.Write(record, GeoRecordSize);
        digest(obj, record, header);
    });
    file.Commit();
    return digest.Value();
}

uint64_t GeoContentDigest(const DrawingState &drawing)
{
    return DigestOf(drawing).Value();
}

uint64_t &SavedGeoContent()
{
    static uint64_t saved = 0;
    return saved;
}
