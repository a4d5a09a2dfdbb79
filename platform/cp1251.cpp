/*
 * Converts between Windows-1251 and Unicode: one table gives the code points of the upper half,
 * decoding looks each byte up, and encoding decodes UTF-8 by hand and maps each code point back.
 * Malformed UTF-8 and characters outside the code page raise GeoError with a message.
 */
#include "cp1251.h"

#include "geo_error.h"

#include <array>
#include <cstdio>

namespace plat {
namespace {

// Code points for bytes 0x80 to 0xFF, indexed by the byte minus 0x80; each line's comment gives
// the byte of its first entry.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

std::string Hex(char32_t cp)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

} // namespace

char32_t Cp1251ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char32_t(byte) : char32_t(kHigh[byte - 0x80]);
}

int UnicodeToCp1251(char32_t cp)
{
    if (cp < 0x80)
        return int(cp);
    // Code points U+0410 to U+044F are computed, not searched: U+0416 gives 0x416 - 0x410 + 0xC0 =
    // 0xC6.
    if (cp >= 0x0410 && cp <= 0x044F)
        return int(cp - 0x0410 + 0xC0);
    // Anything else is searched among the first 64 entries, bytes 0x80 to 0xBF; no match means the
    // code page lacks it.
    for (int i = 0; i < 0x40; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

namespace {

// Writes one code point as UTF-8 at `d`, which has room for four bytes;
// returns the end.
char *PutUtf8(char *d, char32_t cp)
{
    if (cp < 0x80) {
        *d++ = char(cp);
    } else if (cp < 0x800) {
        *d++ = char(0xC0 | (cp >> 6));
        *d++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *d++ = char(0xE0 | (cp >> 12));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    } else {
        *d++ = char(0xF0 | (cp >> 18));
        *d++ = char(0x80 | ((cp >> 12) & 0x3F));
        *d++ = char(0x80 | ((cp >> 6) & 0x3F));
        *d++ = char(0x80 | (cp & 0x3F));
    }
    return d;
}

} // namespace

void AppendUtf8(std::string &out, char32_t cp)
{
    char b[4];
    out.append(b, size_t(PutUtf8(b, cp) - b));
}

std::string Cp1251ToUtf8(std::string_view bytes)
{
    // A byte takes at most three bytes of UTF-8 (the code page lies below
    // U+10000), and a point name is much shorter than `Short` bytes: it is
    // written on the stack and made a string once, at its size.
    constexpr size_t Short = 32;
    char room[3 * Short];
    std::string out;
    char *begin = room;
    // Longer input is written straight into the string, sized for the worst case and cut to length
    // at the end.
    if (bytes.size() > Short) {
        out.resize(3 * bytes.size());
        begin = out.data();
    }
    char *end = begin;
    for (unsigned char b : bytes)
        end = PutUtf8(end, Cp1251ToUnicode(b));
    // Short input leaves `out` empty and becomes a string of exactly the written size.
    if (begin == room)
        return std::string(room, size_t(end - room));
    out.resize(size_t(end - begin));
    return out;
}

std::string Utf8ToCp1251(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            throw GeoError("Неверная последовательность UTF-8 в тексте");
        }
        // A sequence cut off by the end of the text is broken too.
        if (i + len > s.size())
            throw GeoError("Неверная последовательность UTF-8 в тексте");
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                throw GeoError("Неверная последовательность UTF-8 в тексте");
            // Each continuation byte adds six bits: 0xD0 0x96 gives 0x10, then (0x10 << 6) | 0x16
            // = 0x416.
            cp = (cp << 6) | (d & 0x3F);
        }
        int b = UnicodeToCp1251(cp);
        if (b < 0)
            throw GeoError("Символ " + Hex(cp) + " нельзя записать в кодировке Windows-1251");
        out += char(b);
        i += len;
    }
    return out;
}

} // namespace plat
