/*
 * Turns the key grid's rows of old and new coordinates into a rotation angle and scale, keeps that
 * key in a geo object, and carries points with it. ComputeKey averages over every pair of included
 * rows and builds the report texts. StoreKey writes the parameters as record 0 of the key object
 * and the included rows as the records after it. ReduceKey reads that layout back, so it needs
 * StoreKey's layout with at least one point after the header. The key files carry the same angle,
 * scale and rows as a KeyFile, in a raw little-endian form or a fixed-width text form, and
 * SplitPastedKey cuts clipboard text into cell texts for the grid.
 */
#include "recalc_key.h"

#include "survey/angles.h"
#include "survey/geo_object.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "platform/regular_file.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace construction {

namespace {

// Convergence of meridians, degrees per unit of the product below: 0.00253
// seconds per kilometre of northing and per kilometre of easting, halved for
// the mean easting of the two points.
constexpr double kConvergence = 0.00253 * 0.0005 * 0.001 / 3600.0;

std::string PadLeft(std::string text, size_t width)
{
    // A text as wide as the width or wider comes back unchanged, so a long number widens its
    // report column rather than being cut.
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// A cell read as a number: blanks around it are allowed, anything else (an
// empty cell too) raises the conversion error.
double CellNumber(const std::string &text)
{
    // Only the space character is trimmed, so a tab left in the cell reaches ReadNumber. Once b is
    // found, e is found too and e >= b, so the substring is never empty.
    size_t b = text.find_first_not_of(' ');
    size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        plat::ThrowConvert(text);
    const plat::NumberReading r = plat::ReadNumber(std::string_view(text).substr(b, e - b + 1));
    if (!r.ok())
        plat::ThrowConvert(text);
    return r.value;
}

// The axial easting of the zone in the millions of Y, 0 for zone 0.
double AxialEasting(double Y)
{
    // Example: Y = 7412345.6 gives zone 7 and 7500000. Any Y whose magnitude is below 1000000
    // gives zone 0 and so no axial easting.
    const double zone = std::trunc(Y * 0.000001);
    return zone == 0.0 ? 0.0 : zone * 1000000.0 + 500000.0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// ReadReal and AppendReal copy the host's bytes as they are, so this assertion is what keeps the
// files' byte order fixed.
static_assert(std::endian::native == std::endian::little, "key files hold little-endian reals");

double ReadReal(const char *p)
{
    double v;
    // memcpy rather than a cast, since bytes inside a file buffer need not be aligned for a
    // double.
    std::memcpy(&v, p, sizeof v);
    return v;
}

void AppendReal(std::string &out, double v)
{
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof b);
}

} // namespace

bool KeyRowExcluded(const KeyRow &row)
{
    const std::string &n = row[kcNumber];
    return !n.empty() && n.back() == '*';
}

std::string ToggleKeyMark(const std::string &number)
{
    if (!number.empty() && number.back() == '*')
        return number.substr(0, number.size() - 1);
    return number + "*";
}

std::string RenumberKeyRow(const std::string &number, int index)
{
    std::string text = std::to_string(index);
    // Example: ("3*", 5) gives "5*": the old digits are dropped and only the mark is kept.
    if (!number.empty() && number.back() == '*')
        text += '*';
    return text;
}

int KeyRowsInUse(const std::vector<KeyRow> &rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][kcOldX].empty() || rows[i][kcOldX] == "0.000")
            return int(i);
    return int(rows.size());
}

KeyValues KeyRowValues(const KeyRow &row)
{
    return {CellNumber(row[kcOldX]), CellNumber(row[kcOldY]), CellNumber(row[kcNewX]), CellNumber(row[kcNewY])};
}

