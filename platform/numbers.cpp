#include "numbers.h"

#include "geo_error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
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

// Powers of ten that are exact in a double.
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The 15 significant digits of a value in the fixed form the general format
// uses for it (no exponent), worked out in exact integer arithmetic: the
// value is m * 2^e, so |value| * 10^j is the integer m * 10^j shifted right
// by -e bits, and the shifted-out bits give the rounding exactly. The digits
// are `digits` (10^14 <= digits < 10^15) and the text's exact value is
// digits / 10^scale. False when the value is outside 1e-4 <= |v| < 1e15,
// rounds up to a 16th digit or lies exactly halfway: to_chars writes those.
bool Digits15(double value, uint64_t &digits, int &scale)
{
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < 1e15))
        return false;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = int(bits >> 52);
    if (biased == 0)
        return false;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int shift = 1075 - biased; // a = m * 2^-shift
    if (shift <= 0 || shift >= 127)
        return false;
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
    // floor(log10 a) is k = floor(e2 log10 2) or k + 1, e2 the binary
    // exponent: one comparison with 10^(k+1) tells (the powers below 1 are
    // not exact, so a wrong guess there is corrected below).
    const int e2 = biased - 1023;
    int k = (e2 * 78913) >> 18;
    static constexpr double Tens[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                      1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (k >= -5 && k <= 14)
        k += int(a >= Tens[k + 5]);
    int j = 14 - k;
    if (j >= 0 && j <= 18) {
        // Mostly the product rounded to a double tells already: it is within
        // half its last place of the exact product, so unless it lies about
        // that close to a half, both round to the same whole number (2^52
        // added and taken off, as the product is below 2^50). That number
        // is kept away from 10^14 and 10^15, where the exact product could
        // have a digit less or more.
        const double t = a * ExactPowers[j];
        constexpr double Two52 = 4503599627370496.0;
        const double nearest = (t + Two52) - Two52;
        const double offHalf = 0.5 - std::fabs(t - nearest);
        // Half of t's last place: 2^(e - 53) for t in [2^e, 2^(e + 1)).
        uint64_t tBits;
        std::memcpy(&tBits, &t, sizeof tBits);
        const uint64_t halfPlaceBits = (tBits & 0x7FF0000000000000) - (uint64_t(53) << 52);
        double halfPlace;
        std::memcpy(&halfPlace, &halfPlaceBits, sizeof halfPlace);
        if (offHalf > halfPlace && nearest > 1e14 && nearest < 1e15 - 1) {
            digits = uint64_t(nearest);
            scale = j;
            return true;
        }
    }
    U q = 0, rest = 0;
    for (int tries = 0;; ++tries) {
        if (j < 0 || j > 18 || tries > 2)
            return false;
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
        return false;
    if (rest > half)
        ++q;
    if (q >= Hi)
        return false;
    digits = uint64_t(q);
    scale = j;
    return true;
}

// Eight decimal digits of n < 10^8 as characters in one word, the first in
// the lowest byte, worked out side by side in the word's lanes: two halves
// of four digits, each split into two pairs, each pair into two digits.
uint64_t EightDigits(uint64_t n)
{
    const uint64_t fours = (n / 10000) | ((n % 10000) << 32);
    const uint64_t hundreds = ((fours * 10486) >> 20) & 0x0000007F0000007F;
    const uint64_t twos = hundreds | ((fours - hundreds * 100) << 16);
    const uint64_t tens = ((twos * 103) >> 10) & 0x000F000F000F000F;
    return (tens | ((twos - tens * 10) << 8)) | 0x3030303030303030;
}

// The digits (the first in the lowest byte) with a decimal point after the
// first `point` of them (1 to 15), the shifts fixed for each place.
template <int Point>
unsigned __int128 PointAfter(unsigned __int128 all)
{
    using U = unsigned __int128;
    constexpr U Head = (U(1) << (8 * Point)) - 1;
    return (all & Head) | (U('.') << (8 * Point)) | ((all & ~Head) << 8);
}

unsigned __int128 WithPoint(unsigned __int128 all, int point)
{
    switch (point) {
    case 1: return PointAfter<1>(all);
    case 2: return PointAfter<2>(all);
    case 3: return PointAfter<3>(all);
    case 4: return PointAfter<4>(all);
    case 5: return PointAfter<5>(all);
    case 6: return PointAfter<6>(all);
    case 7: return PointAfter<7>(all);
    case 8: return PointAfter<8>(all);
    case 9: return PointAfter<9>(all);
    case 10: return PointAfter<10>(all);
    case 11: return PointAfter<11>(all);
    case 12: return PointAfter<12>(all);
    case 13: return PointAfter<13>(all);
    default: return PointAfter<14>(all);
    }
}

// The text of Digits15's result in the fixed form, written into `buf` (room
// for 32 characters). The digits, with the decimal point among them, are put
// together in registers and stored at once, and whatever comes before them
// ("-", "0." and zeros) in one word just in front, so that the copy made of
// the text next does not wait for a row of small stores to land.
std::string_view WriteFixed15(bool negative, uint64_t digits, int scale, char *buf)
{
    using U = unsigned __int128;
    const uint64_t high = EightDigits(digits / 100000000), low = EightDigits(digits % 100000000);
    // The 15 digits, the first in the lowest byte (high's first is a leading zero).
    const U all = U(high >> 8) | (U(low) << 56);
    int significant = 15;
    for (uint64_t d = digits; d % 10 == 0; d /= 10)
        --significant;
    const int point = 15 - scale; // digits before the decimal point; <= 0 below 1
    U body;
    int length;       // of the body
    uint64_t lead;    // what comes before the body, its first character in the lowest byte
    int leadLength;
    if (point <= 0) {
        body = all;
        length = significant;
        leadLength = 2 - point; // "0." and -point zeros: at most 5
        lead = 0x303030302E30 & ((uint64_t(1) << (8 * leadLength)) - 1);
    } else if (significant > point) {
        body = WithPoint(all, point);
        length = significant + 1;
        lead = 0;
        leadLength = 0;
    } else {
        body = all;
        length = point;
        lead = 0;
        leadLength = 0;
    }
    if (negative) {
        lead = (lead << 8) | uint64_t('-');
        ++leadLength;
    }
    // The body at buf + 8, the lead ending there.
    const __m128i v = _mm_set_epi64x(int64_t(uint64_t(body >> 64)), int64_t(uint64_t(body)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(buf + 8), v);
    if (leadLength > 0) {
        const uint64_t word = lead << (8 * (8 - leadLength));
        std::memcpy(buf, &word, 8);
    }
    return {buf + 8 - leadLength, size_t(leadLength + length)};
}

// The value's 15 significant digits in the fixed form written over `out`,
// when they can be worked out without the library (digits * 10^-scale).
bool FormatFixed15(double value, std::string &out, uint64_t &digits, int &scale)
{
    if (!Digits15(value, digits, scale))
        return false;
    char buf[64];
    const std::string_view text = WriteFixed15(value < 0, digits, scale, buf);
    out.clear();
    out.append(text.data(), text.size());
    return true;
}

// The library's general form of 15 significant digits, with a capital E.
void FormatGeneralByLibrary(double value, std::string &out)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    for (char *c = buf; c != res.ptr; ++c)
        if (*c == 'e')
            *c = 'E';
    out.assign(buf, res.ptr);
}

} // namespace

void FormatGeneral(double value, std::string &out)
{
    uint64_t digits;
    int scale;
    if (!FormatFixed15(value, out, digits, scale))
        FormatGeneralByLibrary(value, out);
}

double FormatGeneralRead(double value, std::string &out)
{
    // A whole number of at most 15 digits is exact in a double (below 2^53),
    // and so are the powers of ten up to 1e22: one multiplication or division
    // of the two then rounds the text's exact value correctly, which is the
    // number from_chars (and so ReadNumber) gives for the text.
    {
        uint64_t digits;
        int scale;
        if (FormatFixed15(value, out, digits, scale)) {
            const double v = double(digits) / ExactPowers[scale];
            return value < 0 ? -v : v;
        }
    }
    FormatGeneralByLibrary(value, out);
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

int32_t RoundInt32(double value)
{
    double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        ThrowInvalidOp();
    return int32_t(r);
}

int64_t RoundInt64(double value)
{
    double r = RoundHalfEven(value);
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
