/*
 * Checks how survey drawings are read from and written to .geo files in three record layouts:
 * version-4 and version-3 files of 112-byte records, and a legacy form of 96-byte records with
 * six-byte reals and degree-minute-second angles. Rec and Join build file images byte by byte at
 * fixed offsets, and the GeoFileTest fixture gives each test an empty global drawing, default
 * parameters and a folder of its own. The tests also check the content digest and point extent
 * that reading and writing return, the refusal of damaged objects, and how a file is replaced on
 * disk. The wrapped fsync and rename calls record the order of flushes and renames, but only while
 * g_recordFileCalls is set.
 */
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "survey/geo_edit.h"
#include "survey/geo_file.h"
#include "survey/old_formats.h"
#include "survey/params.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include <unistd.h>

namespace fs = std::filesystem;

// The test links with -Wl,--wrap=fsync,--wrap=rename: these see every flush
// and rename the library code makes, in order, as "fsync <real path>" and
// "rename <real path of the source>".
namespace {
// Stays false except inside the sync-order test, so the writes of every other test pass through
// the wrappers unrecorded.
bool g_recordFileCalls = false;
// Filled in call order by the wrappers; the test that reads it clears it before turning recording
// on.
std::vector<std::string> g_fileCalls;

// Resolves a descriptor to the path it was opened under through its /proc/self/fd link. readlink
// does not add a terminator, so the string is built from the returned length; on failure (n <= 0)
// the result is empty.
std::string FdPath(int fd)
{
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}
} // namespace

// With the linker's --wrap option, references to fsync and rename go to the __wrap_ functions, and
// the __real_ names reach the C library's own functions.
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char *from, const char *to);
// Records before calling through, so the vector order matches the call order. The real result is
// passed back unchanged, so a failing flush still reaches the writer.
extern "C" int __wrap_fsync(int fd)
{
    if (g_recordFileCalls)
        g_fileCalls.push_back("fsync " + FdPath(fd));
    return __real_fsync(fd);
}
// weakly_canonical resolves symbolic links in the source path, so the recorded name has the same
// form as the descriptor path FdPath reads for the earlier fsync. Only then can the rename of the
// flushed temporary file be matched by string.
extern "C" int __wrap_rename(const char *from, const char *to)
{
    if (g_recordFileCalls)
        g_fileCalls.push_back("rename " + fs::weakly_canonical(from).string());
    return __real_rename(from, to);
}

