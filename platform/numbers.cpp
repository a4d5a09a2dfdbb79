#include "numbers.h"

#include "geo_error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace plat {

NumberReading ReadNumber(std::string_view text)
{
    NumberReading r;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return r; // empty or blank: 0, clean
    const size_t start = i;
    size_t p = i;
    if (text[p] == '+' || text[p] == '-')
        ++p;
    size_t digits = 0;
    while (p < n && text[p] >= '0' && text[p] <= '9') {
        ++p;
        ++digits;
    }
    if (p < n && text[p] == '.') {
        ++p;
        while (p < n && text[p] >= '0' && text[p] <= '9') {
            ++p;
            ++digits;
        }
    }
    if (digits == 0) {
        r.badPos = int(start + 1);
        return r;
    }
    size_t end = p;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < n && (text[q] == '+' || text[q] == '-'))
            ++q;
        size_t ed = 0;
        while (q < n && text[q] >= '0' && text[q] <= '9') {
            ++q;
            ++ed;
        }
        if (ed > 0)
            end = q;
    }
    std::string_view num = text.substr(start, end - start);
    if (!num.empty() && num.front() == '+')
        num.remove_prefix(1);
    double v = 0.0;
    auto res = std::from_chars(num.data(), num.data() + num.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched: give the nearest representable value
        v = (num.front() == '-') ? -HUGE_VAL : HUGE_VAL;
        // tiny values underflow to zero
        for (char c : num)
            if (c == 'e' || c == 'E') {
                size_t epos = num.find_first_of("eE");
                if (epos + 1 < num.size() && num[epos + 1] == '-')
                    v = 0.0;
                break;
            }
        if (!std::isfinite(v)) {
            r.value = 0.0;
            r.badPos = int(start + 1);
            return r;
        }
    }
    r.value = v;
    r.badPos = end < n ? int(end + 1) : 0;
    return r;
}

std::string FixDecimalComma(std::string text)
{
    for (char &c : text)
        if (c == ',')
            c = '.';
    return text;
}

std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    if (!s.empty() && s[0] == '-') {
        bool allZero = true;
        for (size_t k = 1; k < s.size(); ++k)
            if (s[k] != '0' && s[k] != '.') {
                allZero = false;
                break;
            }
        if (allZero)
            s.erase(0, 1);
    }
    return s;
}

std::string FormatShortest(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

namespace {

// The 15 significant digits of `value` written in the fixed form the general
// format uses for it (no exponent), worked out in exact integer arithmetic:
// the value is m * 2^e, so value * 10^j is the integer m * 10^j shifted right
// by -e bits, and the shifted-out bits give the rounding exactly. Returns the
// end of the text, or nullptr when the value is outside 1e-4 <= |v| < 1e15,
// rounds up to a 16th digit or lies exactly halfway: to_chars writes those.
// The text's exact value is digits / 10^scale.
char *FixedDigits15(double value, char *buf, uint64_t &digits, int &scale)
{
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e15))
        return nullptr;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = int(bits >> 52);
    if (biased == 0)
        return nullptr;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = 1075 - biased; // a = m * 2^-shift
    if (shift <= 0 || shift >= 127)
        return nullptr;
    using U = unsigned __int128;
    constexpr uint64_t Lo = 100000000000000, Hi = 1000000000000000; // 10^14, 10^15
    static constexpr uint64_t Powers[19] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000,
                                            1000000000000000000};
    // 10^14 <= a * 10^j < 10^15 for j = 14 - floor(log10 a); floor(log10 a)
    // is floor(e2 log10 2) or one more (a = 1.f * 2^e2), and the estimate is
    // corrected against the exact product.
    const int e2 = biased - 1023;
    int j = 14 - ((e2 * 78913) >> 18);
    U q = 0, rest = 0;
    for (int tries = 0;; ++tries) {
        if (j < 0 || j > 18 || tries > 2)
            return nullptr;
        const U n = U(m) * Powers[j];
        q = n >> shift;
        rest = n - (q << shift);
        if (q < Lo)
            ++j;
        else if (q >= Hi)
            --j;
        else
            break;
    }
    const U half = U(1) << (shift - 1);
    if (rest == half)
        return nullptr;
    if (rest > half)
        ++q;
    if (q >= Hi)
        return nullptr;
    digits = uint64_t(q);
    scale = j;
    // The 15 digits, two at a time.
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    // The first seven digits and the last eight are written apart, in
    // 32-bit arithmetic.
    char text[16];
    uint32_t hi = uint32_t(digits / 100000000), lo = uint32_t(digits % 100000000);
    for (int k = 14; k > 7; k -= 2) {
        const uint32_t two = lo % 100;
        lo /= 100;
        std::memcpy(text + k - 1, Pairs + 2 * two, 2);
    }
    for (int k = 6; k > 0; k -= 2) {
        const uint32_t two = hi % 100;
        hi /= 100;
        std::memcpy(text + k - 1, Pairs + 2 * two, 2);
    }
    text[0] = char('0' + hi);
    int significant = 15;
    while (significant > 1 && text[significant - 1] == '0')
        --significant;
    const int point = 15 - j; // digits before the decimal point; <= 0 for a < 1
    char *c = buf;
    if (value < 0)
        *c++ = '-';
    if (point <= 0) {
        *c++ = '0';
        *c++ = '.';
        for (int k = point; k < 0; ++k)
            *c++ = '0';
        std::memcpy(c, text, size_t(significant));
        c += significant;
    } else if (significant > point) {
        std::memcpy(c, text, size_t(point));
        c += point;
        *c++ = '.';
        std::memcpy(c, text + point, size_t(significant - point));
        c += significant - point;
    } else {
        std::memcpy(c, text, size_t(point));
        c += point;
    }
    return c;
}

