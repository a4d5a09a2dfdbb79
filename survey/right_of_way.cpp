#include "right_of_way.h"

#include "angles.h"
#include "geo_file.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char *const kBadInterval = "Неверно задан интервал";
const char *const kNoStep = "Межпикетное расстояние не определено";
const char *const kLargeStep = "Большое межпикетное расстояние";
const char *const kBadDistance = "Ошибка в задани расстояния в строке ";
const char *const kNoLeft = "Не определено расстояние слева от пикета";
const char *const kNoRight = "Не определено расстояние справа от пикета";

// Pickets closer than this merge; it is also the margin of the interval.
constexpr double kTolerance = 0.1;
// Reversals of the outline within this many degrees of 180 are removed, and
// with the removal of redundant points also turns below kStraight.
constexpr double kReversal = 0.00002;
constexpr double kStraight = 0.000001;

double Number(const std::string &text)
{
    return plat::CheckedFinite(plat::ReadNumber(text).value);
}

std::string Fixed1(double v)
{
    return plat::FormatFixed(v, 1);
}

// Unit vector of a directional angle in degrees: (north, east).
StripPoint Along(double degrees, double length)
{
    const double r = degrees * DegToRad;
    return {length * std::cos(r), length * std::sin(r)};
}

double Direction(double x0, double y0, double x1, double y1)
{
    return DirAngle(x1 - x0, y1 - y0);
}

// The difference of two directions in [0, 360).
double Turn(double in, double out)
{
    return std::fmod(std::fabs(in - out), 360.0);
}

// "пк" N, or "пк" N "+" d with d to a tenth. A remainder that shows as 0.0
// or as a whole interval is a whole picket.
std::string PicketName(double absolute, double step)
{
    double n = std::trunc(absolute / step);
    const double tenths = plat::RoundHalfEven((absolute - n * step) * 10.0);
    const double whole = plat::RoundHalfEven(std::fabs(step) * 10.0);
    if (tenths == 0.0)
        return "пк" + plat::FormatFixed(n, 0);
    if (std::fabs(tenths) >= whole) {
        n += (tenths > 0) == (step > 0) ? 1.0 : -1.0;
        return "пк" + plat::FormatFixed(n, 0);
    }
    return "пк" + plat::FormatFixed(n, 0) + "+" + plat::FormatFixed(tenths / 10.0, 1);
}

// Regular pickets i = first .. last (whole numbers) at chainages origin +
// i x slope; more than MaxPickets in the list raise the overflow error.
void AppendPickets(double first, double last, double origin, double slope, std::vector<Picket> &list)
{
    if (!(first <= last))
        return;
    if (!(last - first + 1.0 + double(list.size()) <= double(MaxPickets)))
        plat::ThrowOverflow();
    const size_t made = size_t(last - first) + 1;
    for (size_t j = 0; j < made; ++j) {
        Picket p;
        p.Chainage = origin + (first + double(j)) * slope;
        list.push_back(p);
    }
}

// The regular pickets between two table rows (a, b) and (c, e), either of
// which has a design chainage (b or e as given): Int(H /
// Step) pickets at i x ratio + base, base starting at the first whole
// interval after a and growing by Step. Only those that can reach the
// interval [lo, hi] are made: the others would be dropped with no effect on
// the rest, as they carry no width and no side.
void RegularPickets(double a, double b, double c, double e, double step, double lo, double hi,
                    std::vector<Picket> &list)
{
    const double H = c - a;
    if (!(H > 0.0) || !std::isfinite(H))
        return;
    const double count = std::trunc(H / step);
    if (!(count >= 1.0))
        return;
    const double ratio = (H - (e - b)) / H;
    if (!std::isfinite(ratio))
        return;
    const double base = (std::trunc(a / step) + 1.0) * step;
    // chainage(i) = origin + i * slope, i = 1 .. count
    const double origin = base - step;
    const double slope = ratio + step;
    double first = 1.0, last = count;
    if (slope != 0.0) {
        double i0 = (lo - origin) / slope, i1 = (hi - origin) / slope;
        if (i0 > i1)
            std::swap(i0, i1);
        first = std::max(first, std::floor(i0) - 1.0);
        last = std::min(last, std::ceil(i1) + 1.0);
    } else if (origin < lo || origin > hi) {
        return;
    } else {
        // All at one chainage: they merge into the last of them.
        first = last;
    }
    AppendPickets(first, last, origin, slope, list);
}

