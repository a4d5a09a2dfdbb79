#include "survey_file_import.h"

#include "angles.h"
#include "text_lines.h"
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Splits off the next blank-separated word of `rest`.
std::string_view NextWord(std::string_view &rest)
{
    size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
        ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t')
        ++j;
    const std::string_view w = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return w;
}

std::optional<int> ToInt(std::string_view w)
{
    if (!w.empty() && w.front() == '+')
        w.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size())
        return std::nullopt;
    return v;
}

std::optional<double> ToReal(std::string_view w)
{
    const plat::NumberReading r = plat::ReadNumber(w);
    if (w.empty() || !r.ok() || !std::isfinite(r.value))
        return std::nullopt;
    return r.value;
}

// The number conversion of typed numbers: the longest numeric prefix, never
// raising; what does not fit a stored value reads as 0.
double Lenient(std::string_view text)
{
    const double v = plat::ReadNumber(TrimBlanks(text)).value;
    return std::isfinite(v) ? v : 0.0;
}

float ToFloat(double v)
{
    return std::fabs(v) <= std::numeric_limits<float>::max() ? float(v) : 0.0f;
}

TGeoPoint Named(std::string_view name)
{
    TGeoPoint p = ZeroPoint();
    p.Nomer.setBytes(name);
    return p;
}

} // namespace

// ---------------------------------------------------------------- Кредо

namespace {

template <class Lines>
std::vector<CredoPoint> ReadCredoPoints(Lines &&forEachLine)
{
    std::vector<CredoPoint> points;
    forEachLine([&points](std::string_view line) {
        std::string_view rest = line;
        const auto number = ToInt(NextWord(rest));
        const auto code = ToInt(NextWord(rest));
        const auto x = ToReal(NextWord(rest));
        const auto y = ToReal(NextWord(rest));
        const auto h = ToReal(NextWord(rest));
        if (!number || !code || !x || !y || !h)
            return; // the record is lost; the next line is read
        points.push_back({*number, *x, *y, rest.find("/TS:") != std::string_view::npos});
    });
    return points;
}

template <class Lines>
std::vector<ImportedObject> ReadCredoOutlines(const std::vector<CredoPoint> &points, Lines &&forEachLine)
{
    std::vector<ImportedObject> out;
    ImportedObject current;
    forEachLine([&](std::string_view line) {
        std::string_view rest = line;
        const auto first = ToInt(NextWord(rest));
        const auto second = first ? ToInt(NextWord(rest)) : std::nullopt;
        if (first && second) {
            const long long key = std::llabs(static_cast<long long>(*second));
            for (const CredoPoint &p : points) {
                if (p.Station || p.Number != key)
                    continue;
                TGeoPoint &r = current.Points.emplace_back(Named(std::to_string(p.Number)));
                r.X = p.X;
                r.Y = p.Y;
            }
            return;
        }
        if (TrimBlanks(line) == "*Z")
            current.Closed = true;
        if (!current.Points.empty()) {
            out.push_back(std::move(current));
            current = ImportedObject{};
        }
    });
    if (!current.Points.empty())
        out.push_back(std::move(current));
    return out;
}

} // namespace

std::vector<CredoPoint> ParseCredoPoints(std::string_view top)
{
    return ReadCredoPoints([top](auto &&line) { ForEachLine(top, line); });
}

std::vector<CredoPoint> ParseCredoPoints(const ByteSource &top, size_t piece)
{
    return ReadCredoPoints([&top, piece](auto &&line) { ForEachLine(top, line, piece); });
}

std::vector<ImportedObject> ParseCredoOutlines(const std::vector<CredoPoint> &points, std::string_view abr)
{
    return ReadCredoOutlines(points, [abr](auto &&line) { ForEachLine(abr, line); });
}

std::vector<ImportedObject> ParseCredoOutlines(const std::vector<CredoPoint> &points, const ByteSource &abr,
                                               size_t piece)
{
    return ReadCredoOutlines(points, [&abr, piece](auto &&line) { ForEachLine(abr, line, piece); });
}

