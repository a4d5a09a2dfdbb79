#include "survey/map_sheet.h"

#include <cmath>
#include <vector>

#include "platform/geo_error.h"

namespace survey {
namespace {

constexpr double kPi = 3.14159265358979323846;
const char *const kRangeError = "Недопустимый диапазон";

struct SheetSize {
    int scale;
    double dB;  // degrees of latitude
    double dL;  // degrees of longitude
};

// Index r - 1 of the scale list.
constexpr SheetSize kSizes[11] = {
    {1000000, 4.0, 6.0},           {500000, 2.0, 3.0},           {200000, 2.0 / 3.0, 1.0},
    {100000, 1.0 / 3.0, 0.5},      {50000, 1.0 / 6.0, 0.25},     {25000, 1.0 / 12.0, 0.125},
    {10000, 1.0 / 24.0, 1.0 / 16.0}, {5000, 1.0 / 48.0, 1.0 / 32.0}, {2000, 1.0 / 144.0, 1.0 / 96.0},
    {1000, 1.0 / 288.0, 1.0 / 192.0}, {500, 1.0 / 576.0, 1.0 / 384.0},
};

struct District {
    char letter;
    double b0;  // latitude of the origin corner, degrees
    double l0;  // longitude of the origin corner, degrees
    int rowBase;
    int columnBase;
};

constexpr District kDistricts[] = {
    {'W', 71.18333333333334, 133.55, 62, 177},
    {'V', 60.233333333333334, 68.03333333333333, 47, 61},
    {'D', 60.35, 57.55, 58, 71},
};

using Quadrants = std::array<const char *, 4>;  // north-west, north-east, south-west, south-east
constexpr Quadrants kCapitals{"А", "Б", "В", "Г"};
constexpr Quadrants kSmall{"а", "б", "в", "г"};
constexpr Quadrants kDigits{"1", "2", "3", "4"};
constexpr Quadrants kRoman{"I", "II", "III", "IV"};
constexpr const char *kNineLetters[9] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и"};

// The sheet being narrowed, and the point inside it (degrees).
struct Walk {
    double b, l;
    double south, west, dB, dL;
    std::vector<std::string> pieces;

    // A quadrant of the current sheet, of the size of scale index r.
    void Quadrant(int r, const Quadrants &names)
    {
        const SheetSize &s = kSizes[r - 1];
        const bool north = b - south > s.dB;
        const bool east = l - west > s.dL;
        pieces.emplace_back(names[(north ? 0 : 2) + (east ? 1 : 0)]);
        if (north)
            south += s.dB;
        if (east)
            west += s.dL;
        dB = s.dB;
        dL = s.dL;
    }

    // The cell (E, F) of a grid of rows x columns cells of scale index r;
    // E counts rows from the south, F columns from the west, both from 1,
    // clamped to the grid.
    void Cell(int r, int rows, int columns, int &E, int &F)
    {
        const SheetSize &s = kSizes[r - 1];
        E = static_cast<int>(std::trunc((b - south) / s.dB)) + 1;
        F = static_cast<int>(std::trunc((l - west) / s.dL)) + 1;
        E = E < 1 ? 1 : (E > rows ? rows : E);
        F = F < 1 ? 1 : (F > columns ? columns : F);
        south += (E - 1) * s.dB;
        west += (F - 1) * s.dL;
        dB = s.dB;
        dL = s.dL;
    }
};

std::string Digits(int value, int width)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

bool SheetOfPoint(char Letter, int Scale, double B, double L,
                  std::array<double, 4> &BCorners, std::array<double, 4> &LCorners,
                  std::string &Name)
{
    int r = 0;
    for (int i = 0; i < 11; ++i)
        if (kSizes[i].scale == Scale)
            r = i + 1;
    if (r == 0)
        throw plat::GeoError(kRangeError);

    Walk w{};
    w.b = B * 180.0 / kPi;
    w.l = L * 180.0 / kPi;
    // The nomenclature covers the northern hemisphere east of Greenwich;
    // anything else would be named after a sheet that does not hold it.
    if (!(w.b >= 0.0 && w.b <= 90.0 && w.l >= 0.0 && w.l <= 360.0))
        throw plat::GeoError(kRangeError);

    bool done = false;
    if (Letter == ' ') {
        const int i = static_cast<int>(std::trunc(w.b)) / 4;
        const int c = static_cast<int>(std::trunc(w.l)) / 6;
        w.pieces.emplace_back(1, static_cast<char>(65 + i));
        w.pieces.push_back(std::to_string(c + 31));
        w.south = 4.0 * i;
        w.west = 6.0 * c;
        w.dB = 4.0;
        w.dL = 6.0;
        int E = 0, F = 0;
        if (r == 1) {
            done = true;
        } else if (r == 2) {
            w.Quadrant(2, kCapitals);
            done = true;
        } else if (r == 3) {
            w.Cell(3, 6, 6, E, F);
            w.pieces.push_back(std::to_string(36 + F - 6 * E));
            done = true;
        } else {
            w.Cell(4, 12, 12, E, F);
            w.pieces.push_back(Digits(144 + F - 12 * E, 3));
        }
    } else {
        const District *d = nullptr;
        for (const District &c : kDistricts)
            if (c.letter == Letter)
                d = &c;
        if (!d)
            throw plat::GeoError(kRangeError);
        w.pieces.emplace_back(1, Letter);
        w.south = d->b0;
        w.west = d->l0;
        w.dB = 4.0;
        w.dL = 6.0;
        if (r <= 3) {
            done = true;
        } else {
            const SheetSize &s = kSizes[3];
            double e = std::trunc((w.b - d->b0) / s.dB);
            double f = std::trunc((w.l - d->l0) / s.dL);
            // At least one whole sheet south and west of the origin.
            if (e >= 0.0 || f >= 0.0)
                throw plat::GeoError(kRangeError);
            e -= 1.0;
            f -= 1.0;
            w.pieces.push_back(std::to_string(static_cast<int>(e) + d->rowBase));
            w.pieces.push_back(std::to_string(static_cast<int>(f) + d->columnBase));
            w.south = d->b0 + e / 3.0;
            w.west = d->l0 + f / 2.0;
            w.dB = s.dB;
            w.dL = s.dL;
        }
    }

    if (!done && r >= 5 && r <= 7) {
        w.Quadrant(5, kCapitals);
        if (r >= 6)
            w.Quadrant(6, kSmall);
        if (r == 7)
            w.Quadrant(7, kDigits);
    } else if (!done && r >= 8) {
        int E = 0, F = 0;
        w.Cell(8, 16, 16, E, F);
        w.pieces.push_back(Digits(256 + F - 16 * E, 3));
        if (r >= 9) {
            w.Cell(9, 3, 3, E, F);
            w.pieces.emplace_back(kNineLetters[9 + F - 3 * E - 1]);
        }
        if (r == 10)
            w.Quadrant(10, kRoman);
        if (r == 11) {
            w.Cell(11, 4, 4, E, F);
            w.pieces.push_back(Digits(16 + F - 4 * E, 2));
        }
    }

    std::string name;
    for (size_t i = 0; i < w.pieces.size(); ++i) {
        if (i)
            name += '-';
        name += w.pieces[i];
    }
    Name = name;
    BCorners = {w.south, w.south + w.dB, w.south + w.dB, w.south};
    LCorners = {w.west, w.west, w.west + w.dL, w.west + w.dL};
    return true;
}

void SheetNomenclature(int Scale, std::string &Name, double B, double L)
{
    std::array<double, 4> bc{}, lc{};
    SheetOfPoint(' ', Scale, B, L, bc, lc, Name);
}

} // namespace survey
