#pragma once
// Small helpers of the readers of text files that come from instruments and
// other programs: lines with any of the three line ends, blank trimming, and
// the bounded substring the fixed-column formats are cut with.
#include <string_view>
#include <vector>

// The lines of a text, without their ends. CR LF, LF and CR each end a line;
// a last line without an end counts, an end at the very end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// Calls `line` for each line as SplitLines cuts them, without keeping them all.
template <class F>
void ForEachLine(std::string_view text, F &&line)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n')
            ++j;
        line(text.substr(i, j - i));
        if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
}

// Blanks (and tabs) removed at both ends.
std::string_view TrimBlanks(std::string_view s);

// A whole text read as a 32-bit integer (blanks around it and a "+" allowed),
// or the conversion error.
long long StrictInt32(std::string_view text);

// `count` characters from the 1-based position `start`, cut to the text: a
// start below 1 is taken as 1, a count that runs past the end stops there,
// a start beyond the end or a count below 1 gives the empty text.
std::string_view CopyText(std::string_view s, long long start, long long count);

// The 1-based columns `first` to `last` (inclusive), cut to the text and trimmed.
inline std::string_view Columns(std::string_view line, int first, int last)
{
    return TrimBlanks(CopyText(line, first, last - first + 1));
}