// The regular pickets between two table rows at relative chainages a < c
// when neither has a design chainage: one at every whole multiple of Step of
// the absolute chainage (AbsStart + relative) that lies strictly between
// them, so that the pickets stand where the route's own pickets are,
// whichever rows the table holds. Counting from a row instead (as with a
// design chainage) misses a picket after a row that lies between pickets and
// shifts all of them when AbsStart is not a whole number of intervals; where
// the rows lie on whole pickets both give the same pickets.
//
// "Strictly" is exact. A row that rounding put a hair below a picket (a
// row at 299.9999999 with the picket at 300) gets the picket after it, as it
// did when counting from the row, and the two merge as any pickets closer
// than kTolerance do: the picket stands at its exact place with the row's
// widths, under the name the row would have had (names are rounded to a
// tenth, so anything within kTolerance / 2 names the same picket). No
// tolerance at this step keeps that result. Only the pickets that can reach
// [lo, hi] are made.
void WholePickets(double a, double c, double step, double absStart, double lo, double hi,
                  std::vector<Picket> &list)
{
    if (!(step > 0.0) || !(c > a))
        return;
    const double first = std::max(std::floor((absStart + a) / step) + 1.0, std::ceil((absStart + lo) / step));
    const double last = std::min(std::ceil((absStart + c) / step) - 1.0, std::floor((absStart + hi) / step));
    AppendPickets(first, last, -absStart, step, list);
}

} // namespace

std::vector<double> PrepareCentreLine(TGeoObj &line)
{
    const std::vector<TGeoPoint *> points = line.Records();
    std::vector<double> chainages(points.size(), 0.0);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        TGeoPoint &p = *points[i];
        const TGeoPoint &q = *points[i + 1];
        if (p.DirUgol == 0.0)
            p.DirUgol = Direction(p.X, p.Y, q.X, q.Y);
        if (p.Line == 0.0)
            p.Line = std::hypot(q.X - p.X, q.Y - p.Y);
        chainages[i + 1] = chainages[i] + p.Line;
    }
    if (!points.empty() && !line.Closed)
        points.back()->Line = 0.0;
    return chainages;
}

