#pragma once
// Adjustment of a network of open traverses that meet at junction points, by
// successive approximations. The selected objects of the drawing with at
// least two points are the traverses; a junction is a point name shared by
// the ends of traverses (names compared exactly); a tie traverse has a given
// initial direction (Alfan > 0). Angles in degrees, coordinates and lengths in
// metres, X the northing.
//
// The junction table is four text grids (directions, X, Y, elevations): one
// row per traverse direction, every value held as the text the window shows
// (angles through AngleToStr with empty values filled, other numbers in the
// general form of 15 significant digits), an empty text being an empty cell. Beside the
// grids each row keeps its object and its two junctions as ids resolved once,
// so no step compares names again.
//
// Directions are carried from the tie traverses to every junction and
// averaged there with weights 1 / point count until the means move by less
// than about a second or the limit of approximations is reached; X and Y are
// then averaged with weights 1 / length, elevations with 1 / set-ups (or
// 1 / length when some traverse has no set-ups), all weights normalised per
// junction. A junction's mean is kept on its leading row (the first row that
// ends there); directions arriving the other way round are folded by half
// turns. "Увязка" finally solves each traverse as an open traverse between
// the junction means and spreads its misclosures.
#include "angles.h"
#include "geo_object.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Columns of the four grids.
enum NetworkColumn : int {
    ncIndex = 0,   // ObjList index, "*" for a tie row, "+" for a reverse row
    ncStart = 1,   // junction where the row's direction starts
    ncEnd = 2,     // junction where it ends
    ncSize = 3,    // points; length; set-ups
    ncWeight = 4,  // weight
    ncInverse = 5, // inverse weight, then the weight normalised per junction
    ncMean = 6,    // the junction's mean, on its leading row
    ncFirst = 7,   // first approximation; later columns follow it
};
inline constexpr int NetworkBaseColumns = 8;

// A cell: the text shown, and beside it the number that text reads as,
// worked out when it is first asked for and kept until the text changes.
struct NetworkCell {
    std::string Text;
    mutable double Value = 0.0;
    mutable uint8_t Read = 0; // 0: not read yet; else how it was read (NetworkGrid::Value)
    // Read of a cell read as a decimal number; an angle's is 1 + its AngleForm.
    static constexpr uint8_t ReadAsNumber = 255;
};

// One grid: headers and cells, an empty text being an empty cell. The
// columns from AngleColumns on hold angles (AngleToStr texts), the others
// from ncSize on plain numbers.
struct NetworkGrid {
    std::vector<std::string> Headers;
    int AngleColumns = 1 << 30;

    int ColCount() const { return int(Headers.size()); }
    int RowCount() const { return rows; }
    const NetworkCell &Cell(int row, int col) const { return columns[size_t(col)][size_t(row)]; }
    NetworkCell &Cell(int row, int col) { return columns[size_t(col)][size_t(row)]; }
    const std::string &At(int row, int col) const { return Cell(row, col).Text; }
    // The text to change: its number is read again when next asked for.
    std::string &At(int row, int col)
    {
        NetworkCell &c = Cell(row, col);
        c.Read = 0;
        return c.Text;
    }
    bool Empty(int row, int col) const { return At(row, col).empty(); }
    // The number the cell's text reads as: StrToAngle in the angle columns
    // (with the angle form now set), a decimal number elsewhere; 0 when empty.
    double Value(int row, int col) const
    {
        const NetworkCell &c = Cell(row, col);
        return col < AngleColumns && c.Read == NetworkCell::ReadAsNumber ? c.Value : ReadValue(c, col);
    }
    // The same with the angle form now set given, for steps that read many cells.
    double Value(int row, int col, AngleForm form) const
    {
        const NetworkCell &c = Cell(row, col);
        const uint8_t how = col < AngleColumns ? NetworkCell::ReadAsNumber : uint8_t(1 + int(form));
        return c.Read == how ? c.Value : ReadAs(c, how, form);
    }
    // The last column holds the newest approximation.
    const std::string &Newest(int row) const { return At(row, ColCount() - 1); }
    double NewestValue(int row) const { return Value(row, ColCount() - 1); }
    // `rows` empty rows under the headers given.
    void Reset(const std::vector<std::string> &headers, int rows);
    // A new empty row at the bottom; its index.
    int AddRow();
    // The rows put in a new order: row k takes the row `from[k]` had.
    void Reorder(const std::vector<int> &from);
    // Drops the columns after the first eight.
    void Truncate();
    // A new last column, empty.
    void AddColumn(const std::string &header);
    // A new last column whose every cell the caller writes next: the texts
    // are left as they were, each cell marked unread (Read 0) until written.
    void AddColumnToWrite(const std::string &header);

private:
    double ReadValue(const NetworkCell &c, int col) const;
    double ReadAs(const NetworkCell &c, uint8_t how, AngleForm form) const;
    // The cells by column, then row. A grid keeps the cells of the rows and
    // columns it drops, and their texts' room, for the ones it makes next:
    // the approximations drop and make the same columns on every run.
    std::vector<std::vector<NetworkCell>> columns;
    int rows = 0;
    // Column `col` made to hold the rows in use, every cell unread and,
    // with `texts`, empty.
    void Clear(size_t col, bool texts);
};

