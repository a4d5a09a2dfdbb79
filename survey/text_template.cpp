/*
 * Reads and writes the text templates that describe record layouts, and scans a text for records
 * that match their masks. A template file is a separator line, then an angle-format line, then the
 * cells of each row, TemplateColumns lines per row. ScanTextFile sorts the rows by mask length,
 * prepares each row once in a TextScan, and then walks the text byte by byte. Each row whose mask
 * matches at a position adds a point to the target and fills its fields; a 0x01 byte or the
 * separator ends the current object. The streamed form feeds TextScan from a PieceBuffer and holds
 * back Lookahead() bytes at the end of each piece until more arrive.
 */
#include "text_template.h"

#include "angles.h"
#include "text_lines.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A value that may be stored in a 4-byte real.
float StoredFloat(double v)
{
    // For example, 1e39 is finite but exceeds the float maximum of about 3.4e38, so it overflows
    // instead of becoming infinity.
    plat::CheckedFinite(v);
    if (std::fabs(v) > std::numeric_limits<float>::max())
        plat::ThrowOverflow();
    return float(v);
}

} // namespace

// ---------------------------------------------------------------- template files

TextTemplate ReadTemplateFile(std::string_view data)
{
    TextTemplate tpl;
    auto readFormat = [&tpl](std::string_view format) {
        const long long angle = StrictInt32(format);
        // Only the three TemplateAngle values 0, 1 and 2 are accepted; any other integer fails as
        // a conversion error.
        if (angle < 0 || angle > 2)
            plat::ThrowConvert(std::string(format));
        tpl.Angle = TemplateAngle(angle);
    };
    size_t i = 0;
    ForEachLine(data, [&](std::string_view line) {
        if (i == 0) {
            tpl.Separator = std::string(line);
        } else if (i == 1) {
            readFormat(line);
        } else {
            // Cells fill the rows in groups of TemplateColumns lines. A trailing partial group
            // leaves the last row's remaining cells empty.
            const size_t cell = (i - 2) % TemplateColumns;
            if (cell == 0) {
                if (tpl.Rows.size() == MaxTemplateRows)
                    throw plat::GeoError(kTemplateOpenError);
                tpl.Rows.emplace_back();
            }
            tpl.Rows.back()[cell] = std::string(line);
        }
        ++i;
    });
    // A file with fewer than two lines still has its format read, from empty text, which
    // StrictInt32 rejects.
    if (i < 2)
        readFormat({});
    return tpl;
}

// Every row writes all of its cells, and lines end in CR LF, which ReadTemplateFile's line
// splitting accepts. Writing and reading therefore give back the same rows.
std::string WriteTemplateFile(const TextTemplate &tpl)
{
    std::string out;
    out += tpl.Separator;
    out += "\r\n";
    out += std::to_string(int(tpl.Angle));
    out += "\r\n";
    for (const TemplateRow &row : tpl.Rows)
        for (const std::string &cell : row) {
            out += cell;
            out += "\r\n";
        }
    return out;
}

void SortTemplates(std::vector<TemplateRow> &rows)
{
    // Sorts by mask length, shortest first. The swaps do not keep the order of rows with equal
    // mask lengths: lengths 2a, 2b, 1 end up as 1, 2b, 2a.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[j][tcMask].size() < rows[i][tcMask].size())
                std::swap(rows[i], rows[j]);
}

// ---------------------------------------------------------------- fields

bool MaskMatches(std::string_view mask, std::string_view data, size_t pos)
{
    // MaskFillChar in the mask matches any byte, and an empty mask never matches. The length test
    // is written as a subtraction after checking pos, so it cannot wrap.
    if (mask.empty() || pos > data.size() || mask.size() > data.size() - pos)
        return false;
    for (size_t k = 0; k < mask.size(); ++k)
        if (mask[k] != MaskFillChar && mask[k] != data[pos + k])
            return false;
    return true;
}

std::string_view TakeNumberToken(std::string_view record, long long s)
{
    if (s < 1 || s > static_cast<long long>(record.size()))
        return {};
    // The character at the 1-based position `s` is always taken. The token then extends right over
    // digits, '.', quote marks and the 0xB0 byte, and left over the same characters or '-'. For
    // example, in "ab 12.5 x" with s = 5 it gives "12.5".
    auto inside = [](char c) { return IsDigit(c) || c == '.' || c == '\'' || c == '"' || c == '\xB0'; };
    size_t first = size_t(s - 1);
    size_t last = first + 1;
    while (last < record.size() && inside(record[last]))
        ++last;
    while (first > 0 && (inside(record[first - 1]) || record[first - 1] == '-'))
        --first;
    return record.substr(first, last - first);
}

