// The GIS's coordinate-system texts: CoordSys clauses handed to SetCoordSys
// and lines of the projection file, both Windows-1251 from outside.
#include "construction/gis_coord_sys.h"
#include "platform/cp1251.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text = plat::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char *>(data), size));
    const construction::GisClause c = construction::ParseCoordSys(text);
    if (c.System < 0 || c.System > 10 || (c.UnitFactor != 1 && c.UnitFactor != 1000))
        __builtin_trap();
    if (auto z = construction::ParseZoneLine(text)) {
        if (z->Clause.size() > 100 + 17)
            __builtin_trap();
        double zone = 0, l0 = 0;
        construction::ZoneOfClause(z->Clause, zone, l0);
    }
    double zone = 0, l0 = 0;
    construction::ZoneOfClause(text, zone, l0);
    return 0;
}
