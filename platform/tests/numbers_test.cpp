/*
 * Checks the number reading and writing helpers against their expected texts and, over fixed and
 * seeded random inputs, against the standard library. The cases cover where reading stops and how
 * that is reported, rounding ties in fixed and 15-digit general form, and whether a written text
 * reads back to the same bits. They also cover half-to-even rounding with range checks, and
 * division, square root and arcsine raising GeoError instead of returning NaN or infinity.
 */
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <gtest/gtest.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace plat;

TEST(ReadNumber, ValueAndFirstBadPosition)
{
    // badPos is 0 when the whole text is read, else the 1-based place of the first character not
    // taken: "  x1" gives 3 for the x at index 2.
    struct Case {
        const char *text;
        double value;
        int badPos;
    };
    // Blanks before the number are skipped but blanks after it count as bad ("12.5 " gives 5). An
    // exponent with no digits is not taken, so "2e" reads 2 and points at the e. "1e999" is out of
    // range and reads 0 with badPos 1.
    const Case cases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"12.5", 12.5, 0},
        {"  12.5", 12.5, 0},
        {"12.5 ", 12.5, 5},
        {"-3", -3, 0},
        {"+3", 3, 0},
        {".5", 0.5, 0},
        {"5.", 5, 0},
        {"1e3", 1000, 0},
        {"1.5E-2", 0.015, 0},
        {"2e", 2, 2},
        {"2e+", 2, 2},
        {"12,5", 12, 3},
        {"abc", 0, 1},
        {"  x1", 0, 3},
        {"-", 0, 1},
        {"1.2.3", 1.2, 4},
        {"100%", 100, 4},
        {"1e999", 0, 1},
    };
    for (const Case &c : cases) {
        NumberReading r = ReadNumber(c.text);
        EXPECT_DOUBLE_EQ(r.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(r.badPos, c.badPos) << '"' << c.text << '"';
    }
}

TEST(ReadNumber, IgnoresTheProcessLocale)
{
    // setlocale may overwrite the string it returned on the next call, so the name is copied
    // before switching.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // Both locales write a comma as the decimal separator. When neither is installed, nothing is
    // checked and the old locale is still restored.
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(ReadNumber("12.25").value, 12.25);
        EXPECT_EQ(FormatFixed(12.25, 2), "12.25");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FixDecimalComma, EveryComma)
{
    // Every comma is replaced, not just the first.
    EXPECT_EQ(FixDecimalComma("1,5,2"), "1.5.2");
}

TEST(FormatFixed, RoundingAndSign)
{
    // 1.005 is stored just below the tie, so it rounds down. 0.125 and 0.375 are exact ties and go
    // to the even last digit.
    EXPECT_EQ(FormatFixed(1.005, 2), "1.00"); // binary 1.00499999...
    EXPECT_EQ(FormatFixed(0.125, 2), "0.12"); // exact tie: even digit
    EXPECT_EQ(FormatFixed(0.375, 2), "0.38");
    // A negative value that rounds to zero is written without a minus sign.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(-12.5, 0), "-12");
    EXPECT_EQ(FormatFixed(6664862.5071, 3), "6664862.507");
    // Widening the float brings its own error into view at five decimals.
    EXPECT_EQ(FormatFixed(double(150.1f), 5), "150.10001");
}

TEST(FormatGeneral, FifteenSignificantDigits)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1566.9553003950043, "1566.955300395"},
        {1563.9099999999999, "1563.91"},
        {1.0 / 6, "0.166666666666667"},
        {1000.0 / 3, "333.333333333333"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {5, "5"},
        {6123456.78912345678, "6123456.78912346"},
        {1e-7, "1E-07"},
        {1e20, "1E+20"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
        // Reading the text back must come within 5e-15 of the value, relative to its size.
        const double back = ReadNumber(FormatGeneral(c.value)).value;
        EXPECT_LE(std::abs(back - c.value), 5e-15 * std::abs(c.value)) << c.text;
    }
}

// The digits worked out in integers are those of the library's general form
// of 15 digits, ties and carries included, in every range.
TEST(FormatGeneral, SameTextAsTheLibrary)
{
    auto check = [](double v) {
        char buf[64];
        // Precision 15 in general form is the reference. Its lowercase exponent letter is raised
        // to match FormatGeneral's E.
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        std::string expected(buf, res.ptr);
        for (char &c : expected)
            if (c == 'e')
                c = 'E';
        ASSERT_EQ(FormatGeneral(v), expected);
    };
    // Values near the 15-digit boundary, where rounding can carry into a new leading digit, and
    // values around the 1e-4 switch to exponent form.
    const double cases[] = {100000000000000.5, -123456789012345.5, 999999999999999.5, 999999999999999.4,
                            99999999999999.99, 9.999999999999995e-5, 1e-4, 0.0001, 0.00010000000000000001,
                            0.000999999999999999, 0.5, 2.5, 1e15, 1e14, 1e14 + 1, 12345678901234.5, 0.1, 0.3,
                            7500000.000000001, 5432109.87654321, 1234.56789012345678, -0.000123456789012345678};
    for (double v : cases)
        check(v);
    // A fixed seed makes each run check the same values.
    std::mt19937_64 gen(15);
    std::uniform_real_distribution<double> unit(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-7, 16);
    for (int i = 0; i < 300000; ++i)
        check(unit(gen) * std::pow(10.0, exponent(gen)));
    // Halves of whole numbers, and numbers with few binary digits: exact ties and carries.
    std::uniform_int_distribution<int64_t> whole(0, int64_t(1) << 52);
    std::uniform_int_distribution<int> bits(0, 60);
    for (int i = 0; i < 100000; ++i) {
        check(double(whole(gen)) + 0.5);
        // Shifting out 30 bits leaves a short mantissa, so the scaled value has an exact, short
        // decimal form that can land on a tie.
        check(std::ldexp(double(whole(gen) >> 30), -bits(gen)));
    }
}

