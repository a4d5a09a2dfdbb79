#include "old_formats.h"

#include "platform/geo_error.h"

#include <cmath>

double Real48ToDouble(const uint8_t b[6])
{
    const int e = b[0];
    if (e == 0)
        return 0.0;
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i)
        fraction = (fraction << 8) | b[i];
    const bool negative = (fraction >> 39) & 1;
    fraction &= (uint64_t(1) << 39) - 1;
    const double mantissa = 1.0 + std::ldexp(double(fraction), -39);
    const double v = std::ldexp(mantissa, e - 129);
    return negative ? -v : v;
}

void DoubleToReal48(double value, uint8_t b[6])
{
    if (!std::isfinite(value))
        plat::ThrowOverflow();
    std::memset(b, 0, 6);
    if (value == 0.0)
        return;
    const bool negative = value < 0;
    int exp2 = 0;
    // frexp gives m in [0.5, 1): value = m x 2^exp2 = (2m) x 2^(exp2 - 1).
    const double m = std::frexp(std::fabs(value), &exp2);
    // 39 fraction bits below the leading one; doubles carry 52, so round here.
    double scaled = std::nearbyint(std::ldexp(2.0 * m - 1.0, 39));
    int e = exp2 - 1 + 129;
    if (scaled >= std::ldexp(1.0, 39)) { // rounding carried into the next power of two
        scaled = 0.0;
        ++e;
    }
    if (e <= 0)
        return; // below the smallest 6-byte real
    if (e > 255)
        plat::ThrowOverflow();
    uint64_t fraction = uint64_t(scaled);
    if (negative)
        fraction |= uint64_t(1) << 39;
    b[0] = uint8_t(e);
    for (int i = 1; i <= 5; ++i) {
        b[i] = uint8_t(fraction & 0xFF);
        fraction >>= 8;
    }
}

double DmsToDegrees(const TDmsAngle &a)
{
    return double(a.Degrees) + double(a.Minutes) / 60.0 + double(a.Seconds) / 3600.0;
}

double RoundToReal48(double value)
{
    uint8_t b[6];
    DoubleToReal48(value, b);
    return Real48ToDouble(b);
}

namespace {

// One part of an older angle text: an optional sign and digits, the whole
// part. False when the part is not an integer in full (nothing is taken).
bool ReadDmsPart(std::string_view part, long long &value)
{
    size_t i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) {
        negative = part[i] == '-';
        ++i;
    }
    if (i == part.size())
        return false;
    long long v = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9')
            return false;
        if (v < 1000000000000LL) // far beyond any angle; stops the overflow
            v = v * 10 + (part[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

int8_t ClampByte(long long v)
{
    return int8_t(v < -128 ? -128 : v > 127 ? 127 : v);
}

} // namespace

TDmsAngle StrToDmsAngle(std::string_view text)
{
    TDmsAngle a{};
    long long parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (!ReadDmsPart(part, parts[k]))
            break;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    long long d = parts[0];
    if (d >= 360)
        d %= 360;
    if (d < INT32_MIN)
        d = INT32_MIN;
    a.Degrees = int32_t(d);
    a.Minutes = ClampByte(parts[1]);
    a.Seconds = ClampByte(parts[2]);
    return a;
}
