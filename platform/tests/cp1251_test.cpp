/*
 * Checks the CP1251 conversions against glibc's iconv for every single byte, on texts of every
 * length up to 700 bytes and on a Russian sentence. It also checks that characters the code page
 * lacks, and cut UTF-8, are refused with a GeoError.
 */
#include "platform/cp1251.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace plat;

// glibc's own CP1251 table is the independent reference; it leaves 0x98 unassigned.
static std::string IconvToUtf8(unsigned char b)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    EXPECT_NE(cd, (iconv_t)-1);
    char in[1] = {char(b)};
    char out[8] = {};
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // An unassigned byte makes iconv fail, and the empty result is then what the caller compares
    // against.
    if (rc == size_t(-1))
        return {};
    return std::string(out, op);
}

TEST(Cp1251, EveryByteAgreesWithIconvAndRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        std::string one(1, char(b));
        std::string utf8 = Cp1251ToUtf8(one);
        if (b == 0x98) {
            EXPECT_EQ(Cp1251ToUnicode(0x98), U'\u0098');
        } else {
            EXPECT_EQ(utf8, IconvToUtf8(static_cast<unsigned char>(b))) << "byte " << b;
        }
        // Every byte, 0x98 included, has to come back from its UTF-8 unchanged.
        EXPECT_EQ(Utf8ToCp1251(utf8), one) << "byte " << b;
    }
}

TEST(Cp1251, TextsOfEveryLengthAreTheirBytesConvertedOneByOne)
{
    // Short texts and long ones are written through different buffers.
    std::string bytes, expected;
    for (int i = 0; i < 700; ++i) {
        // 37 is odd, so the first 256 steps give each byte once: 0x80, 0xA5, 0xCA and so on,
        // wrapping past 0xFF.
        const char b = char((i * 37 + 0x80) % 256);
        bytes += b;
        expected += Cp1251ToUtf8(std::string(1, b));
        // Every length is checked, so whichever buffer a length goes through, its result must
        // match the byte-by-byte conversion.
        ASSERT_EQ(Cp1251ToUtf8(bytes), expected) << "length " << bytes.size();
    }
    EXPECT_EQ(Cp1251ToUtf8(""), "");
}

TEST(Cp1251, RussianTextBothWays)
{
    const std::string text = "Нет объектов для импорта №1 «ёЁ»";
    std::string bytes = Utf8ToCp1251(text);
    EXPECT_EQ(bytes.size(), 32u); // one byte a character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xCD); // Н
    EXPECT_EQ(Cp1251ToUtf8(bytes), text);
}

TEST(Cp1251, CharacterOutsideTheCodePageIsRefused)
{
    EXPECT_THROW(Utf8ToCp1251("漢"), GeoError);
    EXPECT_THROW(Utf8ToCp1251("ä"), GeoError);
    // A lone lead byte of a two-byte sequence.
    EXPECT_THROW(Utf8ToCp1251(std::string("\xD0", 1)), GeoError); // cut UTF-8
    try {
        Utf8ToCp1251("a€b漢");
        FAIL();
    } catch (const GeoError &e) {
        // The message names the code point of 漢, which follows 'a' and '€' and is the character
        // CP1251 cannot hold.
        EXPECT_NE(std::string(e.what()).find("U+6F22"), std::string::npos);
    }
}