std::string CredoOutlineName(const std::string &topName)
{
    const size_t keep = topName.size() >= 3 ? topName.size() - 3 : 0;
    return topName.substr(0, keep) + "ABR";
}

// ---------------------------------------------------------------- Trimble

namespace {

struct TrimbleColumns {
    int typeFirst, typeLast;   // T
    int leadFirst, leadLast;   // N
    int nameFirst, nameLast;   // P
    int code1, code2, code3;   // first column of each two-column code
};

constexpr TrimbleColumns TrimbleLayout1{9, 15, 9, 20, 24, 35, 37, 52, 68};
constexpr TrimbleColumns TrimbleLayout2{22, 28, 22, 33, 37, 48, 50, 73, 96};

// A point set being filled: the station's place at the start may be held by
// an empty entry until the station or the first point arrives.
struct TrimbleSet {
    ImportedObject obj;
    bool emptyEntry = true;
    int current = -1; // index of the current record in obj.Points
    size_t Entries() const { return obj.Points.size() + (emptyEntry ? 1 : 0); }
};

} // namespace

std::vector<ImportedObject> ParseTrimbleRec500(std::string_view data)
{
    std::vector<ImportedObject> out;
    ParseTrimbleRec500(data, [&out](ImportedObject &&o) { out.push_back(std::move(o)); });
    return out;
}

namespace {

// The sets of the lines `forEachLine` hands to the function it is given.
template <class Lines>
void ReadRec500(Lines &&forEachLine, const std::function<void(ImportedObject &&)> &emit)
{
    TrimbleSet set;
    const TrimbleColumns *cols = nullptr;
    std::string previousName = "*";
    std::string lastBlock;
    double v = 0.0;

    auto ensureStation = [&set] {
        if (set.emptyEntry) {
            set.emptyEntry = false;
            set.obj.Points.push_back(ZeroPoint());
        }
        set.current = 0;
    };

    forEachLine([&](std::string_view line) {
        // A blank line is passed over as if it were not there: read as a
        // measurement line of a polar block it would start a record of its
        // own, without a name, and split the point it falls in.
        if (IsBlankLine(line))
            return;
        if (!cols)
            cols = line.find("For") != std::string_view::npos ? &TrimbleLayout2 : &TrimbleLayout1;
        const std::string_view T = Columns(line, cols->typeFirst, cols->typeLast);
        const std::string_view N = Columns(line, cols->leadFirst, cols->leadLast);
        const std::string_view P = Columns(line, cols->nameFirst, cols->nameLast);
        const std::string_view code1 = Columns(line, cols->code1, cols->code1 + 1);
        const std::string_view code2 = Columns(line, cols->code2, cols->code2 + 1);
        const std::string_view code3 = Columns(line, cols->code3, cols->code3 + 1);
        const double value1 = Lenient(CopyText(line, 39, 12));
        const double value2 = Lenient(CopyText(line, 54, 13));
        const double value3 = Lenient(CopyText(line, 70, 9));

        if (T == "KN STAT" || T == "UN STAT") {
            // A station that measured a single point is dropped; one with
            // more points stays; a set still waiting for its first entry
            // goes on with the new station.
            const size_t entries = set.Entries();
            if (entries > 2)
                emit(std::move(set.obj));
            if (entries >= 2)
                set = TrimbleSet{};
        } else if (N.empty() && lastBlock == "POLAR") {
            if (P != previousName || set.current < 0) {
                if (set.emptyEntry && set.obj.Points.empty())
                    set.emptyEntry = false;
                set.obj.Points.push_back(ZeroPoint());
                set.current = int(set.obj.Points.size()) - 1;
            }
            TGeoPoint &r = set.obj.Points[size_t(set.current)];
            r.Nomer.setBytes(P);
            if (code1 == "X")
                r.X = value1;
            else if (code1 == "SD" || code1 == "HD")
                r.Line = value1;
            if (code2 == "Y")
                r.Y = value2;
            else if (code2 == "Hz")
                r.Ugol = value2;
            if (code3 == "Z")
                r.Otmetka = ToFloat(value3);
            else if (code3 == "V1")
                r.VertUgol = value3 - 90.0;
        } else if (T == "INPUT") {
            if (code1 == "th")
                v = value1;
            if (code2 == "ih")
                v = value2;
            if (v != 0.0)
                ensureStation();
        } else if (N == "S") {
            if (value1 != 0.0 || value2 != 0.0 || value3 != 0.0) {
                ensureStation();
                TGeoPoint &r = set.obj.Points[size_t(set.current)];
                if (value1 != 0.0)
                    r.X = value1;
                if (value2 != 0.0)
                    r.Y = value2;
                if (value3 != 0.0)
                    r.Otmetka = ToFloat(value3);
            }
        }
        if (!T.empty() && T != "INPUT")
            lastBlock = std::string(T);
        previousName = std::string(P);
    });
    // The last set stays unless it never got a record.
    if (!set.obj.Points.empty())
        emit(std::move(set.obj));
}

} // namespace

