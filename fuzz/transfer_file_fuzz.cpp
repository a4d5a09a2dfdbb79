// The GIS transfer file: no crash, and an accepted file is used up exactly
// with nothing but finite coordinates.
#include "mainwindow/transfer_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TransferObject> objects;
    const bool ok = ParseTransferBytes(std::string_view(reinterpret_cast<const char *>(data), size), objects);
    if (!ok) {
        if (!objects.empty())
            std::abort();
        return 0;
    }
    size_t values = 0;
    for (const TransferObject &o : objects) {
        values += 1 + 2 * o.size();
        for (const TransferPoint &p : o)
            if (!std::isfinite(p.E) || !std::isfinite(p.N))
                std::abort();
    }
    if (values * 8 != size)
        std::abort();
    return 0;
}