// Powers of ten that are exact in a double.
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

void FormatGeneral(double value, std::string &out)
{
    char buf[64];
    uint64_t digits;
    int scale;
    if (char *end = FixedDigits15(value, buf, digits, scale)) {
        out.assign(buf, end);
        return;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    for (char *c = buf; c != res.ptr; ++c)
        if (*c == 'e')
            *c = 'E';
    out.assign(buf, res.ptr);
}

double FormatGeneralRead(double value, std::string &out)
{
    // A whole number of at most 15 digits is exact in a double (below 2^53),
    // and so are the powers of ten up to 1e22: one multiplication or division
    // of the two then rounds the text's exact value correctly, which is the
    // number from_chars (and so ReadNumber) gives for the text.
    {
        char buf[64];
        uint64_t digits;
        int scale;
        if (char *end = FixedDigits15(value, buf, digits, scale)) {
            out.assign(buf, end);
            const double v = double(digits) / ExactPowers[scale];
            return value < 0 ? -v : v;
        }
    }
    FormatGeneral(value, out);
    if (!std::isfinite(value))
        return ReadNumber(out).value;
    // The text is [-]digits[.digits][E(+|-)digits] with at most 15 significant
    // digits.
    const char *c = out.data();
    const char *const end = c + out.size();
    const bool negative = c != end && *c == '-';
    if (negative)
        ++c;
    int64_t mantissa = 0;
    int scale = 0;
    bool fraction = false;
    for (; c != end && *c != 'E'; ++c) {
        if (*c == '.') {
            fraction = true;
            continue;
        }
        mantissa = mantissa * 10 + (*c - '0');
        if (fraction)
            --scale;
    }
    if (c != end) {
        int e = 0;
        const bool down = c + 1 != end && c[1] == '-';
        for (c += 2; c < end; ++c)
            e = e * 10 + (*c - '0');
        scale += down ? -e : e;
    }
    if (mantissa >= (int64_t(1) << 53) || scale < -22 || scale > 22)
        return ReadNumber(out).value;
    const double m = double(mantissa);
    const double v = scale < 0 ? m / ExactPowers[-scale] : m * ExactPowers[scale];
    return negative ? -v : v;
}

std::string FormatGeneral(double value)
{
    std::string s;
    FormatGeneral(value, s);
    return s;
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

int32_t RoundInt32(double value)
{
    double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        ThrowInvalidOp();
    return int32_t(r);
}

int64_t RoundInt64(double value)
{
    double r = std::nearbyint(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        ThrowInvalidOp();
    return int64_t(r);
}

int32_t TruncInt32(double value)
{
    double r = std::trunc(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        ThrowInvalidOp();
    return int32_t(r);
}

} // namespace plat