// A row's traverse and junctions.
struct NetworkRow {
    TGeoObj *Obj = nullptr;
    int32_t Number = 0;   // the object's Number, to know it again
    bool Tie = false;     // the traverse has a given initial direction
    bool Reverse = false; // the traverse walked from its last point to its first
    int Start = 0;        // junction ids
    int End = 0;
};

// A missing angle the user is asked for: the description shown, the object's
// Number, the record's index in DimGeo, and the angle text typed.
struct MissingAngle {
    std::string Description;
    int32_t Number = 0;
    int Index = 0;
    std::string Angle;
};

// Messages.
extern const char *const LeaveTieModeText;    // "Выйдите из режима привязки"
extern const char *const TooFewObjectsText;   // "Недостаточно объектов"
extern const char *const NoTieDirectionsText; // "Недостаточно исходных дирекционных углов"
extern const char *const LimitReachedText;    // "Исчерпан лимит приближений"
std::string TieModeHintText();                // the four lines asking for tie traverses

// Direction difference folded by half turns into (-90, 90]: a traverse
// arriving the other way round differs by about 180 degrees.
double HalfTurnFold(double degrees);

// Reverses a traverse in place: point order, side data moved to the other end
// of each side with the increments' signs changed, directions turned by 180,
// angles replaced by 360 minus themselves. Refreshes its point table.
void ReverseTraverse(TGeoObj &obj);

// Exchange sort of list positions first..last (inclusive): every later
// object with fewer points, or as many and a shorter length, is exchanged
// into the position. Ascending by points, then length; not stable.
void SortObjects(std::vector<std::unique_ptr<TGeoObj>> &list, int first, int last);

// The traverses as a command of the network found them, put back when the
// command stops with an error: the order of ObjList and, of each traverse,
// its records (the same records, empty rows kept) with their values, Alfan,
// Alfak, Closed, Kind, Stativ, the perimeter and the misclosures. Objects
// gone from the drawing meanwhile are left alone.
class TraverseSnapshot {
public:
    explicit TraverseSnapshot(const std::vector<TGeoObj *> &traverses);
    // Puts everything back and shows it (point tables, plan).
    void Restore() const;

private:
    struct Saved {
        TGeoObj *Obj;
        size_t Records, Count; // its DimGeo: `Count` entries of `records` from `Records` on
        size_t Values;         // the values of its records: `values` from here on
        double Alfan, Alfak, Perimetr, Fb, Fx, Fy, Fh;
        int32_t Stativ;
        bool Closed;
        uint8_t Kind;
    };
    std::vector<TGeoObj *> order; // ObjList
    std::vector<Saved> saved;
    std::vector<TGeoPoint *> records; // DimGeo's entries, nullptr for an empty row
    std::vector<TGeoPoint> values;    // the values of the non-empty ones
};

// The selected objects of the drawing with at least two points.
std::vector<TGeoObj *> DrawingTraverses();

class NetworkTable {
public:
    NetworkGrid Alfa, X, Y, H;
    std::vector<NetworkRow> Rows;
    std::vector<MissingAngle> Missing;
    bool TieMode = false;
    bool AllStativ = true; // every traverse of the table has set-ups
    bool Ready = false;    // "Сброс" made the rows: the commands may run
    bool Computed = false; // a complete "Расчет": "Увязка" may run
    int Limit = 30;        // "Число приближений", at least 2
    // Shows a plain notice ("Исчерпан лимит приближений"); may be empty.
    std::function<void(const std::string &)> Notice;

