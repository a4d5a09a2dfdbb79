#pragma once
// Raster tables of the GIS: the text files (*.TAB) that register an image
// (*.TIF) by four control points, each a line that starts with the pair
// (x,y) of the point in the table's coordinates (x the easting, y the
// northing), followed by the point's image position and label; and one
// "CoordSys" line with the table's coordinate system. Lines are Windows-1251
// bytes; the files written end every line with CR LF.
//
// Re-registration writes a copy of a table with every control point carried
// into the destination system; reconciliation averages the control points
// that neighbouring rasters of one folder share. No windows and no state of
// the construction window here: the caller passes the transform and the
// destination clause.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace construction {

// The pair at the head of a control-point line, as re-registration reads it:
// the text after the first "(" (at most 100 characters) holds x up to its
// first ",", then y up to the next ")"; the text after that ")" (at most 100
// characters) is the tail. Blanks around the numbers are allowed. Nothing
// for a line without "(" or whose numbers do not read.
struct TabPair {
    double x = 0.0; // first number: easting
    double y = 0.0; // second number: northing
    std::string tail;
};
std::optional<TabPair> ParseTabPair(std::string_view line);

// A control-point line as written: "  (" first "," second ") " tail, the
// numbers with 10 decimals.
std::string FormatTabPair(double first, double second, std::string_view tail);

// The name of a table's copy: "_" before the last four characters
// ("plan.TAB" -> "plan_.TAB").
std::string RasterCopyName(const std::string &fileName);

// Carries a point (X northing, Y easting, table units) into the destination
// system in place; raises plat::GeoError when it cannot.
using RasterTransform = std::function<void(double &X, double &Y)>;
// The destination's CoordSys clause in Windows-1251; raises plat::GeoError
// when there is none.
using RasterClause = std::function<std::string()>;

// A re-registered table: the result (below) and the copy's text.
struct RasterCopy {
    int Result = 0;
    std::string Text;
};

// Re-registers the table `fileName` into its copy (RasterCopyName):
// - every line containing "CoordSys" becomes "  CoordSys " + the clause;
//   the result is then rasterMode + 1, and the lines after it are copied as
//   they are (none of them is transformed), except a "Units" line, which
//   would give the new points the old system's units and is left out;
// - before it, every line containing "(" is a control point: (x,y) read by
//   ParseTabPair, X := y and Y := x transformed, written by FormatTabPair
//   with Y and X and the tail;
// - every other line is copied as it is.
// Result 0 when the table cannot be read or has no "CoordSys" line (the copy
// then holds every line, the old CoordSys kept). With result 1 (rasterMode 0:
// tables are not changed) no copy is left. Any error (a pair that does not
// read, a transform or clause that fails, a copy that cannot be written)
// gives 0 and leaves no copy. Never raises.
int ReRegisterRaster(const std::string &fileName, int rasterMode, const RasterTransform &transform,
                     const RasterClause &clause);
// The same on the table's text (LF or CR LF line ends): the errors raise
// (plat::GeoError) instead of giving 0.
RasterCopy ReRegisterText(std::string_view table, int rasterMode, const RasterTransform &transform,
                          const RasterClause &clause);

// Reconciles the rasters of folder `dir` (with or without a trailing "/"):
// nothing when rasterMode is below 2. The tables are the files named
// "*.TAB" (any case) whose base name exists with ".TIF" and ".TAB", in name
// order. Each line containing 'Type "RASTER"' starts a raster whose four
// control points are the next four lines; a table that cannot be read, or
// whose control points do not read, is left alone. Control points of
// different rasters closer than 2 table units are joined, and every point of
// such a cluster takes the cluster's mean (rasterMode 3: rounded to the
// nearest multiple of 10, halves to the even multiple). Each table is then
// rewritten in place (through a temporary file renamed over it), its control
// lines as "  (x,y) " + the text after the line's first ")". The current
// folder of the process is never changed. A table that cannot be written
// raises the input/output error; tables written before it stay written.
void ReconcileRasters(const std::string &dir, int rasterMode);
// The same on the tables' texts, in list order: each table's new text, or
// nothing for a table whose control points do not read.
std::vector<std::optional<std::string>> ReconcileTexts(const std::vector<std::string> &tables, bool roundToTen);

} // namespace construction
