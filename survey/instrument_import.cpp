#include "instrument_import.h"

#include "angles.h"
#include "geo_edit.h"
#include "text_lines.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

// A record that cannot be read any further.
struct BadRecord {};

// The Z/N formats as a stream of characters and integers. Integers are
// separated by blanks, tabs or line ends; an integer that does not read, or
// the end of the data where one is expected, abandons the record.
class ZnStream {
public:
    explicit ZnStream(std::string_view data) : d_(data) {}
    // The stream of a source read a piece at a time. Tokens are read as
    // they come and never held whole, so a run without blanks or line ends
    // costs no memory, however long.
    explicit ZnStream(PieceBuffer &pieces) : pieces_(&pieces) {}

    bool Eof() { return !Have(); }
    char Current() const { return cur_; }
    void SetCurrent(char c) { cur_ = c; }

    // Reads characters until one of `marks` or the end; the mark read becomes
    // the current character. False at the end of the data.
    bool SkipTo(std::string_view marks)
    {
        while (Have()) {
            const char c = d_[p_++];
            if (marks.find(c) != std::string_view::npos) {
                cur_ = c;
                return true;
            }
        }
        cur_ = 0;
        return false;
    }

    // Skips past the end of the current line.
    void SkipLine()
    {
        while (Have() && d_[p_] != '\r' && d_[p_] != '\n')
            ++p_;
        if (Have() && d_[p_] == '\r')
            ++p_;
        if (Have() && d_[p_] == '\n')
            ++p_;
    }

    // A signed 32-bit integer: the next token, all of which is read before
    // one that is not such an integer abandons the record.
    int ReadInt()
    {
        while (Have() && Space(d_[p_]))
            ++p_;
        bool negative = false, digits = false, bad = false;
        long long v = 0;
        for (bool first = true; Have() && !Space(d_[p_]); first = false) {
            const char c = d_[p_++];
            if (first && (c == '+' || c == '-')) {
                negative = c == '-';
            } else if (c < '0' || c > '9') {
                bad = true;
            } else if (!bad) {
                digits = true;
                v = v * 10 + (c - '0');
                bad = v > 2147483648LL;
            }
        }
        if (bad || !digits)
            throw BadRecord{};
        v = negative ? -v : v;
        if (v > 2147483647LL)
            throw BadRecord{};
        return int(v);
    }

    // The characters up to the next blank or line end, which are consumed:
    // the first kWordKept of them (more than any name keeps), and in `hasZ`
    // whether a "Z" is among them all.
    static constexpr size_t kWordKept = 64;
    std::string ReadWord(bool *hasZ = nullptr)
    {
        std::string word;
        bool z = false;
        while (Have() && !Space(d_[p_])) {
            const char c = d_[p_++];
            z = z || c == 'Z';
            if (word.size() < kWordKept)
                word += c;
        }
        if (hasZ)
            *hasZ = z;
        return word;
    }

private:
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // True while a character is at p_, reading the next piece when the view
    // is used up.
    bool Have()
    {
        if (p_ < d_.size())
            return true;
        if (!pieces_)
            return false;
        pieces_->Use(p_);
        p_ = 0;
        const bool more = pieces_->More();
        d_ = pieces_->View();
        return more;
    }

    PieceBuffer *pieces_ = nullptr;
    std::string_view d_;
    size_t p_ = 0;
    char cur_ = ' ';
};

std::string DecimalName(int v)
{
    return std::to_string(v);
}

TGeoPoint Named(std::string_view name)
{
    TGeoPoint p = ZeroPoint();
    p.Nomer.setBytes(name);
    return p;
}

// Line and DeltaH of a slope distance in millimetres at a vertical angle
// (degrees from the horizontal).
void SetFromSlope(TGeoPoint &p, double slopeMm)
{
    const double v = p.VertUgol * DegToRad;
    p.Line = std::cos(v) * slopeMm / 1000.0;
    p.DeltaH = float(std::sin(v) * slopeMm / 1000.0);
}

} // namespace

// ---------------------------------------------------------------- Ta3M

