/*
 * Reads the GIS's coordinate-system texts into numbers and list items. ParseCoordSys finds the
 * system by substring tests and reads the units, the meridian and the zone that follow the units
 * token. ZoneLineKey and ParseZoneLine turn lines of the projection file into zone items, and
 * ZoneOfClause reads a zone and its meridian back out of such a clause. The shared helper NumberAt
 * reads a number from a fixed position.
 */
#include "construction/gis_coord_sys.h"

#include "construction/coord_systems.h"
#include "platform/numbers.h"

#include <cmath>

namespace construction {
namespace {

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The number that starts at `from` (blanks skipped); reading stops at the
// first character that does not belong to it. 0 when `from` is out of range.
double NumberAt(std::string_view text, size_t from, size_t length = std::string_view::npos)
{
    if (from >= text.size())
        return 0.0;
    std::string_view part = text.substr(from, length);
    // The longest prefix that reads cleanly.
    size_t end = 0;
    while (end < part.size() && part[end] == ' ')
        ++end;
    // Reading stops at the first comma or other foreign character, so the field's remainder is
    // ignored.
    while (end < part.size() && std::string_view("0123456789+-.eE").find(part[end]) != std::string_view::npos)
        ++end;
    return plat::ReadNumber(part.substr(0, end)).value;
}

constexpr std::string_view kOriginScale = ", 0, 1,";

// Offset of the false easting: district D and V differ from the rest.
double DistrictOffset(int system)
{
    if (system == csD)
        return 250000.0;
    if (system == csV)
        return 300000.0;
    return 500000.0;
}

} // namespace

GisClause ParseCoordSys(std::string_view c)
{
    GisClause r;
    // Any quoted "km" anywhere in the clause switches to kilometres.
    r.UnitFactor = Has(c, "\"km\"") ? 1000 : 1;
    int s = 0;
    if (Has(c, "GK зона ") && Has(c, "Пулково 1942")) {
        s = csGK;
        r.Trap = true;
    }
    if (Has(c, "GK 1942_3 зона "))
        s = csGK3;
    if (Has(c, "1963_W6 зона "))
        s = csW;
    if (Has(c, "1963_W3 зона "))
        s = csW3;
    if (Has(c, "1963_L6 зона "))
        s = csL;
    if (Has(c, "1963_L3 зона "))
        s = csL3;
    if (Has(c, "1963_D3 зона "))
        s = csD;
    if (Has(c, "1963_V3 зона "))
        s = csV;
    // Tested last, so latitude and longitude wins over any earlier match.
    if (Has(c, "Долгота / Широта"))
        s = csLatLong;
    r.System = s;
    // A plan system keeps only the unit factor.
    if (s == 0)
        return r;

    // ' 8, 1001, "<units>", L0, 0, 1, FE, FN': the meridian stands between the
    // units token and ", 0, 1,", the false easting 8 characters after its start.
    const size_t tm = c.find(" 8, 1001, \"");
    if (tm == std::string_view::npos)
        return r;
    // tm + 11 is just past the 11 characters of ' 8, 1001, "'; unitsEnd is the units' closing
    // quote, and the meridian starts 3 characters later, after '", '.
    const size_t unitsEnd = c.find("\",", tm + 11);
    if (unitsEnd == std::string_view::npos)
        return r;
    const size_t l0From = unitsEnd + 3;
    const size_t os = c.find(kOriginScale, unitsEnd);
    if (os == std::string_view::npos || os < l0From)
        return r;
    r.L0 = NumberAt(c, l0From, os - l0From);
    // os + 8 skips the 7 characters of ", 0, 1," and the blank after them. Example: 7500000 with
    // offset 500000 gives zone 7, and 7500 in kilometres gives the same after the factor.
    const double fe = NumberAt(c, os + 8, 8) * r.UnitFactor;
    r.Zone = (fe - DistrictOffset(s)) * 1e-6;
    return r;
}

const char *ZoneLineKey(int system)
{
    switch (system) {
    case csGK: return "\"GK зона ";
    case csGK3: return "\"GK 1942_3 зона ";
    case csW: return "\"1963_W6 зона ";
    case csW3: return "\"1963_W3 зона ";
    case csL: return "\"1963_L6 зона ";
    case csL3: return "\"1963_L3 зона ";
    case csD: return "\"1963_D3 зона ";
    case csV: return "\"1963_V3 зона ";
    default: return nullptr;
    }
}

std::optional<ZoneLine> ParseZoneLine(std::string_view line)
{
    const size_t p = line.find("\", 8, 1001,");
    // At least one character, the name's opening quote, must come before the match.
    if (p == std::string_view::npos || p < 1)
        return std::nullopt;
    ZoneLine z;
    z.Name = std::string(line.substr(1, p - 1));
    std::string_view rest = line.substr(p + 2);
    // Cut to 100 bytes without splitting a UTF-8 character.
    size_t n = rest.size() > 100 ? 100 : rest.size();
    // Moves the cut back while it falls on a UTF-8 continuation byte (10xxxxxx), so it lands at
    // the start of a character.
    while (n < rest.size() && n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80)
        --n;
    z.Clause = "Earth Projection " + std::string(rest.substr(0, n));
    return z;
}

void ZoneOfClause(std::string_view clause, double &zone, double &l0)
{
    zone = 0.0;
    l0 = 0.0;
    constexpr std::string_view kTm = " 8, 1001, 7,";
    const size_t tm = clause.find(kTm);
    const size_t os = clause.find(kOriginScale, tm == std::string_view::npos ? 0 : tm);
    // tm + 13 skips the 12 characters of kTm and the blank after them, to the meridian.
    if (tm == std::string_view::npos || os == std::string_view::npos || os < tm + 13)
        return;
    l0 = NumberAt(clause, tm + 13, os - (tm + 13));
    const std::string_view t = clause.substr(std::min(clause.size(), os + 8), 8);
    const double z = NumberAt(t, 0);
    double fe = 500000.0;
    // The offset is chosen by the digits of the false easting itself. Example: "7300000," contains
    // 300000, giving zone (7300000 - 300000) * 1e-6 = 7.
    if (Has(t, "300000"))
        fe = 300000.0;
    else if (Has(t, "250000"))
        fe = 250000.0;
    zone = std::trunc((z - fe) * 1e-6);
}

} // namespace construction
