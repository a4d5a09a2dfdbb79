// The GIS transfer file: no crash; the objects given back hold nothing but
// finite coordinates and are read from the front of the file, all of it when
// the file is whole.
#include "mainwindow/transfer_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace geodesy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TransferObject> objects;
    const bool whole = ParseTransferBytes(std::string_view(reinterpret_cast<const char *>(data), size), objects);
    size_t values = 0;
    for (const TransferObject &o : objects) {
        values += 1 + 2 * o.size();
        for (const TransferPoint &p : o)
            if (!std::isfinite(p.E) || !std::isfinite(p.N))
                std::abort();
    }
    if (whole ? values * 8 != size : values * 8 >= size)
        std::abort();
    return 0;
}
