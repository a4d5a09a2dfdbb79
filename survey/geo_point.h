#pragma once
#if defined(__SANITIZE_ADDRESS__)
#define GEODESY_PLAIN_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GEODESY_PLAIN_RECORDS 1
#endif
#endif

// The point record: a plain 112-byte record whose byte layout is the GEO
// file's. Records are zero-filled when allocated and copied byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

struct TGeoPoint final {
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

    // Records are made and freed by the million (a GEO file, an undo
    // snapshot): they come from RecordPool instead of one heap block each.
    static void *operator new(size_t size);
    static void operator delete(void *p) noexcept;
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

// Storage for point records: blocks of many records, handed out one record at
// a time; a freed record is kept for the next one. Blocks go back only with the
// pool, so the memory held is that of the most records alive at once. The
// free records are kept in a list of their addresses: freeing a whole object
// does not touch its records. One pool serves one thread, without locking.
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool &) = delete;
    RecordPool &operator=(const RecordPool &) = delete;
    ~RecordPool();

    // Room for one record (sizeof(TGeoPoint) bytes, aligned as it).
    void *Allocate()
    {
        if (!free_.empty()) {
            void *p = free_.back();
            free_.pop_back();
            return p;
        }
        if (next_ == end_)
            AddBlock();
        void *p = next_;
        next_ += sizeof(TGeoPoint);
        return p;
    }
    // Takes back what Allocate of any pool gave; nullptr is ignored.
    void Free(void *p) noexcept
    {
        if (!p)
            return;
        if (free_.size() < free_.capacity())
            free_.push_back(p);
        else
            FreeForeign(p);
    }
    // Bytes held in blocks, records in use or free.
    size_t HeldBytes() const { return held_; }
    // Records ready for reuse.
    size_t FreeRecords() const { return free_.size(); }

    // The pool of the calling thread, which TGeoPoint's operator new takes
    // records from and its operator delete gives them back to (a record
    // freed on another thread than the one that made it joins the freeing
    // thread's pool). Sanitizer builds give each record a heap block of its
    // own instead, so that a record used after it is freed is still caught.
    static RecordPool &ThisThread()
    {
        // Never destroyed: records outlive threads, and are freed by
        // destructors of other statics at exit.
        if (!threadPool_)
            threadPool_ = new RecordPool;
        return *threadPool_;
    }

private:
    static inline thread_local RecordPool *threadPool_ = nullptr;

    struct Block;
    void AddBlock();
    void FreeForeign(void *p) noexcept;

    std::vector<void *> free_; // room for every record of the pool's blocks
    Block *blocks_ = nullptr;
    char *next_ = nullptr, *end_ = nullptr; // the newest block's untouched room
    size_t held_ = 0;
};

inline void *TGeoPoint::operator new(size_t size)
{
#if defined(GEODESY_PLAIN_RECORDS)
    return ::operator new(size);
#else
    (void)size;
    return RecordPool::ThisThread().Allocate();
#endif
}

inline void TGeoPoint::operator delete(void *p) noexcept
{
#if defined(GEODESY_PLAIN_RECORDS)
    ::operator delete(p);
#else
    RecordPool::ThisThread().Free(p);
#endif
}

// A zero-filled record.
inline TGeoPoint ZeroPoint()
{
    TGeoPoint p;
    std::memset(&p, 0, sizeof p);
    return p;
}
