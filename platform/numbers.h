#pragma once
// Numbers as the programs read and write them: "." as the decimal separator
// whatever the process locale, rounding with halves to the even neighbour.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Reading of a typed number that never raises. `value` is the longest numeric
// prefix (0 when there is none); `badPos` is the 1-based position of the first
// character that does not belong to the number, 0 when the whole text is a
// number. Leading blanks are skipped, trailing blanks are bad; a sign, a
// fraction and an exponent are accepted. An empty text reads as 0, clean.
struct NumberReading {
    double value = 0.0;
    int badPos = 0;
    bool ok() const { return badPos == 0; }
};
NumberReading ReadNumber(std::string_view text);

// What number fields do when they are left: every "," becomes ".".
std::string FixDecimalComma(std::string text);

// Fixed-point text with `decimals` places (0..20), "." as separator. The exact
// binary value is rounded, a tie going to the even digit. "-0.00" prints as "0.00".
std::string FormatFixed(double value, int decimals);

// Shortest text that reads back to the same double ("0.1", "1e+300").
std::string FormatShortest(double value);

// The general form of 15 significant digits, as numbers are shown to users:
// trailing zeros dropped, an exponent only for very large or small values
// ("1566.955300395", "1563.91", "0.166666666666667", "1E-07"). Reading the
// text back is within 5e-15 of the value, relative.
std::string FormatGeneral(double value);
// The same written over `out` (its room used again).
void FormatGeneral(double value, std::string &out);
// FormatGeneral written over `out`, and the number ReadNumber reads that text
// as, worked out from the digits just written instead of reading them again.
double FormatGeneralRead(double value, std::string &out);

// Nearest integer, a half going to the even neighbour: nearbyint in the
// default rounding. Below 2^52 adding and taking off 2^52 leaves the nearest
// whole number, ties to even, without the library's call (which saves and
// restores the floating-point state); the sign is put back so that -0.3
// gives -0.
inline double RoundHalfEven(double value)
{
    constexpr double Two52 = 4503599627370496.0;
    const double a = std::fabs(value);
    if (!(a < Two52))
        return value; // whole already, or not a number
    return std::copysign((a + Two52) - Two52, value);
}

// Rounding through a 32-bit integer, as the run time does: beyond
// +-2147483647 (or NaN) it raises the invalid floating-point operation error.
int32_t RoundInt32(double value);

// Rounding to 64 bits; beyond the range it raises the invalid operation error.
int64_t RoundInt64(double value);

// Truncation toward zero through a 32-bit integer with the same check.
int32_t TruncInt32(double value);

} // namespace plat
