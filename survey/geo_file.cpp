#include "geo_file.h"

#include "geo_edit.h"
#include "old_formats.h"
#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>


namespace {

// ---------------------------------------------------------------- sources

// Where the records come from: bytes in memory or a file read a large block
// at a time. Records are taken straight from the bytes in view, without a
// copy of their own. Both know how many bytes are left, so a count can be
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

private:
    // 256 KiB: the block the system copies into stays in the core's cache
    // while its records are taken from it.
    static constexpr size_t kBlock = size_t(1) << 18;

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
// judged on their bits: a real is not finite when its exponent bits are all
// set, and adding one to such an exponent carries into the bit above it. The
// two 4-byte reals are judged in one word, the carry of the lower one
// stopping at its own top bit. The result has a bit of kNotFinite set when
// a real is not finite; the results of many records can be gathered with |.
constexpr uint64_t kNotFinite = 0x8000000080000000ull;

uint64_t FiniteCarries(const uint64_t *w)
{
    constexpr uint64_t kDouble = 0x7FF0000000000000ull, kDoubleOne = 0x0010000000000000ull;
    constexpr uint64_t kSingles = 0x7F8000007F800000ull, kSinglesOne = 0x0080000000800000ull;
    uint64_t carry = (w[11] & kSingles) + kSinglesOne;
    for (size_t k = 0; k < 11; ++k)
        carry |= (w[k] & kDouble) + kDoubleOne;
    return carry;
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
    uint64_t w[GeoRecordSize / 8];
    std::memcpy(w, &p, sizeof w);
    return (FiniteCarries(w) & kNotFinite) == 0;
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

// The content digest goes over whole 8-byte words. Each object's records
// (its header first) pass through seven lanes, each taking two words of
// every record, so the lanes of one record do not wait for each other. A
// lane's step is a bijection of the lane for given words and injective in
// each word for a given lane, and so is every later step and the folding of
// lanes and objects: a change of a single word, any byte of it, always
// changes the digest. Selection is not content: the header's State (byte
// 96), a record's Selected and Mark (bytes 96 and 97; a header's byte 97 is
// Closed, which is).
constexpr uint64_t kDigestMul = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kDigestSeed = 0xCBF29CE484222325ull;
constexpr uint64_t kHeaderKeep = ~uint64_t(0xFF);   // word 12 of a header
constexpr uint64_t kRecordKeep = ~uint64_t(0xFFFF); // word 12 of a record
static_assert(offsetof(TGeoPoint, Selected) == 96 && offsetof(TGeoPoint, Mark) == 97);
constexpr size_t kWords = GeoRecordSize / 8;
constexpr size_t kLanes = kWords / 2; // lane 6 takes word 12

uint64_t DigestStep(uint64_t lane, uint64_t a, uint64_t b)
{
    return std::rotl((lane ^ a) * kDigestMul, 27) + b;
}

struct ObjectDigest {
    ObjectDigest()
    {
        for (size_t j = 0; j < kLanes; ++j)
            lanes[j] = kDigestSeed + j * kDigestMul;
    }
    // One record of 112 bytes; `keep` masks word 12 (bytes 96..103).
    void Add(const uint8_t *r, uint64_t keep)
    {
        uint64_t w[kWords];
        std::memcpy(w, r, sizeof w);
        Step(lanes, w, keep);
    }
    // The lanes (kept elsewhere for a run of records) stepped by one record's words.
    static void Step(uint64_t *lanes, const uint64_t *w, uint64_t keep)
    {
        for (size_t j = 0; j < kLanes; ++j)
            lanes[j] = DigestStep(lanes[j], j == 6 ? w[12] & keep : w[2 * j], w[2 * j + 1]);
    }
    uint64_t Value() const
    {
        uint64_t h = kDigestSeed;
        for (size_t j = 0; j < kLanes; ++j)
            h = DigestStep(h, lanes[j], 0);
        return h;
    }

    uint64_t lanes[kLanes];
};

// Whether an object with records counts in the digest: the ruler's line is
// a measurement, not part of the drawing.
bool Digested(const TGeoObj &obj)
{
    return obj.Kind != okRuler;
}

// The objects' digests folded in list order.
class DrawingDigest {
public:
    // A whole object's digest, after the object whose records were being added.
    void Add(uint64_t object)
    {
        Close();
        Fold(object);
    }
    // The records as EachFileRecord hands them out, object by object.
    void operator()(const TGeoObj &obj, const uint8_t *raw, bool header)
    {
        if (!Digested(obj))
            return;
        if (header) {
            Close();
            object_ = ObjectDigest();
            open_ = true;
        }
        object_.Add(raw, header ? kHeaderKeep : kRecordKeep);
    }
    // 0 for a drawing without records; never 0 otherwise.
    uint64_t Value() const
    {
        if (!any_ && !open_)
            return 0;
        uint64_t h = open_ ? DigestStep(h_, object_.Value(), 0) : h_;
        // The last step spread over every bit.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h != 0 ? h : 1;
    }

private:
    void Fold(uint64_t object)
    {
        h_ = DigestStep(h_, object, 0);
        any_ = true;
    }
    void Close()
    {
        if (open_)
            Fold(object_.Value());
        open_ = false;
    }

    uint64_t h_ = kDigestSeed;
    bool any_ = false;
    ObjectDigest object_; // the object whose records are being added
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

// The digest of every object of the drawing.
DrawingDigest DigestOf(const DrawingState &drawing)
{
    DrawingDigest digest;
    EachFileRecord(drawing, digest);
    return digest;
}

// Appends `n` records of the current form, in a row at `r`, to `obj`: each
// judged, digested (when `digest` is given) and copied into its place, in
// one pass over their bytes. Returns false when a record holds a real that
// is not finite; the object is then refused whole, so the records already
// appended do not matter. The points are added to `extent`. The places of a
// batch of records are taken first and asked for ahead of their writing, so
// that the memory of many records is on its way at once instead of one
// record's at a time.
bool TakeRecords(TGeoObj &obj, const uint8_t *r, size_t n, ObjectDigest *digest, PointExtent &extent)
{
    double xMax = extent.xMax, yMax = extent.yMax, xMin = extent.xMin, yMin = extent.yMin;
    ObjectDigest unused;
    uint64_t lanes[kLanes];
    std::memcpy(lanes, digest ? digest->lanes : unused.lanes, sizeof lanes);
    uint64_t carry = 0;
    constexpr size_t kBatch = 32;
    TGeoPoint *batch[kBatch];
    for (size_t done = 0; done < n;) {
        const size_t m = std::min(kBatch, n - done);
        for (size_t i = 0; i < m; ++i) {
            batch[i] = new TGeoPoint;
            obj.DimGeo.emplace_back(batch[i]);
            __builtin_prefetch(batch[i], 1); // a record spans up to three cache lines
            __builtin_prefetch(reinterpret_cast<const char *>(batch[i]) + GeoRecordSize / 2, 1);
            __builtin_prefetch(reinterpret_cast<const char *>(batch[i]) + GeoRecordSize - 1, 1);
        }
        for (size_t i = 0; i < m; ++i, r += GeoRecordSize) {
            uint64_t w[kWords];
            std::memcpy(w, r, sizeof w);
            carry |= FiniteCarries(w);
            w[12] = ReadWord12(w[12]);
            ObjectDigest::Step(lanes, w, kRecordKeep);
            const double x = std::bit_cast<double>(w[8]), y = std::bit_cast<double>(w[9]);
            xMax = std::max(xMax, x);
            yMax = std::max(yMax, y);
            xMin = std::min(xMin, x);
            yMin = std::min(yMin, y);
            std::memcpy(static_cast<void *>(batch[i]), w, sizeof w);
        }
        done += m;
    }
    if (digest)
        std::memcpy(digest->lanes, lanes, sizeof lanes);
    extent.xMax = xMax;
    extent.yMax = yMax;
    extent.xMin = xMin;
    extent.yMin = yMin;
    extent.any = extent.any || n > 0;
    return (carry & kNotFinite) == 0;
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

// Reads the records of one source. The first record tells the form: a version
// of 0 at offset 72 marks the legacy 96-byte records. An object holding a
// real that is not finite is refused and the reading goes on after it, since
// its count tells where the next object starts; a count that cannot be taken
// or a file cut short ends the source. Every object kept is added to
// `digest` when one is given.
void ReadSource(DrawingState &drawing, ByteSource &src, const std::string &name, bool legacy,
                std::vector<std::string> &problems, DrawingDigest *digest, PointExtent *extent)
{
    const size_t size = legacy ? OldGeoRecordSize : GeoRecordSize;
    std::vector<uint64_t> refused; // places in the file of the objects refused for their numbers
    auto report = [&] {
        if (!refused.empty())
            problems.push_back(BadDataText(name, refused));
    };

    for (uint64_t place = 1;; ++place) {
        const std::span<const uint8_t> first = src.Peek(size);
        if (first.empty())
            break;
        if (first.size() < size) {
            report();
            problems.push_back(CutShortText(name));
            return;
        }
        uint8_t head[GeoRecordSize];
        std::memcpy(head, first.data(), size);
        src.Consume(size);
        TGeoPoint h = legacy ? FromOldRecord(head) : DecodeGeoRecord(head, GeoRecordSize);
        h.Selected = 0;
        // The count is checked against what the file still holds before any
        // allocation: NaN, negative or absurd counts are refused.
        const double countValue = h.X;
        const double rounded = plat::RoundHalfEven(countValue);
        if (!(rounded >= 0.0) || !std::isfinite(rounded)) {
            report();
            problems.push_back(BadCountText(name, countValue));
            return;
        }
        const uint64_t available = src.Remaining() / size;
        if (rounded > double(available)) {
            report();
            problems.push_back(CutShortText(name, rounded, available));
            return;
        }
        const size_t count = size_t(rounded);
        // The object is constructed as each header is read, so a header with
        // no points still advances the object counter before it is destroyed.
        TGeoObj *obj = drawing.NewObject(false);
        bool ok = ApplyHeader(*obj, h, head, legacy);
        ObjectDigest objectDigest;
        PointExtent objectExtent;
        const bool digested = digest && Digested(*obj);
        if (ok && digested) {
            uint8_t header[GeoRecordSize];
            MakeHeader(*obj, count, header);
            objectDigest.Add(header, kHeaderKeep);
        }
        size_t k = 0;
        if (ok && count > 0) {
            obj->DimGeo.reserve(count);
            // The records in view are taken in a run, each copied once into its place.
            while (ok && k < count) {
                const std::span<const uint8_t> bytes = src.Peek(size);
                const size_t run = std::min(bytes.size() / size, count - k);
                if (run == 0) {
                    DropNewest(drawing, obj);
                    report();
                    problems.push_back(CutShortText(name));
                    return;
                }
                const uint8_t *r = bytes.data();
                if (legacy) {
                    for (size_t i = 0; i < run; ++i, r += size) {
                        auto p = std::make_unique<TGeoPoint>(FromOldRecord(r));
                        ok = Finite(*p);
                        if (!ok)
                            break;
                        if (digested)
                            objectDigest.Add(reinterpret_cast<const uint8_t *>(p.get()), kRecordKeep);
                        objectExtent.Add(p->X, p->Y);
                        obj->DimGeo.push_back(std::move(p));
                    }
                } else {
                    ok = TakeRecords(*obj, r, run, digested ? &objectDigest : nullptr, objectExtent);
                }
                if (!ok)
                    break;
                src.Consume(run * size);
                k += run;
            }
        }
        if (!ok) {
            // The rest of the refused object is passed over; the file said
            // it holds that many records.
            DropNewest(drawing, obj);
            refused.push_back(place);
            if (!src.Skip(uint64_t(count - k) * size)) {
                report();
                problems.push_back(CutShortText(name));
                return;
            }
            continue;
        }
        if (count == 0)
            DropNewest(drawing, obj);
        if (count > 0 && digested)
            digest->Add(objectDigest.Value());
        if (extent)
            extent->Add(objectExtent);
    }
    report();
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
    DrawingDigest digest;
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