KeyComputation ComputeKey(const std::vector<KeyRow> &rows, bool convergence)
{
    KeyComputation out;
    KeyParams &key = out.Key;
    // The sums start at zero, Scale included, because a starting Scale of 1 would add one to the
    // sum of length ratios. The defaults return below when no pair is found.
    key = KeyParams{0.0, 0.0, 0.0, 0.0};

    // The axial eastings come from the first included row, the last row of
    // the grid not counted (it is usually the empty one being typed).
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (!KeyRowExcluded(rows[i])) {
            // Both Y cells of that row are converted here, before any row is checked against
            // KeyRowsInUse, so they must hold numbers. Without an included row both eastings stay
            // 0.
            out.OldEasting = AxialEasting(CellNumber(rows[i][kcOldY]));
            out.NewEasting = AxialEasting(CellNumber(rows[i][kcNewY]));
            break;
        }

    const int used = KeyRowsInUse(rows);
    // Excluded rows keep zero-filled entries that are never read, and their cells are never
    // converted, so a marked row may hold any text.
    std::vector<KeyValues> values(static_cast<size_t>(used));
    for (int i = 0; i < used; ++i)
        if (!KeyRowExcluded(rows[size_t(i)]))
            values[size_t(i)] = KeyRowValues(rows[size_t(i)]);

    int pairs = 0;
    for (int i = 0; i < used; ++i) {
        if (KeyRowExcluded(rows[size_t(i)]))
            continue;
        const KeyValues &a = values[size_t(i)];
        for (int j = i + 1; j < used; ++j) {
            if (KeyRowExcluded(rows[size_t(j)]))
                continue;
            const KeyValues &b = values[size_t(j)];
            double cOld = 0.0, cNew = 0.0;
            if (convergence) {
                // Old and new terms each use their own axial easting, so the two systems may lie
                // in different zones.
                cOld = (a[1] - out.OldEasting + b[1] - out.OldEasting) * (a[0] - b[0]) * kConvergence;
                cNew = (a[3] - out.NewEasting + b[3] - out.NewEasting) * (a[2] - b[2]) * kConvergence;
            }
            const double dXo = b[0] - a[0], dYo = b[1] - a[1];
            const double dXn = b[2] - a[2], dYn = b[3] - a[3];
            // Either zero would divide by zero in the ratios below, so the whole computation stops
            // and no partial key is returned.
            if (dXo == 0.0 || dYo == 0.0)
                throw plat::GeoError(kKeyBadCoordinates);
            key.RatioX += dXn / dXo;
            key.RatioY += dYn / dYo;
            const double aOld = DirAngle(dXo, dYo) - cOld;
            const double aNew = DirAngle(dXn, dYn) - cNew + 180.0;
            // aNew already carries 180. Example: old direction 350 and new 10 give aNew 190, t =
            // 190 + 180 - 350 = 20. Old 10 and new 350 give 530 + 180 - 10 = 700, less 360 is 340,
            // over 180 so -20.
            double t = aNew + 180.0 - aOld;
            if (t >= 360.0)
                t -= 360.0;
            if (t > 180.0)
                t -= 360.0;
            // oldLength is never 0 here, because dXo was checked to be nonzero.
            const double oldLength = std::sqrt(dXo * dXo + dYo * dYo);
            const double newLength = std::sqrt(dXn * dXn + dYn * dYn);
            key.Angle += t;
            key.Scale += newLength / oldLength;
            ++pairs;
            KeyReportRow row;
            // Pairs are named by 1-based grid row numbers, so excluded rows leave gaps such as
            // "1-3".
            row.Points = std::to_string(i + 1) + "-" + std::to_string(j + 1);
            row.LineDiff = PadLeft(plat::FormatFixed(newLength - oldLength, 3), 20);
            row.Key = PadLeft(AngleToStr(t), 20);
            out.Report.push_back(std::move(row));
        }
    }
    if (pairs == 0) {
        // With no pair the key takes the KeyParams defaults: angle 0, scale 1 and both ratios 0.
        key = KeyParams{};
    } else {
        key.Angle /= pairs;
        key.Scale /= pairs;
        key.RatioX /= pairs;
        key.RatioY /= pairs;
    }
    // Each mean passes through plat::CheckedFinite before any text is built from it.
    for (double v : {key.Angle, key.Scale, key.RatioX, key.RatioY})
        plat::CheckedFinite(v);
    for (KeyReportRow &row : out.Report) {
        // The pair's angle is read back from its displayed text, so each difference is taken
        // against the rounded value the report shows. The sign is written by hand, and AngleToStr
        // only ever gets the non-negative magnitude.
        const double tk = StrToAngle(row.Key);
        const std::string diff = key.Angle > tk ? "-" + AngleToStr(key.Angle - tk) : AngleToStr(tk - key.Angle);
        row.AngleDiff = PadLeft(diff, 20);
    }
    out.AngleText = AngleToStr(key.Angle);
    out.ScaleText = plat::FormatFixed(key.Scale, 9);
    return out;
}

void StoreKey(TGeoObj &keyObj, const KeyParams &key, const std::vector<KeyRow> &rows)
{
    // These are the same rows ComputeKey used: the rows in use that are not excluded.
    const int used = KeyRowsInUse(rows);
    std::vector<KeyValues> points;
    for (int i = 0; i < used; ++i)
        if (!KeyRowExcluded(rows[size_t(i)]))
            points.push_back(KeyRowValues(rows[size_t(i)]));

    keyObj.DimGeo.clear();
    // Record 0 is the header that ReduceKey reads, with the angle in X and the scale in Y. Key
    // points follow from index 1, where HasKeyPoints and ReduceKey start counting.
    TGeoPoint *first = keyObj.AddPoint();
    first->X = key.Angle;
    first->Y = key.Scale > 0.0 ? key.Scale : 1.0;
    first->DX = key.RatioX;
    first->DY = key.RatioY;
    for (const KeyValues &v : points) {
        TGeoPoint *p = keyObj.AddPoint();
        p->DX = v[0];
        p->DY = v[1];
        p->IsprDX = v[2];
        p->IsprDY = v[3];
    }
}

