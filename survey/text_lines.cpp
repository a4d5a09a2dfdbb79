/*
 * Holds the out-of-line text helpers that the file readers use, and the refill step that streamed
 * reading is built on.
 */
#include "text_lines.h"

#include "platform/geo_error.h"

#include <charconv>
#include <string>

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view l) { lines.push_back(l); });
    return lines;
}

bool PieceBuffer::More()
{
    // Used bytes are dropped before each refill, so the buffer holds only the unfinished part and
    // one new piece. Once the source is exhausted, the view keeps the same content and only its
    // offset is reset.
    bytes_.erase(0, begin_);
    begin_ = 0;
    const size_t old = bytes_.size();
    // The buffer grows by a whole piece for the read, then shrinks to the count actually read. For
    // example, a 1 MiB piece with 300 bytes left in the source adds 300 bytes.
    bytes_.resize(old + piece_);
    const size_t got = source_(bytes_.data() + old, piece_);
    bytes_.resize(old + got);
    return got > 0;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsBlankLine(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

long long StrictInt32(std::string_view text)
{
    // Every character after the optional "+" must be consumed. Text that is empty, holds stray
    // characters or lies outside the int range fails with the conversion error.
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        plat::ThrowConvert(std::string(text));
    return v;
}

std::string_view CopyText(std::string_view s, long long start, long long count)
{
    if (start < 1)
        start = 1;
    // For example, on "abcdef": start 5 with count 10 is limited to 6 - 4 = 2 characters, giving
    // "ef". Start 0 with count 3 gives "abc".
    const long long n = static_cast<long long>(s.size());
    if (count < 1 || start > n)
        return {};
    if (count > n - (start - 1))
        count = n - (start - 1);
    return s.substr(size_t(start - 1), size_t(count));
}
