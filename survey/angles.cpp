#include "angles.h"

#include "old_formats.h"
#include "params.h"
#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Takes whole turns off a non-negative angle. fmod gives the same result as
// repeated subtraction for ordinary values and ends for huge typed ones.
double ReduceTurns(double a, double turn)
{
    if (a >= turn)
        a = std::fmod(a, turn);
    return a;
}

// Reads the unsigned integer at `pos`; stops at the first non-digit, which is
// consumed as the separator. Missing digits read as 0.
double ReadInt(std::string_view s, size_t &pos, size_t maxChars = std::string_view::npos)
{
    double v = 0.0;
    size_t n = 0;
    while (pos < s.size() && n < maxChars && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10.0 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    return v;
}

// An angle's text put together in place, then handed over at once.
class AngleChars {
public:
    void Put(char c) { buf[n++] = c; }
    // v's digits with zeros in front up to `width` characters.
    void Padded(long long v, int width)
    {
        if (v >= 0 && v < 100 && width == 2) {
            buf[n++] = char('0' + v / 10);
            buf[n++] = char('0' + v % 10);
            return;
        }
        if (v >= 0 && v < 1000 && width == 3) {
            buf[n++] = char('0' + v / 100);
            buf[n++] = char('0' + v / 10 % 10);
            buf[n++] = char('0' + v % 10);
            return;
        }
        char digits[24];
        const auto res = std::to_chars(digits, digits + sizeof digits, v);
        const int count = int(res.ptr - digits);
        for (int k = count; k < width; ++k)
            buf[n++] = '0';
        for (int k = 0; k < count; ++k)
            buf[n++] = digits[k];
    }
    // Whole degrees, at least three digits.
    void Degrees(double d)
    {
        if (d >= 0.0 && d < 1e15) {
            // A whole number below 2^53: its integer has the fixed form's digits.
            Padded((long long)d, 3);
            return;
        }
        const std::string s = plat::FormatFixed(d, 0);
        for (size_t k = s.size(); k < 3; ++k)
            buf[n++] = '0';
        for (char c : s)
            buf[n++] = c;
    }
    void Give(std::string &out) const
    {
        out.clear();
        out.append(buf, n);
    }

private:
    char buf[400]; // the fixed form of the largest double has 309 digits
    size_t n = 0;
};

} // namespace

AngleForm CurrentAngleForm()
{
    const CalcParams &p = Params();
    if (p.ShowSeconds && !p.ShowFractions)
        return AngleForm::DmsWhole;
    if (!p.ShowSeconds && p.ShowFractions)
        return AngleForm::DmFraction;
    return AngleForm::DmsFraction;
}

double DirAngleRad(double dX, double dY)
{
    double a;
    if (dX != 0.0) {
        const double t = std::atan(std::fabs(dY / dX));
        if (dX < 0 && dY >= 0)
            a = kPi - t;
        else if (dX < 0 && dY < 0)
            a = kPi + t;
        else if (dX >= 0 && dY <= 0)
            a = 2 * kPi - t;
        else
            a = t;
    } else {
        a = dY >= 0 ? kPi / 2 : 3 * kPi / 2;
    }
    while (a >= 2 * kPi)
        a -= 2 * kPi;
    return a;
}

