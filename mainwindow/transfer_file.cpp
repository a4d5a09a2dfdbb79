#include "transfer_file.h"

#include "platform/numbers.h"

#include <cmath>
#include <cstring>

namespace geodesy {

namespace {

double ReadDouble(std::string_view bytes, size_t index)
{
    // The file is little-endian, as is every machine the program runs on.
    static_assert(sizeof(double) == 8);
    double v;
    std::memcpy(&v, bytes.data() + index * 8, 8);
    return v;
}

} // namespace

bool ParseTransferBytes(std::string_view bytes, std::vector<TransferObject> &out)
{
    out.clear();
    // A value cut short at the end is damage; the whole values before it are read.
    const size_t values = bytes.size() / 8;
    size_t i = 0;
    while (i < values) {
        const double count = plat::RoundHalfEven(ReadDouble(bytes, i++));
        const size_t rest = values - i;
        if (!(count >= 0.0) || count * 2.0 > double(rest))
            return false;
        const size_t n = size_t(count);
        TransferObject obj;
        obj.reserve(n);
        for (size_t k = 0; k < n; ++k, i += 2) {
            const TransferPoint p{ReadDouble(bytes, i), ReadDouble(bytes, i + 1)};
            if (!std::isfinite(p.E) || !std::isfinite(p.N))
                return false;
            obj.push_back(p);
        }
        out.push_back(std::move(obj));
    }
    return bytes.size() % 8 == 0;
}

} // namespace geodesy