    NetworkTable();

    // "Сброс": orders and orients the traverses, computes them as hanging
    // traverses from the tie traverses on, asks for missing angles through
    // `ask` (true: store the typed ones) and builds the table.
    // "Сброс", "Расчет" and "Увязка" that stop with an error leave the
    // drawing as they found it (TraverseSnapshot); the grids keep what they
    // hold. A table whose "Сброс" failed cannot be calculated (its rows
    // follow traverses turned round since), only marked in tie mode.
    void Reset(const std::function<bool(std::vector<MissingAngle> &)> &ask);
    // "Расчет": the direction approximations, then as many for X, Y, H.
    void Calculate();
    // "Увязка": every traverse solved between the junction means; the last
    // columns show its misclosures.
    void Adjust();
    // The traverses of the rows that are still in the drawing.
    std::vector<TGeoObj *> RowObjects() const;

    // Tie mode: entering clears every traverse's mark (Fx), rows toggle their
    // mark, leaving clears Alfan of the unmarked traverses (the caller then
    // runs "Сброс").
    void EnterTieMode();
    void ToggleMark(int row);
    bool Marked(int row) const;
    void LeaveTieMode();

    // The steps, for the tests.
    void BuildChains();
    void PropagateDirections();
    bool AnglesConverged();
    void WeightsXYH();
    void SolveTraversesXYH();
    void NodeMeansXYH();

    const std::string &JunctionName(int id) const { return Names[size_t(id)]; }

private:
    std::vector<std::string> Names; // junction names (Windows-1251 bytes) by id
    std::unordered_map<std::string, int> NameIds;
    // Per junction, the first row ending there (its leading row); -1 when none.
    std::vector<int> Leader;
    // Per junction, the rows ending there and the rows starting there, in table order.
    std::vector<std::vector<int>> ByEnd, ByStart;
    // Per row, the sums of the increments (X, Y, H) its traverse gave when
    // laid out between the junction directions, and the point it started
    // from. While "Расчет" carries the coordinates the directions stay as
    // they are, so every approximation after the first takes the sums from
    // here instead of laying the traverse out again.
    struct Sums {
        double Fx, Fy, Fh;
    };
    struct LaidOut {
        Sums Sum;
        double X, Y, H;
    };
    std::vector<LaidOut> laidOut;
    bool reuseLaidOut = false;
    // Per row, the turns its traverse's angles give a direction carried
    // along it (180 - Ugol of each point) and whether it ends with an angle,
    // kept while "Расчет" carries the directions.
    struct Walks {
        bool Right = true; // Params().RightAngles
        std::vector<double> Turns;
        std::vector<size_t> Start; // the row's first turn; one more at the end
        std::vector<char> EndAngle;
        explicit Walks(const std::vector<NetworkRow> &rows);
        // The direction from `alfan` carried through every angle of the row's
        // traverse, reduced into [0, 360), as Walk() gives it.
        double Walk(int row, double alfan, bool backwards) const;
    };
    const Walks *walks = nullptr;

    // The steps of "Сброс".
    struct Placement;
    void Rebuild(const std::function<bool(std::vector<MissingAngle> &)> &ask);
    void ClearTable();
    Placement PlaceTraverses();
    void DropLoneEndAngles(const Placement &pl);
    void HangTraverses(const Placement &pl);
    void StoreMissingAngles(const std::function<bool(std::vector<MissingAngle> &)> &ask);
    void MakeRows();
    void Approximate();
    void AdjustRows();
    int JunctionId(const std::string &name);
    void RequireObjects() const;
    // Rows and every grid's rows put in a new order (NetworkGrid::Reorder).
    void ReorderRows(const std::vector<int> &from);
    // Leader, ByEnd and ByStart for the rows as they stand.
    void IndexRows();
    void AddRows(TGeoObj &obj, int objIndex);
    void BuildXYH();
    void NormaliseWeights(NetworkGrid &g);
    void LoadNodeDirections(TGeoObj &obj, int row);
    // The coordinates a row's traverse starts from: its start junction's
    // mean (the newest value before there are means), the height as the
    // point stores it. False for a tie row or a start without a leading row:
    // the traverse keeps its own first point.
    bool JunctionStart(const NetworkRow &row, double &x, double &y, double &h) const;
    void LoadNodeCoordinates(TGeoObj &obj, int row);
    double Mean(const NetworkGrid &g, int row) const;
};
