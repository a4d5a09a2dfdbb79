// Coordinates from outside (GIS objects, typed fields, imported files) reach
// the projection routines unchecked: whatever the numbers, no crash and no
// undefined behaviour; refusals come only as plat::GeoError.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <array>
#include <cstring>
#include <string>

#include "construction/coord_systems.h"
#include "platform/geo_error.h"
#include "projection/kvotel.h"
#include "survey/gauss_kruger.h"
#include "survey/map_sheet.h"
#include "survey/zones.h"

namespace {

// Hands out the fuzz bytes as doubles and small integers. Once the bytes run out, Real and Small
// both return 0, so even a short input reaches every call below.
struct Input {
    const uint8_t *data;
    size_t size;
    double Real()
    {
        double v = 0;
        // With fewer than 8 bytes left, those bytes stay unread and 0 is returned, so later Small
        // calls can still consume them.
        if (size >= sizeof v) {
            std::memcpy(&v, data, sizeof v);
            data += sizeof v;
            size -= sizeof v;
        }
        return v;
    }
    int Small(int n)
    {
        if (size == 0)
            return 0;
        // Gives 0 to n-1, where n must be positive; for example, n = 12 and byte 25 give 1, which
        // the callers below shift to system 0.
        const int v = data[0] % n;
        ++data;
        --size;
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    // The same four numbers feed every routine. x and y carry each result into the next call, so
    // one projection's output becomes another's input.
    const double a = in.Real(), b = in.Real(), c = in.Real(), d = in.Real();
    double x = 0, y = 0;

    for (kvotel::QxdForm form : {kvotel::QxdForm::Library, kvotel::QxdForm::Construction,
                                 kvotel::QxdForm::Program}) {
        kvotel::cBL_XYre(a, b, x, y, form);
        kvotel::cXYre_BL(c, d, x, y, form);
    }
    for (survey::GaussPrecision p : {survey::GaussPrecision::Extended, survey::GaussPrecision::Double}) {
        survey::GaussBLtoXY(x, y, a, b, p);
        survey::GaussXYtoBL(x, y, c, d, p);
    }
    // Each zone argument ranges from -8 to 55, so zero and negative zones are exercised too.
    survey::RecalcZoneToZone(in.Small(64) - 8, in.Small(64) - 8, a, b, c, d, 0, 500000, a, b, x, y);

    // Ranges from -1 to 10; when ZoneSystemOf returns null, the whole block is skipped.
    const int system = in.Small(12) - 1;
    if (const survey::ZoneSystem *zs = construction::ZoneSystemOf(system)) {
        // One byte chooses whether the zone is c or 0.0.
        double zone = in.Small(2) ? c : 0.0, L0 = 0;
        survey::GeoToPlane(*zs, zone, x, y, d, a, b);
        survey::GeoToPlane(survey::ProgramForm(*zs), zone, x, y, d, a, b);
        survey::PlaneToGeo(*zs, x, y, L0, c, d);
    }

    try {
        static const char letters[] = {' ', 'W', 'V', 'D'};
        std::array<double, 4> bc{}, lc{};
        std::string name;
        // The letter index ranges over 0 to 3 and the scale index over 0 to 10. Whenever no
        // GeoError is thrown, the sheet name must be non-empty and at most 40 characters.
        survey::SheetOfPoint(letters[in.Small(4)], survey::kSheetScales[in.Small(11)], a, b, bc, lc, name);
        if (name.empty() || name.size() > 40)
            std::abort();
    } catch (const plat::GeoError &) {
    }

    try {
        double fromZone = in.Small(2) ? a : 0.0, fromL0 = b, toZone = in.Small(2) ? c : 0.0, toL0 = d;
        double X = in.Real(), Y = in.Real();
        const double X0 = X, Y0 = Y;
        // The target system is drawn on its own, also from -1 to 10, so the two systems may differ
        // or match.
        construction::ConvertBetweenSystems(system, in.Small(12) - 1, fromZone, fromL0, toZone, toL0, X, Y);
        // A result is either finite or the point is left as it was.
        if ((!std::isfinite(X) && std::memcmp(&X, &X0, sizeof X) != 0) ||
            (!std::isfinite(Y) && std::memcmp(&Y, &Y0, sizeof Y) != 0))
            std::abort();
    } catch (const plat::GeoError &) {
    }
    return 0;
}
