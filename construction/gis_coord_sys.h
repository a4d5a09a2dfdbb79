#pragma once
// The GIS's coordinate systems as its texts name them: the CoordSys clause of
// the working table and the zone lines of the GIS's projection file
// "MapInfow.prj". Texts here are UTF-8 (the link and the file are converted
// at their edges). No windows and no state.
#include <optional>
#include <string>
#include <string_view>

namespace construction {

// What a CoordSys clause says about the source system.
struct GisClause {
    int System = 0;        // TCoordSystem; 0 (plan) when nothing matches
    bool Trap = false;     // Gauss-Krueger 1942: the sheet-corner command applies
    int UnitFactor = 1;    // 1000 when the clause works in kilometres
    double Zone = 0.0;     // (false easting - district offset) * 1e-6, not rounded; 0 when absent
    double L0 = 0.0;       // reference meridian, degrees; 0 when absent
};

// Recognises the system by ordered substring tests (a later match wins) and
// reads the meridian and the false easting behind the units token. A false
// easting given in kilometres is taken to metres before the zone is formed.
GisClause ParseCoordSys(std::string_view clause);

// Key of the zone lines of a destination system in the projection file
// (including the name's opening quote); nullptr for systems without zones.
const char *ZoneLineKey(int system);

struct ZoneLine {
    std::string Name;   // the zone's name without its quotes
    std::string Clause; // "Earth Projection " + the line from the blank before "8", at most 100 bytes
};
// A line '"name", 8, 1001, 7, L0, 0, 1, FE, FN' as a zone item; nullopt when
// the line lacks '", 8, 1001,'.
std::optional<ZoneLine> ParseZoneLine(std::string_view line);

// The first item of the zone list and of the clause list, and the clause
// appended after the zones.
inline constexpr const char *kAutoZoneItem = "Автоопределение зоны";
inline constexpr const char *kNonEarthClause = "NonEarth Units \"m\"";
inline constexpr const char *kEarthClause = "Earth";

// Zone number (integer part) and reference meridian of a zone clause, as a
// zone pick reads them; both 0 for a clause without the zone patterns.
void ZoneOfClause(std::string_view clause, double &zone, double &l0);

} // namespace construction
