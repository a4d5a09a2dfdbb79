// The GEO file reader on arbitrary bytes: both record forms (the first record
// decides), every header version, counts and names as they come.
#include "platform/geo_error.h"
#include "survey/geo_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DrawingState drawing;
    uint64_t digest = 0;
    try {
        ReadGeoData(drawing, std::string_view(reinterpret_cast<const char *>(data), size), "fuzz.geo", &digest);
        // The digest taken while reading is that of the drawing read.
        if (digest != GeoContentDigest(drawing))
            __builtin_trap();
    } catch (const plat::GeoError &) {
    }
    for (const auto &obj : drawing.ObjList) {
        if (obj->Count() == 0)
            __builtin_trap(); // no empty object is ever kept
        for (const auto &p : obj->DimGeo)
            if (!p || p->Nomer.Len > 12 || p->Selected != 0)
                __builtin_trap();
    }
    return 0;
}
