#pragma once
// The construction program's eight coordinate systems, the zone settings of
// its two sides (the source, in which the GIS hands points over, and the
// destination, in which the grid shows them), and the one conversion of a
// pair of coordinate texts between them through latitude and longitude.
// X is the northing (latitude for latitude/longitude), Y the easting
// (longitude); zone systems carry the zone in the millions of Y.
// Captions and zone names are UTF-8.
#include <array>
#include <string>
#include <vector>

namespace standalone {

// The index is the item index of both system lists.
enum ProgramSystem : int {
    psPlan = 0,     // "План - схема": taken as they are, never converted
    psQXD = 1,      // local projection QXD
    psGK = 2,       // 1942 Gauss-Krueger, 6-degree zones
    psW = 3,        // 1963 system, district W, 6-degree zones
    psW3 = 4,       // district W, 3-degree zones
    psL = 5,        // district L, 6-degree zones
    psL3 = 6,       // district L, 3-degree zones
    psLatLong = 7,  // latitude and longitude, degrees
};
inline constexpr int kProgramSystemCount = 8;

// The caption of a system as the lists show it before any zone is known;
// nullptr out of range.
const char *ProgramSystemCaption(int system);

// Zone settings of one side: zone number, axial meridian (degrees) and false
// easting. The conversion reads them only for a Gauss-Krueger side.
struct ZoneSettings {
    double Zone = 0.0;
    double L0 = 0.0;
    double FE = 0.0;
};

// The 1963-system routines of this program, one pair per district and zone
// width. Forward: B and L in radians, L counted from the meridian Ref
// (degrees); the zone is always found from the longitude (6-degree zones
// Int((L + Ref - O) / 6) + 1; 3-degree zones Int((L + Ref - O) / 3) + 1,
// zones 2k-1 and 2k sharing the axial meridian of 6-degree zone k). Gives X
// (northing less the district offset) and Y (zone in the millions, false
// easting 500000). Inverse: zone Trunc(Y * 0.000001); gives B and l in
// radians (l from the zone's axial meridian) and that meridian L0 in degrees.
// All in 8-byte reals.
void GeoToPlaneW(double &X, double &Y, double Ref, double B, double L);
void GeoToPlaneW3(double &X, double &Y, double Ref, double B, double L);
void GeoToPlaneL(double &X, double &Y, double Ref, double B, double L);
void GeoToPlaneL3(double &X, double &Y, double Ref, double B, double L);
void PlaneToGeoW(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoW3(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoL(double &B, double &l, double &L0, double X, double Y);
void PlaneToGeoL3(double &B, double &l, double &L0, double X, double Y);

// Converts the pair of texts X, Y in place from system `from` to system `to`
// (an index outside 0..7 means no system selected: the texts stay).
// `fromZone` is read for a Gauss-Krueger source and `toZone` for a
// Gauss-Krueger destination; a conversion from latitude/longitude to
// Gauss-Krueger writes the zone it finds and its axial meridian into
// `toZone`. Plan coordinates, and pairs whose systems agree, are only
// rewritten. Written texts carry `decimals` places ("." separator, 15
// characters right-aligned). A result that is not finite raises the run
// time's error and leaves the texts as they were.
void ConvertBetweenSystems(int from, int to, ZoneSettings &fromZone, ZoneSettings &toZone,
                           std::string &X, std::string &Y, int decimals);

// The state of the systems panel and of what the GIS said about its system:
// the two lists with their current captions, the zone settings of both
// sides, the coordinate decimals, the zone list and its clauses.
struct ProgramSystems {
    std::array<std::string, kProgramSystemCount> SourceCaptions;
    std::array<std::string, kProgramSystemCount> DestCaptions;
    int Source = psPlan; // selected item of the source list
    int Dest = psPlan;   // selected item of the destination list
    ZoneSettings S{13.0, 75.0, 500000.0};
    ZoneSettings D{};
    int CoordDecimals = 3;
    bool TrapEnabled = false; // "Трапеция": the GIS's system is Gauss-Krueger
    // The zone list of the destination (hidden list) and the GIS CoordSys
    // clauses at the same positions plus one: entry 0 the plan clause, then
    // the zones, last "Earth".
    std::vector<std::string> ZoneNames;
    int ZoneIndex = -1; // selected zone, -1 none
    std::vector<std::string> ClauseList;

    ProgramSystems();

    // A pair from the source system into the destination system, and back
    // (the export and the test batch), with CoordDecimals places.
    void ToDest(std::string &X, std::string &Y);
    void ToSource(std::string &X, std::string &Y);
};

// What the window does after a new destination was chosen.
enum class DestChangeStep {
    ChooseZone, // load the zone list (LoadZoneList) and let the user pick a zone
    Import,     // import the GIS object again, converted into the new destination
};
// The destination list changed to `dest`: the decimals (6 for latitude and
// longitude, else 3) and the next step.
DestChangeStep SBDestChange(ProgramSystems &s, int dest);

// A zone of the zone list was chosen: the destination's zone settings (0, 0,
// 0 when the name holds no " зона" with digits) and, for a zone, the caption
// of the destination item. The window hides the list and imports again.
void SBGaussChange(ProgramSystems &s, int zoneIndex);

// The CoordSys clause for "Изменить координаты": entry 0 for the plan and
// QXD destinations, the last entry for latitude/longitude, else the entry
// after the selected zone. Raises the list-index error when there is none.
const std::string &RecalcClause(const ProgramSystems &s);

} // namespace standalone
