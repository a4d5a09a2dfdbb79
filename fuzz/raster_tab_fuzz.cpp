// Raster tables of the GIS, as bytes from outside: a control-point line read
// and written back, a table re-registered, and tables reconciled.
#include "construction/raster_tab.h"
#include "platform/geo_error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto pair = construction::ParseTabPair(text)) {
        if (!std::isfinite(pair->x) || !std::isfinite(pair->y) || pair->tail.size() > 100)
            __builtin_trap();
        // Written back, a pair of moderate numbers reads again, the tail behind
        // one more blank within the 100 characters after "(".
        if (std::fabs(pair->x) < 1e9 && std::fabs(pair->y) < 1e9) {
            const std::string line = construction::FormatTabPair(pair->x, pair->y, pair->tail);
            const auto again = construction::ParseTabPair(line);
            const size_t used = line.find(')') - line.find('(');
            if (!again || again->tail != (" " + pair->tail).substr(0, 100 - used))
                __builtin_trap();
        }
    }

    try {
        const construction::RasterCopy copy = construction::ReRegisterText(
            text, int(size % 4), [](double &X, double &Y) { X += 10; Y -= 5; },
            [] { return std::string("NonEarth Units \"m\""); });
        if (copy.Result < 0 || copy.Result > 4)
            __builtin_trap();
    } catch (const plat::GeoError &) {
    }

    // The input as two neighbouring tables, split at its middle.
    const std::vector<std::string> tables{std::string(text.substr(0, size / 2)), std::string(text.substr(size / 2))};
    const auto texts = construction::ReconcileTexts(tables, size % 2 == 1);
    if (texts.size() != tables.size())
        __builtin_trap();
    return 0;
}
