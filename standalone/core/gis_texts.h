#pragma once
// The texts the construction program exchanges with the GIS: the requests it
// sends and the replies it reads, the texts the GIS pokes into its item, and
// the projection file's zone lines. Texts on the link are Windows-1251 bytes
// and character positions count those bytes; the functions here take and
// give such bytes unless they say UTF-8. No link and no window here.
#include "program_systems.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standalone {

// ---- requests the program sends (service "MapInfo", topic from the command line)
inline constexpr const char *kRequestMapinfoWnd = "MapinfoWnd";
inline constexpr const char *kRequestSetLink = "SetLink";
inline constexpr const char *kRequestApplayGeo = "_ApplayGeo";
inline constexpr const char *kRequestNewGeoObj = "NewGeoObj";
inline constexpr const char *kReplyNewGeoObjOk = "NewGeoObjOk";
inline constexpr const char *kRequestCloseGeo = "CloseGeo";
inline constexpr const char *kRequestSave = "Save";

// ---- the program's own service
inline constexpr const char *kServerTopic = "DdeBuilder";
inline constexpr const char *kServerItem = "DdeItemName";
inline constexpr const char *kServerItemInitial = "Cursor00000477.70200000001088.678000";

// The GIS window handle of a "MapinfoWnd" reply: a decimal integer; 0 for a
// reply that is not one.
long long ParseMapinfoWndReply(std::string_view reply);

// The GIS folder of a "SetLink" reply (UTF-8): characters 10 to 259 of a reply
// that contains "SetLinkOk"; nullopt for any other reply.
std::optional<std::string> ParseSetLinkReply(std::string_view reply);

// ---- the "_ApplayGeo" reply: a system text, ":", a 4-character point count
// and 34-character records (part number 4, easting 15, northing 15).
struct GeoRecord {
    std::string Part;     // as sent, 4 characters
    std::string Easting;  // Y, 15 characters
    std::string Northing; // X, 15 characters
};
struct GeoReply {
    int System = -1;          // 2..7 when recognised, -1 otherwise
    std::string ZoneText;     // digits of the zone ("" for none)
    std::string CaptionPiece; // UTF-8 piece that replaces " зона..." in the caption
    int Count = 0;            // 0 also for a count that is not an integer
    std::vector<GeoRecord> Records; // at most Count, as many as the reply holds
};
GeoReply ParseApplayGeoReply(std::string_view reply);

// Sets the source from a parsed reply: the trap command off, SL0 and SFE 0,
// the recognised system (or plan unless the source is plan or QXD), SZone
// from the zone text, and for a zone its L0, FE 500000 and the caption.
void ApplyGeoReplySystem(ProgramSystems &s, const GeoReply &reply);

// The part number of a record; raises the conversion error when it is not an
// integer.
int GeoRecordPart(const GeoRecord &record);

// One imported grid row: label "part-k", X and Y converted into the
// destination system.
struct ImportRow {
    std::string Label;
    std::string X;
    std::string Y;
};
// Converts the reply's records in order, handing each row to `row` (index
// from 0) as it is made, so that rows made before a record whose part is not
// an integer (the conversion error) stay.
void ImportRows(ProgramSystems &s, const GeoReply &reply,
                const std::function<void(int index, const ImportRow &row)> &row);

// ---- pokes into "DdeItemName"
enum class PokeKind { Cursor, CoordSys, ApplayGeoOk, Pair };

// Every "," and "." of a poked text turned into `separator`.
std::string ReplaceSeparators(std::string_view text, char separator);
PokeKind ClassifyPoke(std::string_view text);

// "Cursor": characters 7-21 the easting, 22-36 the northing (source system),
// the construction data from character 37.
struct CursorPoke {
    std::string Easting;
    std::string Northing;
    std::string Data;
};
CursorPoke ParseCursorPoke(std::string_view text);
// Caption shown for a cursor without construction: "X=" X "  Y=" Y (UTF-8).
std::string CursorCaption(const std::string &northing, const std::string &easting);

// "CoordSys": the node count in characters 1-8 and the GIS's system.
struct CoordSysPoke {
    int RowCount = 2;          // 1 + the count; at least 2 (a heading and one row)
    bool GaussKruger = false;  // contains "(Пулково 1942)"
    double Zone = 0.0;         // the 2 characters 8 after "GK зона"
};
CoordSysPoke ParseCoordSysPoke(std::string_view text);
// The trap command, the source zone settings, the caption of the
// Gauss-Krueger item and the source selection.
void ApplyCoordSysPoke(ProgramSystems &s, const CoordSysPoke &poke);

