#include "geo_point.h"

#include "platform/cp1251.h"


template <int N>
std::string ShortString<N>::utf8() const
{
    return plat::Cp1251ToUtf8(bytes());
}

template <int N>
void ShortString<N>::setUtf8(std::string_view text)
{
    setBytes(plat::Utf8ToCp1251(text));
}

template struct ShortString<12>;
template struct ShortString<3>;

// ---------------------------------------------------------------- record pool

namespace {

// A block holds this many records (about 224 KB): large enough that blocks
// are rare, small enough that a drawing of a few points holds little.
constexpr size_t kRecordsPerBlock = 2048;

} // namespace

struct RecordPool::Block {
    Block *Next;
    alignas(TGeoPoint) char Records[kRecordsPerBlock * sizeof(TGeoPoint)];
};

RecordPool::~RecordPool()
{
    while (blocks_) {
        Block *next = blocks_->Next;
        delete blocks_;
        blocks_ = next;
    }
}

void RecordPool::AddBlock()
{
    // The list of free records can take every record, so that freeing one
    // never allocates.
    free_.reserve(held_ / sizeof(Block) * kRecordsPerBlock + kRecordsPerBlock);
    Block *b = new Block;
    b->Next = blocks_;
    blocks_ = b;
    held_ += sizeof(Block);
    next_ = b->Records;
    end_ = b->Records + sizeof b->Records;
}

void RecordPool::FreeForeign(void *p) noexcept
{
    // A record made by another thread's pool, freed here: kept when there is
    // room for it, else it stays unused.
    try {
        free_.push_back(p);
    } catch (...) {
    }
}