namespace {

// Builds records byte by byte from the documented layout.
struct Rec {
    // Zero-filled, so every field a helper does not set reads as 0 in the file image.
    explicit Rec(size_t size) : b(size, 0) {}
    std::vector<uint8_t> b;
    // memcpy copies the host representation of the value without alignment or aliasing issues.
    // Each setter returns *this, so field writes chain.
    Rec &f64(size_t off, double v) { std::memcpy(&b[off], &v, 8); return *this; }
    Rec &f32(size_t off, float v) { std::memcpy(&b[off], &v, 4); return *this; }
    Rec &u8(size_t off, uint8_t v) { b[off] = v; return *this; }
    Rec &i32(size_t off, int32_t v) { std::memcpy(&b[off], &v, 4); return *this; }
    // Uses the library's six-byte encoding, which throws plat::GeoError for NaN or values too
    // large to encode, as the first test shows.
    Rec &r48(size_t off, double v) { DoubleToReal48(v, &b[off]); return *this; }
    // Writes a length byte followed by the bytes of s. The length is written as given, so callers
    // cut or override it themselves. In V4Point the name starts at 98, and 13 bytes fill 99..111
    // exactly.
    Rec &name(size_t off, const std::string &s)
    {
        b[off] = uint8_t(s.size());
        std::memcpy(&b[off + 1], s.data(), s.size());
        return *this;
    }
};

// Concatenates the records in the order given, giving the whole file image as a byte string.
std::string Join(std::initializer_list<Rec> recs)
{
    std::string s;
    for (const Rec &r : recs)
        s.append(reinterpret_cast<const char *>(r.b.data()), r.b.size());
    return s;
}

class GeoFileTest : public ::testing::Test {
protected:
    // Resets the global drawing and parameters so no state carries over between tests. The folder
    // name carries the process id so that runs in separate processes do not collide. remove_all
    // clears anything left by an earlier run with the same id.
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        dir = fs::temp_directory_path() / ("geo_file_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Empties the drawing before removing the folder, so no object outlives the test.
    void TearDown() override
    {
        Drawing() = DrawingState{};
        fs::remove_all(dir);
    }

    std::string Path(const std::string &name) const { return (dir / name).string(); }
    // The ofstream is a temporary, so it is flushed and closed at the end of its statement, before
    // the path is returned.
    std::string Put(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // Reads the whole file as raw bytes; a missing file gives an empty string.
    static std::string Slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Unlike the edit tests, leaves point names and all other fields at their defaults.
    static TGeoObj *Make(std::initializer_list<std::pair<double, double>> xy)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (auto [x, y] : xy) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        return o;
    }

    fs::path dir;
};

// The extent ZoomToAll takes, point by point over every object.
PointExtent WalkedExtent()
{
    // Builds the extent independently, object by object, so it can be compared with the extent
    // ReadGeoFiles fills in while reading.
    PointExtent e;
    for (const auto &o : Drawing().ObjList)
        e.Add(*o);
    return e;
}

// Compares all five fields exactly, the any flag included, so an empty extent matches only another
// empty one.
void ExpectSameExtent(const PointExtent &a, const PointExtent &b)
{
    EXPECT_EQ(a.any, b.any);
    EXPECT_EQ(a.xMin, b.xMin);
    EXPECT_EQ(a.xMax, b.xMax);
    EXPECT_EQ(a.yMin, b.yMin);
    EXPECT_EQ(a.yMax, b.yMax);
}

// A version-4 header with the fields of the object.
Rec V4Header(double count)
{
    // Offsets as the tests read them back: 0 and 8 Alfan and Alfak, 16 Fb, 24 Perimetr, 48 and 56
    // Fx and Fy, 64 the point count as a double, 72 the version (4.0 here, 3.0 in the version-3
    // test), 88 Fh as a float, 92 Stativ as a float, and bytes 96 to 98 for state, closed flag and
    // kind.
    Rec h(112);
    h.f64(0, 12.5).f64(8, 200.25).f64(16, -0.0125).f64(24, 345.67).f64(48, 0.03).f64(56, -0.04);
    h.f64(64, count).f64(72, 4.0).f32(88, 0.015f).f32(92, 7.0f);
    h.u8(96, 3).u8(97, 1).u8(98, okHod);
    return h;
}

// X and Y sit at 64 and 72, Ugol at 0 and Otmetka as a float at 92. Byte 96 is the selection,
// which reading clears; byte 97 is the mark, which is kept; the counted name starts at 98.
Rec V4Point(double x, double y, const std::string &name)
{
    Rec p(112);
    p.f64(0, 90.5).f64(16, 45.0).f64(24, 100.0).f64(64, x).f64(72, y).f32(92, 150.25f);
    p.u8(96, 1).u8(97, 1).name(98, name);
    return p;
}

TEST(OldFormats, SixByteRealsAndDmsAngles)
{
    struct Case {
        double value;
        std::array<uint8_t, 6> bytes;
    } cases[] = {
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {3.0, {0x82, 0, 0, 0, 0, 0x40}},
        {0.0, {0, 0, 0, 0, 0, 0}},
        {-2.5, {0x82, 0, 0, 0, 0, 0xA0}},
    };
    for (const Case &c : cases) {
        uint8_t out[6];
        DoubleToReal48(c.value, out);
        EXPECT_EQ(0, std::memcmp(out, c.bytes.data(), 6)) << c.value;
        EXPECT_EQ(Real48ToDouble(c.bytes.data()), c.value);
    }
    // A 6-byte real carries 39 fraction bits: coordinates survive to far below a millimetre.
    for (double v : {6012345.678, 7512345.6789, -0.001, 1e-30, 1e37}) {
        uint8_t b[6];
        DoubleToReal48(v, b);
        // 39 fraction bits give a relative step near 1.8e-12, so the 4e-12 bound holds. For
        // 6012345.678 it allows about 2.4e-5 of error.
        EXPECT_NEAR(Real48ToDouble(b), v, std::fabs(v) * 4e-12) << v;
    }
    // The exponent byte 0 means 0 whatever the other bytes hold.
    const uint8_t zero[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Real48ToDouble(zero), 0.0);
    uint8_t b[6];
    // 1e37 still fits within the largest exponent byte, but 1e300 does not; both it and NaN must
    // throw rather than write garbage.
    EXPECT_THROW(DoubleToReal48(std::numeric_limits<double>::quiet_NaN(), b), plat::GeoError);
    EXPECT_THROW(DoubleToReal48(1e300, b), plat::GeoError);

    // Minutes add with their sign: 10 degrees and -30 minutes give 10 - 0.5 = 9.5. 123°45'36"
    // gives 123 + 0.75 + 0.01 = 123.76; the two trailing bytes do not change the result.
    TDmsAngle a{10, -30, 0, {0, 0}};
    EXPECT_DOUBLE_EQ(DmsToDegrees(a), 9.5);
    a = {123, 45, 36, {0xAA, 0x55}};
    EXPECT_DOUBLE_EQ(DmsToDegrees(a), 123.76);
}

TEST_F(GeoFileTest, Version4FileReadsFieldByFieldAndWritesBackByteForByte)
{
    // Names are stored in the file as Windows-1251 bytes; Nomer.utf8() converts them back, as the
    // check on the second point shows.
    const std::string file = Join({V4Header(2), V4Point(6000100.5, 7400200.25, "12"),
                                   V4Point(6000000, 7400000, plat::Utf8ToCp1251("Пункт"))});
    ReadGeoFiles({Put("a.geo", file)});

    DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 1u);
    const TGeoObj &o = *d.ObjList[0];
    EXPECT_EQ(o.Number, 0);
    EXPECT_EQ(o.State, stPassive); // byte 96 cleared on reading
    EXPECT_TRUE(o.Closed);
    EXPECT_EQ(o.Kind, okHod);
    EXPECT_EQ(o.Alfan, 12.5);
    EXPECT_EQ(o.Alfak, 200.25);
    EXPECT_EQ(o.Fb, -0.0125);
    EXPECT_EQ(o.Perimetr, 345.67);
    EXPECT_EQ(o.Fx, 0.03);
    EXPECT_EQ(o.Fy, -0.04);
    EXPECT_EQ(o.Fh, double(0.015f));
    EXPECT_EQ(o.Stativ, 7);
    ASSERT_EQ(o.Count(), 2);
    EXPECT_EQ(o.Point(0)->X, 6000100.5);
    EXPECT_EQ(o.Point(0)->Y, 7400200.25);
    EXPECT_EQ(o.Point(0)->Ugol, 90.5);
    EXPECT_EQ(o.Point(0)->Otmetka, 150.25f);
    EXPECT_EQ(o.Point(0)->Selected, 0);
    EXPECT_EQ(o.Point(0)->Mark, 1);
    EXPECT_EQ(o.Point(0)->Nomer.utf8(), "12");
    EXPECT_EQ(o.Point(1)->Nomer.utf8(), "Пункт");

