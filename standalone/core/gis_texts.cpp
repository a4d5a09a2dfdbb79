/*
 * Turns the GIS's fixed-column Windows-1251 texts into values and back, with ProgramSystems as the
 * state they share. An ApplayGeo reply is parsed into a GeoReply, whose system and zone
 * ApplyGeoReplySystem stores before ImportRows converts and numbers its points. A poke is
 * classified once and HandlePoke sends it to its PokeTarget, so the window rebuilds the grid and
 * the combos. Export runs GatherExport, which drops unexported rows and spots closed polygons,
 * then ExportRequests, which packs the points into fixed-width requests. The projection file is
 * scanned for the destination's zones to fill the zone and clause lists.
 */
#include "gis_texts.h"

#include "program_numbers.h"

#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"
#include "survey/old_formats.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace standalone {
namespace {

// Characters `first` to `last` (1-based, inclusive) of a text; what lies
// beyond its end is missing.
std::string_view Chars(std::string_view s, size_t first, size_t last)
{
    // Only the start must lie inside the text; substr clips the end, so Chars("abcdef", 5, 10)
    // gives "ef".
    if (first < 1 || first > s.size() || last < first)
        return {};
    return s.substr(first - 1, last - first + 1);
}

// From character `first` (1-based) to the end.
std::string_view From(std::string_view s, size_t first)
{
    // First 1 gives the whole text; a start past the end gives an empty view rather than an
    // exception.
    return first >= 1 && first <= s.size() ? s.substr(first - 1) : std::string_view{};
}

bool Contains(std::string_view s, const std::string &what)
{
    return s.find(what) != std::string_view::npos;
}

std::string Cp(const char *utf8)
{
    return plat::Utf8ToCp1251(utf8);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string DigitsOf(std::string_view s)
{
    std::string d;
    for (char c : s)
        if (IsDigit(c))
            d += c;
    return d;
}

// A whole integer text (blanks around it allowed).
std::optional<long long> ReadInteger(std::string_view s)
{
    // Only spaces are trimmed; a tab or other blank makes the text unreadable.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A lone sign is refused, and at most 15 digits keep v far below the long long limit.
    if (s.empty() || s.size() > 15)
        return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// The caption of `item` in `captions`: its text up to " зона" followed by
// `piece` (UTF-8).
void ReplaceZoneCaption(std::string &caption, const std::string &piece)
{
    // When the caption has no " зона", find gives npos, so the whole caption is kept and the piece
    // is appended.
    caption = caption.substr(0, caption.find(" зона")) + piece;
}

// Largest grid the "CoordSys" poke may ask for: the GIS's own counts have
// four digits.
constexpr int kMaxPokedRows = 10000;

} // namespace

long long ParseMapinfoWndReply(std::string_view reply)
{
    // Any reply that is not a whole integer reads as window 0.
    return ReadInteger(reply).value_or(0);
}

std::optional<std::string> ParseSetLinkReply(std::string_view reply)
{
    if (reply.find("SetLinkOk") == std::string_view::npos)
        return std::nullopt;
    // Characters 10 to 259, at most 250 of them, follow the nine characters of "SetLinkOk" when it
    // starts the reply.
    return plat::Cp1251ToUtf8(Chars(reply, 10, 259));
}

GeoReply ParseApplayGeoReply(std::string_view reply)
{
    GeoReply r;
    // The checks run in this order, so a reply naming several systems takes the first one matched;
    // with none, System keeps its default.
    if (Contains(reply, Cp("Долгота / Широта"))) {
        r.System = psLatLong;
    } else if (Contains(reply, Cp("GK зона"))) {
        // The zone number is the digits among characters 17 to 19, so " 7)" gives "7".
        r.ZoneText = DigitsOf(Chars(reply, 17, 19));
        r.System = psGK;
        r.CaptionPiece = plat::Cp1251ToUtf8(Chars(reply, 12, 19));
    } else if (Contains(reply, "1963_")) {
        std::string piece(Chars(reply, 17, 24));
        // An eighth character that is not a digit becomes a blank, which keeps the last three
        // characters usable as the zone text.
        if (piece.size() >= 8 && !IsDigit(piece[7]))
            piece[7] = ' ';
        r.ZoneText = piece.size() >= 3 ? piece.substr(piece.size() - 3) : piece;
        r.CaptionPiece = plat::Cp1251ToUtf8(piece);
        const char *const names[] = {"1963_W6", "1963_W3", "1963_L6", "1963_L3"};
        for (int i = 0; i < 4; ++i)
            if (Contains(reply, names[i])) {
                // The four names map onto psW plus their index, so the system enumeration must
                // follow this W6, W3, L6, L3 order.
                r.System = psW + i;
                break;
            }
    }

    const size_t colon = reply.find(':');
    // With no colon there are no records, and Count keeps its default.
    if (colon == std::string_view::npos)
        return r;
    const std::string_view body = reply.substr(colon + 1);
    // The first four characters after the colon hold the count, and the records start at the
    // fifth.
    const long long n = ReadInteger(Chars(body, 1, 4)).value_or(0);
    if (n <= 0)
        return r;
    constexpr size_t kRecord = 34;
    const std::string_view records = From(body, 5);
    // Only records the reply holds: a count beyond them is not believed.
    const size_t held = (records.size() + kRecord - 1) / kRecord;
    const size_t count = std::min<size_t>(size_t(n), held);
    r.Records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view rec = records.substr(i * kRecord, kRecord);
        // Each record is 4 characters of part followed by two 15-character coordinate fields.
        r.Records.push_back({std::string(Chars(rec, 1, 4)), std::string(Chars(rec, 5, 19)),
                             std::string(Chars(rec, 20, 34))});
    }
    r.Count = int(count);
    return r;
}

void ApplyGeoReplySystem(ProgramSystems &s, const GeoReply &reply)
{
    // Trap, false easting and central meridian are reset first, so a reply without a usable zone
    // leaves no projection from earlier.
    s.TrapEnabled = false;
    s.S.FE = 0.0;
    s.S.L0 = 0.0;
    if (reply.System == psLatLong)
        s.Source = psLatLong;
    else if (reply.System == psGK)
        s.TrapEnabled = true;
    else if (reply.System < 0 && s.Source != psPlan && s.Source != psQXD)
        s.Source = psPlan;
    s.S.Zone = ReadProgramNumber(reply.ZoneText);
    if (s.S.Zone == 0.0 || reply.System < psGK || reply.System > psL3)
        return;
    s.S.FE = 500000.0;
    // Six-degree zone 7 gives L0 = 6·7 − 3 = 39; three-degree zone 13 gives L0 = 3·13 = 39.
    s.S.L0 = (reply.System == psW3 || reply.System == psL3) ? 3.0 * s.S.Zone : 6.0 * s.S.Zone - 3.0;
    ReplaceZoneCaption(s.SourceCaptions[size_t(reply.System)], reply.CaptionPiece);
    s.Source = reply.System;
}

int GeoRecordPart(const GeoRecord &record)
{
    const std::optional<long long> v = ReadInteger(record.Part);
    // A part that is not an integer, or lies outside int, throws with its text.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        plat::ThrowConvert(plat::Cp1251ToUtf8(record.Part));
    return int(*v);
}

void ImportRows(ProgramSystems &s, const GeoReply &reply,
                const std::function<void(int, const ImportRow &)> &row)
{
    // Labels number the points within each part and restart at 1 when the part changes: parts 1,
    // 1, 2 give 1-1, 1-2, 2-1. A bad part throws after earlier rows have already reached the
    // callback.
    int part = 1;
    int k = 1;
    for (size_t i = 0; i < reply.Records.size(); ++i) {
        const GeoRecord &rec = reply.Records[i];
        const int p = GeoRecordPart(rec);
        if (p != part) {
            k = 1;
            part = p;
        }
        ImportRow out;
        out.Label = std::to_string(part) + "-" + std::to_string(k);
        out.X = rec.Northing;
        out.Y = rec.Easting;
        s.ToDest(out.X, out.Y);
        row(int(i), out);
        ++k;
    }
}

// ---------------------------------------------------------------- pokes

std::string ReplaceSeparators(std::string_view text, char separator)
{
    std::string out(text);
    // Both separators in the whole text become the given one, so "12,5" and "12.5" read alike.
    for (char &c : out)
        if (c == ',' || c == '.')
            c = separator;
    return out;
}

PokeKind ClassifyPoke(std::string_view text)
{
    // The order matters: a text containing both "Cursor" and "CoordSys" is a Cursor poke, and any
    // unmatched text is a coordinate pair.
    if (text.find("Cursor") != std::string_view::npos)
        return PokeKind::Cursor;
    if (text.find("CoordSys") != std::string_view::npos)
        return PokeKind::CoordSys;
    if (text.find("ApplayGeoOk") != std::string_view::npos)
        return PokeKind::ApplayGeoOk;
    return PokeKind::Pair;
}

CursorPoke ParseCursorPoke(std::string_view text)
{
    // Northing is characters 7–21 and easting 22–36, right after the six characters of "Cursor";
    // the rest is the segment data.
    return {std::string(Chars(text, 7, 21)), std::string(Chars(text, 22, 36)), std::string(From(text, 37))};
}

std::string CursorCaption(const std::string &northing, const std::string &easting)
{
    return "X=" + northing + "  Y=" + easting;
}

CoordSysPoke ParseCoordSysPoke(std::string_view text)
{
    CoordSysPoke p;
    const std::optional<long long> n = ReadInteger(Chars(text, 1, 8));
    // The grid gets one row more than the count, and never more than 10001: 12 gives 13 rows.
    if (n && *n > 0)
        p.RowCount = int(std::min<long long>(*n + 1, kMaxPokedRows + 1));
    p.GaussKruger = Contains(text, Cp("(Пулково 1942)"));
    if (p.GaussKruger) {
        const size_t at = text.find(Cp("GK зона"));
        if (at != std::string_view::npos)
            p.Zone = ReadProgramNumber(Chars(text, at + 1 + 8, at + 1 + 9));
    }
    return p;
}

void ApplyCoordSysPoke(ProgramSystems &s, const CoordSysPoke &poke)
{
    if (poke.GaussKruger) {
        s.TrapEnabled = true;
        s.S.FE = 0.0;
        s.S.L0 = 0.0;
        s.S.Zone = poke.Zone;
        // Zone 0 leaves FE and L0 at zero; the caption then ends " зона 0".
        if (s.S.Zone != 0.0) {
            s.S.FE = 500000.0;
            s.S.L0 = 6.0 * s.S.Zone - 3.0;
        }
        std::string &caption = s.SourceCaptions[psGK];
        caption = caption.substr(0, caption.find(" зона ")) + " зона " +
                  plat::FormatFixed(plat::RoundHalfEven(s.S.Zone), 0);
        s.Source = psGK;
    } else {
        s.TrapEnabled = false;
        // Leaving Gauss-Kruger moves only a GK source back to the plan system; other sources stay.
        if (s.Source == psGK)
            s.Source = psPlan;
    }
}

std::string AnswerPairPoke(ProgramSystems &s, std::string_view text)
{
    std::string easting(Chars(text, 1, 15));
    std::string northing(Chars(text, 16, 30));
    const int decimals = s.CoordDecimals;
    // The pair is converted at six decimals whatever the user's setting, and the setting is
    // restored on both the normal and the throwing path.
    s.CoordDecimals = 6;
    try {
        s.ToDest(northing, easting);
    } catch (...) {
        s.CoordDecimals = decimals;
        throw;
    }
    s.CoordDecimals = decimals;
    // The answer keeps the request's order: easting first, then northing.
    return easting + northing;
}

bool PokeWaitsForCommand(std::string_view poked, bool buildChecked)
{
    // A cursor poke needs the window's command only while building, a pair never does.
    switch (ClassifyPoke(poked)) {
    case PokeKind::Cursor:
        return buildChecked;
    case PokeKind::CoordSys:
    case PokeKind::ApplayGeoOk:
        return true;
    case PokeKind::Pair:
        break;
    }
    return false;
}

std::optional<std::string> HandlePoke(PokeTarget &target, std::string_view poked, char separator)
{
    // Separators are replaced before classifying, so every kind of poke reads numbers with the
    // local separator.
    const std::string text = ReplaceSeparators(poked, separator);
    ProgramSystems &s = target.Systems();
    switch (ClassifyPoke(text)) {
    case PokeKind::Cursor: {
        CursorPoke c = ParseCursorPoke(text);
        s.ToDest(c.Northing, c.Easting);
        if (target.BuildChecked())
            target.BuildNextPoint(c.Northing, c.Easting, c.Data);
        else
            target.SetCaption(CursorCaption(c.Northing, c.Easting));
        return std::nullopt;
    }
    case PokeKind::CoordSys: {
        const CoordSysPoke p = ParseCoordSysPoke(text);
        // The grid is resized before the systems change, and SystemsChanged comes after both so
        // the combos show the new source.
        target.SetRowCount(p.RowCount);
        ApplyCoordSysPoke(s, p);
        target.SystemsChanged();
        return std::nullopt;
    }
    case PokeKind::ApplayGeoOk:
        target.UpdateAreaCaption();
        target.SelectLastRow();
        return std::nullopt;
    case PokeKind::Pair:
        break;
    }
    return AnswerPairPoke(s, text);
}

// ---------------------------------------------------------------- export

ExportObject GatherExport(ProgramSystems &s, const std::vector<GridRow> &rows)
{
    ExportObject out;
    bool haveRef = false;
    ExportRecord ref;
    for (const GridRow &row : rows) {
        // Rows labelled "*" never reach the GIS.
        if (row.Label == "*")
            continue;
        std::string x = row.X, y = row.Y;
        s.ToSource(x, y);
        ExportRecord rec;
        rec.X = RoundToReal48(ReadProgramNumber(x));
        rec.Y = RoundToReal48(ReadProgramNumber(y));
        // The name holds 12 Windows-1251 characters; the part is what stands before its "-".
        std::string name = plat::Utf8ToCp1251(row.Label);
        if (name.size() > 12)
            name.resize(12);
        const size_t dash = name.find('-');
        rec.Part = plat::Cp1251ToUtf8(dash == std::string::npos ? std::string_view{} : std::string_view(name).substr(0, dash));
        // A point that repeats its part's first point closes a polygon: it is dropped and the next
        // record starts a new reference. Rows A, B, A of part 1 give records A and B with kind
        // polygon.
        if (haveRef && rec.Part == ref.Part && rec.X == ref.X && rec.Y == ref.Y) {
            out.Kind = ekPolygon;
            haveRef = false;
            continue;
        }
        if (!haveRef) {
            ref = rec;
            haveRef = true;
        }
        out.Records.push_back(rec);
    }
    // A lone record is a point even when it closed a polygon, as rows A, A do; otherwise Kind
    // keeps its default or the polygon mark.
    if (out.Records.size() == 1)
        out.Kind = ekPoint;
    return out;
}

std::string CoordinateField(double value)
{
    std::string field = FormatLocaleNumber(value, 6);
    // The GIS reads the fields by position: a wider text would shift every
    // field after it.
    if (field.size() > kCoordinateField)
        plat::ThrowOverflow();
    return field;
}

std::string FormatPair(double Y, double X)
{
    return CoordinateField(Y) + CoordinateField(X);
}

namespace {

// The northing field of a part's last point: its first character becomes
// the part-end mark "0". A northing without a leading blank would lose a
// digit or its sign to the mark, so it is refused like one that does not fit.
std::string MarkedNorthing(double X)
{
    std::string field = CoordinateField(X);
    if (field[0] != ' ')
        plat::ThrowOverflow();
    field[0] = '0';
    return field;
}

} // namespace

std::vector<std::string> ExportRequests(const ExportObject &object)
{
    std::vector<std::string> requests;
    const auto &recs = object.Records;
    std::string batch;
    int inBatch = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        // The last record is never marked; only a record followed by another part gets the
        // part-end mark.
        const bool partEnd = i + 1 < recs.size() && recs[i].Part != recs[i + 1].Part;
        batch += CoordinateField(recs[i].Y);
        batch += partEnd ? MarkedNorthing(recs[i].X) : CoordinateField(recs[i].X);
        // Points go eight to an AddObj request and the rest into the final ApplayObj with its
        // count: 19 records give two AddObj and "ApplayObj" + kind + "3". 16 records end with
        // count 0 and no points.
        if (++inBatch == 8) {
            requests.push_back("AddObj" + batch);
            batch.clear();
            inBatch = 0;
        }
    }
    requests.push_back("ApplayObj" + std::to_string(object.Kind) + std::to_string(inBatch) + batch);
    return requests;
}

