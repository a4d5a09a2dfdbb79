#pragma once
// The older on-disk forms shared by the legacy GEO files and the construction
// program's point record: the 6-byte real and the angle held as degrees,
// minutes and seconds.
#include "survey/geo_point.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The 6-byte real, little-endian. Byte 0 is the biased exponent e (0 means
// the value 0); bytes 1..5 hold the 39-bit fraction with the sign in the top
// bit of byte 5. Value = (-1)^sign x (1 + fraction / 2^39) x 2^(e - 129).
// Every 6-byte real is finite; its range is about 2.9e-39 .. 1.7e38.
double Real48ToDouble(const uint8_t bytes[6]);

// The nearest 6-byte real (halves of the last fraction bit go to even).
// Magnitudes below the smallest 6-byte real become 0; NaN, infinities and
// magnitudes beyond the largest raise the overflow error (GeoError).
void DoubleToReal48(double value, uint8_t bytes[6]);

// The value a 6-byte real holds after storing `value` in it: the nearest
// 6-byte real as a double (same rules and errors as DoubleToReal48).
double RoundToReal48(double value);

// A 6-byte real as a field of a record.
struct Real48 {
    uint8_t Bytes[6];

    double get() const { return Real48ToDouble(Bytes); }
    void set(double value) { DoubleToReal48(value, Bytes); }
};
static_assert(sizeof(Real48) == 6 && alignof(Real48) == 1);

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

// Reads the angle text of the angle fields in its older form: the text is
// split at the points into degrees, minutes and seconds, each read as an
// integer (an optional sign and digits); the degrees are reduced below 360.
// A part that is not an integer in full ends the reading: it and the parts
// after it are 0. Minutes and seconds beyond a signed byte are clamped to it.
// Never raises.
TDmsAngle StrToDmsAngle(std::string_view text);

// The older 96-byte point record: the record of legacy GEO files (header and
// points alike) and the construction program's point record. Fields the
// legacy reader does not take are kept as bytes.
struct TOldGeoPoint {
    TDmsAngle Ugol;     // measured angle
    TDmsAngle IsprUgol; // corrected angle
    TDmsAngle DirUgol;  // directional angle
    Real48 Line;        // header: 1.0 when closed
    Real48 DX;          // header: kind
    Real48 DY;          // header: state
    Real48 IsprDX;
    Real48 IsprDY;
    Real48 X;           // header: number of point records
    Real48 Y;           // header: version (0 in the legacy form)
    Real48 Otmetka;     // elevation; the offset line's delete mark -1
    uint8_t Selected;
    uint8_t Mark;
    uint8_t Unused[6];
    TNomer Nomer;       // length byte and 12 Windows-1251 characters
    uint8_t Reserved[3];
};
static_assert(sizeof(TOldGeoPoint) == 96);
static_assert(offsetof(TOldGeoPoint, Ugol) == 0);
static_assert(offsetof(TOldGeoPoint, IsprUgol) == 8);
static_assert(offsetof(TOldGeoPoint, DirUgol) == 16);
static_assert(offsetof(TOldGeoPoint, Line) == 24);
static_assert(offsetof(TOldGeoPoint, DX) == 30);
static_assert(offsetof(TOldGeoPoint, DY) == 36);
static_assert(offsetof(TOldGeoPoint, IsprDX) == 42);
static_assert(offsetof(TOldGeoPoint, IsprDY) == 48);
static_assert(offsetof(TOldGeoPoint, X) == 54);
static_assert(offsetof(TOldGeoPoint, Y) == 60);
static_assert(offsetof(TOldGeoPoint, Otmetka) == 66);
static_assert(offsetof(TOldGeoPoint, Selected) == 72);
static_assert(offsetof(TOldGeoPoint, Mark) == 73);
static_assert(offsetof(TOldGeoPoint, Nomer) == 80);

// A zero-filled older record.
inline TOldGeoPoint ZeroOldPoint()
{
    TOldGeoPoint p;
    std::memset(&p, 0, sizeof p);
    return p;
}

// The record as it lies in 96 bytes of a file.
inline TOldGeoPoint ReadOldPoint(const uint8_t bytes[96])
{
    TOldGeoPoint p;
    std::memcpy(&p, bytes, sizeof p);
    return p;
}