double DirAngle(double dX, double dY)
{
    double a = DirAngleRad(dX, dY) * RadToDeg;
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

double DirAngle(double dX, double dY, GeometryForm form)
{
    if (form == GeometryForm::Main)
        return DirAngle(dX, dY);
    constexpr double band = 0.000001;
    dX = RoundToReal48(dX);
    dY = RoundToReal48(dY);
    const bool xZero = std::fabs(dX) < band;
    double t;
    if (xZero)
        t = dX >= 0 ? 90.0 : 180.0;
    else
        t = std::atan(std::fabs(dY / dX)) * RadToDeg;
    const bool xNeg = !xZero && dX < 0;
    const bool yNeg = dY <= -band;
    const bool yNonPos = dY < band;
    double a;
    if (xNeg && !yNeg)
        a = 180.0 - t;
    else if (xNeg && yNeg)
        a = 180.0 + t;
    else if (!xNeg && yNonPos)
        a = 360.0 - t;
    else
        a = t;
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

void NormAngle(double &angle)
{
    if (angle < 0)
        angle += 360.0;
    if (angle >= 360.0)
        angle = ReduceTurns(angle, 360.0);
}

long double Tan(long double radians)
{
    return std::tan(radians);
}

double StrToAngle(std::string_view text)
{
    return StrToAngle(text, CurrentAngleForm());
}

double StrToAngle(std::string_view text, AngleForm form)
{
    if (form == AngleForm::DmsIntegers)
        return DmsToDegrees(StrToDmsAngle(text));
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return 0.0;
    bool negative = false;
    if (text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (!text.empty() && !(text.back() >= '0' && text.back() <= '9'))
        text.remove_suffix(1);

    size_t pos = 0;
    const double d = ReadInt(text, pos);
    if (pos < text.size())
        ++pos; // the separator
    double result;
    switch (form) {
    case AngleForm::DmFraction: {
        const double m = plat::ReadNumber(text.substr(pos)).value;
        result = d + m / 60.0;
        break;
    }
    case AngleForm::DmsWhole:
    case AngleForm::DmsIntegers: {
        const double m = ReadInt(text, pos);
        if (pos < text.size())
            ++pos;
        const double s = ReadInt(text, pos, 2);
        result = d + m / 60.0 + s / 3600.0;
        break;
    }
    case AngleForm::DmsFraction:
    default: {
        const double m = ReadInt(text, pos);
        if (pos < text.size())
            ++pos;
        const double s = ReadInt(text, pos);
        // the fraction starts at the separator that ended the seconds: ".25" is 0.25
        const double f = pos < text.size() ? plat::ReadNumber(text.substr(pos)).value : 0.0;
        result = d + m / 60.0 + s / 3600.0 + f / 3600.0;
        break;
    }
    }
    result = ReduceTurns(result, 360.0);
    return negative ? -result : result;
}

std::string AngleToStr(double degrees)
{
    return AngleToStr(degrees, CurrentAngleForm(), Params().FillEmpty);
}

namespace {

// floor of a value that is not negative, without a call below 2^52: there
// the whole part converts exactly.
double FloorOf(double v)
{
    return v >= 0.0 && v < 4503599627370496.0 ? double(int64_t(v)) : std::floor(v);
}

// AngleToStr written over `out`. Returns the number StrToAngle(out, form)
// reads from that text when the parts written give it directly (the reader's
// own arithmetic on the same whole numbers), else NaN.
double WriteAngle(double degrees, AngleForm form, bool fillEmpty, std::string &out)
{
    out.clear();
    if (degrees == 0.0 && !fillEmpty)
        return 0.0;
    if (!std::isfinite(degrees))
        return 0.0;
    AngleChars text;
    const bool negative = degrees < 0;
    if (negative) {
        text.Put('-');
        degrees = -degrees;
    }
    double d = FloorOf(degrees);
    const double m = (degrees - d) * 60.0;
    // The reader's sum, its whole turns taken off and its sign applied;
    // degrees of 1e15 and more are written in another way and read back.
    auto read = [&](double sum) {
        if (!(d < 1e15))
            return std::nan("");
        sum = ReduceTurns(sum, 360.0);
        return negative ? -sum : sum;
    };
    if (form == AngleForm::DmFraction) {
        long long q = (long long)plat::RoundHalfEven(m * 10000.0); // ten-thousandths of a minute
        if (q >= 600000) {
            q -= 600000;
            d += 1;
        }
        text.Degrees(d);
        text.Put('.');
        text.Padded(q / 10000, 2);
        text.Put('.');
        text.Padded(q % 10000, 4);
        text.Give(out);
        // The minutes read as the decimal number MM.mmmm, which is q / 10^4.
        return q >= 0 ? read(d + double(q) / 10000.0 / 60.0) : std::nan("");
    }
    long long mm = (long long)FloorOf(m);
    const double secs = (m - double(mm)) * 60.0;
    const int scale = form == AngleForm::DmsFraction ? 100 : 1;
    long long s = (long long)plat::RoundHalfEven(secs * scale);
    if (s >= 60LL * scale) {
        s -= 60LL * scale;
        mm += 1;
    }
    if (mm >= 60) {
        mm -= 60;
        d += 1;
    }
    if (form == AngleForm::DmsFraction && !negative && d < 1000.0 && mm >= 0 && s >= 0) {
        // "DDD.MM.SS.ff", the usual text, put together in two words and
        // stored at once (so that copying it does not wait for its
        // characters to land one by one).
        const auto two = [](long long v, int at) { return uint64_t('0' + v / 10) << at | uint64_t('0' + v % 10) << (at + 8); };
        const long long degreesWhole = (long long)d, ss = s / 100, ff = s % 100;
        const uint64_t first = uint64_t('0' + degreesWhole / 100) | two(degreesWhole % 100, 8) | uint64_t('.') << 24 |
                               two(mm, 32) | uint64_t('.') << 48 | uint64_t('0' + ss / 10) << 56;
        const uint64_t second = uint64_t('0' + ss % 10) | uint64_t('.') << 8 | two(ff, 16);
        alignas(16) char chars[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(chars), _mm_set_epi64x(int64_t(second), int64_t(first)));
        out.append(chars, 12);
        return read(d + double(mm) / 60.0 + double(ss) / 3600.0 + double(ff) / 100.0 / 3600.0);
    }
    text.Degrees(d);
    text.Put('.');
    text.Padded(mm, 2);
    text.Put('.');
    if (form == AngleForm::DmsFraction) {
        text.Padded(s / 100, 2);
        text.Put('.');
        text.Padded(s % 100, 2);
        text.Give(out);
        // The fraction reads as the decimal number .ff, which is ff / 100.
        if (mm < 0 || s < 0)
            return std::nan("");
        return read(d + double(mm) / 60.0 + double(s / 100) / 3600.0 + double(s % 100) / 100.0 / 3600.0);
    }
    text.Padded(s, 2);
    text.Give(out);
    if (form != AngleForm::DmsWhole || mm < 0 || s < 0 || s >= 100)
        return std::nan("");
    return read(d + double(mm) / 60.0 + double(s) / 3600.0);
}

} // namespace

std::string AngleToStr(double degrees, AngleForm form, bool fillEmpty)
{
    std::string out;
    WriteAngle(degrees, form, fillEmpty, out);
    return out;
}

double AngleToStrRead(double degrees, AngleForm form, bool fillEmpty, std::string &out)
{
    const double v = WriteAngle(degrees, form, fillEmpty, out);
    return std::isnan(v) ? StrToAngle(out, form) : v;
}

double DotAngleToDeg(std::string_view text)
{
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return 0.0;
    const std::string_view head = text.substr(0, std::min(text.size(), dot + 5));
    std::string s;
    if (head.size() > dot + 3) {
        // Built in pieces: an insert into the string trips GCC 12's false
        // -Wrestrict warning in optimised builds.
        s.append(head.substr(0, dot + 3)).append(1, '.').append(head.substr(dot + 3));
    } else {
        s.assign(head);
    }
    return StrToAngle(s, AngleForm::DmsWhole);
}

double PackedDmsToDeg(int value)
{
    double v = std::fabs(double(value)) / 100.0;
    const double s = plat::RoundHalfEven((v - std::trunc(v)) * 100.0);
    v = std::trunc(v) / 100.0;
    const double m = plat::RoundHalfEven((v - std::trunc(v)) * 100.0);
    const double r = std::trunc(v) + m / 60.0 + s / 3600.0;
    return value < 0 ? -r : r;
}
