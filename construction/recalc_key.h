#pragma once
// Recalculation by key: a plane similarity (a rotation and a scale) found
// from points known in an old and a new coordinate system, the key grid it
// is computed from, the key kept in a detached object, and the key files.
//
// X is the northing and Y the easting, metres; angles are degrees,
// directional angles clockwise from north. Nothing here knows of windows:
// the recalculation window copies its cell texts in and out.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TGeoObj;

namespace construction {

// Columns of the key grid.
enum KeyColumn : int {
    kcNumber = 0, // row number; a trailing "*" excludes the row from the key
    kcOldX = 1,
    kcOldY = 2,
    kcNewX = 3,
    kcNewY = 4,
};
inline constexpr int kKeyColumns = 5;

// One data row of the key grid (header excluded), its cell texts (UTF-8).
using KeyRow = std::array<std::string, kKeyColumns>;
// Old X, old Y, new X, new Y of one key point.
using KeyValues = std::array<double, 4>;

// Messages of the key window and its files.
inline constexpr const char *kKeyTooFew = "Недостаточно ключевых значений координат";
inline constexpr const char *kKeyBadCoordinates = "Ошибка в задании координат";
inline constexpr const char *kKeyOpenError = "Ошибка открытия файла";
inline constexpr const char *kKeyReadError = "Ошибка чтения файла";
inline constexpr const char *kPasteEmpty = "Буфер пуст";
inline constexpr const char *kPasteNoLineBreak = "Нет строкового разделителя";
inline constexpr const char *kPasteError = "Ошибка чтения";

// The key as computed or read: mean rotation from old to new (degrees),
// mean ratio of new to old lengths, and the means of new dX / old dX and
// new dY / old dY over the pairs.
struct KeyParams {
    double Angle = 0.0;
    double Scale = 1.0;
    double RatioX = 0.0;
    double RatioY = 0.0;
};

// A row is excluded when its number text ends with "*".
bool KeyRowExcluded(const KeyRow &row);
// The number text of a row with its mark toggled: "3" <-> "3*".
std::string ToggleKeyMark(const std::string &number);
// The number text of data row `index` (1-based) keeping the row's mark.
std::string RenumberKeyRow(const std::string &number, int index);

// How many leading data rows hold key points: the rows above the first one
// whose "X старое" is empty or reads exactly "0.000".
int KeyRowsInUse(const std::vector<KeyRow> &rows);

// The four numbers of a row; a cell that holds no number raises the
// conversion error (an empty cell included).
KeyValues KeyRowValues(const KeyRow &row);

// One row of the report: the two data rows of the pair ("1-2"), the new
// length less the old ("%20.3f"), the pair's rotation less the key's and the
// pair's rotation (angle texts, "%20s").
struct KeyReportRow {
    std::string Points;
    std::string LineDiff;
    std::string AngleDiff;
    std::string Key;
};

struct KeyComputation {
    KeyParams Key;
    double OldEasting = 0.0; // axial eastings of the convergence term
    double NewEasting = 0.0;
    std::vector<KeyReportRow> Report;
    std::string AngleText; // "Среднее значение ключа": the key angle as an angle text
    std::string ScaleText; // "Масштаб": the scale, "%.9f"
};

// "Расчет": the key from every pair of rows in use that are not excluded,
// the later row of a pair giving the differences from the earlier one. With
// `convergence` each pair's directions are corrected by the convergence of
// meridians between its points, measured from the axial easting of the
// zone in the millions of the first included row's Y (old and new apart).
// Without a pair the key is angle 0, scale 1. A pair whose old dX or dY is 0
// raises "Ошибка в задании координат". Angle texts take the current form.
KeyComputation ComputeKey(const std::vector<KeyRow> &rows, bool convergence);

// Fills the key object: a first record with X = angle, Y = scale, DX, DY =
// the ratios, then one record per row in use that is not excluded, in order,
// with DX, DY = old X, Y and IsprDX, IsprDY = new X, Y. Earlier records are
// freed; a scale not greater than 0 is stored as 1. Converts every cell
// before it changes anything.
void StoreKey(TGeoObj &keyObj, const KeyParams &key, const std::vector<KeyRow> &rows);

// True when the key object holds a key with at least one key point.
bool HasKeyPoints(const TGeoObj *keyObj);
// Raises "Недостаточно ключевых значений координат" unless HasKeyPoints.
void RequireKeyPoints(const TGeoObj *keyObj);

// The key reduced to the one similarity it amounts to. Every key point
// gives the new point as its own new position plus the offset from its old
// position turned by the key angle and multiplied by the key scale; the mean
// over the key points is the mean new position plus the offset from the mean
// old position, turned and scaled. Reduce once, then carry any number of
// points: the result differs from the mean of the key points' own results
// only in the last digits (well below 1e-6 m).
struct KeyTransform {
    double Cos = 1.0, Sin = 0.0;     // cos and sin of the key angle, times the key scale
    double OldX = 0.0, OldY = 0.0; // mean old position of the key points
    double NewX = 0.0, NewY = 0.0; // mean new position of the key points

