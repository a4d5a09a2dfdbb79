#pragma once
// Import of text files by template. A template row recognises one kind of
// record by its mask and names the character ranges of up to nine point
// quantities in it; the file is scanned byte by byte, every row tried at
// every position, and each match gives one point. An object separator text,
// or a byte of value 1, starts a new object.
//
// All texts here are Windows-1251 bytes: positions and lengths count bytes.
#include "geo_point.h"
#include "text_lines.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The wildcard of a mask: matches any byte.
inline constexpr char MaskFillChar = '\x01';

// Columns of a template row: 0 the mask, 1..9 the quantities, 10 the formula
// slot of the mask (kept, not used).
inline constexpr int TemplateColumns = 11;
enum TemplateColumn : int {
    tcMask = 0,
    tcNomer = 1,    // text, 12 bytes at most
    tcUgol = 2,     // angle
    tcDirUgol = 3,  // angle
    tcLine = 4,     // number with formula
    tcX = 5,        // number with formula (angle when X and Y are read as angles)
    tcY = 6,        // as X
    tcVertUgol = 7, // angle
    tcDeltaH = 8,   // number with formula
    tcOtmetka = 9,  // number with formula
    tcMaskFormula = 10,
};

// How angle fields are written in the file.
enum class TemplateAngle : int {
    Dms = 0,        // "г.м.с.": the configured degrees-minutes-seconds text
    Decimal = 1,    // "г.десятые гр": decimal degrees
    PackedDms = 2,  // "3г2м2с": the integer DDDMMSS
};

using TemplateRow = std::array<std::string, TemplateColumns>;

struct TextTemplate {
    std::string Separator; // object separator text; empty: none
    TemplateAngle Angle = TemplateAngle::Dms;
    std::vector<TemplateRow> Rows;
};

// ---- template files (*.TPL): separator, angle format, then 11 lines per row;
// Windows-1251, lines ending in CR LF.

// The most rows a template takes: the scan tries every row at every byte of
// a file, and a template describes the few kinds of record of one layout.
inline constexpr size_t MaxTemplateRows = 1000;
// The longest line of a template file: a mask or a separator is a piece of
// a sample line, which is at most 1000 bytes; the field rules are shorter.
inline constexpr size_t MaxTemplateLine = 1000 + 2; // with CR LF
// The largest template file: the separator, the angle format and the rows.
// A larger file is refused unread, as a file that cannot be opened.
inline constexpr size_t MaxTemplateBytes = (2 + TemplateColumns * MaxTemplateRows) * MaxTemplateLine;
inline constexpr const char *kTemplateOpenError = "Ошибка открытия файла";

// Reads a template file. Any line end is taken. An angle format other than
// 0, 1 or 2 raises the conversion error; a last row cut short keeps empty
// cells; more than MaxTemplateRows rows raise kTemplateOpenError.
TextTemplate ReadTemplateFile(std::string_view data);
std::string WriteTemplateFile(const TextTemplate &tpl);

// Orders the rows by mask length, shortest first (the pairwise exchange the
// window has always done, so rows of equal length keep their relative order
// only as that exchange leaves it).
void SortTemplates(std::vector<TemplateRow> &rows);

// ---- the pieces of the scan

// True when the mask is not empty, lies wholly within the data from pos and
// each of its bytes is MaskFillChar or equal to the data byte.
bool MaskMatches(std::string_view mask, std::string_view data, size_t pos);

// The number-like token around the 1-based position s of the record: digits,
// ".", the apostrophe, the double quote and the degree sign (byte B0) after
// it, the same and "-" before it. Empty for a position outside the record.
std::string_view TakeNumberToken(std::string_view record, long long s);

// A field rule: "start length", optionally "~" and a formula of one
// operator out of "*+-/" and a number ("5 10~*1000"). A cell that does not
// read raises the conversion error.
struct FieldRule {
    long long Start = 0;
    long long Length = 0;
    char Op = 0; // 0: no formula
    double Operand = 0.0;
};
FieldRule ParseFieldRule(std::string_view cell);

// The value text of a field in a record: the bounded range, or the token at
// the start when the length is 0; blanks trimmed.
std::string_view FieldText(std::string_view record, const FieldRule &rule);

// An angle field in the template's angle format; a PackedDms text that is not
// an integer raises the conversion error.
double ReadAngleField(std::string_view text, TemplateAngle format);

// The number in the text (reading stops at the first character that does not
// belong to a number); the formula is applied only to a clean number. A
// division by zero raises.
double ReadNumberField(std::string_view text, const FieldRule &rule);
double ApplyFormula(double value, const FieldRule &rule);

// ---- the scan

// Where the scan puts its points.
class TextImportTarget {
public:
    virtual ~TextImportTarget() = default;
    // A zero-filled point appended to the current object (the first point of
    // an object starts it).
    virtual TGeoPoint &AddPoint() = 0;
    // The current object, which has points, is complete.
    virtual void EndObject() = 0;
};

struct TextScanResult {
    size_t Points = 0;
    bool Failed = false;   // an error ended the reading of the file early
    std::string Error;     // its message
};

// Scans one file's bytes with the template (rows sorted first). Each object
// with at least one point is ended as the separator or a byte 1 follows it,
// and at the end of the data; an error ends the object read so far and the
// scan. With xyAsAngles, X and Y are read as angles (the destination system
// is latitude and longitude).
TextScanResult ScanTextFile(std::string_view data, const TextTemplate &tpl, bool xyAsAngles, TextImportTarget &target);
// The same scan of a file read a piece at a time (a large file is never held whole).
TextScanResult ScanTextFile(const ByteSource &source, const TextTemplate &tpl, bool xyAsAngles,
                            TextImportTarget &target, size_t piece = ReadPieceBytes);
