#include "geo_point.h"

#include "platform/cp1251.h"

#include <algorithm>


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

// A block holds this many records (about 3.5 MB): large enough that blocks
// are rare, small enough that a drawing of a few points holds little.
constexpr size_t kRecordsPerBlock = 32768;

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

void *RecordPool::AllocateRun(size_t most, size_t &got)
{
    most = std::max<size_t>(most, 1);
    if (!free_.empty() && free_.back().Count < most && free_.size() > 2 * ordered_ + 64)
        Coalesce();
    if (!free_.empty()) {
        FreeRun &top = free_.back();
        const size_t k = std::min(most, top.Count);
        top.Count -= k;
        void *p = reinterpret_cast<void *>(top.Low + top.Count * kSize);
        if (top.Count == 0)
            free_.pop_back();
        freeRecords_ -= k;
        got = k;
        return p;
    }
    if (next_ == end_)
        AddBlock();
    const size_t k = std::min(most, size_t(end_ - next_) / kSize);
    void *p = next_;
    next_ += k * kSize;
    got = k;
    return p;
}

void RecordPool::Coalesce() noexcept
{
    std::sort(free_.begin(), free_.end(), [](const FreeRun &a, const FreeRun &b) { return a.Low < b.Low; });
    size_t kept = 0;
    for (size_t i = 0; i < free_.size(); ++i) {
        if (kept > 0 && free_[kept - 1].Low + free_[kept - 1].Count * kSize == free_[i].Low)
            free_[kept - 1].Count += free_[i].Count;
        else
            free_[kept++] = free_[i];
    }
    free_.resize(kept);
    ordered_ = kept;
}

void RecordPool::FreeForeign(uintptr_t at) noexcept
{
    // A record made by another thread's pool, freed here: kept when there is
    // room for it, else it stays unused.
    try {
        free_.push_back({at, 1});
        ++freeRecords_;
    } catch (...) {
    }
}
