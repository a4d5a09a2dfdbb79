#pragma once
// Small helpers of the readers of text files that come from instruments and
// other programs: lines with any of the three line ends, blank trimming, and
// the bounded substring the fixed-column formats are cut with.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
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

// ---- files read in pieces

// Fills up to `max` bytes at `buf` with the next bytes of an input and gives
// their number; 0 at the end of the input.
using ByteSource = std::function<size_t(char *buf, size_t max)>;

// The size of the pieces the readers take from their source.
inline constexpr size_t ReadPieceBytes = size_t(1) << 20;

// The bytes of a source not yet used, taken from it a piece at a time, so
// that a reader holds a piece and what it has not finished of the one before.
class PieceBuffer {
public:
    PieceBuffer(const ByteSource &source, size_t piece) : source_(source), piece_(piece ? piece : 1) {}

    // The bytes not yet used.
    std::string_view View() const { return std::string_view(bytes_).substr(begin_); }
    // The first `n` bytes of the view are used.
    void Use(size_t n) { begin_ += n; }
    // Appends the next piece of the source to the view (views taken before
    // are no longer valid); false, with the view unchanged, at the end.
    bool More();

private:
    const ByteSource &source_;
    size_t piece_;
    std::string bytes_;
    size_t begin_ = 0;
};

// The longest line the readers of a source hold: no record of the formats
// read a piece at a time comes near it.
inline constexpr size_t MaxSourceLineBytes = size_t(1) << 20;

// ForEachLine over a source read a piece at a time: the same lines, except
// that a line longer than MaxSourceLineBytes is cut to that length and the
// rest of it passed over, so that a file without line ends is never held
// whole (at most MaxSourceLineBytes and a piece are).
template <class F>
void ForEachLine(const ByteSource &source, F &&line, size_t piece = ReadPieceBytes)
{
    PieceBuffer buf(source, piece);
    size_t scanned = 0;   // the view's bytes before this hold no line end
    bool skipping = false; // passing over the rest of a cut line
    bool lfAfterCr = false; // the cut line's end was a CR at the end of a piece
    while (buf.More()) {
        std::string_view text = buf.View();
        if (lfAfterCr && !text.empty()) {
            lfAfterCr = false;
            if (text.front() == '\n') {
                buf.Use(1);
                text = buf.View();
            }
        }
        const size_t n = text.size();
        size_t i = 0;
        if (skipping) {
            while (i < n && text[i] != '\r' && text[i] != '\n')
                ++i;
            if (i == n) {
                buf.Use(n);
                continue;
            }
            skipping = false;
            if (text[i] == '\r' && i + 1 == n)
                lfAfterCr = true;
            else if (text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            ++i;
        }
        for (size_t j = i + scanned;; ++j) {
            while (j < n && text[j] != '\r' && text[j] != '\n')
                ++j;
            // An end of line at the end of the piece may be a CR whose LF follows.
            if (j == n || (text[j] == '\r' && j + 1 == n)) {
                scanned = j - i;
                if (scanned > MaxSourceLineBytes) {
                    line(text.substr(i, MaxSourceLineBytes));
                    scanned = 0;
                    skipping = j == n;
                    lfAfterCr = j < n;
                    i = j + (j < n);
                }
                break;
            }
            line(text.substr(i, std::min(j - i, MaxSourceLineBytes)));
            if (text[j] == '\r' && text[j + 1] == '\n')
                ++j;
            i = j + 1;
        }
        buf.Use(i);
    }
    if (!skipping)
        ForEachLine(buf.View(), [&line](std::string_view l) { line(l.substr(0, MaxSourceLineBytes)); });
}

// Blanks (and tabs) removed at both ends.
std::string_view TrimBlanks(std::string_view s);

// A line of nothing but blanks, tabs and carriage returns, or of nothing.
bool IsBlankLine(std::string_view line);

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