namespace {

std::vector<TGeoPoint> ReadTa3M(ZnStream &s)
{
    // Marks: "N" a point, "Z" or the byte 8B a station.
    static constexpr std::string_view pointMarks{"NZ\x8B", 3};
    std::vector<TGeoPoint> out;
    int mode = 0;
    // The station's orientation direction, subtracted from the directions of
    // its points when the station is not in mode 1: the last integer of the
    // station line, read as DDDMMSS (0 leaves the directions as measured).
    double orientation = 0.0;
    if (!s.SkipTo(std::string_view{"Z\x8B", 2}))
        return out;
    while (!s.Eof()) {
        if (s.Current() == 'N') {
            try {
                if (mode == 1) {
                    const int number = s.ReadInt();
                    const int distance = s.ReadInt();
                    s.ReadInt();
                    s.ReadInt();
                    const int direction = s.ReadInt();
                    const int vertical = s.ReadInt();
                    TGeoPoint p = Named(DecimalName(number));
                    p.Line = distance / 1000.0;
                    p.Ugol = PackedDmsToDeg(direction);
                    p.VertUgol = PackedDmsToDeg(vertical);
                    if (p.Line != 0.0)
                        out.push_back(p);
                } else {
                    bool z = false;
                    const std::string name = s.ReadWord(&z);
                    if (z) {
                        // A station mark inside the name: the record ends here.
                        s.SetCurrent('Z');
                        continue;
                    }
                    const int distance = s.ReadInt();
                    s.ReadInt();
                    const int direction = s.ReadInt();
                    const int vertical = s.ReadInt();
                    TGeoPoint p = Named(name);
                    p.VertUgol = PackedDmsToDeg(vertical);
                    p.Line = std::cos(p.VertUgol * DegToRad) * distance / 1000.0;
                    p.Ugol = PackedDmsToDeg(direction) - orientation;
                    if (p.Ugol < 0.0)
                        p.Ugol += 360.0;
                    out.push_back(p);
                }
            } catch (const BadRecord &) {
                // The record is abandoned; reading resumes at the next mark,
                // so that a bad record can never be read again and again.
            }
            s.SkipTo(pointMarks);
        } else {
            // A station mark: its mode and two more integers, then its points.
            s.ReadWord();
            try {
                mode = s.ReadInt();
                s.ReadInt();
                orientation = PackedDmsToDeg(s.ReadInt());
            } catch (const BadRecord &) {
                break; // outside a point record an error ends the import
            }
            if (mode == 0 || !s.SkipTo("N"))
                break;
        }
    }
    return out;
}

} // namespace

std::vector<TGeoPoint> ParseTa3M(std::string_view data)
{
    ZnStream s(data);
    return ReadTa3M(s);
}

std::vector<TGeoPoint> ParseTa3M(const ByteSource &source, size_t piece)
{
    PieceBuffer pieces(source, piece);
    ZnStream s(pieces);
    return ReadTa3M(s);
}

// ---------------------------------------------------------------- 2Ta5

std::vector<TGeoPoint> Parse2Ta5(std::string_view data, Ta5Form form)
{
    std::vector<TGeoPoint> out;
    Parse2Ta5(data, form, [&out](const TGeoPoint &p) { out.push_back(p); });
    return out;
}

namespace {

void Read2Ta5(ZnStream &s, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit)
{
    while (!s.Eof()) {
        try {
            if (s.Current() == 'Z') {
                s.ReadInt();
                const int station = s.ReadInt();
                const int orientation = s.ReadInt();
                s.ReadInt();
                s.ReadInt();
                s.SkipLine();
                emit(Named(DecimalName(station)));
                emit(Named(DecimalName(orientation)));
            } else if (s.Current() == 'N') {
                const int number = s.ReadInt();
                s.SkipLine();
                TGeoPoint p = Named(DecimalName(number));
                switch (form) {
                case Ta5Form::Old: {
                    s.ReadInt();
                    const int direction = s.ReadInt();
                    const int distance = s.ReadInt();
                    p.Ugol = PackedDmsToDeg(direction);
                    p.Line = distance / 1000.0;
                    break;
                }
                case Ta5Form::New:
                case Ta5Form::Five: {
                    if (form == Ta5Form::Five)
                        s.ReadInt();
                    const int slope = s.ReadInt();
                    s.ReadInt();
                    const int direction = s.ReadInt();
                    const int vertical = s.ReadInt();
                    p.Ugol = PackedDmsToDeg(direction);
                    p.VertUgol = PackedDmsToDeg(vertical);
                    SetFromSlope(p, slope);
                    break;
                }
                }
                s.SkipLine();
                if (p.Line != 0.0)
                    emit(p);
            }
        } catch (const BadRecord &) {
            // abandoned: go on at the next mark
        }
        s.SkipTo("NZ");
    }
}

} // namespace

void Parse2Ta5(std::string_view data, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit)
{
    ZnStream s(data);
    Read2Ta5(s, form, emit);
}

void Parse2Ta5(const ByteSource &source, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit,
               size_t piece)
{
    PieceBuffer pieces(source, piece);
    ZnStream s(pieces);
    Read2Ta5(s, form, emit);
}

