#include "instrument_import.h"

#include "angles.h"
#include "geo_edit.h"
#include "text_lines.h"
#include "platform/numbers.h"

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

    bool Eof() const { return p_ >= d_.size(); }
    char Current() const { return cur_; }
    void SetCurrent(char c) { cur_ = c; }

    // Reads characters until one of `marks` or the end; the mark read becomes
    // the current character. False at the end of the data.
    bool SkipTo(std::string_view marks)
    {
        while (p_ < d_.size()) {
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
        while (p_ < d_.size() && d_[p_] != '\r' && d_[p_] != '\n')
            ++p_;
        if (p_ < d_.size() && d_[p_] == '\r')
            ++p_;
        if (p_ < d_.size() && d_[p_] == '\n')
            ++p_;
    }

    // A signed 32-bit integer.
    int ReadInt()
    {
        while (p_ < d_.size() && Space(d_[p_]))
            ++p_;
        const size_t start = p_;
        while (p_ < d_.size() && !Space(d_[p_]))
            ++p_;
        const std::string_view tok = d_.substr(start, p_ - start);
        size_t i = 0;
        bool negative = false;
        if (i < tok.size() && (tok[i] == '+' || tok[i] == '-'))
            negative = tok[i++] == '-';
        if (i == tok.size())
            throw BadRecord{};
        long long v = 0;
        for (; i < tok.size(); ++i) {
            if (tok[i] < '0' || tok[i] > '9')
                throw BadRecord{};
            v = v * 10 + (tok[i] - '0');
            if (v > 2147483648LL)
                throw BadRecord{};
        }
        v = negative ? -v : v;
        if (v > 2147483647LL)
            throw BadRecord{};
        return int(v);
    }

    // Characters up to the next blank or line end (not consumed).
    std::string_view ReadWord()
    {
        const size_t start = p_;
        while (p_ < d_.size() && !Space(d_[p_]))
            ++p_;
        return d_.substr(start, p_ - start);
    }

private:
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

std::vector<TGeoPoint> ParseTa3M(std::string_view data)
{
    // Marks: "N" a point, "Z" or the byte 8B a station.
    static constexpr std::string_view pointMarks{"NZ\x8B", 3};
    std::vector<TGeoPoint> out;
    ZnStream s(data);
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
                    const std::string_view name = s.ReadWord();
                    if (const size_t z = name.find('Z'); z != std::string_view::npos) {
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

// ---------------------------------------------------------------- 2Ta5

std::vector<TGeoPoint> Parse2Ta5(std::string_view data, Ta5Form form)
{
    std::vector<TGeoPoint> out;
    Parse2Ta5(data, form, [&out](const TGeoPoint &p) { out.push_back(p); });
    return out;
}

void Parse2Ta5(std::string_view data, Ta5Form form, const std::function<void(const TGeoPoint &)> &emit)
{
    ZnStream s(data);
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

std::vector<TGeoPoint> ParseTC600(std::string_view data)
{
    const std::vector<std::string_view> lines = SplitLines(data);
    std::vector<TGeoPoint> out;
    std::string orientationName;
    // Values of the last point block, kept for a block that lacks them. The
    // point code, the prism height and the station's numbers are not stored.
    double rth = 0.0, rtv = 0.0, rtd = 0.0;
    size_t i = 0;
    // The next line of a block when it carries the expected code; otherwise
    // the block ends and that line is taken again as the start of the next.
    auto next = [&](std::string_view expected) -> std::optional<Tc600Line> {
        if (i >= lines.size())
            return std::nullopt;
        const Tc600Line l = ReadTc600Line(lines[i]);
        if (l.code != expected)
            return std::nullopt;
        ++i;
        return l;
    };
    while (i < lines.size()) {
        const Tc600Line head = ReadTc600Line(lines[i++]);
        if (head.code == "STA") {
            static constexpr std::string_view order[] = {"STS", "STC", "INH", "TMP", "PRS", "PPM", "PSM"};
            std::string stationName;
            for (std::string_view expected : order) {
                const std::optional<Tc600Line> line = next(expected);
                if (!line)
                    break;
                const Tc600Line &l = *line;
                if (!l.value) {
                    if (expected == "STC")
                        continue; // the previous orientation name stays
                    break;        // the block is abandoned
                }
                if (expected == "STS")
                    stationName = std::string(*l.value);
                else if (expected == "STC")
                    orientationName = std::string(*l.value);
                else if (expected == "PSM") {
                    out.push_back(Named(stationName));
                    out.insert(out.begin(), Named(orientationName));
                }
            }
        } else if (head.code == "PPT") {
            static constexpr std::string_view order[] = {"PPD", "PPC", "PPH", "RTH", "RTV", "RTD"};
            std::string name;
            for (std::string_view expected : order) {
                const std::optional<Tc600Line> line = next(expected);
                if (!line)
                    break;
                const Tc600Line &l = *line;
                if (expected == "PPD") {
                    name = l.value ? std::string(*l.value) : std::string();
                    continue;
                }
                if (!l.value && expected != "RTD")
                    continue; // the previous point block's value stays
                if (expected == "PPC" || expected == "PPH")
                    continue;
                if (expected == "RTH")
                    rth = DotAngleToDeg(TrimBlanks(*l.value));
                else if (expected == "RTV")
                    rtv = DotAngleToDeg(TrimBlanks(*l.value));
                else {
                    if (l.value)
                        rtd = Number(*l.value);
                    TGeoPoint p = Named(name);
                    p.Ugol = rth;
                    p.VertUgol = 90.0 - rtv;
                    p.Line = std::fabs(std::cos(p.VertUgol * DegToRad) * rtd);
                    out.push_back(p);
                }
            }
        }
    }
    return out;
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

std::vector<TGeoPoint> Parse3Ta5(std::string_view data)
{
    std::vector<TGeoPoint> out;
    ForEachLine(data, [&out](std::string_view line) {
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

// ---------------------------------------------------------------- Sersel

std::vector<TGeoPoint> ParseSerselKin(std::string_view data)
{
    std::vector<TGeoPoint> out;
    bool failed = false;
    ForEachLine(data, [&](std::string_view line) {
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

// ---------------------------------------------------------------- framing

TGeoObj *BeginImportObj(DrawingState &drawing)
{
    TGeoObj *obj = drawing.NewObject(false);
    obj->Kind = okZas;
    drawing.view().SBSelectClick();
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