// The number kept beside a written text is the number that text reads as, to
// the bit: the fast path and the cases it leaves to the reader.
TEST(FormatGeneral, KeptNumberIsTheTextRead)
{
    auto check = [](double v) {
        // text starts filled, so the check fails unless FormatGeneral replaces its contents rather
        // than appending to them.
        std::string kept, text = "stale text of some length";
        // FormatGeneralRead writes the same text and returns the number that text reads as.
        const double k = FormatGeneralRead(v, kept);
        FormatGeneral(v, text);
        ASSERT_EQ(kept, text) << text;
        const double read = ReadNumber(text).value;
        // The bits are compared, so 0.0 and -0.0 count as different.
        ASSERT_EQ(std::memcmp(&k, &read, sizeof k), 0) << text << " kept " << k << " read " << read;
    };
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.1 + 0.2, 1.0 / 3, 1.0 / 6, 12345.678901234567, -6123456.78912345678,
                            7499999.9999999995, 1e-5, 1.2345e-5, 9.87654321e-6, 1e-7, 1e-22, 1e-23, 123456789012345678.0,
                            1e15, 1e16, 999999999999999.9, 1e22, 1e23, 4.35e22, 5e-324, 2.2250738585072014e-308,
                            std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(), 0.000278, 1000.0 / 1062.5};
    for (double v : cases)
        check(v);
    // Coordinates, lengths, weights and whatever else, across the exponents.
    std::mt19937_64 gen(34);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 200000; ++i)
        check(unit(gen) * std::pow(10.0, exponent(gen)));
    // Random bit patterns reach every exponent. NaNs and infinities are skipped.
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 0; i < 100000; ++i) {
        const uint64_t b = bits(gen);
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v))
            check(v);
    }
}

TEST(Rounding, HalfToEvenAndRange)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(RoundHalfEven(1.5), 2.0);
    // Ties go to the even neighbour, so 2.5 gives 2 and -2.5 gives -2.
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundInt32(2147483647.4), 2147483647);
    // Values outside the int32 range, and NaN, raise GeoError instead of wrapping.
    EXPECT_THROW(RoundInt32(2147483648.0), GeoError);
    EXPECT_THROW(RoundInt32(NAN), GeoError);
    // TruncInt32 drops the fraction toward zero, so -7.9 gives -7.
    EXPECT_EQ(TruncInt32(-7.9), -7);
    EXPECT_EQ(RoundInt64(-3.5), -4);
}

// RoundHalfEven rounds without the library: bit for bit nearbyint's result
// in the default rounding, signed zeros, ties, huge values and NaN included.
TEST(Rounding, SameAsTheLibrary)
{
    auto check = [](double v) {
        const double got = RoundHalfEven(v), want = std::nearbyint(v);
        // NaNs are only checked to be NaN, since their bits need not match.
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(got)) << v;
            return;
        }
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << v << " gives " << got << ", nearbyint " << want;
    };
    // Values either side of 0.5, the last doubles with a half part, values past that with no
    // fraction, and signed zeros, denormals and infinities.
    const double edges[] = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                            4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9007199254740993.0, 1e300,
                            -1e300, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double e : edges) {
        check(e);
        // Each edge's neighbour on either side is checked as well.
        check(std::nextafter(e, 1e308));
        check(std::nextafter(e, -1e308));
    }
    std::mt19937_64 gen(52);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-3, 17);
    std::uniform_int_distribution<int64_t> whole(-(int64_t(1) << 40), int64_t(1) << 40);
    for (int i = 0; i < 200000; ++i) {
        check(unit(gen) * std::pow(10.0, exponent(gen)));
        check(double(whole(gen)) + 0.5); // exact ties
    }
}

TEST(CheckedMath, RaisesWhereTheRunTimeWould)
{
    EXPECT_THROW(CheckedDiv(1, 0), GeoError);
    // 0/0 raises too, instead of giving NaN.
    EXPECT_THROW(CheckedDiv(0, 0), GeoError);
    EXPECT_THROW(CheckedSqrt(-1e-12), GeoError);
    // Just above 1 is already out of asin's domain. 1.0 itself gives exactly pi/2.
    EXPECT_THROW(CheckedAsin(1.0000001), GeoError);
    EXPECT_DOUBLE_EQ(CheckedAsin(1.0), M_PI / 2);
    EXPECT_EQ(CheckedDiv(6, 3), 2);
    try {
        CheckedDiv(1, 0);
    } catch (const GeoError &e) {
        // The message text is fixed, so it is compared as well as the type.
        EXPECT_STREQ(e.what(), DivByZeroText);
    }
}