    // Written back, the file is the same but for the cleared selection bytes.
    d.ObjList[0]->State = 3;
    for (auto &p : d.ObjList[0]->DimGeo)
        p->Selected = 1;
    // The writer must set each field back at its original offset, so the file compares equal byte
    // for byte with the one read.
    WriteGeoFile(Path("b.geo"));
    EXPECT_EQ(Slurp(Path("b.geo")), file);
}

TEST_F(GeoFileTest, NameLengthBeyondTwelveReadsAsTwelveFromEveryRecord)
{
    // Records are read straight into their place: each one's name length is
    // still cut to the 12 bytes a name holds, and its selection cleared,
    // over objects larger than one read of the file.
    std::string file;
    for (int k = 0; k < 3; ++k) {
        file += Join({V4Header(5000)});
        for (int i = 0; i < 5000; ++i)
            file += Join({V4Point(6000000 + i, 7400000 + k, "ABCDEFGHIJKLM").u8(98, uint8_t(13 + i % 240))});
    }
    ReadGeoFiles({Put("long.geo", file)});
    ASSERT_EQ(Drawing().ObjList.size(), 3u);
    for (const auto &o : Drawing().ObjList) {
        ASSERT_EQ(o->Count(), 5000);
        // A step of 997 samples rows 0, 997, 1994, 2991, 3988 and 4985 in each object.
        for (int i = 0; i < 5000; i += 997) {
            EXPECT_EQ(o->Point(i)->Nomer.Len, 12);
            EXPECT_EQ(o->Point(i)->Nomer.utf8(), "ABCDEFGHIJKL");
            EXPECT_EQ(o->Point(i)->Selected, 0);
            EXPECT_EQ(o->Point(i)->X, 6000000 + i);
        }
    }
}

TEST_F(GeoFileTest, Version3HeaderTakesClosedKindAndStateFromTheAngleFields)
{
    // In version 3 the reals at 24, 32 and 40 give Closed, Kind and State; 16 and byte 98, where
    // version 4 keeps Fb and the kind, are ignored, so Fb reads as 0.
    Rec h(112);
    h.f64(0, 30.0).f64(8, 40.0).f64(24, 1.0).f64(32, 2.0).f64(40, 3.0).f64(64, 1).f64(72, 3.0);
    h.f64(16, 99.0).u8(98, 7); // version-4 places are not read in version 3
    ReadGeoFiles({Put("v3.geo", Join({h, V4Point(1, 2, "1")}))});
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    const TGeoObj &o = *Drawing().ObjList[0];
    EXPECT_EQ(o.Alfan, 30.0);
    EXPECT_EQ(o.Alfak, 40.0);
    EXPECT_TRUE(o.Closed);
    EXPECT_EQ(o.Kind, okHod);
    EXPECT_EQ(o.State, 3);
    EXPECT_EQ(o.Fb, 0.0);
    EXPECT_EQ(o.Point(0)->Y, 2.0);
}

TEST_F(GeoFileTest, LegacyFileConvertsDmsAnglesAndSixByteReals)
{
    // The legacy header holds Alfan as a 32-bit integer at 0 and six-byte reals after it; the real
    // at 54 is the point count, 2, matching p1 and p2.
    Rec h(96);
    h.i32(0, 100).r48(24, 1.0).r48(30, 4.0).r48(36, 3.0).r48(54, 2.0).r48(60, 3.0);
    // Bytes 24..29 of a closed header are exactly 81 00 00 00 00 00.
    const std::vector<uint8_t> one{0x81, 0, 0, 0, 0, 0};
    // Confirms that r48 put the encoding of 1.0 where the reader looks for the closed flag.
    ASSERT_TRUE(std::equal(one.begin(), one.end(), h.b.begin() + 24));
    Rec p1(96);
    // Each angle takes 8 bytes: 32-bit degrees, then minute and second bytes. The minute byte is
    // stored as uint8_t(-30) and must be read as signed to give 9.5.
    p1.i32(0, 10).u8(4, uint8_t(-30)).i32(8, 20).u8(12, 30).i32(16, 359).u8(20, 59).u8(21, 59);
    // Six-byte reals from 24 in steps of 6: Line, DX, DY, IsprDX, IsprDY, then X and Y at 54 and
    // 60.
    p1.r48(24, 123.45).r48(30, 1.5).r48(36, -2.5).r48(42, 1.25).r48(48, -2.75);
    p1.r48(54, 6000000.5).r48(60, 7400000.25).r48(66, 55.5).u8(72, 1).u8(73, 1);
    p1.name(80, "A7");
    Rec p2(96);
    p2.r48(54, 10).r48(60, 20);
    // 200 is far above 12, so the reader must cut it rather than read past the name's 12 bytes.
    p2.u8(80, 200); // a length byte above 12 is cut to 12
    std::memcpy(&p2.b[81], "ABCDEFGHIJKL", 12);

    ReadGeoFiles({Put("old.geo", Join({h, p1, p2}))});
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    const TGeoObj &o = *Drawing().ObjList[0];
    EXPECT_EQ(o.Alfan, 100.0);
    EXPECT_TRUE(o.Closed);
    EXPECT_EQ(o.Kind, okZas);
    EXPECT_EQ(o.State, stPassive); // the legacy form never takes the state, even as version 3
    ASSERT_EQ(o.Count(), 2);
    const TGeoPoint &a = *o.Point(0);
    EXPECT_DOUBLE_EQ(a.Ugol, 9.5);
    EXPECT_DOUBLE_EQ(a.IsprUgol, 20.5);
    EXPECT_DOUBLE_EQ(a.DirUgol, 359.0 + 59.0 / 60 + 59.0 / 3600);
    // 123.45 has no exact six-byte form, so it is compared with a tolerance; 1.5, -2.5, 1.25 and
    // the coordinates encode exactly.
    EXPECT_NEAR(a.Line, 123.45, 1e-9);
    EXPECT_EQ(a.DX, 1.5);
    EXPECT_EQ(a.DY, -2.5);
    EXPECT_EQ(a.IsprDX, 1.25);
    EXPECT_EQ(a.IsprDY, -2.75);
    EXPECT_EQ(a.X, 6000000.5);
    EXPECT_EQ(a.Y, 7400000.25);
    EXPECT_EQ(a.Otmetka, 0.0f); // elevation, flags and the rest are not read
    EXPECT_EQ(a.Selected, 0);
    EXPECT_EQ(a.Mark, 0);
    EXPECT_EQ(a.Nomer.utf8(), "A7");
    EXPECT_EQ(o.Point(1)->Nomer.utf8(), "ABCDEFGHIJKL");
}

TEST_F(GeoFileTest, DrawingRoundTripsWithEveryKind)
{
    DrawingState &d = Drawing();
    const uint8_t kinds[] = {okPlain, okPoligon, okHod, okIns, okZas, okVis, okOgz,
                             okKoor, okCircle, okRuler, okHidden, okNoMarks, okShown};
    int i = 0;
    for (uint8_t kind : kinds) {
        TGeoObj *o = Make({{1000.0 + i, 2000.0 - i}, {1100.5, 2100.25}, {1200.125, 2000.0}});
        o->Kind = kind;
        o->Closed = i % 2 == 1;
        o->State = uint8_t(i % 4);
        o->Alfan = 10.0 + i;
        o->Alfak = 20.0 + i;
        o->Fb = 0.001 * i;
        o->Fx = -0.01 * i;
        o->Fy = 0.02 * i;
        o->Fh = 0.5 * i;
        o->Perimetr = 300.0 + i;
        o->Stativ = i;
        o->Point(1)->Nomer.setUtf8("Т" + std::to_string(i));
        o->Point(2)->DirUgol = 123.456;
        ++i;
    }
    // An object without points writes no header, so it does not come back.
    Make({}); // not written
    TGeoObj *gap = Make({{1, 1}, {2, 2}});
    gap->DimGeo.insert(gap->DimGeo.begin() + 1, nullptr); // an empty row: neither written nor counted
    const std::string file = Path("all.geo");
    WriteGeoFile(file);
    // 13 objects of one header and three points make 52 records, and the gap object adds a header
    // and two points: 55 records of 112 bytes.
    EXPECT_EQ(fs::file_size(file), size_t(112) * (13 * 4 + 3));

    DrawingState written = std::move(d);
    d = DrawingState{};
    // Read objects are numbered from the counter, negated: with 5 the first object gets -5, the
    // next -6.
    d.ObjCounter = 5;
    ReadGeoFiles({file});
    // The 13 objects and the gap object come back; the pointless object does not.
    ASSERT_EQ(d.ObjList.size(), 14u);
    for (size_t k = 0; k < 13; ++k) {
        const TGeoObj &a = *written.ObjList[k];
        const TGeoObj &b = *d.ObjList[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(b.Number, -5 - int(k));
        EXPECT_EQ(b.State, stPassive);
        EXPECT_EQ(b.Kind, a.Kind);
        EXPECT_EQ(b.Closed, a.Closed);
        EXPECT_EQ(b.Alfan, a.Alfan);
        EXPECT_EQ(b.Alfak, a.Alfak);
        EXPECT_EQ(b.Fb, a.Fb);
        EXPECT_EQ(b.Fx, a.Fx);
        EXPECT_EQ(b.Fy, a.Fy);
        EXPECT_EQ(b.Fh, a.Fh);
        EXPECT_EQ(b.Perimetr, a.Perimetr);
        EXPECT_EQ(b.Stativ, a.Stativ);
        ASSERT_EQ(b.Count(), 3);
        // Compares whole point structures, so every stored byte, and not only the named fields,
        // must survive the round trip.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(0, std::memcmp(a.Point(r), b.Point(r), sizeof(TGeoPoint)));
    }
    EXPECT_EQ(d.ObjList[13]->Count(), 2);
    EXPECT_EQ(d.ObjList[13]->Point(1)->X, 2.0);
}

TEST_F(GeoFileTest, RecordsAcrossReadBuffersComeBackWhole)
{
    // About 5 MB: records straddle the reader's blocks and spans, an object
    // runs over many spans and a span over several objects. Some records
    // carry a selection and a name length beyond twelve, which the reader
    // clears and cuts.
    DrawingState &d = Drawing();
    // 45006 points and 6 headers make 45012 records, about 5 MB at 112 bytes each.
    const int sizes[] = {15000, 1, 3, 15000, 2, 15000};
    for (size_t k = 0; k < std::size(sizes); ++k) {
        TGeoObj *o = Make({});
        for (int i = 0; i < sizes[k]; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = double(k) * 1e6 + i;
            p->Y = -i * 0.5;
            p->Otmetka = float(i % 97);
            p->Nomer.setBytes(std::to_string(i));
            p->Mark = uint8_t(i % 3);
        }
    }
    // The first write goes through the global drawing. The state is then moved away and rewritten
    // through the overload taking an explicit drawing, so the file carries selections and an
    // oversized name length. The copies in `written` are then reset to what the reader should
    // produce.
    WriteGeoFile(Path("big.geo"));
    DrawingState written = std::move(d);
    for (const auto &o : written.ObjList)
        for (int i = 0; i < o->Count(); i += 7)
            o->Point(i)->Selected = 1;
    written.ObjList[3]->Point(4)->Nomer.Len = 200;
    WriteGeoFile(written, Path("big.geo"));
    for (const auto &o : written.ObjList)
        for (int i = 0; i < o->Count(); ++i)
            o->Point(i)->Selected = 0;
    written.ObjList[3]->Point(4)->Nomer.Len = 12;

    d = DrawingState{};
    // An object already in the drawing: read objects are appended after it, so they start at index
    // 1, and the digest and extent must still cover it.
    Make({{1, 2}});
    PointExtent extent;
    // Returns the digest of the whole drawing and fills the extent while reading.
    const uint64_t digest = ReadGeoFiles({Path("big.geo")}, &extent);
    ASSERT_EQ(d.ObjList.size(), 1 + std::size(sizes));
    for (size_t k = 0; k < std::size(sizes); ++k) {
        const TGeoObj &o = *d.ObjList[k + 1];
        ASSERT_EQ(o.Count(), sizes[k]);
        for (int i = 0; i < sizes[k]; ++i)
            ASSERT_EQ(0, std::memcmp(o.Point(i), written.ObjList[k]->Point(i), sizeof(TGeoPoint))) << k << " " << i;
    }
    EXPECT_EQ(digest, GeoContentDigest(d));
    ExpectSameExtent(extent, WalkedExtent());
}

TEST_F(GeoFileTest, TwoFilesAreReadInOrderAndEmptyHeadersMakeNoObject)
{
    // A header with a count of 0 comes first in a.geo.
    const std::string a = Put("a.geo", Join({V4Header(0), V4Header(1), V4Point(1, 1, "a")}));
    const std::string b = Put("b.geo", Join({V4Header(1), V4Point(2, 2, "b")}));
    // Files are read in the order listed, b before a, and their objects are appended in that
    // order.
    ReadGeoFiles({b, a});
    DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 2u);
    EXPECT_EQ(d.ObjList[0]->Point(0)->Nomer.utf8(), "b");
    EXPECT_EQ(d.ObjList[1]->Point(0)->Nomer.utf8(), "a");
    // The empty header was constructed and destroyed: it took a number.
    EXPECT_EQ(d.ObjList[0]->Number, 0);
    EXPECT_EQ(d.ObjList[1]->Number, -2);
}

TEST_F(GeoFileTest, BadObjectsAreRefusedKeepingWhatCameBefore)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rec good = V4Header(1);
    const Rec pt = V4Point(5, 5, "ok");
    Rec nanPoint = V4Point(1, 1, "x");
    // Despite its name, this record carries +infinity in X.
    nanPoint.f64(64, std::numeric_limits<double>::infinity());
    Rec nanHeader = V4Header(1);
    nanHeader.f64(0, nan);
    // 50 bytes, less than one 112-byte record.
    const std::string fragment(50, '\x01');
    struct Case {
        const char *what;
        std::string tail;
        const char *message;
    } cases[] = {
        {"NaN count", Join({V4Header(nan), pt}), "недопустимое число точек объекта"},
        {"negative count", Join({V4Header(-1), pt}), "недопустимое число точек объекта (-1)"},
        {"count beyond the file", Join({V4Header(1e15), pt}), "обрывается внутри объекта"},
        {"file ends inside an object", Join({V4Header(3), pt, pt}), "в файле осталось: 2"},
        {"file ends inside a record", Join({V4Header(1)}) + fragment, "обрывается внутри объекта"},
        {"trailing fragment", fragment, "обрывается внутри объекта"},
        {"infinite coordinate", Join({V4Header(1), nanPoint}), "недопустимые числа"},
        {"NaN angle in the header", Join({nanHeader, pt}), "недопустимые числа"},
    };
    // Each case writes a good object followed by the damaged tail. The reader must still read
    // next.geo after the error, and keep the good object that came before the damage.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        const std::string file = Put("bad.geo", Join({good, pt}) + c.tail);
        const std::string next = Put("next.geo", Join({good, pt}));
        try {
            ReadGeoFiles({file, next});
            ADD_FAILURE() << "no error";
        } catch (const plat::GeoError &e) {
            const std::string msg = e.what();
            // The message names the file that failed as well as the problem.
            EXPECT_NE(msg.find(file), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        }
        // The object before the bad one and the next file are read; nothing half-read stays.
        ASSERT_EQ(Drawing().ObjList.size(), 2u);
        for (const auto &o : Drawing().ObjList) {
            ASSERT_EQ(o->Count(), 1);
            EXPECT_EQ(o->Point(0)->Nomer.utf8(), "ok");
        }
    }
}