FieldRule ParseFieldRule(std::string_view cell)
{
    FieldRule rule;
    // A cell has the form "start length", optionally followed by "~" and a formula. For example,
    // "10 5 ~ *0.001" gives Start 10, Length 5, Op '*' and Operand 0.001. A formula with no
    // operator sign adds its number.
    const size_t tilde = cell.find('~');
    const std::string_view range = TrimBlanks(cell.substr(0, tilde));
    const size_t blank = range.find(' ');
    if (blank == std::string_view::npos)
        plat::ThrowConvert(std::string(cell));
    rule.Start = StrictInt32(range.substr(0, blank));
    rule.Length = StrictInt32(range.substr(blank + 1));
    if (tilde != std::string_view::npos) {
        std::string_view f = TrimBlanks(cell.substr(tilde + 1));
        if (!f.empty()) {
            rule.Op = '+';
            if (f.front() == '*' || f.front() == '+' || f.front() == '-' || f.front() == '/') {
                rule.Op = f.front();
                f.remove_prefix(1);
            }
            const plat::NumberReading r = plat::ReadNumber(f);
            if (f.empty() || !r.ok() || !std::isfinite(r.value))
                plat::ThrowConvert(std::string(f));
            rule.Operand = r.value;
        }
    }
    return rule;
}

std::string_view FieldText(std::string_view record, const FieldRule &rule)
{
    // A length of 0 means the field is the number token around Start, whatever its width.
    if (rule.Length == 0)
        return TrimBlanks(TakeNumberToken(record, rule.Start));
    return TrimBlanks(CopyText(record, rule.Start, rule.Length));
}

double ReadAngleField(std::string_view text, TemplateAngle format)
{
    switch (format) {
    case TemplateAngle::Decimal:
        return plat::ReadNumber(text).value;
    // For the packed form, the whole text must be an integer that StrictInt32 accepts. The Dms
    // value, and any other format value, goes through StrToAngle.
    case TemplateAngle::PackedDms:
        return PackedDmsToDeg(int(StrictInt32(text)));
    case TemplateAngle::Dms:
        break;
    }
    return StrToAngle(text);
}

double ApplyFormula(double value, const FieldRule &rule)
{
    switch (rule.Op) {
    case '*':
        return value * rule.Operand;
    case '+':
        return value + rule.Operand;
    case '-':
        return value - rule.Operand;
    case '/':
        // Division goes through CheckedDiv. An Op other than the four signs leaves the value as
        // read.
        return plat::CheckedDiv(value, rule.Operand);
    default:
        return value;
    }
}

double ReadNumberField(std::string_view text, const FieldRule &rule)
{
    const plat::NumberReading r = plat::ReadNumber(text);
    // The formula is applied only when the text reads as a number; otherwise the reading's value
    // is returned unchanged.
    return r.ok() ? ApplyFormula(r.value, rule) : r.value;
}

// ---------------------------------------------------------------- the scan

namespace {

// A template row prepared for the scan: the field rules read once, and the
// mask's fixed bytes listed so that most positions are refused at once. A
// field rule that does not read fails when its row first matches.
struct PreparedRow {
    std::string_view mask;
    // Each non-fill position of the mask with the byte it requires there; matching compares only
    // these positions.
    std::vector<std::pair<size_t, char>> fixed;
    // Null for blank cells, which the scan passes over.
    std::array<const std::string *, TemplateColumns> cells{};
    std::array<FieldRule, TemplateColumns> rules{};
    // The message of a cell whose rule did not parse. It is thrown only when its row first
    // matches, so an unused bad cell does no harm.
    std::array<std::string, TemplateColumns> errors{};

    bool Matches(std::string_view data, size_t pos) const
    {
        // Callers keep pos inside data, so the subtraction does not wrap.
        if (mask.empty() || mask.size() > data.size() - pos)
            return false;
        for (const auto &[k, c] : fixed)
            if (data[pos + k] != c)
                return false;
        return true;
    }
};

void StoreField(TGeoPoint &p, int column, std::string_view text, const FieldRule &rule, TemplateAngle angle,
                bool xyAsAngles)
{
    // Each stored value must be finite. Elevation and height difference must also fit a float, and
    // X and Y are read as angles when xyAsAngles is set.
    auto number = [&] { return plat::CheckedFinite(ReadNumberField(text, rule)); };
    auto angleValue = [&] { return plat::CheckedFinite(ReadAngleField(text, angle)); };
    switch (column) {
    case tcNomer:
        p.Nomer.setBytes(text);
        break;
    case tcUgol:
        p.Ugol = angleValue();
        break;
    case tcDirUgol:
        p.DirUgol = angleValue();
        break;
    case tcLine:
        p.Line = number();
        break;
    case tcX:
        p.X = xyAsAngles ? angleValue() : number();
        break;
    case tcY:
        p.Y = xyAsAngles ? angleValue() : number();
        break;
    case tcVertUgol:
        p.VertUgol = angleValue();
        break;
    case tcDeltaH:
        p.DeltaH = StoredFloat(number());
        break;
    case tcOtmetka:
        p.Otmetka = StoredFloat(number());
        break;
    default:
        break;
    }
}

} // namespace