std::string RecalcObjRequest(bool recalc, double shiftY, double shiftX, const std::string &clause)
{
    return std::string("RecalcObj") + (recalc ? "1" : "0") + FormatPair(shiftY, shiftX) + plat::Utf8ToCp1251(clause);
}

// ---------------------------------------------------------------- projection file

const char *ZoneSearchText(int dest)
{
    switch (dest) {
    case psGK:
        return "Пулково 1942";
    case psW:
        return "1963_W6 зона ";
    case psW3:
        return "1963_W3 зона ";
    case psL:
        return "1963_L6 зона ";
    case psL3:
        return "1963_L3 зона ";
    default:
        // Other destinations have no zones, so ReadZoneFile yields only the two fixed clauses.
        return nullptr;
    }
}

ZoneLists ReadZoneFile(std::string_view file, int dest)
{
    ZoneLists z;
    // The plan clause comes first, so the clause of zone name i sits at index i + 1, with the
    // earth clause last.
    z.Clauses.push_back(kPlanClause);
    const char *search = ZoneSearchText(dest);
    if (search) {
        const std::string key = Cp(search);
        const std::string bounds = " Bounds (-20000000,-20000000) (20000000,20000000)";
        while (!file.empty()) {
            const size_t nl = file.find('\n');
            std::string_view line = file.substr(0, nl);
            file.remove_prefix(nl == std::string_view::npos ? file.size() : nl + 1);
            // Lines end at '\n' and lose a trailing '\r', so both line endings read the same.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.find(key) == std::string_view::npos)
                continue;
            // A zone line needs a quoted name followed by `", 8`; the name skips the line's first
            // character and the clause takes at most 100 characters from the blank after the
            // comma.
            const size_t p = line.find("\", 8");
            if (p == std::string_view::npos)
                continue;
            const std::string_view name = p >= 1 ? line.substr(1, p - 1) : std::string_view{};
            z.Names.push_back(plat::Cp1251ToUtf8(name));
            z.Clauses.push_back("Earth Projection " + plat::Cp1251ToUtf8(line.substr(p + 2, 100)) + bounds);
            z.Selected = int(z.Names.size()) > dest ? dest : -1;
        }
    }
    z.Clauses.push_back(kEarthClause);
    return z;
}

bool LoadZoneList(ProgramSystems &s, const std::string &mapInfoDir)
{
    std::string bytes;
    // The directory is joined without a separator, so it must end with one; an unreadable file
    // leaves the systems untouched.
    if (!plat::ReadRegularFile(mapInfoDir + "MapInfow.prj", bytes))
        return false;
    ZoneLists z = ReadZoneFile(bytes, s.Dest);
    s.ZoneNames = std::move(z.Names);
    s.ClauseList = std::move(z.Clauses);
    s.ZoneIndex = z.Selected;
    return true;
}

} // namespace standalone
