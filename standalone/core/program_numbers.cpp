/*
 * Reads and writes the program's numbers around one process-wide separator, which starts as "."
 * and is changed by SetLocaleSeparator. Reading swaps that separator for "." before parsing;
 * writing pads fixed-point text to a width and, for the GIS, swaps "." back.
 */
#include "program_numbers.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>

namespace standalone {
namespace {
char g_separator = '.';
} // namespace

char LocaleSeparator()
{
    return g_separator;
}

void SetLocaleSeparator(char separator)
{
    g_separator = separator;
}

double ReadProgramNumber(std::string_view text)
{
    // No copy is made when the separator is "." or absent; with "," set, "12,5" is read as "12.5".
    if (g_separator == '.' || text.find(g_separator) == std::string_view::npos)
        return plat::ReadNumber(text).value;
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), g_separator, '.');
    return plat::ReadNumber(copy).value;
}

std::string FormatNumber(double value, int decimals, int width)
{
    plat::CheckedFinite(value);
    std::string s = plat::FormatFixed(value, decimals);
    // This only pads: a text longer than width is returned whole.
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), ' ');
    return s;
}

std::string FormatLocaleNumber(double value, int decimals, int width)
{
    std::string s = FormatNumber(value, decimals, width);
    if (g_separator != '.')
        std::replace(s.begin(), s.end(), '.', g_separator);
    return s;
}

std::string FormatCoordinate(std::string_view text, int decimals)
{
    return FormatNumber(ReadProgramNumber(text), decimals);
}

} // namespace standalone
