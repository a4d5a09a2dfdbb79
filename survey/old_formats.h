#pragma once
// The older on-disk forms shared by the legacy GEO files and the construction
// program's point record: the 6-byte real and the angle held as degrees,
// minutes and seconds.
#include <cstdint>
#include <cstring>

// The 6-byte real, little-endian. Byte 0 is the biased exponent e (0 means
// the value 0); bytes 1..5 hold the 39-bit fraction with the sign in the top
// bit of byte 5. Value = (-1)^sign x (1 + fraction / 2^39) x 2^(e - 129).
// Every 6-byte real is finite; its range is about 2.9e-39 .. 1.7e38.
double Real48ToDouble(const uint8_t bytes[6]);

// The nearest 6-byte real (halves of the last fraction bit go to even).
// Magnitudes below the smallest 6-byte real become 0; NaN, infinities and
// magnitudes beyond the largest raise the overflow error (GeoError).
void DoubleToReal48(double value, uint8_t bytes[6]);

// An angle held as signed parts: degrees (32-bit), minutes and seconds (signed
// bytes) and two bytes without meaning; 8 bytes in a record.
struct TDmsAngle {
    int32_t Degrees;
    int8_t Minutes;
    int8_t Seconds;
    uint8_t Unused[2];
};
static_assert(sizeof(TDmsAngle) == 8);

// Degrees + minutes/60 + seconds/3600, each part with the sign it is stored with.
double DmsToDegrees(const TDmsAngle &a);

// Reads a TDmsAngle from 8 bytes of a record.
inline TDmsAngle ReadDmsAngle(const uint8_t bytes[8])
{
    TDmsAngle a;
    std::memcpy(&a, bytes, sizeof a);
    return a;
}
