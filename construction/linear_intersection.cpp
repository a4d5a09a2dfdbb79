/*
 * Solves a linear intersection from the station grid's cell texts, so the grid is both input and
 * output. The first pass clears old mean rows and reads the remaining rows into stations, skipping
 * any row without a side or without coordinates. The second pass solves each station with the next
 * one and sums the positions and elevations. The means go back into the grid as a mean row after
 * the last station. In the program form R rounds every stored and intermediate value to a 6-byte
 * real.
 */
#include "construction/linear_intersection.h"

#include "survey/angles.h"
#include "survey/geo_point.h"
#include "survey/old_formats.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>

namespace construction {
namespace {

// The last word carries a Latin "e", as the message always has.
const char *const kTooFewStations = "Количество точек недостаточно для расчeта";

// Strips only spaces, not tabs; an empty or all-space text gives an empty string.
std::string Trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Right-aligns to width 12 as %12.3f would: 12.5 gives "12.500" with six spaces before it, and a
// longer text is kept whole.
std::string Fixed12(double v)
{
    std::string s = plat::FormatFixed(v, 3);
    if (s.size() < 12)
        s.insert(0, 12 - s.size(), ' ');
    return s;
}

struct Station {
    TGeoPoint P; // X, Y, Line = distance, Otmetka = H, Ugol = slope (degrees)
    bool Left = false;
    double Sight = 0;
};

// Whole seconds: the slope as degrees, minutes and seconds of a record.
double WholeSeconds(double degrees)
{
    return plat::RoundHalfEven(degrees * 3600.0) / 3600.0;
}

} // namespace

double LZasNumber(const std::string &text)
{
    const std::string t = Trimmed(text);
    const plat::NumberReading r = plat::ReadNumber(t);
    if (!r.ok())
        plat::ThrowConvert(t);
    return r.value;
}

LZasOutcome CalcLinearIntersection(std::vector<LZasRow> &rows, double horizon, LZasForm form)
{
    const bool program = form == LZasForm::Program;
    // Every value the program's records and computation hold is a 6-byte real.
    auto R = [program](double v) { return program ? RoundToReal48(v) : v; };
    std::vector<Station> stations;
    int lastRow = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        LZasRow &row = rows[r];
        // Earlier mean rows are cleared whole, so a repeated run never reads them as stations.
        if (row[lzName] == kLZasMean) {
            row = LZasRow{};
            continue;
        }
        Station s;
        s.P = ZeroPoint();
        // Every number cell is read before the station test, so a row that is skipped later still
        // raises on a cell that holds no number.
        s.P.X = R(LZasNumber(row[lzX]));
        s.P.Y = R(LZasNumber(row[lzY]));
        s.P.Line = R(LZasNumber(row[lzDistance]));
        s.P.Otmetka = float(R(LZasNumber(row[lzH])));
        s.P.Ugol = StrToAngle(row[lzSlope]);
        if (program)
            s.P.Ugol = WholeSeconds(s.P.Ugol);
        // A station has its side and a typed X or Y: a station may stand at 0, 0.
        if ((Trimmed(row[lzX]).empty() && Trimmed(row[lzY]).empty()) || row[lzSide].empty())
            continue;
        // Any non-empty side other than "L" counts as right.
        s.Left = row[lzSide] == "L";
        s.Sight = R(LZasNumber(row[lzSight]));
        stations.push_back(s);
        lastRow = int(r);
    }
    if (stations.size() < 2)
        throw plat::GeoError(kTooFewStations);

    LZasOutcome out;
    double sumX = 0, sumY = 0, sumH = 0;
    const size_t n = stations.size();
    for (size_t i = 0; i < n; ++i) {
        Station &si = stations[i];
        // (i + 1) % n pairs the last station with the first; with two stations, each pairs with
        // the other.
        const Station &sj = stations[(i + 1) % n];
        TGeoPoint &p = si.P;
        p.DX = R(sj.P.X - p.X);
        p.DY = R(sj.P.Y - p.Y);
        const double b = R(std::sqrt(p.DX * p.DX + p.DY * p.DY));
        const double di = R(std::cos(p.Ugol * DegToRad) * p.Line);
        const double dj = R(std::cos(sj.P.Ugol * DegToRad) * sj.P.Line);
        if (b == 0)
            plat::ThrowDivByZero();
        // Example: b = 10, di = 6 and dj = 8 give e = 3.6 and h = 4.8, and 3.6² + 4.8² = 6². The
        // fabs keeps h real when the two distances do not meet.
        const double e = R((b * b + di * di - dj * dj) * 0.5 / b);
        double h = R(std::sqrt(std::fabs(di * di - e * e)));
        if (si.Left)
            h = -h;
        p.IsprDX = R((e * p.DX - h * p.DY) / b);
        p.IsprDY = R((e * p.DY + h * p.DX) / b);
        const double x = R(p.X + p.IsprDX), y = R(p.Y + p.IsprDY);
        sumX = R(sumX + x);
        sumY = R(sumY + y);
        out.Solutions.push_back({Fixed12(x), Fixed12(y)});
        sumH = R(sumH + R(double(p.Otmetka) + horizon - R(si.Sight - R(std::sin(p.Ugol * DegToRad) * p.Line))));
    }
    out.X = R(plat::CheckedFinite(sumX / double(n)));
    out.Y = R(plat::CheckedFinite(sumY / double(n)));
    out.H = R(plat::CheckedFinite(sumH / double(n)));

    // The mean row follows the last station and overwrites only its name, X, Y and H cells; a row
    // is appended when the last station is the grid's last row.
    out.MeanRow = lastRow + 1;
    if (out.MeanRow >= int(rows.size()))
        rows.resize(size_t(out.MeanRow) + 1);
    LZasRow &mean = rows[size_t(out.MeanRow)];
    mean[lzName] = kLZasMean;
    mean[lzX] = Fixed12(out.X);
    mean[lzY] = Fixed12(out.Y);
    mean[lzH] = Fixed12(out.H);
    return out;
}

} // namespace construction