StripRowValue ReadStripRow(const StripRow &row, int row1)
{
    StripRowValue v;
    // The picket text: two leading characters, then N, then any one
    // character and d. Blanks around the parts are the editor's padding.
    const std::string &t = row.Picket;
    size_t pos = 0;
    for (int skipped = 0; skipped < 2 && pos < t.size(); ++skipped) {
        // one UTF-8 character
        ++pos;
        while (pos < t.size() && (static_cast<unsigned char>(t[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    while (pos < t.size() && t[pos] == ' ')
        ++pos;
    size_t digits = pos;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9')
        ++digits;
    for (size_t i = pos; i < digits; ++i)
        v.N = v.N * 10.0 + (t[i] - '0');
    std::string rest = t.substr(digits);
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    if (!rest.empty()) {
        size_t after = 1;
        while (after < rest.size() && (static_cast<unsigned char>(rest[after]) & 0xC0) == 0x80)
            ++after;
        std::string d = rest.substr(after);
        d.erase(0, d.find_first_not_of(' '));
        const plat::NumberReading r = plat::ReadNumber(d);
        if (d.empty() || !r.ok() || !std::isfinite(r.value))
            throw plat::GeoError(kBadDistance + std::to_string(row1));
        v.D = r.value;
    }
    if (!std::isfinite(v.N))
        plat::ThrowOverflow();
    v.Left = Number(row.Left);
    v.Right = Number(row.Right);
    v.Stepped = row.Mark.empty();
    v.Design = Number(row.Design);
    return v;
}

StripInterval PrepareStrip(TGeoObj &line, const StripTable &table, std::vector<StripRowValue> &rows,
                           std::vector<double> &chainages, const StripEcho &echo)
{
    const StripEdits &e = table.Edits;
    StripInterval s;
    s.From = Number(e.From);
    s.To = Number(e.To);
    const int count = plat::TruncInt32(Number(e.Count));
    s.Step = Number(e.Step);
    s.AbsStart = Number(e.AbsStart);

    rows.clear();
    rows.reserve(table.Rows.size());
    for (size_t i = 0; i < table.Rows.size(); ++i)
        rows.push_back(ReadStripRow(table.Rows[i], int(i) + 1));
    if (!rows.empty()) {
        const double first = rows[0].N * s.Step + rows[0].D;
        if (plat::RoundHalfEven(first) > plat::RoundHalfEven(s.From))
            s.From = plat::CheckedFinite(first);
    }

    chainages = PrepareCentreLine(line);
    s.Length = chainages.empty() ? 0.0 : chainages.back();
    // With AbsStart above 0, a From from AbsStart on is an absolute
    // chainage (a table row "пк10" with AbsStart 1000 makes From 1000, the
    // line's first point), and so is a To beyond AbsStart. Both are taken
    // back to the line's own chainages before To is compared with the line's
    // length, which is one of the line's own. A To not beyond AbsStart
    // cannot end an absolute interval: it is read as the line's own
    // chainage, the way the edit showed it before.
    bool absolute = false;
    if (s.AbsStart > 0.0 && s.From >= s.AbsStart) {
        absolute = true;
        s.From -= s.AbsStart;
        if (s.To > s.AbsStart)
            s.To -= s.AbsStart;
    }
    if (s.To == 0.0) {
        s.To = s.Length;
        // Shown in the terms of From, so that the same edits build the same
        // interval again.
        if (echo.ShowTo)
            echo.ShowTo(Fixed1(absolute ? s.AbsStart + s.Length : s.Length));
    }
    if (plat::RoundHalfEven(s.Length) < plat::RoundHalfEven(s.To))
        s.To = s.Length;
    if (s.From > s.To || s.From < 0.0)
        throw plat::GeoError(kBadInterval);
    if (!absolute && s.From > s.AbsStart) {
        s.From -= s.AbsStart;
        s.To -= s.AbsStart;
    }
    // The interval must start on a side of the line.
    if (!(s.From < s.Length))
        throw plat::GeoError(kBadInterval);

    const double length = s.To - s.From;
    if (count != 0) {
        s.Step = length / count;
        if (echo.ShowStep)
            echo.ShowStep(Fixed1(s.Step));
    }
    if (s.Step == 0.0)
        throw plat::GeoError(kNoStep);
    if (std::trunc(length / s.Step) == 0.0)
        throw plat::GeoError(kLargeStep);
    return s;
}

std::vector<Picket> BuildPickets(const std::vector<TGeoPoint *> &points, const std::vector<double> &chainages,
                                 const StripInterval &s, const std::vector<StripRowValue> &rows)
{
    const size_t n = points.size();
    // The side the interval starts on.
    size_t k = 0;
    while (k + 1 < n && !(chainages[k + 1] > s.From))
        ++k;
    if (k + 1 >= n)
        throw plat::GeoError(kBadInterval);

    std::vector<Picket> list;
    list.reserve(2 + rows.size() + n);
    // A picket on the side that starts at vertex i.
    auto onSide = [&](size_t i, double chainage, Picket::Source origin) {
        Picket p;
        p.Origin = origin;
        p.Chainage = chainage;
        p.SideSet = true;
        p.Direction = points[i]->DirUgol;
        p.SideX = points[i]->X;
        p.SideY = points[i]->Y;
        p.SideChainage = chainages[i];
        return p;
    };
    list.push_back(onSide(k, s.From, Picket::Generated));
    Picket to;
    to.Chainage = s.To;
    list.push_back(to);

    // Table rows, each remembered with its design chainage and whether the
    // row has one.
    struct Design {
        double At, Design;
        bool Given;
    };
    std::vector<Design> design;
    design.reserve(rows.size());
    for (const StripRowValue &r : rows) {
        Picket p;
        p.Origin = Picket::Row;
        p.Chainage = plat::CheckedFinite(r.N * s.Step + r.D - s.AbsStart);
        p.Left = r.Left;
        p.Right = r.Right;
        p.Stepped = r.Stepped;
        list.push_back(p);
        const bool given = r.Design != 0.0;
        design.push_back({p.Chainage, given ? r.Design - s.AbsStart : p.Chainage, given});
    }
    const double lo = s.From - 2 * kTolerance, hi = s.To + 2 * kTolerance;
    for (size_t i = 0; i < design.size(); ++i) {
        const Design &from = design[i];
        const Design to = i + 1 < design.size() ? design[i + 1] : Design{s.To, s.To, false};
        if (!from.Given && !to.Given)
            WholePickets(from.At, to.At, s.Step, s.AbsStart, lo, hi, list);
        else
            RegularPickets(from.At, from.Design, to.At, to.Design, s.Step, lo, hi, list);
    }

    for (size_t i = 0; i < n; ++i) {
        if (!(chainages[i] > s.From && chainages[i] <= s.To + kTolerance))
            continue;
        list.push_back(onSide(i, chainages[i], Picket::Vertex));
    }

    // By chainage; at one chainage generated pickets, then table rows in
    // their order, then vertices.
    std::stable_sort(list.begin(), list.end(), [](const Picket &a, const Picket &b) {
        return a.Chainage < b.Chainage || (a.Chainage == b.Chainage && a.Origin < b.Origin);
    });

    // Pickets that merge with the next one give way, vertices never; each
    // picket carries on the widths and the side of the one before. A table
    // row that gives way to a vertex or to a regular picket hands it its
    // widths and its "*" mark, so that a width change at a bend still steps
    // there; a regular picket that took a row over stands for it from then
    // on, and hands it on in turn to a vertex just after it.
    auto takeRow = [](Picket &kept, const Picket &row) {
        if (row.Origin != Picket::Row || kept.Origin == Picket::Row)
            return;
        if (row.Left != 0.0)
            kept.Left = row.Left;
        if (row.Right != 0.0)
            kept.Right = row.Right;
        kept.Stepped = row.Stepped;
        if (kept.Origin == Picket::Generated)
            kept.Origin = Picket::Row;
    };
    std::vector<char> drop(list.size(), 0);
    for (size_t i = 1; i < list.size(); ++i) {
        Picket &p = list[i - 1];
        Picket &q = list[i];
        if (std::fabs(q.Chainage - p.Chainage) < kTolerance) {
            if (p.Origin != Picket::Vertex) {
                drop[i - 1] = 1;
                takeRow(q, p);
            } else if (q.Origin != Picket::Vertex) {
                drop[i] = 1;
                takeRow(p, q);
            }
        }
        if (q.Left == 0.0)
            q.Left = p.Left;
        if (q.Right == 0.0)
            q.Right = p.Right;
        if (!q.SideSet && p.SideSet) {
            q.SideSet = true;
            q.Direction = p.Direction;
            q.SideX = p.SideX;
            q.SideY = p.SideY;
            q.SideChainage = p.SideChainage;
        }
    }

    std::vector<Picket> kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        Picket &p = list[i];
        if (drop[i] || p.Chainage < s.From - kTolerance || p.Chainage > s.To + kTolerance)
            continue;
        p.Name = PicketName(s.AbsStart + p.Chainage, s.Step);
        if (p.Origin == Picket::Vertex) {
            p.X = p.SideX;
            p.Y = p.SideY;
        } else {
            const StripPoint d = Along(p.Direction, p.Chainage - p.SideChainage);
            p.X = plat::CheckedFinite(p.SideX + d.X);
            p.Y = plat::CheckedFinite(p.SideY + d.Y);
        }
        kept.push_back(std::move(p));
    }
    if (kept.size() < 2)
        throw plat::GeoError(kBadInterval);
    return kept;
}

std::vector<StripPoint> BuildStripOutline(const std::vector<Picket> &pk, bool removeCollinear)
{
    if (pk.size() < 2)
        throw plat::GeoError(kBadInterval);
    const Picket &first = pk.front();
    if (first.Left == 0.0)
        throw plat::GeoError(kNoLeft);
    if (first.Right == 0.0)
        throw plat::GeoError(kNoRight);

    // The left side in picket order and the right side in picket order,
    // joined back to back at the end.
    std::vector<StripPoint> left, right;
    left.reserve(pk.size() + 8);
    right.reserve(pk.size() + 8);
    auto offset = [](const Picket &q, double degrees, double length) {
        const StripPoint d = Along(degrees, length);
        return StripPoint{q.X + d.X, q.Y + d.Y};
    };
    left.push_back(offset(first, first.Direction - 90.0, first.Left));
    right.push_back(offset(first, first.Direction + 90.0, first.Right));
    for (size_t i = 1; i + 1 < pk.size(); ++i) {
        const Picket &p = pk[i - 1], &q = pk[i], &r = pk[i + 1];
        const double u = Direction(p.X, p.Y, q.X, q.Y);
        const double v = Direction(q.X, q.Y, r.X, r.Y);
        const double half = std::fmod(v + 540.0 - u, 360.0) / 2.0;
        const double b = u + 180.0 + half; // the bisector, on the left
        // Along the bisector a width w lies w / cos(m) from the picket.
        const double stretch = plat::CheckedDiv(1.0, std::cos((half - 90.0) * DegToRad));
        if (q.Left != p.Left && q.Stepped)
            left.push_back(offset(q, b, p.Left * stretch));
        if (q.Right != p.Right && q.Stepped)
            right.push_back(offset(q, b + 180.0, p.Right * stretch));
        left.push_back(offset(q, b, q.Left * stretch));
        right.push_back(offset(q, b + 180.0, q.Right * stretch));
    }
    const Picket &last = pk.back();
    const Picket &before = pk[pk.size() - 2];
    const double c = Direction(before.X, before.Y, last.X, last.Y);
    left.push_back(offset(last, c + 270.0, last.Left));
    right.push_back(offset(last, c + 90.0, last.Right));

    std::vector<StripPoint> outline = std::move(left);
    outline.insert(outline.end(), right.rbegin(), right.rend());

    // Points where the outline turns back on itself, and with
    // `removeCollinear` points on a straight run, go; each removal is
    // checked again against the points now beside it.
    auto simplify = [&outline](auto &&redundant) {
        std::vector<StripPoint> out;
        out.reserve(outline.size());
        for (const StripPoint &pt : outline) {
            while (out.size() >= 2) {
                const StripPoint &a = out[out.size() - 2], &q = out.back();
                if (!redundant(Turn(Direction(a.X, a.Y, q.X, q.Y), Direction(q.X, q.Y, pt.X, pt.Y))))
                    break;
                out.pop_back();
            }
            out.push_back(pt);
        }
        outline = std::move(out);
    };
    simplify([](double turn) { return std::fabs(turn - 180.0) < kReversal; });
    if (removeCollinear)
        simplify([](double turn) { return turn < kStraight || turn > 360.0 - kStraight; });

    for (const StripPoint &pt : outline) {
        plat::CheckedFinite(pt.X);
        plat::CheckedFinite(pt.Y);
    }
    return outline;
}

TGeoObj *BuildRightOfWay(DrawingState &drawing, const StripTable &table, StripResult result, bool removeCollinear,
                         const StripEcho &echo)
{
    if (!drawing.ActiveObj)
        throw plat::GeoError("Нет активного объекта");
    TGeoObj &line = *drawing.ActiveObj;
    std::vector<StripRowValue> rows;
    std::vector<double> chainages;
    const StripInterval interval = PrepareStrip(line, table, rows, chainages, echo);
    std::vector<Picket> pickets = BuildPickets(line.Records(), chainages, interval, rows);

    if (result == StripResult::Pickets) {
        TGeoObj *obj = drawing.NewObject(true);
        obj->DimGeo.reserve(pickets.size());
        for (const Picket &p : pickets) {
            TGeoPoint *pt = obj->AddPoint();
            pt->X = p.X;
            pt->Y = p.Y;
            pt->Nomer.setUtf8(p.Name);
        }
        return obj;
    }
    const std::vector<StripPoint> outline = BuildStripOutline(pickets, removeCollinear);
    pickets.clear();
    TGeoObj *obj = drawing.NewObject(true);
    obj->Closed = true;
    obj->DimGeo.reserve(outline.size());
    for (const StripPoint &pt : outline) {
        TGeoPoint *p = obj->AddPoint();
        p->X = pt.X;
        p->Y = pt.Y;
    }
    return obj;
}

// ---------------------------------------------------------------- table files

std::string EncodeStripTable(const StripTable &table, int recordSize)
{
    const size_t size = size_t(recordSize);
    std::string bytes((table.Rows.size() + 1) * size, '\0');
    auto *out = reinterpret_cast<uint8_t *>(bytes.data());

    TGeoPoint head = ZeroPoint();
    head.Ugol = Number(table.Edits.From);
    head.IsprUgol = Number(table.Edits.To);
    head.DirUgol = Number(table.Edits.Count);
    head.Line = Number(table.Edits.Step);
    head.IsprDX = Number(table.Edits.AbsStart);
    EncodeGeoRecord(head, out, size);

    for (size_t i = 0; i < table.Rows.size(); ++i) {
        const StripRow &r = table.Rows[i];
        TGeoPoint p = ZeroPoint();
        p.Nomer.setUtf8(r.Picket);
        p.X = Number(r.Left);
        p.Y = Number(r.Right);
        // "*" is kept as 1; a reader that takes the field as a number sees
        // a mark that is not 0.
        p.Line = r.Mark == "*" ? 1.0 : Number(r.Mark);
        p.Ugol = Number(r.Design);
        EncodeGeoRecord(p, out + (i + 1) * size, size);
    }
    return bytes;
}

bool DecodeStripTable(std::string_view bytes, int recordSize, const std::string &fileName, StripTable &table)
{
    const size_t size = size_t(recordSize);
    if (bytes.empty())
        return false;
    if (bytes.size() % size != 0 || bytes.size() / size < 2)
        plat::ThrowInOut(fileName);
    auto finite = [&fileName](std::initializer_list<double> values) {
        for (double v : values)
            if (!std::isfinite(v))
                plat::ThrowInOut(fileName);
    };
    auto cell = [](double v) { return v == 0.0 ? std::string() : Fixed1(v); };

    const auto *in = reinterpret_cast<const uint8_t *>(bytes.data());
    const size_t records = bytes.size() / size;
    StripTable t;
    const TGeoPoint head = DecodeGeoRecord(in, size);
    finite({head.Ugol, head.IsprUgol, head.DirUgol, head.Line, head.IsprDX});
    t.Edits.From = Fixed1(head.Ugol);
    t.Edits.To = Fixed1(head.IsprUgol);
    t.Edits.Count = plat::FormatFixed(plat::RoundHalfEven(head.DirUgol), 0);
    t.Edits.Step = Fixed1(head.Line);
    t.Edits.AbsStart = Fixed1(head.IsprDX);
    t.Rows.reserve(records - 1);
    for (size_t i = 1; i < records; ++i) {
        const TGeoPoint p = DecodeGeoRecord(in + i * size, size);
        finite({p.X, p.Y, p.Line, p.Ugol});
        t.Rows.push_back({p.Nomer.utf8(), cell(p.X), cell(p.Y), p.Line != 0.0 ? "*" : "", cell(p.Ugol)});
    }
    table = std::move(t);
    return true;
}

void WriteStripTable(const std::string &path, const StripTable &table, int recordSize)
{
    plat::WriteFileAtomically(path, EncodeStripTable(table, recordSize));
}

bool ReadStripTable(const std::string &path, int recordSize, StripTable &table)
{
    std::string data;
    if (!plat::ReadRegularFile(path, data, MaxStripTableBytes(recordSize)))
        plat::ThrowInOut(path);
    return DecodeStripTable(data, recordSize, path, table);
}
