// The base-point catalogue file: any bytes read without a crash, and every
// row read back the same after writing, unless the writer says it would not be.
#include "survey/base_catalogue.h"

#include "platform/geo_error.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<katalog::Row> rows = katalog::ReadCatalogue(bytes);
    if (rows.size() > size)
        std::abort();
    for (const katalog::Row &row : rows) {
        if (row[katalog::X].empty() || katalog::ReadsBackShifted(row))
            continue;
        try {
            const std::vector<katalog::Row> again = katalog::ReadCatalogue(katalog::WriteLine(row));
            if (again.size() != 1 || again[0] != row)
                std::abort();
        } catch (const plat::GeoError &) {
            // A cell that Windows-1251 cannot hold (the reader gives U+0098 for 0x98 only).
        }
    }
    return 0;
}