void ParseTrimbleRec500(std::string_view data, const std::function<void(ImportedObject &&)> &emit)
{
    ReadRec500([data](auto &&line) { ForEachLine(data, line); }, emit);
}

void ParseTrimbleRec500(const ByteSource &source, const std::function<void(ImportedObject &&)> &emit, size_t piece)
{
    ReadRec500([&source, piece](auto &&line) { ForEachLine(source, line, piece); }, emit);
}

// ---------------------------------------------------------------- Topcon

namespace {

void UpperAscii(std::string &s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

} // namespace

void SplitCommaFields(std::string_view line, TopconFields &fields, int index)
{
    std::string_view text = line;
    int count = 0;
    size_t comma;
    // Splitting stops at field `index`, so that a line with more commas
    // than fields keeps its tail in the last field.
    while (count < index && (comma = text.find(',')) != std::string_view::npos) {
        fields[size_t(count++)] = std::string(TrimBlanks(text.substr(0, comma)));
        text = TrimBlanks(text.substr(comma + 1));
    }
    fields[size_t(index)] = std::string(TrimBlanks(text));
    UpperAscii(fields[0]);
    UpperAscii(fields[4]);
}

namespace {

template <class Lines>
std::vector<TGeoPoint> ReadTopconUser(Lines &&forEachLine)
{
    static constexpr char CyrillicTO[] = "\xD2\xCE"; // "ТО" in Windows-1251
    std::vector<TGeoPoint> out;
    TopconFields fields;
    bool orientation = false;
    forEachLine([&](std::string_view line) {
        // A blank line is no measurement: every field would keep the
        // previous line's value and the record repeat it.
        if (IsBlankLine(line))
            return;
        SplitCommaFields(line, fields, 4);
        TGeoPoint p = Named(fields[0]);
        p.Ugol = DotAngleToDeg(fields[1]);
        p.VertUgol = DotAngleToDeg(fields[2]);
        p.Line = std::fabs(std::cos(p.VertUgol * DegToRad) * Lenient(fields[3]));
        if (fields[0] == "TO" && !fields[4].empty()) {
            p.Nomer.setBytes(fields[4]);
            p.Line = 0.0;
            if (orientation)
                out.push_back(Named(CyrillicTO));
            orientation = true;
        }
        out.push_back(p);
    });
    return out;
}

} // namespace

std::vector<TGeoPoint> ParseTopconUser(std::string_view data)
{
    return ReadTopconUser([data](auto &&line) { ForEachLine(data, line); });
}

std::vector<TGeoPoint> ParseTopconUser(const ByteSource &source, size_t piece)
{
    return ReadTopconUser([&source, piece](auto &&line) { ForEachLine(source, line, piece); });
}