namespace {

// The scan of one file, fed its bytes in one view or in pieces.
class TextScan {
public:
    TextScan(const TextTemplate &tpl, bool xyAsAngles, TextImportTarget &target)
        : tpl_(tpl), xyAsAngles_(xyAsAngles), target_(target), rows_(tpl.Rows)
    {
        // The masks and cell pointers prepared below point into rows_, so rows_ must not change
        // for the life of the scan.
        SortTemplates(rows_);
        prepared_.reserve(rows_.size());
        // One step may test the separator, then each row in turn from where the previous match
        // ended. For example, a 2-byte separator with masks of 5 and 8 bytes gives 2 + 1 + 5 + 8 =
        // 16.
        lookahead_ = tpl.Separator.size() + 1;
        for (const TemplateRow &row : rows_) {
            PreparedRow &p = prepared_.emplace_back();
            p.mask = row[tcMask];
            lookahead_ += p.mask.size();
            for (size_t k = 0; k < p.mask.size(); ++k)
                if (p.mask[k] != MaskFillChar)
                    p.fixed.emplace_back(k, p.mask[k]);
            for (size_t c = tcNomer; c <= tcOtmetka; ++c) {
                if (TrimBlanks(row[c]).empty())
                    continue;
                p.cells[c] = &row[c];
                try {
                    p.rules[c] = ParseFieldRule(row[c]);
                } catch (const plat::GeoError &e) {
                    p.errors[c] = e.what();
                }
            }
        }
    }

    // The bytes after a position that one step of the scan may look at: the
    // separator and every row matched one after another.
    size_t Lookahead() const { return lookahead_; }

    // Scans the positions before `limit` (at most data's size; where data
    // ends before the file does, data holds Lookahead() bytes after them) and
    // gives the position the next scan starts at.
    size_t Run(std::string_view data, size_t pos, size_t limit)
    {
        const std::string_view separator = tpl_.Separator;
        while (pos < limit) {
            // The 0x01 byte ends the object but is not skipped; the rows are still tried at its
            // position.
            if (data[pos] == '\x01' && inObject_ > 0)
                EndObject();
            // A separator is skipped only when the current object has points. Otherwise its bytes
            // are scanned like any others.
            if (!separator.empty() && inObject_ > 0 && MaskMatches(separator, data, pos)) {
                EndObject();
                pos += separator.size();
            }
            for (const PreparedRow &row : prepared_) {
                // An earlier match in this step may have moved pos to the end of data.
                if (pos >= data.size() || !row.Matches(data, pos))
                    continue;
                const std::string_view record = data.substr(pos, row.mask.size());
                // The position lands on the record's last byte, so the ++pos below steps past it.
                // Later rows are then tried from that byte.
                pos += row.mask.size() - 1;
                TGeoPoint &p = target_.AddPoint();
                ++inObject_;
                ++result.Points;
                for (size_t c = tcNomer; c <= tcOtmetka; ++c) {
                    if (!row.cells[c])
                        continue;
                    if (!row.errors[c].empty())
                        throw plat::GeoError(row.errors[c]);
                    const std::string_view text = FieldText(record, row.rules[c]);
                    // An empty field leaves that member of the point as AddPoint created it.
                    if (!text.empty())
                        StoreField(p, int(c), text, row.rules[c], tpl_.Angle, xyAsAngles_);
                }
            }
            ++pos;
        }
        return pos;
    }

    // The end of the file (or an error): the object read so far is complete.
    void Finish()
    {
        // Also called after a caught error, so the points already added still end in an object.
        if (inObject_ > 0)
            EndObject();
    }

    TextScanResult result;

private:
    void EndObject()
    {
        target_.EndObject();
        inObject_ = 0;
    }

    const TextTemplate &tpl_;
    bool xyAsAngles_;
    TextImportTarget &target_;
    std::vector<TemplateRow> rows_;
    std::vector<PreparedRow> prepared_;
    size_t lookahead_ = 0;
    size_t inObject_ = 0; // points of the current object
};

} // namespace

TextScanResult ScanTextFile(std::string_view data, const TextTemplate &tpl, bool xyAsAngles, TextImportTarget &target)
{
    TextScan scan(tpl, xyAsAngles, target);
    try {
        // On error, the points added before it stay in the target, and the message is recorded in
        // the result.
        scan.Run(data, 0, data.size());
    } catch (const plat::GeoError &e) {
        scan.result.Failed = true;
        scan.result.Error = e.what();
    }
    scan.Finish();
    return scan.result;
}

TextScanResult ScanTextFile(const ByteSource &source, const TextTemplate &tpl, bool xyAsAngles,
                            TextImportTarget &target, size_t piece)
{
    TextScan scan(tpl, xyAsAngles, target);
    PieceBuffer buf(source, piece);
    try {
        size_t pos = 0;
        for (bool more = true; more;) {
            more = buf.More();
            const std::string_view data = buf.View();
            // Short of the file's end, a position is scanned once the bytes
            // after it that the scan may look at are all here.
            const size_t limit = !more ? data.size() : data.size() > scan.Lookahead() ? data.size() - scan.Lookahead() : 0;
            pos = scan.Run(data, pos, limit);
            // Bytes before pos are dropped from the buffer. Any part of pos beyond the view is
            // carried as an offset into the next view.
            const size_t used = std::min(pos, data.size());
            buf.Use(used);
            pos -= used;
        }
    } catch (const plat::GeoError &e) {
        scan.result.Failed = true;
        scan.result.Error = e.what();
    }
    scan.Finish();
    return scan.result;
}
