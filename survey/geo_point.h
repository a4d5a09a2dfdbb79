#pragma once
// The point record: a plain 112-byte record whose byte layout is the GEO
// file's. Records are zero-filled when allocated and copied byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A short string of at most N Windows-1251 characters: a length byte and N
// character bytes, as stored in files. Bytes beyond the length carry no meaning
// but are kept as they are.
template <int N>
struct ShortString {
    uint8_t Len;
    char Chars[N];

    static constexpr int Capacity = N;

    // The Windows-1251 bytes.
    std::string_view bytes() const { return std::string_view(Chars, Len > N ? N : Len); }
    // Sets from Windows-1251 bytes, cutting to N.
    void setBytes(std::string_view b)
    {
        size_t n = b.size() > size_t(N) ? size_t(N) : b.size();
        if (n > 0) // an empty view may hold no pointer at all
            std::memcpy(Chars, b.data(), n);
        Len = uint8_t(n);
    }
    bool empty() const { return Len == 0; }
    // UTF-8 text for the windows.
    std::string utf8() const;
    // Sets from UTF-8 text; throws GeoError for a character Windows-1251 lacks.
    void setUtf8(std::string_view text);
};

using TNomer = ShortString<12>;

struct TGeoPoint {
    double Ugol;      // measured horizontal angle, degrees
    double IsprUgol;  // corrected angle, degrees
    double DirUgol;   // directional angle of the side to the next point, degrees
    double Line;      // horizontal length of that side, metres; 0 = not measured
    double DX;        // computed increment in X
    double DY;        // computed increment in Y
    double IsprDX;    // corrected increment in X
    double IsprDY;    // corrected increment in Y
    double X;         // northing, metres
    double Y;         // easting, metres; zone number in the millions
    double VertUgol;  // vertical angle, degrees
    float DeltaH;     // height difference of the side
    float Otmetka;    // elevation
    uint8_t Selected; // 0 no, 1 selected, 3 shared end of two selected segments, 255 temporary
    uint8_t Mark;     // second flag (point table selection, shares, printing)
    TNomer Nomer;     // point name
    uint8_t Reserved;
};

static_assert(sizeof(TGeoPoint) == 112);
static_assert(offsetof(TGeoPoint, Ugol) == 0);
static_assert(offsetof(TGeoPoint, IsprUgol) == 8);
static_assert(offsetof(TGeoPoint, DirUgol) == 16);
static_assert(offsetof(TGeoPoint, Line) == 24);
static_assert(offsetof(TGeoPoint, DX) == 32);
static_assert(offsetof(TGeoPoint, DY) == 40);
static_assert(offsetof(TGeoPoint, IsprDX) == 48);
static_assert(offsetof(TGeoPoint, IsprDY) == 56);
static_assert(offsetof(TGeoPoint, X) == 64);
static_assert(offsetof(TGeoPoint, Y) == 72);
static_assert(offsetof(TGeoPoint, VertUgol) == 80);
static_assert(offsetof(TGeoPoint, DeltaH) == 88);
static_assert(offsetof(TGeoPoint, Otmetka) == 92);
static_assert(offsetof(TGeoPoint, Selected) == 96);
static_assert(offsetof(TGeoPoint, Mark) == 97);
static_assert(offsetof(TGeoPoint, Nomer) == 98);
static_assert(offsetof(TGeoPoint, Reserved) == 111);

// A zero-filled record.
inline TGeoPoint ZeroPoint()
{
    TGeoPoint p;
    std::memset(&p, 0, sizeof p);
    return p;
}
