// A program of its own: it replaces the global operator new with one that
// fails on a count, which no other test should meet.
#include "survey/geo_file.h"
#include "survey/geo_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {
// Allocations that succeed before one fails; below 0 none fails.
long g_allocationsLeft = -1;
} // namespace

void *operator new(std::size_t size)
{
    if (g_allocationsLeft >= 0 && g_allocationsLeft-- == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

std::string Record(double x, double y, const char *name = "")
{
    TGeoPoint p = ZeroPoint();
    p.X = x;
    p.Y = y;
    p.Nomer.setBytes(name);
    p.Mark = 1;
    std::string bytes(GeoRecordSize, '\0');
    EncodeGeoRecord(p, reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    return bytes;
}

// A version-4 header of `count` records; `angle` is its first angle.
std::string Header(size_t count, double angle = 0)
{
    std::string h = Record(double(count), GeoFormatVersion);
    std::memcpy(h.data(), &angle, sizeof angle);
    return h;
}

// Takes every record the calling thread's pool holds free: each must be a
// room of its own. A room given back twice would be handed out twice.
void ExpectEveryFreeRoomOnce()
{
    const size_t free = RecordPool::ThisThread().FreeRecords();
    std::vector<TGeoPoint *> taken;
    taken.reserve(free);
    for (size_t i = 0; i < free; ++i)
        taken.push_back(new TGeoPoint);
    const std::set<TGeoPoint *> rooms(taken.begin(), taken.end());
    EXPECT_EQ(rooms.size(), free);
    for (TGeoPoint *p : rooms)
        delete p;
}

TEST(GeoReadAllocation, EveryFailedAllocationLeavesTheDrawingAndThePoolWhole)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Object 2 is refused for its header and its 300 records passed over
    // (set aside one after another, while the list of them grows); object 3
    // for a record read.
    std::string data = Header(3);
    for (int i = 0; i < 3; ++i)
        data += Record(i, i, "a");
    data += Header(300, nan);
    for (int i = 0; i < 300; ++i)
        data += Record(i, i, "b");
    data += Header(5);
    for (int i = 0; i < 5; ++i)
        data += Record(i, i == 2 ? nan : i, "c");
    data += Header(2);
    for (int i = 0; i < 2; ++i)
        data += Record(i, i, "d");

    int failed = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE(k);
        DrawingState d;
        d.NewObject(true)->AddPoint()->X = 1;
        std::vector<std::string> problems;
        bool threw = false;
        g_allocationsLeft = k;
        try {
            problems = ReadGeoData(d, data, "a.geo");
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        g_allocationsLeft = -1;
        if (threw) {
            // Nothing of the file stays; the object there before does.
            ++failed;
            ASSERT_EQ(d.ObjList.size(), 1u);
            EXPECT_EQ(d.ObjList[0]->Count(), 1);
        } else {
            ASSERT_EQ(d.ObjList.size(), 3u);
            EXPECT_EQ(d.ObjList[1]->Point(2)->Nomer.bytes(), "a");
            EXPECT_EQ(d.ObjList[2]->Point(1)->Nomer.bytes(), "d");
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(": объекты 2 и 3 содержат"), std::string::npos) << problems[0];
        }
        d = DrawingState{};
        ExpectEveryFreeRoomOnce();
        if (!threw || ::testing::Test::HasFailure())
            break;
    }
    // Each allocation of the read failed once, the growing list among them.
    EXPECT_GT(failed, 10);
}

} // namespace
