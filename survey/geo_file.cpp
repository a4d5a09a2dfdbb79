#include "geo_file.h"

#include "old_formats.h"
#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// ---------------------------------------------------------------- sources

// Where the records come from: a file or bytes in memory. Both know how many
// bytes are left, so a count can be checked before anything is allocated.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to n bytes; fewer only at the end of the data.
    virtual size_t Read(uint8_t *dst, size_t n) = 0;
    virtual uint64_t Remaining() const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view data) : data_(data) {}
    size_t Read(uint8_t *dst, size_t n) override
    {
        const size_t k = std::min(n, data_.size() - pos_);
        std::memcpy(dst, data_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    uint64_t Remaining() const override { return data_.size() - pos_; }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

class FileSource final : public ByteSource {
public:
    FileSource(const std::string &path, uint64_t size) : size_(size), buffer_(1 << 20)
    {
        // The stream's own buffer is not used: records are served from ours,
        // filled with one large read at a time.
        in_.rdbuf()->pubsetbuf(nullptr, 0);
        in_.open(path, std::ios::binary);
    }
    bool IsOpen() const { return in_.is_open(); }
    bool Bad() const { return bad_; }
    size_t Read(uint8_t *dst, size_t n) override
    {
        size_t done = 0;
        while (done < n) {
            if (pos_ == end_ && !Fill())
                break;
            const size_t k = std::min(n - done, end_ - pos_);
            std::memcpy(dst + done, buffer_.data() + pos_, k);
            pos_ += k;
            done += k;
        }
        consumed_ += done;
        return done;
    }
    uint64_t Remaining() const override { return consumed_ < size_ ? size_ - consumed_ : 0; }

private:
    bool Fill()
    {
        if (!in_.is_open() || bad_)
            return false;
        in_.read(buffer_.data(), std::streamsize(buffer_.size()));
        if (in_.bad())
            bad_ = true;
        pos_ = 0;
        end_ = size_t(in_.gcount());
        return end_ > 0;
    }

    std::ifstream in_;
    uint64_t size_;
    uint64_t consumed_ = 0;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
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

bool Finite(const TGeoPoint &p)
{
    for (double v : {p.Ugol, p.IsprUgol, p.DirUgol, p.Line, p.DX, p.DY, p.IsprDX, p.IsprDY, p.X, p.Y, p.VertUgol})
        if (!std::isfinite(v))
            return false;
    return std::isfinite(p.DeltaH) && std::isfinite(p.Otmetka);
}

// A real rounded into a byte field; the low eight bits, as the byte
// assignment of the old run time kept them. Values beyond any sensible range give 0.
uint8_t RoundToByte(double v)
{
    if (!(std::fabs(v) < 4.0e18))
        return 0;
    return uint8_t(int64_t(plat::RoundHalfEven(v)) & 0xFF);
}

std::string Quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string BadCountText(const std::string &name, double count)
{
    return "Файл " + Quoted(name) + ": недопустимое число точек объекта (" + plat::FormatShortest(count) +
           "); объект не прочитан";
}

std::string BadDataText(const std::string &name)
{
    return "Файл " + Quoted(name) + ": объект содержит недопустимые числа и не прочитан";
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

// Reads the records of one source. The first record tells the form: a version
// of 0 at offset 72 marks the legacy 96-byte records.
void ReadSource(DrawingState &drawing, ByteSource &src, const std::string &name, bool legacy,
                std::vector<std::string> &problems)
{
    const size_t size = legacy ? OldGeoRecordSize : GeoRecordSize;
    uint8_t raw[GeoRecordSize];
    uint8_t head[GeoRecordSize];

    auto convert = [&](const uint8_t *r) {
        if (legacy)
            return FromOldRecord(r);
        TGeoPoint p = DecodeGeoRecord(r, GeoRecordSize);
        p.Selected = 0;
        return p;
    };

    for (;;) {
        const size_t got = src.Read(head, size);
        if (got == 0)
            return;
        if (got < size) {
            problems.push_back(CutShortText(name));
            return;
        }
        const TGeoPoint h = convert(head);
        // The count is checked against what the file still holds before any
        // allocation: NaN, negative or absurd counts are refused.
        const double countValue = h.X;
        const double rounded = plat::RoundHalfEven(countValue);
        if (!(rounded >= 0.0) || !std::isfinite(rounded)) {
            problems.push_back(BadCountText(name, countValue));
            return;
        }
        const uint64_t available = src.Remaining() / size;
        if (rounded > double(available)) {
            problems.push_back(CutShortText(name, rounded, available));
            return;
        }
        const size_t count = size_t(rounded);
        // The object is constructed as each header is read, so a header with
        // no points still advances the object counter before it is destroyed.
        TGeoObj *obj = drawing.NewObject(false);
        bool ok = ApplyHeader(*obj, h, head, legacy);
        if (ok && count > 0) {
            obj->DimGeo.reserve(count);
            for (size_t k = 0; k < count; ++k) {
                // A record of the current form is read straight into its place.
                std::unique_ptr<TGeoPoint> p(legacy ? nullptr : new TGeoPoint);
                if (src.Read(legacy ? raw : reinterpret_cast<uint8_t *>(p.get()), size) < size) {
                    drawing.DeleteObject(obj);
                    problems.push_back(CutShortText(name));
                    return;
                }
                if (legacy) {
                    p = std::make_unique<TGeoPoint>(FromOldRecord(raw));
                } else {
                    if (p->Nomer.Len > TNomer::Capacity)
                        p->Nomer.Len = TNomer::Capacity;
                    p->Selected = 0;
                }
                if (!Finite(*p)) {
                    ok = false;
                    break;
                }
                obj->DimGeo.push_back(std::move(p));
            }
        }
        if (!ok) {
            drawing.DeleteObject(obj);
            problems.push_back(BadDataText(name));
            return;
        }
        if (count == 0)
            drawing.DeleteObject(obj);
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

std::vector<std::string> ReadGeoData(DrawingState &drawing, std::string_view data, const std::string &name)
{
    std::vector<std::string> problems;
    const bool legacy = IsLegacy(reinterpret_cast<const uint8_t *>(data.data()), data.size());
    MemorySource src(data);
    ReadSource(drawing, src, name, legacy, problems);
    return problems;
}

void ReadGeoFiles(DrawingState &drawing, const std::vector<std::string> &paths)
{
    std::vector<std::string> problems;
    auto fail = [&](const std::string &path) {
        problems.push_back(plat::InOutErrorText(path));
        throw plat::GeoError(JoinProblems(problems));
    };
    for (const std::string &path : paths) {
        std::error_code ec;
        const uint64_t size = std::filesystem::file_size(path, ec);
        if (ec || std::filesystem::is_directory(path, ec))
            fail(path);
        bool legacy = false;
        {
            FileSource probe(path, size);
            if (!probe.IsOpen())
                fail(path);
            uint8_t first[GeoRecordSize];
            const size_t got = probe.Read(first, sizeof first);
            if (probe.Bad())
                fail(path);
            legacy = IsLegacy(first, got);
        }
        FileSource src(path, size);
        if (!src.IsOpen())
            fail(path);
        ReadSource(drawing, src, path, legacy, problems);
        if (src.Bad())
            fail(path);
    }
    if (!problems.empty())
        throw plat::GeoError(JoinProblems(problems));
}

// ---------------------------------------------------------------- writing

namespace {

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

} // namespace

void WriteGeoFile(const DrawingState &drawing, const std::string &path)
{
    // Nothing is written until every number has been checked.
    for (const auto &obj : drawing.ObjList) {
        for (double v : {obj->Alfan, obj->Alfak, obj->Fb, obj->Perimetr, obj->Fx, obj->Fy, obj->Fh})
            plat::CheckedFinite(v);
        for (const auto &p : obj->DimGeo)
            if (p && !Finite(*p))
                plat::ThrowInvalidOp();
    }

    plat::AtomicFile file(path);
    EachFileRecord(drawing, [&file](const TGeoObj &, const uint8_t *record, bool) {
        file.Write(record, GeoRecordSize);
    });
    file.Commit();
}

uint64_t GeoContentDigest(const DrawingState &drawing)
{
    // 64-bit FNV-1a over the records.
    constexpr uint64_t kOffset = 14695981039346656037ull, kPrime = 1099511628211ull;
    constexpr size_t kSelected = offsetof(TGeoPoint, Selected); // a header's State
    constexpr size_t kMark = offsetof(TGeoPoint, Mark);
    static_assert(kSelected == 96 && kMark == 97);
    uint64_t hash = kOffset;
    bool any = false;
    EachFileRecord(drawing, [&](const TGeoObj &obj, const uint8_t *raw, bool header) {
        if (obj.Kind == okRuler)
            return; // a measurement, not part of the drawing
        uint8_t record[GeoRecordSize];
        std::memcpy(record, raw, GeoRecordSize);
        // Selection is not content: the header's State, a record's Selected
        // and Mark (a header's byte 97 is Closed, which is).
        record[kSelected] = 0;
        if (!header)
            record[kMark] = 0;
        for (uint8_t b : record)
            hash = (hash ^ b) * kPrime;
        any = true;
    });
    if (!any)
        return 0;
    return hash != 0 ? hash : 1;
}

uint64_t &SavedGeoContent()
{
    static uint64_t saved = 0;
    return saved;
}

