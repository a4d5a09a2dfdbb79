// Key files (binary and text) and the clipboard text pasted into the key
// grid, all from outside. Built once per reader: KEY_FUZZ_READER 1 reads the
// binary form, 2 the text form and the paste.
#include "construction/recalc_key.h"
#include "platform/geo_error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void CheckFinite(const construction::KeyFile &key)
{
    if (!std::isfinite(key.Angle) || !std::isfinite(key.Scale))
        __builtin_trap();
    for (const construction::KeyValues &v : key.Rows)
        for (double d : v)
            if (!std::isfinite(d))
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    try {
#if KEY_FUZZ_READER == 1
        const construction::KeyFile key = construction::ParseBinaryKey(bytes);
        if (key.Rows.size() > size / 32)
            __builtin_trap();
        CheckFinite(key);
        if (construction::ParseBinaryKey(construction::FormatBinaryKey(key)).Rows.size() != key.Rows.size())
            __builtin_trap();
#else
        try {
            const std::vector<std::string> cells = construction::SplitPastedKey(bytes, 64);
            if (cells.size() > 64)
                __builtin_trap();
        } catch (const plat::GeoError &) {
        }
        const construction::KeyFile key = construction::ParseTextKey(bytes, "key.txt");
        CheckFinite(key);
#endif
    } catch (const plat::GeoError &) {
    }
    return 0;
}