// ---------------------------------------------------------------- TC600

namespace {

struct Tc600Line {
    std::string_view code;
    std::optional<std::string_view> value;
};

Tc600Line ReadTc600Line(std::string_view line)
{
    Tc600Line l;
    l.code = CopyText(line, 5, 3);
    // From character 9 to the end, without the last character.
    if (line.size() >= 10)
        l.value = line.substr(8, line.size() - 9);
    return l;
}

double Number(std::string_view text)
{
    return plat::ReadNumber(TrimBlanks(text)).value;
}

} // namespace

namespace {

// The TC600 lines one at a time. A block's lines must carry the codes of
// its order; a line with another code ends the block and is taken again as
// the start of the next.
class Tc600Reader {
public:
    void Line(std::string_view text)
    {
        const Tc600Line l = ReadTc600Line(text);
        if (order_) {
            if (l.code == order_[step_]) {
                Take(l);
                return;
            }
            order_ = nullptr;
        }
        if (l.code == "STA") {
            Start(kStation);
            stationName_.clear();
        } else if (l.code == "PPT") {
            Start(kPoint);
            name_.clear();
        }
    }

    std::vector<TGeoPoint> out;

private:
    static constexpr std::string_view kStation[] = {"STS", "STC", "INH", "TMP", "PRS", "PPM", "PSM"};
    static constexpr std::string_view kPoint[] = {"PPD", "PPC", "PPH", "RTH", "RTV", "RTD"};

    template <size_t N>
    void Start(const std::string_view (&order)[N])
    {
        order_ = order;
        size_ = N;
        step_ = 0;
    }

    void Take(const Tc600Line &l)
    {
        const std::string_view expected = order_[step_];
        if (order_ == kStation) {
            if (!l.value) {
                if (expected != "STC")
                    order_ = nullptr; // the block is abandoned
                // a missing STC: the previous orientation name stays
            } else if (expected == "STS") {
                stationName_ = std::string(*l.value);
            } else if (expected == "STC") {
                orientationName_ = std::string(*l.value);
            } else if (expected == "PSM") {
                out.push_back(Named(stationName_));
                out.insert(out.begin(), Named(orientationName_));
            }
        } else if (expected == "PPD") {
            name_ = l.value ? std::string(*l.value) : std::string();
        } else if (!l.value && expected != "RTD") {
            // the previous point block's value stays
        } else if (expected == "RTH") {
            rth_ = DotAngleToDeg(TrimBlanks(*l.value));
        } else if (expected == "RTV") {
            rtv_ = DotAngleToDeg(TrimBlanks(*l.value));
        } else if (expected == "RTD") {
            if (l.value)
                rtd_ = Number(*l.value);
            TGeoPoint p = Named(name_);
            p.Ugol = rth_;
            p.VertUgol = 90.0 - rtv_;
            p.Line = std::fabs(std::cos(p.VertUgol * DegToRad) * rtd_);
            out.push_back(p);
        }
        // The point code and the prism height are not stored.
        if (order_ && ++step_ == size_)
            order_ = nullptr;
    }

    const std::string_view *order_ = nullptr; // the block's codes; none outside a block
    size_t size_ = 0;
    size_t step_ = 0;                         // the code the next line must carry
    std::string stationName_, orientationName_, name_;
    // Values of the last point block, kept for a block that lacks them. The
    // station's numbers are not stored.
    double rth_ = 0.0, rtv_ = 0.0, rtd_ = 0.0;
};

} // namespace

std::vector<TGeoPoint> ParseTC600(std::string_view data)
{
    Tc600Reader r;
    ForEachLine(data, [&r](std::string_view line) { r.Line(line); });
    return std::move(r.out);
}

std::vector<TGeoPoint> ParseTC600(const ByteSource &source, size_t piece)
{
    Tc600Reader r;
    ForEachLine(source, [&r](std::string_view line) { r.Line(line); }, piece);
    return std::move(r.out);
}

// ---------------------------------------------------------------- 3Ta5

namespace {

std::string_view Ta5Field(std::string_view line, int k)
{
    return TrimBlanks(CopyText(line, 12LL * (k - 1) + 1, 12));
}

double StrictReal(std::string_view text)
{
    const plat::NumberReading r = plat::ReadNumber(text);
    if (text.empty() || !r.ok() || !std::isfinite(r.value))
        throw BadRecord{};
    return r.value;
}

// A whole number for a 4-byte real field.
float StrictFloat(std::string_view text)
{
    const double v = StrictReal(text);
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw BadRecord{};
    return float(v);
}

int StrictInt(std::string_view text)
{
    ZnStream s(text);
    const int v = s.ReadInt();
    s.ReadWord();
    if (!TrimBlanks(s.ReadWord()).empty())
        throw BadRecord{};
    return v;
}

} // namespace

