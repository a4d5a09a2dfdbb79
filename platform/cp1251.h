#pragma once
// The one Windows-1251 codec. Files and link texts that the programs keep in
// Windows-1251 pass through here; everything inside the programs is UTF-8.
#include <string>
#include <string_view>

namespace plat {

// Unicode code point of one Windows-1251 byte. 0x00-0x7F pass through;
// 0x98, the one unassigned byte, maps to U+0098.
char32_t Cp1251ToUnicode(unsigned char byte);

// Windows-1251 byte of a code point, or -1 when the code page lacks it.
int UnicodeToCp1251(char32_t cp);

std::string Cp1251ToUtf8(std::string_view bytes);

// Throws GeoError for a character Windows-1251 lacks or for broken UTF-8;
// never turns a character into "?" silently.
std::string Utf8ToCp1251(std::string_view utf8);

// Appends one code point as UTF-8.
void AppendUtf8(std::string &out, char32_t cp);

} // namespace plat
