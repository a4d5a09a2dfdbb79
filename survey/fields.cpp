/*
 * Formats, parses and edits the values of a survey point for the catalogue's columns, and keeps
 * track of which columns are chosen. DataToString, SetFieldFromText and ChangeData go from a
 * column index to a point member through NumberField. The name, the angles, the rhumb and the
 * float heights are handled by separate cases. CatalogueColumns holds every GField in All plus the
 * index lists Available and Chosen; the move methods change only the lists, and Ok writes each
 * field's State from them. Cancel restores membership from those States, and Columns() returns the
 * one shared instance.
 */
#include "fields.h"

#include "angles.h"
#include "params.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

const std::array<const char *, FieldCount> FieldCaptions = {
    "N точек", "измер. углы", "испр.углы", "дир.углы", "румбы",
    "линии", "выч. dX", "выч. dY", "испр. dX", "испр. dY",
    "       X", "       Y", "верт.углы", "превышение", "отметки",
};

namespace {

// Widths and offset signs are indexed by field number; the constructor multiplies each sign by the
// point size to get the field's offset.
constexpr std::array<uint8_t, FieldCount> kWidths = {12, 10, 10, 10, 12, 10, 10, 10, 10, 10, 13, 13, 10, 10, 10};
constexpr std::array<int, FieldCount> kOffsetSign = {-1, -1, -1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, 1, -1};

// Only blanks are removed, not TABs; a text of blanks alone gives the empty text.
std::string Trimmed(std::string s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

double *NumberField(TGeoPoint *p, int index)
{
    using enum CatalogueField;
    // Rumb shares DirUgol, because the rhumb is computed from the directional angle. Nomer, DeltaH
    // and Otmetka give null because they are text or float, so every caller handles them before
    // dereferencing.
    switch (CatalogueField(index)) {
    case Ugol: return &p->Ugol;
    case IsprUgol: return &p->IsprUgol;
    case DirUgol:
    case Rumb: return &p->DirUgol;
    case Line: return &p->Line;
    case DX: return &p->DX;
    case DY: return &p->DY;
    case IsprDX: return &p->IsprDX;
    case IsprDY: return &p->IsprDY;
    case X: return &p->X;
    case Y: return &p->Y;
    case VertUgol: return &p->VertUgol;
    default: return nullptr;
    }
}

// The first `count` characters of UTF-8 text.
std::string_view FirstChars(std::string_view text, int count)
{
    size_t end = 0;
    // Counts lead bytes (those not of the form 10xxxxxx) and stops at the lead byte of character
    // count + 1, so a multi-byte character is never cut; shorter text is returned whole.
    for (int n = 0; end < text.size(); ++end) {
        if ((uint8_t(text[end]) & 0xC0) != 0x80 && n++ == count)
            break;
    }
    return text.substr(0, end);
}

} // namespace

std::string FormatFieldNumber(double value, int width, int decimals, bool fillEmpty)
{
    if (value == 0.0 && !fillEmpty)
        return {};
    if (!std::isfinite(value))
        return {};
    if (value == 0.0)
        value = 0.0; // no "-0.00"
    if (width <= 0)
        return plat::FormatFixed(value, decimals);
    // The width caps the significant digits at 17. For example, width 10 and 12345678901.5 give
    // "1.234567890e+10", rounded 12345678900 has 11 integer digits > 10, and the result is
    // "1.23456789E+10".
    const int sig = std::min(width, 17);
    // Round to the significant digits first.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, sig - 1);
    double rounded = 0.0;
    std::from_chars(buf, res.ptr, rounded);
    const double mag = std::fabs(rounded);
    // Magnitudes below 1 count as 0 integer digits, so they never switch to exponent form.
    const int intDigits = mag >= 1.0 ? int(std::floor(std::log10(mag))) + 1 : 0;
    if (intDigits > width) {
        // mantissa with trailing zeros dropped, exponent with sign and two digits at least
        std::string s(buf, res.ptr);
        size_t e = s.find('e');
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        if (mant.find('.') != std::string::npos) {
            while (!mant.empty() && mant.back() == '0')
                mant.pop_back();
            if (!mant.empty() && mant.back() == '.')
                mant.pop_back();
        }
        return mant + "E" + exp;
    }
    return plat::FormatFixed(rounded, decimals);
}

std::string GField::DataToString(const TGeoPoint *p, int index) const
{
    if (!p || index < 0 || index >= FieldCount)
        return {};
    const CalcParams &prm = Params();
    using enum CatalogueField;
    // The default branch receives only Line, DX, DY, IsprDX, IsprDY, X and Y, which all have a
    // member in NumberField, because the name, the angles and the heights are handled above.
    switch (CatalogueField(index)) {
    case Nomer:
        return Trimmed(p->Nomer.utf8());
    case Ugol: return AngleToStr(p->Ugol);
    case IsprUgol: return AngleToStr(p->IsprUgol);
    case DirUgol: return AngleToStr(p->DirUgol);
    case Rumb: return GField::Rumb(p->DirUgol);
    case VertUgol: return AngleToStr(p->VertUgol);
    case DeltaH: return FormatFieldNumber(double(p->DeltaH), Width, prm.GeoDecimals, prm.FillEmpty);
    case Otmetka: return FormatFieldNumber(double(p->Otmetka), Width, prm.GeoDecimals, prm.FillEmpty);
    default: {
        double *v = NumberField(const_cast<TGeoPoint *>(p), index);
        return FormatFieldNumber(*v, Width, prm.GeoDecimals, prm.FillEmpty);
    }
    }
}

void GField::ChangeData(TGeoPoint *p, int index, char op, double value)
{
    // A value of 0 is ignored, so no operation adds 0 or divides by zero; index 0, the name, is
    // never changed. An unknown op returns the value unchanged, and the rhumb column changes
    // DirUgol through NumberField.
    if (!p || value == 0.0 || index < 1 || index > 14)
        return;
    auto apply = [op, value](double v) {
        switch (op) {
        case '*': return v * value;
        case '+': return v + value;
        case '-': return v - value;
        case '/': return v / value;
        default: return v;
        }
    };
    // The heights are float, so they are worked in double and rounded back to float.
    if (CatalogueField(index) == CatalogueField::DeltaH)
        p->DeltaH = float(apply(double(p->DeltaH)));
    else if (CatalogueField(index) == CatalogueField::Otmetka)
        p->Otmetka = float(apply(double(p->Otmetka)));
    else
        *NumberField(p, index) = apply(*NumberField(p, index));
}

void SetFieldFromText(TGeoPoint &p, CatalogueField field, std::string_view text)
{
    auto number = [text] { return plat::CheckedFinite(plat::ReadNumber(text).value); };
    using enum CatalogueField;
    switch (field) {
    // The name keeps at most its first 12 UTF-8 characters; angle texts go through StrToAngle,
    // which gives 0 for parts that do not read.
    case Nomer: p.Nomer.setUtf8(FirstChars(text, 12)); break;
    case Ugol: p.Ugol = StrToAngle(text); break;
    case IsprUgol: p.IsprUgol = StrToAngle(text); break;
    case DirUgol: p.DirUgol = StrToAngle(text); break; // the rhumb follows from it
    case Rumb: break;
    case DeltaH: p.DeltaH = float(number()); break;
    case Otmetka: p.Otmetka = float(number()); break;
    case VertUgol: p.VertUgol = StrToAngle(text); break;
    default:
        if (double *v = NumberField(&p, int(field)))
            *v = number();
        break;
    }
}

std::string GField::Rumb(double a)
{
    if (a == 0.0 && !Params().FillEmpty)
        return {};
    const char *prefix;
    // Exact 0, 90, 180 and 270 get a single-letter direction; the open quarters between them get
    // two letters.
    if (a == 0.0)
        prefix = "  С:";
    else if (a < 90.0)
        prefix = " СВ:";
    else if (a == 90.0)
        prefix = "  В:";
    else if (a < 180.0)
        prefix = " ЮВ:";
    else if (a == 180.0)
        prefix = "  Ю:";
    else if (a < 270.0)
        prefix = " ЮЗ:";
    else if (a == 270.0)
        prefix = "  З:";
    else
        prefix = " СЗ:";
    double r = a;
    // For example, 135 gives ЮВ with r = 45 and a rhumb of 45, and 100 gives ЮВ with r = 10 and a
    // rhumb of 80, since SE and NW count from the other axis. At exactly 90 or 270 r is 0, so with
    // FillEmpty off AngleToStr adds nothing and only the letter shows.
    if (r >= 90.0)
        r = std::fmod(r, 90.0);
    const std::string p = prefix;
    double rumb;
    if (p == " СЗ:" || p == " ЮВ:")
        rumb = 90.0 - r;
    else if (p == "  Ю:")
        rumb = 0.0;
    else
        rumb = r;
    return p + AngleToStr(rumb);
}

// ---------------------------------------------------------------- CatalogueColumns

CatalogueColumns::CatalogueColumns(int pointSize)
{
    // Every field starts available, with its index, width and signed offset; Available is in index
    // order and Chosen is empty.
    for (int i = 0; i < FieldCount; ++i) {
        All[size_t(i)] = GField(uint8_t(i), int8_t(kOffsetSign[size_t(i)] * pointSize), fsAvailable, kWidths[size_t(i)]);
        Available.push_back(i);
    }
}

void CatalogueColumns::MoveToChosen(const std::vector<int> &indexes)
{
    // Moved indexes keep Available's order, not the order of `indexes`; indexes that are not in
    // Available are ignored.
    for (int idx : Available)
        if (std::find(indexes.begin(), indexes.end(), idx) != indexes.end())
            Chosen.push_back(idx);
    std::erase_if(Available, [&](int idx) { return std::find(indexes.begin(), indexes.end(), idx) != indexes.end(); });
}

void CatalogueColumns::MoveToAvailable(const std::vector<int> &indexes)
{
    for (auto it = Chosen.rbegin(); it != Chosen.rend(); ++it) {
        const int idx = *it;
        if (std::find(indexes.begin(), indexes.end(), idx) == indexes.end())
            continue;
        // just after the last available column whose Index is smaller
        size_t at = 0;
        // Each index goes just after the last smaller one, so a sorted Available stays sorted:
        // moving 5 into {2, 7} gives {2, 5, 7}.
        for (size_t k = 0; k < Available.size(); ++k)
            if (Available[k] < idx)
                at = k + 1;
        Available.insert(Available.begin() + long(at), idx);
    }
    std::erase_if(Chosen, [&](int idx) { return std::find(indexes.begin(), indexes.end(), idx) != indexes.end(); });
}

void CatalogueColumns::SortChosen()
{
    std::sort(Chosen.begin(), Chosen.end());
}

void CatalogueColumns::Ok()
{
    // States are written from the lists first, so SetDefaultFields can fill an empty choice and
    // set the defaults' states itself.
    for (int idx : Available)
        All[size_t(idx)].State = fsAvailable;
    for (int idx : Chosen)
        All[size_t(idx)].State = fsChosen;
    SetDefaultFields();
}

void CatalogueColumns::ChooseAll()
{
    MoveToChosen(Available);
    SortChosen();
    Ok();
}

void CatalogueColumns::Cancel()
{
    // back holds columns that were chosen at the last Ok, and forth holds those that were not;
    // back is appended to Chosen, so the earlier order of Chosen may not return.
    std::vector<int> back, forth;
    for (int idx : Available)
        if (All[size_t(idx)].State != fsAvailable)
            back.push_back(idx);
    for (int idx : Chosen)
        if (All[size_t(idx)].State != fsChosen)
            forth.push_back(idx);
    MoveToChosen(back);
    MoveToAvailable(forth);
    Ok();
}

void CatalogueColumns::SetDefaultFields()
{
    if (!Chosen.empty())
        return;
    // Applies only when nothing is chosen, so every index is still in Available. States are set
    // here directly to match the new lists, because Ok runs this after writing its own.
    MoveToChosen({0, 1, 3, 5, 10, 11});
    for (int idx : Available)
        All[size_t(idx)].State = fsAvailable;
    for (int idx : Chosen)
        All[size_t(idx)].State = fsChosen;
}

std::vector<const GField *> CatalogueColumns::ChosenFields() const
{
    std::vector<const GField *> out;
    // Pointers into All, in the order of Chosen.
    for (int idx : Chosen)
        out.push_back(&All[size_t(idx)]);
    return out;
}

CatalogueColumns &Columns()
{
    // Built on the first call and shared by all later callers.
    static CatalogueColumns columns;
    return columns;
}
