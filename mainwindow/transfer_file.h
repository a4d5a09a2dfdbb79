#pragma once
// The GIS transfer file: 8-byte little-endian reals without header; per
// object the point count n (rounded), then n pairs easting, northing, until
// the end of the file. Qt-free, so that the reader can be fuzzed.
#include <string_view>
#include <vector>

namespace geodesy {

struct TransferPoint {
    double E; // easting: becomes Y
    double N; // northing: becomes X
};
using TransferObject = std::vector<TransferPoint>;

// Splits the bytes into objects, in file order, and stops at the first
// damage: a count that is negative, not a number or larger than the rest of
// the file holds, a coordinate that is not finite, or a last value cut short
// (a size that is not a multiple of 8). `out` receives the complete objects
// before the damage; the object it hits is not among them. True when the
// whole file was read.
bool ParseTransferBytes(std::string_view bytes, std::vector<TransferObject> &out);

} // namespace geodesy
