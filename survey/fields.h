#pragma once
// The fifteen catalogue columns: how each value of a point record becomes
// text for the plan labels, the point tables and the catalogues, and which
// columns the user has chosen.
#include "geo_point.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int FieldCount = 15;

// Captions in the fixed order of the columns; X and Y begin with seven blanks.
extern const std::array<const char *, FieldCount> FieldCaptions;

enum : uint8_t { fsAvailable = 1, fsChosen = 2 };

// The columns in their fixed order: the value of GField::Index.
enum class CatalogueField : uint8_t {
    Nomer,    // point name
    Ugol,     // measured angle
    IsprUgol, // corrected angle
    DirUgol,  // directional angle
    Rumb,     // rhumb of the directional angle (shown, never edited)
    Line,
    DX,
    DY,
    IsprDX,
    IsprDY,
    X,
    Y,
    VertUgol,
    DeltaH,
    Otmetka,
};

// Stores the text of a cell of column `field` into the record: the name cut
// to 12 characters, angles read in the current form, numbers read with "."
// (a text that does not read gives 0). The rhumb column changes nothing.
// Throws plat::GeoError for a number that is not finite and for a name with
// a character Windows-1251 lacks; the record is then unchanged.
void SetFieldFromText(TGeoPoint &point, CatalogueField field, std::string_view text);

struct GField {
    uint8_t Index = 0;  // which value of the point record (0..14)
    uint8_t Width = 0;  // significant digits of numbers
    uint8_t State = fsAvailable;
    int8_t Offset = 0;  // negative: value of a point; positive: value of the side to the next point

    GField() = default;
    GField(uint8_t index, int8_t offset, uint8_t state, uint8_t width)
        : Index(index), Width(width), State(state), Offset(offset) {}

    // Text of column `index` for the point; empty for no record or an index outside 0..14.
    std::string DataToString(const TGeoPoint *point, int index) const;
    // Changes one value: '*', '+', '-', '/' with `value`. Nothing for value 0, index 0
    // or an index outside 1..14; index 4 changes DirUgol like 3.
    static void ChangeData(TGeoPoint *point, int index, char operation, double value);
    // Rhumb text of a directional angle, e.g. " ЮВ:045.00.00".
    static std::string Rumb(double angle);
};

// The "number" form of a column: `value` rounded to `width` significant digits,
// then written in fixed point with `decimals` places (digits beyond the
// significant ones come out as zeros, as the catalogue has always printed
// them). When the integer part needs more than `width` digits the number is
// written in scientific notation with `width` significant digits, trailing
// zeros dropped ("1.2345678901E+10" style: mantissa, "E", sign, at least two
// exponent digits). Width 0 puts no limit on the significant digits.
// Exactly 0 gives the empty text unless `fillEmpty`.
std::string FormatFieldNumber(double value, int width, int decimals, bool fillEmpty);

// The column objects and the user's choice (the model behind the window
// "Поля каталога"). One instance per program: Columns().
struct CatalogueColumns {
    std::array<GField, FieldCount> All; // in Index order; the one owner of the column objects
    std::vector<int> Available;         // indexes in Index order
    std::vector<int> Chosen;            // indexes in display order

    // Fresh columns: all available, default widths, offsets +-pointSize.
    explicit CatalogueColumns(int pointSize = 8);

    // ">" moves the given available columns (in list order) to the end of the chosen list.
    void MoveToChosen(const std::vector<int> &indexes);
    // "<" moves the given chosen columns back to the available list at their Index place.
    void MoveToAvailable(const std::vector<int> &indexes);
    // "Упорядочить": chosen columns in ascending Index.
    void SortChosen();
    // OK: record the lists, then SetDefaultFields.
    void Ok();
    // "&All": every column chosen in Index order, then OK.
    void ChooseAll();
    // "&Cancel": back to the lists of the last OK, then OK.
    void Cancel();
    // When nothing is chosen: columns 0, 1, 3, 5, 10, 11, recorded as by OK.
    void SetDefaultFields();

    const GField &Field(int index) const { return All[size_t(index)]; }
    GField &Field(int index) { return All[size_t(index)]; }
    // The chosen column objects in display order.
    std::vector<const GField *> ChosenFields() const;
};

CatalogueColumns &Columns();