namespace {

template <class Lines>
std::vector<TGeoPoint> Read3Ta5(Lines &&forEachLine)
{
    std::vector<TGeoPoint> out;
    forEachLine([&out](std::string_view line) {
        const std::string_view code = Ta5Field(line, 1);
        try {
            if (code == "0010" || code == "1100") {
                out.push_back(Named(Ta5Field(line, 2)));
            } else if (code == "2311") {
                if (out.empty())
                    return; // nothing to place the measurement before
                TGeoPoint &p = *out.insert(out.end() - 1, Named(Ta5Field(line, 2)));
                p.Line = StrictReal(Ta5Field(line, 4));
                p.Ugol = PackedDmsToDeg(StrictInt(Ta5Field(line, 5)));
                p.VertUgol = PackedDmsToDeg(StrictInt(Ta5Field(line, 6)));
                p.DeltaH = StrictFloat(Ta5Field(line, 7));
            } else if (code == "2111") {
                TGeoPoint &p = out.emplace_back(Named(Ta5Field(line, 2)));
                p.X = StrictReal(Ta5Field(line, 4));
                p.Y = StrictReal(Ta5Field(line, 5));
                p.Otmetka = StrictFloat(Ta5Field(line, 6));
            }
        } catch (const BadRecord &) {
            // the line is abandoned; a record already placed keeps what it got
        }
    });
    return out;
}

} // namespace

std::vector<TGeoPoint> Parse3Ta5(std::string_view data)
{
    return Read3Ta5([data](auto &&line) { ForEachLine(data, line); });
}

std::vector<TGeoPoint> Parse3Ta5(const ByteSource &source, size_t piece)
{
    return Read3Ta5([&source, piece](auto &&line) { ForEachLine(source, line, piece); });
}

// ---------------------------------------------------------------- Sersel

namespace {

template <class Lines>
std::vector<TGeoPoint> ReadSerselKin(Lines &&forEachLine)
{
    std::vector<TGeoPoint> out;
    bool failed = false;
    forEachLine([&](std::string_view line) {
        if (failed)
            return;
        const size_t gll = line.find("GLL,");
        const size_t n = line.find(",N,");
        const size_t e = line.find(",E,");
        const size_t m = line.find(",M");
        if (gll == line.npos || n == line.npos || e == line.npos || m == line.npos)
            return;
        auto between = [line](size_t from, size_t to) {
            return from <= to ? line.substr(from, to - from) : std::string_view{};
        };
        try {
            TGeoPoint p = ZeroPoint();
            p.X = StrictReal(between(4, n));
            p.Y = StrictReal(between(n + 3, e));
            p.Otmetka = StrictFloat(between(e + 3, m));
            out.push_back(p);
        } catch (const BadRecord &) {
            failed = true; // an error ends the import; the points read stay
        }
    });
    return out;
}

} // namespace

std::vector<TGeoPoint> ParseSerselKin(std::string_view data)
{
    return ReadSerselKin([data](auto &&line) { ForEachLine(data, line); });
}

std::vector<TGeoPoint> ParseSerselKin(const ByteSource &source, size_t piece)
{
    return ReadSerselKin([&source, piece](auto &&line) { ForEachLine(source, line, piece); });
}

// ---------------------------------------------------------------- framing

TGeoObj *BeginImportObj(DrawingState &drawing)
{
    TGeoObj *obj = drawing.NewObject(false);
    obj->Kind = okZas;
    drawing.view().ReturnToSelectTool();
    drawing.ActiveObj = obj;
    return obj;
}

void AppendRecords(TGeoObj &obj, const std::vector<TGeoPoint> &records)
{
    obj.DimGeo.reserve(obj.DimGeo.size() + records.size());
    for (const TGeoPoint &r : records)
        obj.DimGeo.push_back(std::make_unique<TGeoPoint>(r));
}

void EndImportObj(DrawingState &drawing)
{
    GeoView &view = drawing.view();
    if (drawing.ActiveObj && !drawing.ActiveObj->Records().empty()) {
        ZoomToActive(view.ClientWidth(), view.ClientHeight(), view.InfoPanelHeight());
    } else {
        if (drawing.ActiveObj)
            drawing.DeleteObject(drawing.ActiveObj);
        drawing.ActiveObj = nullptr;
        view.UpdateCaption();
    }
    view.InvalidatePoint(nullptr);
}