bool HasKeyPoints(const TGeoObj *keyObj)
{
    // A slot for which Point gives null is empty. The header slot must be filled and at least one
    // later slot filled, otherwise the key counts as absent.
    if (!keyObj || !keyObj->Point(0))
        return false;
    for (int k = 1; k < keyObj->Count(); ++k)
        if (keyObj->Point(k))
            return true;
    return false;
}

void RequireKeyPoints(const TGeoObj *keyObj)
{
    if (!HasKeyPoints(keyObj))
        throw plat::GeoError(kKeyTooFew);
}

KeyTransform ReduceKey(const TGeoObj *keyObj)
{
    // After this check at least one key point exists, so n below is at least 1 and the divisions
    // are defined.
    RequireKeyPoints(keyObj);
    const TGeoPoint &head = *keyObj->Point(0);
    const double angle = head.X, scale = head.Y;
    KeyTransform t;
    // The scale is folded into both factors, so Apply needs only one product per term. Example:
    // angle 90 and scale 2 give Cos near 0 and Sin 2.
    t.Cos = std::cos(angle * DegToRad) * scale;
    t.Sin = std::sin(angle * DegToRad) * scale;
    double oldX = 0.0, oldY = 0.0, newX = 0.0, newY = 0.0;
    int n = 0;
    for (int k = 1; k < keyObj->Count(); ++k) {
        const TGeoPoint *p = keyObj->Point(k);
        if (!p)
            continue;
        oldX += p->DX;
        oldY += p->DY;
        newX += p->IsprDX;
        newY += p->IsprDY;
        ++n;
    }
    // Example: key points with old positions (0, 0) and (10, 0) give OldX 5 and OldY 0.
    t.OldX = oldX / n;
    t.OldY = oldY / n;
    t.NewX = newX / n;
    t.NewY = newY / n;
    return t;
}

void KeyTransform::RejectNotFinite(double X, double Y)
{
    // X is checked first, so when both values fail, the error reported is the one for X.
    plat::CheckedFinite(X);
    plat::CheckedFinite(Y);
    plat::ThrowInvalidOp(); // not reached: one of them is not finite
}

void ApplyKey(const TGeoObj *keyObj, double &X, double &Y)
{
    // Each call reduces the key again, so carrying many points through here repeats the averaging
    // for every point.
    ReduceKey(keyObj).Apply(X, Y);
}

// ---------------------------------------------------------------- key files

bool IsTextKeyName(std::string_view fileName)
{
    // This is a substring test: "a.txt.bak" counts as text, while ".Txt" does not.
    return fileName.find(".txt") != std::string_view::npos || fileName.find(".TXT") != std::string_view::npos;
}

KeyFile ParseBinaryKey(std::string_view bytes)
{
    constexpr size_t kReal = 8, kHeader = 4 * kReal, kRow = 4 * kReal;
    // The fields at byte offsets 0 and 24 are skipped and never checked.
    if (bytes.size() < kHeader)
        throw plat::GeoError(kKeyReadError);
    KeyFile key;
    key.Angle = ReadReal(bytes.data() + kReal);
    key.Scale = ReadReal(bytes.data() + 2 * kReal);
    if (!std::isfinite(key.Angle) || !std::isfinite(key.Scale))
        throw plat::GeoError(kKeyReadError);
    // Integer division drops a trailing partial row: 32 + 70 bytes give 2 rows. Here nothing caps
    // the row count; ReadKeyFile's size limit of 32 + 32 * 1000 bytes allows at most 1000 rows.
    const size_t rows = (bytes.size() - kHeader) / kRow;
    key.Rows.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        const char *p = bytes.data() + kHeader + r * kRow;
        KeyValues v{ReadReal(p), ReadReal(p + kReal), ReadReal(p + 2 * kReal), ReadReal(p + 3 * kReal)};
        // A non-finite value ends the rows without an error, and the rows before it are kept.
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) || !std::isfinite(v[3]))
            break;
        key.Rows.push_back(v);
    }
    return key;
}

std::string FormatBinaryKey(const KeyFile &key)
{
    std::string out;
    out.reserve(32 + key.Rows.size() * 32);
    // The two zero fields fill the offsets that ParseBinaryKey skips, so a written file reads back
    // with the same angle, scale and rows.
    AppendReal(out, 0.0);
    AppendReal(out, key.Angle);
    AppendReal(out, key.Scale);
    AppendReal(out, 0.0);
    for (const KeyValues &v : key.Rows)
        for (double d : v)
            AppendReal(out, d);
    return out;
}