TEST_F(GeoFileTest, AnObjectWithBadNumbersIsPassedOverAndTheRestOfTheFileRead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The object's records, the bad one among them at `bad` (-1: none, -2: the header's angle).
    auto object = [&](const std::string &name, int points, int bad, double value) {
        Rec h = V4Header(points);
        if (bad == -2)
            h.f64(0, value);
        std::string s = Join({h});
        for (int i = 0; i < points; ++i) {
            Rec p = V4Point(i, i, name);
            if (i == bad)
                p.f64(64, value);
            s += Join({p});
        }
        return s;
    };
    struct Case {
        const char *what;
        std::string file;
        std::vector<std::string> kept; // the names of the objects read
        int points;
        const char *message;
    } cases[] = {
        {"NaN in the second object's point", object("1", 2, -1, 0) + object("2", 3, 1, nan) + object("3", 2, -1, 0),
         {"1", "3"}, 4, ": объект 2 содержит недопустимые числа и не прочитан"},
        {"infinite angle in the second header", object("1", 1, -1, 0) + object("2", 2, -2, inf) + object("3", 1, -1, 0),
         {"1", "3"}, 2, ": объект 2 содержит недопустимые числа и не прочитан"},
        // 6000 records are more than the reader holds at once: the bad
        // object is passed over across its reads of the file.
        {"the first record of a long object",
         object("1", 1, -1, 0) + object("2", 6000, 0, -inf) + object("3", 6000, -1, 0) + object("4", 1, -1, 0),
         {"1", "3", "4"}, 6002, ": объект 2 содержит"},
        {"the last record of a long object", object("1", 1, -1, 0) + object("2", 6000, 5999, nan) + object("3", 1, -1, 0),
         {"1", "3"}, 2, ": объект 2 содержит"},
        // Over 4 MB, objects over several spans: the objects refused are
        // named in the order of the file.
        {"a large file",
         object("1", 20000, -1, 0) + object("2", 20000, 19999, nan) + object("e", 0, -1, 0) + object("4", 2, -2, nan) +
             object("5", 3, 1, inf) + object("6", 20000, -1, 0) + object("7", 1, 0, nan),
         {"1", "6"}, 40000, ": объекты 2, 4, 5 и 7 содержат недопустимые числа и не прочитаны"},
        // An empty header counts as an object of the file.
        {"several bad objects", object("1", 1, 0, nan) + object("e", 0, -1, 0) + object("3", 1, -1, 0) +
                                    object("4", 2, 1, inf) + object("5", 1, -1, 0) + object("6", 1, 0, nan),
         {"3", "5"}, 2, ": объекты 1, 4 и 6 содержат недопустимые числа и не прочитаны"},
    };
    // Unlike the refused files above, a whole object with bad numbers is skipped and reading goes
    // on after it; the error is raised only once the file is done.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        const std::string file = Put("bad.geo", c.file);
        PointExtent extent;
        try {
            ReadGeoFiles({file}, &extent);
            ADD_FAILURE() << "no error";
        } catch (const plat::GeoError &e) {
            // The message begins with the file path in quotes, followed by the case's text listing
            // the refused objects by their place in the file.
            EXPECT_NE(std::string(e.what()).find("Файл \"" + file + "\"" + c.message), std::string::npos) << e.what();
        }
        std::vector<std::string> kept;
        int points = 0;
        for (const auto &o : Drawing().ObjList) {
            points += o->Count();
            // Each object is identified by the name of its first point. The name of its last point
            // must match, so no records of a neighbouring object got mixed into it.
            kept.push_back(o->Point(0)->Nomer.utf8());
            EXPECT_EQ(o->Point(o->Count() - 1)->Nomer.utf8(), kept.back());
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(points, c.points);
        // The refused objects' points do not count in the extent for the view.
        ExpectSameExtent(extent, WalkedExtent());
        // Nor their records in the digest taken while reading.
        DrawingState fromMemory;
        uint64_t digest = 0;
        // Parses the same bytes from memory under a given file name; the one message returned is
        // the list of refused objects.
        EXPECT_EQ(ReadGeoData(fromMemory, c.file, "bad.geo", &digest).size(), 1u);
        EXPECT_EQ(digest, GeoContentDigest(fromMemory));
        // Both read paths must produce the same objects, so their digests agree.
        EXPECT_EQ(digest, GeoContentDigest(Drawing()));
    }

    // Many bad objects: the first ten are named, the rest counted.
    std::string many;
    // 25 refused objects followed by a good one: the message numbers the first ten and counts the
    // other fifteen.
    for (int k = 0; k < 25; ++k)
        many += object("x", 1, 0, nan);
    try {
        ReadGeoFiles({Put("many.geo", many + object("ok", 1, -1, 0))});
        ADD_FAILURE() << "no error";
    } catch (const plat::GeoError &e) {
        EXPECT_NE(std::string(e.what()).find(": объекты 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 и ещё 15 содержат"), std::string::npos)
            << e.what();
    }
}

