#include "numbers.h"

#include "geo_error.h"

#include <charconv>
#include <cmath>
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

void FormatGeneral(double value, std::string &out)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    for (char *c = buf; c != res.ptr; ++c)
        if (*c == 'e')
            *c = 'E';
    out.assign(buf, res.ptr);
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