KeyFile ParseTextKey(std::string_view text, const std::string &fileName)
{
    KeyFile key;
    bool header = true;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines are split on LF only; a CR before it is a byte no greater than blank, so it is
        // skipped along with the separators.
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;

        std::array<double, 4> v{};
        int found = 0;
        size_t i = 0;
        while (found < 4) {
            // Every byte up to 0x20 separates numbers, tabs and control characters included.
            while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ')
                ++i;
            if (i == line.size())
                break;
            size_t j = i;
            while (j < line.size() && static_cast<unsigned char>(line[j]) > ' ')
                ++j;
            const plat::NumberReading r = plat::ReadNumber(line.substr(i, j - i));
            if (!r.ok())
                plat::ThrowInOut(fileName);
            v[size_t(found++)] = r.value;
            i = j;
        }
        if (found == 0)
            continue; // a blank line
        if (found < 4)
            plat::ThrowInOut(fileName);
        // The first line holding numbers is the header, and only its second and third numbers are
        // kept, as angle and scale.
        if (header) {
            key.Angle = v[1];
            key.Scale = v[2];
            header = false;
        } else {
            // The limit is checked before the push, so a 1001st row raises the error rather than
            // being dropped.
            if (key.Rows.size() == MaxKeyRows)
                plat::ThrowInOut(fileName);
            key.Rows.push_back(v);
        }
    }
    // Text with no number at all, empty text included, never had a header and is refused.
    if (header)
        plat::ThrowInOut(fileName);
    return key;
}

std::string FormatTextKey(const KeyFile &key)
{
    std::string out;
    // The header uses 8 decimals for angle and scale; the rows below use 5 for each coordinate.
    for (double d : {0.0, key.Angle, key.Scale, 0.0})
        out += PadLeft(plat::FormatFixed(d, 8), 18);
    out += "\r\n";
    for (const KeyValues &v : key.Rows) {
        for (double d : v)
            out += PadLeft(plat::FormatFixed(d, 5), 18);
        out += "\r\n";
    }
    return out;
}

KeyFile ReadKeyFile(const std::string &fileName)
{
    plat::RegularFile in(fileName);
    if (!in.IsOpen())
        throw plat::GeoError(kKeyOpenError);
    const bool text = IsTextKeyName(fileName);
    std::string bytes;
    // The limit depends on the form, so the name decides before the size is judged. The two forms
    // raise different errors on failure, and only the text one names the file.
    if (!in.ReadAll(bytes, text ? MaxTextKeyBytes : MaxBinaryKeyBytes)) {
        if (text)
            plat::ThrowInOut(fileName);
        throw plat::GeoError(kKeyReadError);
    }
    return text ? ParseTextKey(bytes, fileName) : ParseBinaryKey(bytes);
}

void WriteKeyFile(const std::string &fileName, const KeyFile &key)
{
    const bool text = IsTextKeyName(fileName);
    std::unique_ptr<plat::AtomicFile> file;
    try {
        // Only the creation is wrapped; errors from Write and Commit pass through unchanged.
        file = std::make_unique<plat::AtomicFile>(fileName);
    } catch (const plat::GeoError &) {
        // A text file keeps the original error, while a binary file reports the open error
        // instead.
        if (text)
            throw;
        throw plat::GeoError(kKeyOpenError);
    }
    const std::string bytes = text ? FormatTextKey(key) : FormatBinaryKey(key);
    file->Write(bytes.data(), bytes.size());
    // Commit follows the complete write, so the file is replaced only with the whole key.
    file->Commit();
}

// ---------------------------------------------------------------- pasting

std::vector<std::string> SplitPastedKey(std::string_view text, size_t cells)
{
    // Empty text is an error, but text without a tab gives no cells and no error.
    if (text.empty())
        throw plat::GeoError(kPasteEmpty);
    std::vector<std::string> out;
    if (text.find('\t') == std::string_view::npos)
        return out;
    if (text.find('\n') == std::string_view::npos)
        throw plat::GeoError(kPasteNoLineBreak);
    size_t i = 0;
    // Anything before the first sign or digit is skipped, so a heading or a lone point before a
    // number is dropped: ".5" gives the cell "5".
    while (i < text.size() && !IsSign(text[i]) && !IsDigit(text[i]))
        ++i;
    // Example: "12.5\t-3\r\n" with cells 4. The first run takes "12.5" and the tab is skipped.
    // "-3" is taken next and CR LF is skipped. The text then ends with two cells.
    while (out.size() < cells && i < text.size()) {
        size_t j = i;
        while (j < text.size() && (IsSign(text[j]) || IsDigit(text[j]) || text[j] == '.'))
            ++j;
        out.emplace_back(text.substr(i, j - i));
        while (j < text.size() && !IsSign(text[j]) && !IsDigit(text[j]))
            ++j;
        i = j;
    }
    return out;
}

} // namespace construction
