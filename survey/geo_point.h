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

    // Room for up to `most` records (at least one) lying one after another,
    // for a reader that fills many records with one copy. `got` tells how
    // many; each record's life is begun with placement new on its room, and
    // each is freed on its own with delete, as if made by new.
    static void *NewRun(size_t most, size_t &got);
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

// Storage for point records: blocks of many records, handed out one record or
// a run of records at a time; a freed record is kept for the next one. Blocks
// go back only with the pool, so the memory held is that of the most records
// alive at once. The free records are kept as a list of runs of records lying
// one after another (a record freed next to the newest run joins it), so
// freeing a whole object does not touch its records, and the records of an
// object freed in order come back as one run. One pool serves one thread,
// without locking.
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
            FreeRun &top = free_.back();
            void *p = reinterpret_cast<void *>(top.Low + --top.Count * kSize);
            if (top.Count == 0)
                free_.pop_back();
            --freeRecords_;
            return p;
        }
        if (next_ == end_)
            AddBlock();
        void *p = next_;
        next_ += kSize;
        return p;
    }
    // Room for up to `most` records (at least one) in a row; `got` tells how
    // many. Free records are taken first, as Allocate takes them: from the
    // newest run. Only when none is free is new room taken from the newest
    // block. Each record of the run is given back on its own with Free. When
    // the newest run is short and the list has grown much since it was last
    // put in order, the runs are sorted by address first and the runs that
    // touch joined, so that records freed apart come back as long runs.
    void *AllocateRun(size_t most, size_t &got);
    // Takes back what Allocate of any pool gave; nullptr is ignored.
    void Free(void *p) noexcept
    {
        if (!p)
            return;
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        if (!free_.empty()) {
            FreeRun &top = free_.back();
            if (at == top.Low + top.Count * kSize) {
                ++top.Count;
                ++freeRecords_;
                return;
            }
            if (at + kSize == top.Low) {
                top.Low = at;
                ++top.Count;
                ++freeRecords_;
                return;
            }
        }
        if (free_.size() < free_.capacity()) {
            free_.push_back({at, 1});
            ++freeRecords_;
        } else {
            FreeForeign(at);
        }
    }
    // Bytes held in blocks, records in use or free.
    size_t HeldBytes() const { return held_; }
    // Records ready for reuse.
    size_t FreeRecords() const { return freeRecords_; }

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
    static constexpr uintptr_t kSize = sizeof(TGeoPoint);
    static inline thread_local RecordPool *threadPool_ = nullptr;

    // Free records at Low, Low + kSize, ... : rooms that touch.
    struct FreeRun {
        uintptr_t Low;
        size_t Count;
    };
    struct Block;
    void AddBlock();
    void FreeForeign(uintptr_t at) noexcept;
    void Coalesce() noexcept;

    std::vector<FreeRun> free_; // room for a run of every record of the pool's blocks
    size_t freeRecords_ = 0;
    size_t ordered_ = 0; // runs in the list when it was last put in order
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

inline void *TGeoPoint::NewRun(size_t most, size_t &got)
{
#if defined(GEODESY_PLAIN_RECORDS)
    (void)most;
    got = 1;
    return ::operator new(sizeof(TGeoPoint));
#else
    return RecordPool::ThisThread().AllocateRun(most, got);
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
