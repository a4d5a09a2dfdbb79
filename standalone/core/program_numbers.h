#pragma once
// Numbers as the construction program reads and writes them. Its grid and
// its conversions write "." as the decimal separator; the texts it sends to
// the GIS carry the separator of the user's locale; it reads either.
#include <string>
#include <string_view>

namespace standalone {

// The decimal separator of the user's locale; "." until the program sets it
// at start.
char LocaleSeparator();
void SetLocaleSeparator(char separator);

// Reads a number: leading blanks, an optional sign, digits, an optional
// decimal separator ("." or the locale's) with digits, an optional exponent.
// The reading stops at the first character that is not part of the number
// and takes what it has read; an empty text, or one without digits, reads as
// 0. Never raises; a value beyond the range of reals reads as 0.
double ReadProgramNumber(std::string_view text);

// Fixed-point text with `decimals` places and "." as separator, right-aligned
// in `width` characters (longer when the number needs more). A value that is
// not finite raises the run time's error.
std::string FormatNumber(double value, int decimals, int width = 15);

// The same with the locale's separator: the numbers sent to the GIS.
std::string FormatLocaleNumber(double value, int decimals, int width = 15);

// A coordinate text read and written again with `decimals` places.
std::string FormatCoordinate(std::string_view text, int decimals);

} // namespace standalone
