// Typed numbers and Windows-1251 texts from outside: no crash, position within the text.
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    plat::NumberReading r = plat::ReadNumber(text);
    if (r.badPos < 0 || size_t(r.badPos) > size)
        std::abort();
    std::string utf8 = plat::Cp1251ToUtf8(text);
    if (plat::Utf8ToCp1251(utf8) != text)
        std::abort();
    try {
        plat::Utf8ToCp1251(text);
    } catch (const plat::GeoError &) {
    }
    return 0;
}
