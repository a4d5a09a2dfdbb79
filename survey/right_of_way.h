#pragma once
// The right-of-way strip of a centre line (road, pipe, power line): pickets
// along the line and the closed outline of the strip, from a chainage
// interval, a picket interval and a table of pickets with the widths to the
// left and to the right of the line. Chainages are metres along the line
// from its first point; a picket is named "пк" N ["+" d]: N picket intervals
// plus d metres. Directions are directional angles in degrees (clockwise
// from north, X north, Y east). Pickets closer than 0.1 m merge.
//
// The table is kept as the window shows it, as texts, and is stored in table
// files of point records (112 bytes, or 111 without the trailing reserved
// byte): record 0 holds the edits, every further record one table row.
#include "geo_object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The five edits of the window, as typed.
struct StripEdits {
    std::string From;     // start of the interval, metres from the line's start
    std::string To;       // end of the interval; 0 or empty: the line's end
    std::string Count;    // number of pickets in the interval; 0: use Step
    std::string Step;     // picket interval, metres
    std::string AbsStart; // chainage of the line's first point
    bool operator==(const StripEdits &) const = default;
};

// One table row: "пк" N ["+" d], the widths to the left and to the right,
// the mark "*" (a width change at this picket is not stepped) or empty, and
// the design chainage (may be empty).
struct StripRow {
    std::string Picket;
    std::string Left;
    std::string Right;
    std::string Mark;
    std::string Design;
    bool operator==(const StripRow &) const = default;
};

struct StripTable {
    StripEdits Edits;
    std::vector<StripRow> Rows;
    bool operator==(const StripTable &) const = default;
};

// What the construction shows back in the edits: To when it was taken from
// the line's length, Step when it was derived from Count ("%.1f").
struct StripEcho {
    std::function<void(const std::string &)> ShowTo;
    std::function<void(const std::string &)> ShowStep;
};

// The interval after preparation: relative chainages (metres from the line's
// first point), the picket interval and the line's length.
struct StripInterval {
    double From = 0.0;
    double To = 0.0;
    double Step = 0.0;
    double AbsStart = 0.0;
    double Length = 0.0; // sum of the sides' lengths
};

// A table row read: its picket (N, d), widths and flags.
struct StripRowValue {
    double N = 0.0;
    double D = 0.0;
    double Left = 0.0;
    double Right = 0.0;
    bool Stepped = true;  // the mark cell is empty
    double Design = 0.0;  // as typed; 0: none
};

// One record of the picket list: a generated picket (the interval's ends and
// the regular pickets), a table row or a vertex of the line.
struct Picket {
    enum Source : unsigned char { Generated = 0, Row = 1, Vertex = 2 };
    double Chainage = 0.0; // relative to the line's first point
    double Left = 0.0;     // 0: the previous picket's width
    double Right = 0.0;
    bool Stepped = false;  // a width change here gives a step
    Source Origin = Generated;
    // The side of the line the picket lies on: its direction, its start
    // point and the chainage of that start. Unset ones are taken from the
    // picket before.
    bool SideSet = false;
    double Direction = 0.0;
    double SideX = 0.0, SideY = 0.0;
    double SideChainage = 0.0;
    double X = 0.0, Y = 0.0;
    std::string Name; // UTF-8
};

// The side lengths and directions of the line's records (empty rows
// skipped): for each side first to last but one, a zero DirUgol becomes the
// side's direction and a zero Line its length, written into the records;
// the last record's Line becomes 0 unless the object is closed (there it
// holds the measured closing side, which is kept but not walked).
// Returns the cumulative chainage of every record (first 0).
std::vector<double> PrepareCentreLine(TGeoObj &line);

// Reads a row's picket text: the first two characters ("пк") are skipped,
// N is the whole number after them and, when any other character follows,
// d is the number after that character. `row` (1-based) names the row in
// the refusal "Ошибка в задани расстояния в строке ".
StripRowValue ReadStripRow(const StripRow &row, int row1);

// Preparation of both constructions: reads the edits and the rows, walks the
// line (PrepareCentreLine) and checks the interval. Raises GeoError with
// "Неверно задан интервал", "Межпикетное расстояние не определено" or
// "Большое межпикетное расстояние".
StripInterval PrepareStrip(TGeoObj &line, const StripTable &table, std::vector<StripRowValue> &rows,
                           std::vector<double> &chainages, const StripEcho &echo = {});

// The pickets of the interval, in chainage order, named and placed on the
// line. Between two rows without a design chainage (the last row and To
// too) the regular pickets stand at every whole multiple of Step of the
// absolute chainage; next to a row with one they follow its design
// chainage. `points` are the line's records and `chainages` their cumulative
// chainages. A list of fewer than two pickets is refused with "Неверно
// задан интервал". More than MaxPickets records raise the overflow error.
inline constexpr size_t MaxPickets = 100'000;
std::vector<Picket> BuildPickets(const std::vector<TGeoPoint *> &points, const std::vector<double> &chainages,
                                 const StripInterval &interval, const std::vector<StripRowValue> &rows);

struct StripPoint {
    double X = 0.0, Y = 0.0;
};

// The closed outline of the strip: the left side in picket order, then the
// right side back; at an inner picket the offsets run along the bisector of
// the bend, lengthened so that both sides keep their width. Reversals
// (180 degrees) are removed, and with `removeCollinear` also points on a
// straight run. Raises "Не определено расстояние слева от пикета" or "...
// справа ..." when the first picket has no width.
std::vector<StripPoint> BuildStripOutline(const std::vector<Picket> &pickets, bool removeCollinear);

enum class StripResult { Outline, Pickets };

// The whole construction on drawing.ActiveObj: the pickets as a new open
// object or the outline as a new closed one, appended to drawing.ObjList
// (IsNew). Raises GeoError on refusal; nothing is added then.
TGeoObj *BuildRightOfWay(DrawingState &drawing, const StripTable &table, StripResult result, bool removeCollinear,
                         const StripEcho &echo = {});

// ---- table files

// The bytes of a table file with records of `recordSize` bytes (112 or 111).
// The edits and the widths are read as numbers; "*" is stored as 1.
std::string EncodeStripTable(const StripTable &table, int recordSize);
// The table back from a file's bytes; numbers are shown with one decimal, a
// zero cell empty, a non-zero mark as "*". An empty file gives no table
// (false); a file of one record, a cut record or a number that is not finite
// raise the input-output error naming `fileName`.
bool DecodeStripTable(std::string_view bytes, int recordSize, const std::string &fileName, StripTable &table);

// Writes the file atomically (the old one stays whole on failure).
void WriteStripTable(const std::string &path, const StripTable &table, int recordSize);
// Reads the file; false when it is empty. Every row of a table is a picket,
// so a table holds at most MaxPickets rows after its first record; a larger
// file is refused unread with the input-output error.
bool ReadStripTable(const std::string &path, int recordSize, StripTable &table);
inline constexpr size_t MaxStripTableBytes(int recordSize)
{
    return (1 + MaxPickets) * size_t(recordSize);
}