// A pair poke: characters 1-15 the easting, 16-30 the northing (source);
// gives the item's new text, both converted into the destination with 6
// decimals, easting first.
std::string AnswerPairPoke(ProgramSystems &s, std::string_view text);

// The window as the poke handler sees it.
class PokeTarget {
public:
    virtual ~PokeTarget() = default;
    virtual ProgramSystems &Systems() = 0;
    virtual bool BuildChecked() const = 0; // "Построение"
    // The construction step with the cursor converted into the destination.
    virtual void BuildNextPoint(const std::string &X, const std::string &Y, const std::string &data) = 0;
    virtual void SetCaption(const std::string &utf8) = 0;
    // The grid's row count (rows added are empty rows "*").
    virtual void SetRowCount(int rows) = 0;
    virtual void UpdateAreaCaption() = 0;
    virtual void SelectLastRow() = 0;
    // Captions, selections or the trap command changed.
    virtual void SystemsChanged() {}
};

// Whether the poke changes the grid, so that it must wait until the running
// command returns ("CoordSys", "ApplayGeoOk", and "Cursor" with
// "Построение"); pairs and caption-only cursors are answered at once.
bool PokeWaitsForCommand(std::string_view poked, bool buildChecked);

// Handles a poked text (as poked): the separators are replaced by `separator`
// first. Returns the item's new text for a pair, nullopt otherwise.
std::optional<std::string> HandlePoke(PokeTarget &target, std::string_view poked, char separator);

// ---- the export ("AddObj", "ApplayObj")
struct GridRow { // cell texts of a grid row (UTF-8)
    std::string Label;
    std::string X;
    std::string Y;
};
struct ExportRecord {
    std::string Part; // the label's text before its first "-"
    double X = 0.0;   // in the source system, as 6-byte reals hold them
    double Y = 0.0;
};
enum ExportKind : int { ekPoint = 0, ekLine = 1, ekPolygon = 2 };
struct ExportObject {
    std::vector<ExportRecord> Records;
    int Kind = ekLine;
};
// Gathers the rows not labelled "*", converted back into the source system.
// A record with the part text and exactly the X and Y of the first record
// gathered since the start or the last closing closes the part: it is
// dropped and the kind becomes polygon. One record: kind point.
ExportObject GatherExport(ProgramSystems &s, const std::vector<GridRow> &rows);

// A coordinate field of the texts sent to the GIS: "%15.6f" with the
// locale's separator. A value whose text does not fit the 15 characters
// (a minus sign counts) raises the run time's overflow error.
inline constexpr std::size_t kCoordinateField = 15;
std::string CoordinateField(double value);

// A pair of coordinate fields: (Y, X), easting first.
std::string FormatPair(double Y, double X);

// The requests of an export, in order: "AddObj" with 8 pairs each time 8
// have gathered, then "ApplayObj" + kind + the number of pairs left + those
// pairs. The last point of every part but the last carries the part-end mark
// "0" in the first character of its northing field; a northing that leaves
// no blank there for the mark raises the overflow error, as does any value
// that does not fit its field. The error comes before any request is made.
std::vector<std::string> ExportRequests(const ExportObject &object);

// "RecalcObj" + "%d" of the flag + the pair (shift in Y, shift in X) + the
// clause (UTF-8 in, Windows-1251 out); shifts that do not fit their fields
// raise the overflow error.
std::string RecalcObjRequest(bool recalc, double shiftY, double shiftX, const std::string &clause);

// ---- the projection file "MapInfow.prj"
// The text a zone line must contain for destination `dest` (UTF-8); nullptr
// for the systems without zones.
const char *ZoneSearchText(int dest);
inline constexpr const char *kPlanClause =
    "NonEarth Units \"m\" Bounds (-20000000,-20000000) (20000000,20000000)";
inline constexpr const char *kEarthClause = "Earth";
struct ZoneLists {
    std::vector<std::string> Names;   // UTF-8
    std::vector<std::string> Clauses; // UTF-8: plan clause, the zones, "Earth"
    int Selected = -1;
};
// Reads the file's lines (Windows-1251 bytes, CR LF or LF) for `dest`.
ZoneLists ReadZoneFile(std::string_view file, int dest);
// Reads `mapInfoDir` + "MapInfow.prj" into the zone list and ClauseList;
// false when the file cannot be opened (the lists keep what they held).
bool LoadZoneList(ProgramSystems &s, const std::string &mapInfoDir);

} // namespace standalone