TEST_F(GeoFileTest, LongestNameIsWrittenAndReadBack)
{
    // 125 two-byte letters, "_" and ".GEO": 255 bytes, the longest name a
    // file system takes.
    std::string name;
    // Each "ъ" is two bytes in UTF-8: 125 of them make 250 bytes, and "_.GEO" brings the name to
    // 255.
    for (int i = 0; i < 125; ++i)
        name += "ъ";
    name += "_.GEO";
    ASSERT_EQ(name.size(), 255u);
    Make({{1, 2}, {3, 4}})->Point(1)->Nomer.setUtf8("П1");
    WriteGeoFile(Path(name));
    Drawing() = DrawingState{};
    ReadGeoFiles({Path(name)});
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    ASSERT_EQ(Drawing().ObjList[0]->Count(), 2);
    EXPECT_EQ(Drawing().ObjList[0]->Point(1)->Y, 4);
    EXPECT_EQ(Drawing().ObjList[0]->Point(1)->Nomer.utf8(), "П1");
    // The write succeeds at the 255-byte limit, and only the target file remains in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1) << "no temporary file left";
}

TEST_F(GeoFileTest, ContentDigestSeesEveryByteButTheSelection)
{
    DrawingState &d = Drawing();
    // An empty drawing has digest 0.
    EXPECT_EQ(GeoContentDigest(d), 0u);
    TGeoObj *a = nullptr, *b = nullptr, *ruler = nullptr;
    auto build = [&] {
        d = DrawingState{};
        a = Make({{6000000.5, 7400000.25}, {6000100, 7400100}, {6000200, 7400000}});
        b = Make({{1, 2}, {3, 4}});
        // The line the ruler tool is drawing.
        ruler = Make({{10, 10}, {20, 20}});
        // Kind, tool mode and active object together mark the line the ruler is drawing, which the
        // digest skips.
        ruler->Kind = okRuler;
        d.ToolMode = tmRuler;
        d.ActiveObj = ruler;
        for (TGeoObj *o : {a, b})
            for (int i = 0; i < o->Count(); ++i) {
                std::string name = "N";
                name += std::to_string(i);
                o->Point(i)->Nomer.setBytes(name);
                o->Point(i)->Otmetka = 100.5f + float(i);
            }
    };
    build();
    const uint64_t base = GeoContentDigest(d);
    EXPECT_NE(base, 0u);

    // Every byte of every record, the two tail words included; the
    // selection bytes (96 and 97) alone do not count.
    for (TGeoObj *o : {a, b})
        for (int i = 0; i < o->Count(); ++i)
            for (size_t k = 0; k < sizeof(TGeoPoint); ++k) {
                auto *bytes = reinterpret_cast<uint8_t *>(o->Point(i));
                for (uint8_t bit : {uint8_t(0x01), uint8_t(0x80)}) {
                    bytes[k] ^= bit;
                    // Bytes 96 and 97 hold the selection and the mark, which are left out of the
                    // digest.
                    if (k == 96 || k == 97)
                        EXPECT_EQ(GeoContentDigest(d), base) << i << " " << k;
                    else
                        EXPECT_NE(GeoContentDigest(d), base) << i << " " << k;
                    bytes[k] ^= bit;
                }
            }
    // All flipped bits are back, so the drawing is exactly the base one again.
    ASSERT_EQ(GeoContentDigest(d), base);

    // The header's fields, the order of the records and their count.
    const std::vector<std::pair<const char *, std::function<void(TGeoObj &)>>> changes = {
        {"Alfan", [](TGeoObj &o) { o.Alfan = 1; }},
        {"Alfak", [](TGeoObj &o) { o.Alfak = 1; }},
        {"Fb", [](TGeoObj &o) { o.Fb = 1; }},
        {"Perimetr", [](TGeoObj &o) { o.Perimetr = 1; }},
        {"Fx", [](TGeoObj &o) { o.Fx = 1; }},
        {"Fy", [](TGeoObj &o) { o.Fy = 1; }},
        {"Fh", [](TGeoObj &o) { o.Fh = 1; }},
        {"Stativ", [](TGeoObj &o) { o.Stativ = 1; }},
        {"Closed", [](TGeoObj &o) { o.Closed = true; }},
        {"Kind", [](TGeoObj &o) { o.Kind = okHod; }},
        {"two records swapped", [](TGeoObj &o) { std::swap(o.DimGeo[0], o.DimGeo[1]); }},
        {"a record moved to the next object",
         [&b](TGeoObj &o) {
             // Moves a's last record to the front of b. The total and the order of the records
             // stay the same, so only the digest's sense of where objects begin and end can see
             // the change.
             b->DimGeo.insert(b->DimGeo.begin(), std::move(o.DimGeo.back()));
             o.DimGeo.pop_back();
         }},
        {"a record added", [](TGeoObj &o) { o.AddPoint(); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        build();
        change(*a);
        EXPECT_NE(GeoContentDigest(d), base);
    }
    build();
    // Selection, empty rows and the ruler's line do not count.
    a->State = 1;
    // An empty row inserted among a's records must be passed over.
    a->DimGeo.insert(a->DimGeo.begin() + 1, nullptr);
    ruler->Point(0)->X = 99;
    ruler->AddPoint();
    EXPECT_EQ(GeoContentDigest(d), base);

    // An object of the ruler's kind that the ruler tool is not drawing (one
    // read from a file) counts like any other: its points moved or added.
    struct Case {
        const char *what;
        std::function<void()> state;
        bool counts;
    };
    // Only the first case, the ruler tool drawing its own ruler-kind object, leaves edits unseen.
    // Changing any one of the three conditions makes the object count again.
    const Case cases[] = {
        {"the ruler tool drawing it", [] {}, false},
        {"another tool on", [&] { d.ToolMode = tmSelect; }, true},
        {"nothing active", [&] { d.ActiveObj = nullptr; }, true},
        {"another object active", [&] { d.ActiveObj = a; }, true},
        {"the active object of another kind", [&] { ruler->Kind = okPlain; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[change, edit] :
             std::vector<std::pair<const char *, std::function<void()>>>{
                 {"a point moved", [&] { ruler->Point(1)->Y = 21; }},
                 {"a point added", [&] { ruler->AddPoint()->X = 30; }}}) {
            SCOPED_TRACE(change);
            build();
            c.state();
            // Taken after the case's state change, so only the edit itself is measured.
            const uint64_t before = GeoContentDigest(d);
            edit();
            EXPECT_EQ(GeoContentDigest(d) != before, c.counts);
        }
    }
}

TEST_F(GeoFileTest, ContentDigestSeesExchangedValuesRecordsAndObjects)
{
    DrawingState &d = Drawing();
    auto digestAfter = [&](const std::function<void()> &change) {
        change();
        return GeoContentDigest(d);
    };

    // Two angles typed into each other's columns: round values agree on
    // many bits.
    for (auto [ugol, dirUgol] : {std::pair{0.0, 2.0}, {10.0, 10.25}, {12.5, 12.75}}) {
        SCOPED_TRACE(ugol);
        d = DrawingState{};
        TGeoPoint *p = Make({{6000000, 7400000}})->Point(0);
        p->Ugol = ugol;
        p->DirUgol = dirUgol;
        const uint64_t typed = GeoContentDigest(d);
        // 0.0 and 2.0, or 12.5 and 12.75, differ in few bits, so the digest must depend on where
        // each value sits. Swapping back must restore the original digest.
        EXPECT_NE(digestAfter([&] { std::swap(p->Ugol, p->DirUgol); }), typed);
        EXPECT_EQ(digestAfter([&] { std::swap(p->Ugol, p->DirUgol); }), typed);
    }

    // Three objects of two records each; every real a multiple of 0.25,
    // each record's a turn of the same list.
    const double reals[] = {0, 2, 10, 10.25, 12.5, 12.75, 0.25, 90, 180, 270.5, 359.75};
    auto build = [&] {
        d = DrawingState{};
        int r = 0;
        for (int k = 0; k < 3; ++k) {
            TGeoObj *o = Make({});
            o->Alfan = 10.25 * k;
            // Each record gets the 11 reals rotated by its running index r, so all records hold
            // the same values in different orders, and exchanges of whole words still change the
            // contents.
            for (int i = 0; i < 2; ++i, ++r) {
                auto *bytes = reinterpret_cast<uint8_t *>(o->AddPoint());
                for (size_t f = 0; f < std::size(reals); ++f)
                    std::memcpy(bytes + 8 * f, &reals[(f + size_t(r)) % std::size(reals)], 8);
                TGeoPoint &p = *o->Point(i);
                p.DeltaH = 0.25f * float(r);
                p.Otmetka = 100.5f;
                p.Nomer.setBytes(std::to_string(r) + "ABCDEFGHIJK");
                p.Reserved = uint8_t(r);
                p.Mark = uint8_t(r % 2);
            }
        }
    };
    // Returns a pointer to the k-th 8-byte word of a record, so the swaps can move raw bytes
    // regardless of field boundaries.
    auto word = [&](int object, int record, size_t k) {
        return reinterpret_cast<uint64_t *>(d.ObjList[size_t(object)]->Point(record)) + k;
    };
    constexpr size_t kWords = sizeof(TGeoPoint) / 8;
    std::vector<std::pair<std::string, std::function<void()>>> swaps;
    // Every two words of one record (the reals, the two 4-byte reals, the
    // selection bytes with the name's first characters, the rest of the name).
    for (size_t i = 0; i < kWords; ++i)
        for (size_t j = i + 1; j < kWords; ++j)
            swaps.emplace_back("words " + std::to_string(i) + " and " + std::to_string(j) + " of a record",
                               [&, i, j] { std::swap(*word(0, 1, i), *word(0, 1, j)); });
    // Both are 4-byte reals, so this exchange stays inside one word.
    swaps.emplace_back("DeltaH and Otmetka", [&] {
        TGeoPoint &p = *d.ObjList[0]->Point(1);
        std::swap(p.DeltaH, p.Otmetka);
    });
    // Each word of two records of one object and of two objects.
    for (size_t k = 0; k < kWords; ++k) {
        swaps.emplace_back("word " + std::to_string(k) + " of two records",
                           [&, k] { std::swap(*word(1, 0, k), *word(1, 1, k)); });
        swaps.emplace_back("word " + std::to_string(k) + " of records of two objects",
                           [&, k] { std::swap(*word(0, 0, k), *word(2, 1, k)); });
    }
    // The records of an object swapped as a whole.
    swaps.emplace_back("two records", [&] { std::swap(d.ObjList[1]->DimGeo[0], d.ObjList[1]->DimGeo[1]); });
    swaps.emplace_back("records of two objects", [&] { std::swap(d.ObjList[0]->DimGeo[1], d.ObjList[2]->DimGeo[0]); });
    swaps.emplace_back("two objects", [&] { std::swap(d.ObjList[0], d.ObjList[1]); });
    swaps.emplace_back("an object moved to the end",
                       [&] { std::rotate(d.ObjList.begin(), d.ObjList.begin() + 1, d.ObjList.end()); });
    // Moves object 0's second record to the end of object 1; the records keep their overall order.
    swaps.emplace_back("a record moved to the next object", [&] {
        d.ObjList[1]->DimGeo.push_back(std::move(d.ObjList[0]->DimGeo[1]));
        d.ObjList[0]->DimGeo.pop_back();
    });

    build();
    const uint64_t base = GeoContentDigest(d);
    std::map<uint64_t, std::string> seen = {{base, "nothing"}};
    for (const auto &[what, change] : swaps) {
        SCOPED_TRACE(what);
        build();
        const uint64_t digest = digestAfter(change);
        EXPECT_NE(digest, base);
        const auto [at, added] = seen.emplace(digest, what);
        // The map also rejects two different swaps that give the same digest, not only a digest
        // equal to the base.
        EXPECT_TRUE(added) << "the same digest as " << at->second;
    }

    // Single bytes set to other values at random: any kept byte changes the
    // digest, the selection bytes (96 and 97) do not.
    build();
    // A fixed seed makes the 3000 trials the same on every run.
    std::mt19937_64 random(20261215);
    for (int trial = 0; trial < 3000; ++trial) {
        auto *bytes = reinterpret_cast<uint8_t *>(word(int(random() % 3), int(random() % 2), 0));
        const size_t k = random() % sizeof(TGeoPoint);
        const uint8_t was = bytes[k];
        // Adds 1 to 255 modulo 256, so the byte always takes a value other than the one it had.
        bytes[k] = uint8_t(was + 1 + random() % 255);
        if (k == 96 || k == 97)
            EXPECT_EQ(GeoContentDigest(d), base) << trial << " byte " << k;
        else
            EXPECT_NE(GeoContentDigest(d), base) << trial << " byte " << k;
        bytes[k] = was;
    }
    // The left-out bytes all changed at once, the headers' State too.
    for (const auto &o : d.ObjList) {
        // 1 + random() % 255 is never 0, so every header's State really changes.
        o->State = uint8_t(1 + random() % 255);
        for (const auto &p : o->DimGeo) {
            p->Selected = uint8_t(random());
            p->Mark = uint8_t(random());
        }
    }
    EXPECT_EQ(GeoContentDigest(d), base);
}

TEST_F(GeoFileTest, ReadAndWriteGiveTheDigestOfTheDrawing)
{
    // Objects already in the drawing, then files of every form: a version-4
    // file with long names, a ruler and an empty header; a version-3 file;
    // a legacy file.
    DrawingState &d = Drawing();
    // Mark 1 on an existing point has no effect on the digest, since the mark is left out.
    Make({{1, 1}, {2, 2}})->Point(0)->Mark = 1;
    // The first name's length byte is set to 200 and must be cut to 12. The second header has a
    // count of 0, and the third is a ruler-kind object that no tool is drawing.
    std::string v4 = Join({V4Header(2), V4Point(1, 2, "ABCDEFGHIJKL").u8(98, 200), V4Point(3, 4, "b"),
                           V4Header(0), V4Header(1).u8(98, okRuler), V4Point(5, 6, "r")});
    Rec v3(112);
    v3.f64(0, 30.0).f64(24, 1.0).f64(32, 2.0).f64(40, 3.0).f64(64, 1).f64(72, 3.0);
    Rec old(96), oldPoint(96);
    // The legacy header's count of 1.0 at 54 matches the single point record after it.
    old.r48(54, 1.0).r48(30, 2.0);
    oldPoint.i32(0, 10).r48(54, 6000000.5).name(80, "A7");
    const std::vector<std::string> files = {Put("a.geo", v4), Put("b.geo", Join({v3, V4Point(7, 8, "c")})),
                                            Put("c.geo", Join({old, oldPoint}))};
    // Each file is read alone into an empty drawing; the drawing kept aside, with the existing
    // object, is then put back.
    for (const auto &f : files) {
        DrawingState keep = std::move(d);
        d = DrawingState{};
        const uint64_t one = ReadGeoFiles({f});
        EXPECT_EQ(one, GeoContentDigest(d)) << f;
        d = std::move(keep);
    }
    d.ObjList[0]->Point(1)->Y = std::numeric_limits<double>::quiet_NaN(); // left out of the extent
    PointExtent extent;
    const uint64_t read = ReadGeoFiles(files, &extent);
    // One existing object, two from a.geo (the empty header makes none), and one each from b.geo
    // and c.geo.
    EXPECT_EQ(d.ObjList.size(), 5u);
    EXPECT_EQ(read, GeoContentDigest(d));
    ExpectSameExtent(extent, WalkedExtent());
    // The NaN is replaced before writing, since a NaN makes the write fail, as the failed-write
    // test shows.
    d.ObjList[0]->Point(1)->Y = 2;
    const uint64_t all = GeoContentDigest(d);

    // Written, the same digest; read back into an empty drawing, the same again.
    d.ObjList[1]->State = 1;
    // WriteGeoFile returns the digest of what it wrote.
    EXPECT_EQ(WriteGeoFile(Path("all.geo")), all);
    d = DrawingState{};
    EXPECT_EQ(ReadGeoFiles({Path("all.geo")}), all);
    uint64_t fromMemory = 0;
    DrawingState other;
    EXPECT_TRUE(ReadGeoData(other, Slurp(Path("all.geo")), "all.geo", &fromMemory).empty());
    EXPECT_EQ(fromMemory, all);

    // Reading nothing new keeps the drawing's digest; an empty drawing has none.
    EXPECT_EQ(ReadGeoFiles({Put("empty.geo", "")}), all);
    d = DrawingState{};
    EXPECT_EQ(ReadGeoFiles({Path("empty.geo")}), 0u);
}

TEST_F(GeoFileTest, InputOutputFailures)
{
    Make({{1, 1}});
    const std::string missing = Path("missing.geo");
    try {
        ReadGeoFiles({missing});
        FAIL();
    } catch (const plat::GeoError &e) {
        EXPECT_EQ(std::string(e.what()), plat::InOutErrorText(missing));
    }
    // A folder given as the file to read must also raise GeoError.
    EXPECT_THROW(ReadGeoFiles({dir.string()}), plat::GeoError);
    EXPECT_THROW(WriteGeoFile(Path("no/such/folder/x.geo")), plat::GeoError);
}

TEST_F(GeoFileTest, FailedWriteLeavesTheOldFileWhole)
{
    const std::string file = Put("keep.geo", "old contents");
    // Permissions 0640, so the test can check that replacing the file keeps them.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TGeoObj *o = Make({{1, 1}, {2, 2}});
    o->Point(1)->Y = std::numeric_limits<double>::quiet_NaN();
    // The NaN point makes the write fail, and the file on disk must still hold the old bytes.
    EXPECT_THROW(WriteGeoFile(file), plat::GeoError);
    EXPECT_EQ(Slurp(file), "old contents");

    o->Point(1)->Y = 3;
    WriteGeoFile(file);
    // One header and two points: 3 records.
    EXPECT_EQ(fs::file_size(file), 3u * 112);
    // The replaced file keeps its permissions, and no temporary file is left.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

    // A symbolic link is written through: the file it names is replaced.
    fs::create_symlink(file, Path("link.geo"));
    Make({{4, 4}});
    WriteGeoFile(Path("link.geo"));
    EXPECT_TRUE(fs::is_symlink(Path("link.geo")));
    // The target now has two objects, (1 + 2) + (1 + 1) = 5 records, while the link stays a link.
    EXPECT_EQ(fs::file_size(file), 5u * 112);
}

TEST_F(GeoFileTest, WriteIsOnDiskBeforeTheRenameAndTheRenameAfterIt)
{
    const std::string file = Put("sync.geo", "old contents");
    Make({{1, 1}, {2, 2}});
    g_fileCalls.clear();
    g_recordFileCalls = true;
    WriteGeoFile(file);
    g_recordFileCalls = false;
    // Exactly three calls: the temporary file is flushed, then renamed, then the folder is
    // flushed.
    ASSERT_EQ(g_fileCalls.size(), 3u);
    const std::string folder = fs::canonical(dir).string();
    // Strips "fsync " to get the temporary file's path.
    const std::string temp = g_fileCalls[0].substr(6);
    // rfind at position 0 tests for a prefix: the temporary file is in the same folder, named
    // after the target followed by a dot.
    EXPECT_EQ(g_fileCalls[0].rfind("fsync " + folder + "/sync.geo.", 0), 0u) << g_fileCalls[0];
    EXPECT_EQ(g_fileCalls[1], "rename " + temp) << "the flushed file is the one renamed";
    EXPECT_EQ(g_fileCalls[2], "fsync " + folder) << "the folder is flushed after the rename";
    EXPECT_EQ(fs::file_size(file), 3u * 112);
}

TEST_F(GeoFileTest, ReadOnlyTargetIsNotReplaced)
{
    // Even root, whom the permission bits do not stop, leaves such a file alone.
    const std::string file = Put("ro.geo", "old contents");
    // Permissions 0440: the owner cannot write, whether the file is named directly or through the
    // link.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(file, Path("link.geo"));
    Make({{1, 1}});
    for (const std::string &name : {file, Path("link.geo")}) {
        try {
            WriteGeoFile(name);
            ADD_FAILURE() << name;
        } catch (const plat::GeoError &e) {
            EXPECT_EQ(std::string(e.what()), plat::InOutErrorText(name));
        }
    }
    EXPECT_EQ(Slurp(file), "old contents");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read);
    // The file and the link are the only entries left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2) << "no temporary file left";
}

} // namespace
