#include "fields.h"

#include "angles.h"
#include "params.h"
#include "platform/cp1251.h"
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

constexpr std::array<uint8_t, FieldCount> kWidths = {12, 10, 10, 10, 12, 10, 10, 10, 10, 10, 13, 13, 10, 10, 10};
constexpr std::array<int, FieldCount> kOffsetSign = {-1, -1, -1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, 1, -1};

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
    switch (index) {
    case 1: return &p->Ugol;
    case 2: return &p->IsprUgol;
    case 3:
    case 4: return &p->DirUgol;
    case 5: return &p->Line;
    case 6: return &p->DX;
    case 7: return &p->DY;
    case 8: return &p->IsprDX;
    case 9: return &p->IsprDY;
    case 10: return &p->X;
    case 11: return &p->Y;
    case 12: return &p->VertUgol;
    default: return nullptr;
    }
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
    const int sig = std::min(width, 17);
    // Round to the significant digits first.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, sig - 1);
    double rounded = 0.0;
    std::from_chars(buf, res.ptr, rounded);
    const double mag = std::fabs(rounded);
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
    switch (index) {
    case 0:
        return Trimmed(p->Nomer.utf8());
    case 1: return AngleToStr(p->Ugol);
    case 2: return AngleToStr(p->IsprUgol);
    case 3: return AngleToStr(p->DirUgol);
    case 4: return Rumb(p->DirUgol);
    case 12: return AngleToStr(p->VertUgol);
    case 13: return FormatFieldNumber(double(p->DeltaH), Width, prm.GeoDecimals, prm.FillEmpty);
    case 14: return FormatFieldNumber(double(p->Otmetka), Width, prm.GeoDecimals, prm.FillEmpty);
    default: {
        double *v = NumberField(const_cast<TGeoPoint *>(p), index);
        return FormatFieldNumber(*v, Width, prm.GeoDecimals, prm.FillEmpty);
    }
    }
}

void GField::ChangeData(TGeoPoint *p, int index, char op, double value)
{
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
    if (index == 13)
        p->DeltaH = float(apply(double(p->DeltaH)));
    else if (index == 14)
        p->Otmetka = float(apply(double(p->Otmetka)));
    else
        *NumberField(p, index) = apply(*NumberField(p, index));
}

std::string GField::Rumb(double a)
{
    if (a == 0.0 && !Params().FillEmpty)
        return {};
    const char *prefix;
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
    for (int i = 0; i < FieldCount; ++i) {
        All[size_t(i)] = GField(uint8_t(i), int8_t(kOffsetSign[size_t(i)] * pointSize), fsAvailable, kWidths[size_t(i)]);
        Available.push_back(i);
    }
}

void CatalogueColumns::MoveToChosen(const std::vector<int> &indexes)
{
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
    MoveToChosen({0, 1, 3, 5, 10, 11});
    for (int idx : Available)
        All[size_t(idx)].State = fsAvailable;
    for (int idx : Chosen)
        All[size_t(idx)].State = fsChosen;
}

std::vector<const GField *> CatalogueColumns::ChosenFields() const
{
    std::vector<const GField *> out;
    for (int idx : Chosen)
        out.push_back(&All[size_t(idx)]);
    return out;
}

CatalogueColumns &Columns()
{
    static CatalogueColumns columns;
    return columns;
}