    // Carries (X, Y) in place from the old system into the new one; a result
    // that is not finite raises the invalid floating-point operation error
    // (the overflow error for an infinity) and leaves the point alone.
    void Apply(double &X, double &Y) const
    {
        const double dX = X - OldX, dY = Y - OldY;
        const double newX = NewX + (dX * Cos - dY * Sin), newY = NewY + (dX * Sin + dY * Cos);
        if (!std::isfinite(newX) || !std::isfinite(newY))
            RejectNotFinite(newX, newY);
        X = newX;
        Y = newY;
    }

private:
    [[noreturn]] static void RejectNotFinite(double X, double Y);
};

// Reduces the key object's key points; raises like RequireKeyPoints.
KeyTransform ReduceKey(const TGeoObj *keyObj);

// Carries one point by the key object: ReduceKey, then Apply. A whole
// drawing is carried by one ReduceKey and an Apply per point.
void ApplyKey(const TGeoObj *keyObj, double &X, double &Y);

// ---- key files

// A key file's content: the key angle and scale, and the rows in order
// (the marks of excluded rows are not stored).
struct KeyFile {
    double Angle = 0.0;
    double Scale = 1.0;
    std::vector<KeyValues> Rows;
};

// The most rows a key file gives the key grid. A key is found from a few
// common points, and "Расчет" takes every pair of rows: 1000 rows make
// half a million pairs, each a row of the report, which is as much as the
// report can usefully show and the computation finish in a moment.
inline constexpr size_t MaxKeyRows = 1000;
// The longest line a text key's row takes: four numbers of at most 24
// characters (17 significant digits with sign, point and exponent) each
// with a blank before it, a margin for other writers' spacing, and CR LF.
inline constexpr size_t MaxTextKeyLine = 128;
// The largest key files of either form: the header and MaxKeyRows rows. A
// larger file is refused before it is read.
inline constexpr size_t MaxBinaryKeyBytes = 32 + 32 * MaxKeyRows;
inline constexpr size_t MaxTextKeyBytes = (1 + MaxKeyRows) * MaxTextKeyLine;

// Text form for names containing ".txt" or ".TXT", in these cases only.
bool IsTextKeyName(std::string_view fileName);

// Binary form: 8-byte little-endian reals: reserved 0, angle, scale,
// reserved 0, then old X, old Y, new X, new Y of each row. A header shorter
// than 32 bytes or not finite raises "Ошибка чтения файла"; the rows end at
// the last whole row or at the first that is not finite.
KeyFile ParseBinaryKey(std::string_view bytes);
std::string FormatBinaryKey(const KeyFile &key);

// Text form, lines ending in CR LF: "0 angle scale 0" right-aligned in 18
// characters with 8 decimals, then each row right-aligned in 18 with 5
// decimals. Reading takes four numbers separated by blanks from each line
// and skips the rest of it; blank lines are skipped; a line with fewer than
// four numbers, or more than MaxKeyRows rows, raises the input/output error
// naming `fileName`.
KeyFile ParseTextKey(std::string_view text, const std::string &fileName);
std::string FormatTextKey(const KeyFile &key);

// Whole files, the form chosen by the name. Reading: a file that cannot be
// opened raises "Ошибка открытия файла"; a file larger than its form's
// limit (MaxBinaryKeyBytes, MaxTextKeyBytes) is refused unread, as a
// binary file that cannot be read ("Ошибка чтения файла") or a text file
// that cannot (the input/output error). Writing replaces the file
// atomically; a binary file that cannot be created raises "Ошибка открытия
// файла", every other failure the input/output error.
KeyFile ReadKeyFile(const std::string &fileName);
void WriteKeyFile(const std::string &fileName, const KeyFile &key);

// ---- pasting into the key grid

// The cell texts a paste fills the selection with, row by row and left to
// right, `cells` of them at most. The text must hold a tab and a line break
// (CR LF or LF; "Нет строкового разделителя" otherwise); without a tab the
// result is empty. From the first sign or digit on, each cell takes the next
// run of signs, points and digits, after which everything but signs and
// digits is skipped.
std::vector<std::string> SplitPastedKey(std::string_view text, size_t cells);

} // namespace construction
