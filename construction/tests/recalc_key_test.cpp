#include "construction/recalc_key.h"

#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include "platform/geo_error.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using namespace construction;
namespace fs = std::filesystem;

KeyRow Row(const char *n, const char *ox, const char *oy, const char *nx, const char *ny)
{
    return {n, ox, oy, nx, ny};
}

template <class F>
std::string Message(F &&f)
{
    try {
        f();
    } catch (const plat::GeoError &e) {
        return e.what();
    }
    return {};
}

class RecalcKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultParams();
        Params().ShowSeconds = true; // the recalculation window's angle form
        Params().ShowFractions = true;
        Drawing() = DrawingState{};
        keyObj = Drawing().NewDetached(true);
    }
    void TearDown() override
    {
        keyObj.reset();
        Drawing() = DrawingState{};
    }
    std::unique_ptr<TGeoObj> keyObj;
};

// The two points of a 45 degree turn: the old segment points north-east, the
// new one east, both 141.42 m long.
const std::vector<KeyRow> kTurn45 = {
    Row("1", "0", "0", "1000", "2000"),
    Row("2", "100", "100", "1000", "2141.421356"),
    Row("3", "", "", "", ""),
};

TEST_F(RecalcKey, ComputesAngleScaleAndReportOfATurn)
{
    const KeyComputation k = ComputeKey(kTurn45, false);
    EXPECT_NEAR(k.Key.Angle, 45.0, 1e-7);
    EXPECT_NEAR(k.Key.Scale, 1.0, 1e-8);
    EXPECT_EQ(k.AngleText, "045.00.00.00");
    EXPECT_EQ(k.ScaleText, "0.999999998") << "2141.421356 is a little short of 2000 + 100 * sqrt(2)";
    ASSERT_EQ(k.Report.size(), 1u);
    EXPECT_EQ(k.Report[0].Points, "1-2");
    EXPECT_EQ(k.Report[0].LineDiff, std::string(15, ' ') + "0.000");
    EXPECT_EQ(k.Report[0].Key, std::string(8, ' ') + "045.00.00.00");
    EXPECT_EQ(k.Report[0].AngleDiff, std::string(20, ' ')) << "the pair agrees with the mean";

    StoreKey(*keyObj, k.Key, kTurn45);
    double X = 100, Y = 0;
    ApplyKey(keyObj.get(), X, Y);
    EXPECT_NEAR(X, 1070.711, 1e-3);
    EXPECT_NEAR(Y, 2070.711, 1e-3);
}

TEST_F(RecalcKey, KeysWithoutAPairAreAngleZeroScaleOne)
{
    const std::vector<std::vector<KeyRow>> grids = {
        // The second row's "X старое" reads "0.000": the grid ends there.
        {Row("1", "0", "0", "1000", "2000"), Row("2", "0.000", "100", "1000", "2141.42"),
         Row("3", "100", "100", "1000", "2141.42")},
        // Every row excluded.
        {Row("1*", "0", "0", "1000", "2000"), Row("2*", "100", "100", "1000", "2141.42"), Row("3", "", "", "", "")},
        // An empty "X старое" ends the grid just as well.
        {Row("1", "0", "0", "1000", "2000"), Row("2", "", "100", "1000", "2141.42"),
         Row("3", "100", "100", "1000", "2141.42")},
    };
    for (const auto &grid : grids) {
        const KeyComputation k = ComputeKey(grid, false);
        EXPECT_EQ(k.Key.Angle, 0.0);
        EXPECT_EQ(k.Key.Scale, 1.0);
        EXPECT_TRUE(k.Report.empty());
        EXPECT_EQ(k.ScaleText, "1.000000000");
    }
}

TEST_F(RecalcKey, ExcludedRowsAndMeansOverPairs)
{
    // Three points turned by 90 degrees and doubled; a fourth, wrong one is excluded.
    const std::vector<KeyRow> grid = {
        Row("1", "0", "0", "0", "0"),
        Row("2*", "7", "3", "500", "-900"),
        Row("3", "10", "20", "-40", "20"),
        Row("4", "30", "-10", "20", "60"),
    };
    const KeyComputation k = ComputeKey(grid, false);
    ASSERT_EQ(k.Report.size(), 3u);
    EXPECT_EQ(k.Report[0].Points, "1-3");
    EXPECT_EQ(k.Report[1].Points, "1-4");
    EXPECT_EQ(k.Report[2].Points, "3-4");
    EXPECT_NEAR(k.Key.Angle, 90.0, 1e-9);
    EXPECT_NEAR(k.Key.Scale, 2.0, 1e-12);
    // new dX / old dX over the pairs: -40/10, 20/30, 60/20.
    EXPECT_NEAR(k.Key.RatioX, (-4.0 + 2.0 / 3 + 3.0) / 3, 1e-12);

    StoreKey(*keyObj, k.Key, grid);
    ASSERT_EQ(keyObj->Count(), 4) << "the excluded row is not stored";
    EXPECT_EQ(keyObj->Point(2)->DX, 10.0);
    EXPECT_EQ(keyObj->Point(2)->IsprDY, 20.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(keyObj->Point(i)->X == 0 && keyObj->Point(i)->Y == 0, i > 0);
    double X = 5, Y = 5; // turned by 90 degrees: (5, 5) -> (-5, 5), doubled
    ApplyKey(keyObj.get(), X, Y);
    EXPECT_NEAR(X, -10.0, 1e-9);
    EXPECT_NEAR(Y, 10.0, 1e-9);
}

TEST_F(RecalcKey, ReducedKeyCarriesPointsAsTheMeanOverItsKeyPoints)
{
    // Twenty key points of a survey in zone 7 that do not fit the key exactly
    // (each new position off by up to a few decimetres), with gaps in the key
    // object: the reduced key gives every point what the mean over the key
    // points gives, to well within a micrometre, kilometres away as well.
    std::vector<KeyRow> rows;
    for (int k = 0; k < 20; ++k) {
        const double x = 6200000.0 + 480.0 * k + 13.0 * (k % 3), y = 7500000.0 + 470.0 * ((k * 7) % 20) + 5.0;
        const double nx = 100.0 + 0.3 * std::sin(k), ny = 200.0 + 0.2 * std::cos(3.0 * k);
        rows.push_back({std::to_string(k + 1), std::to_string(x), std::to_string(y),
                        std::to_string(nx + (x - 6200000.0) * 0.866 - (y - 7500000.0) * 0.5),
                        std::to_string(ny + (x - 6200000.0) * 0.5 + (y - 7500000.0) * 0.866)});
    }
    StoreKey(*keyObj, KeyParams{29.9931, 1.00002, 0, 0}, rows);
    keyObj->DimGeo.insert(keyObj->DimGeo.begin() + 5, nullptr);
    keyObj->DimGeo.emplace_back();

    const double c = std::cos(29.9931 * DegToRad) * 1.00002, s = std::sin(29.9931 * DegToRad) * 1.00002;
    const KeyTransform key = ReduceKey(keyObj.get());
    for (const auto &[x, y] : {std::pair{6200000.0, 7500000.0}, std::pair{6210000.5, 7509999.25},
                               std::pair{6150000.0, 7400000.0}, std::pair{0.0, 0.0}}) {
        double meanX = 0, meanY = 0;
        int n = 0;
        for (int k = 1; k < keyObj->Count(); ++k)
            if (const TGeoPoint *p = keyObj->Point(k)) {
                meanX += p->IsprDX + (x - p->DX) * c - (y - p->DY) * s;
                meanY += p->IsprDY + (x - p->DX) * s + (y - p->DY) * c;
                ++n;
            }
        double X = x, Y = y;
        key.Apply(X, Y);
        EXPECT_NEAR(X, meanX / n, 1e-6) << x << " " << y;
        EXPECT_NEAR(Y, meanY / n, 1e-6) << x << " " << y;
        double X1 = x, Y1 = y;
        ApplyKey(keyObj.get(), X1, Y1);
        EXPECT_EQ(X1, X);
        EXPECT_EQ(Y1, Y);
    }

    // A result that is not finite is refused with the point left alone.
    StoreKey(*keyObj, KeyParams{0, 1e308, 0, 0}, rows);
    double X = 1e300, Y = 1e300;
    EXPECT_FALSE(Message([&] { ReduceKey(keyObj.get()).Apply(X, Y); }).empty());
    EXPECT_EQ(X, 1e300);
    EXPECT_EQ(Y, 1e300);
}

TEST_F(RecalcKey, ConvergenceTermTurnsByTheMeridiansBetweenThePoints)
{
    // Old points in zone 0, new ones in zone 7 100 km east of its axial
    // meridian: the new direction is corrected by
    // (100000 + 101000) * 0.00253 * 0.0005 * 1000 * 0.001 seconds = 0.254265"
    // and the old one by (0 + 1000) * ... = 0.001265"; the key turns by 0.253".
    const std::vector<KeyRow> grid = {
        Row("1", "0", "0", "0", "7600000"),
        Row("2", "1000", "1000", "1000", "7601000"),
        Row("3", "", "", "", ""),
    };
    EXPECT_NEAR(ComputeKey(grid, false).Key.Angle, 0.0, 1e-12);
    const KeyComputation k = ComputeKey(grid, true);
    EXPECT_EQ(k.OldEasting, 0.0);
    EXPECT_EQ(k.NewEasting, 7500000.0);
    EXPECT_NEAR(k.Key.Angle * 3600, 0.253, 1e-9);
}

TEST_F(RecalcKey, Failures)
{
    struct Case {
        std::vector<KeyRow> grid;
        std::string message;
    } const cases[] = {
        // Old dX is 0, though the new points show a pure shift.
        {{Row("1", "0", "0", "1000", "1000"), Row("2", "0", "100", "1000", "1100")}, kKeyBadCoordinates},
        // Old dY is 0.
        {{Row("1", "0", "0", "1000", "1000"), Row("2", "100", "0", "1100", "1000")}, kKeyBadCoordinates},
        // A cell of a row in use that holds no number.
        {{Row("1", "0", "0", "1000", "1000"), Row("2", "100", "1o0", "1100", "1000")},
         plat::ConvertErrorText("1o0")},
        {{Row("1", "0", "0", "1000", "1000"), Row("2", "100", "100", "", "1000")}, plat::ConvertErrorText("")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Message([&] { ComputeKey(c.grid, false); }), c.message);
}

TEST_F(RecalcKey, StoredScaleIsPositiveAndAKeyWithoutPointsIsRefused)
{
    for (double scale : {0.0, -2.5}) {
        StoreKey(*keyObj, KeyParams{10.0, scale, 0, 0}, kTurn45);
        EXPECT_EQ(keyObj->Point(0)->Y, 1.0);
        EXPECT_EQ(keyObj->Point(0)->X, 10.0);
    }

    // Every row excluded: only the first record is stored, and applying it
    // is refused with the point left as it was.
    const std::vector<KeyRow> excluded = {Row("1*", "0", "0", "1000", "2000"), Row("2*", "1", "1", "2", "2")};
    StoreKey(*keyObj, KeyParams{}, excluded);
    EXPECT_EQ(keyObj->Count(), 1);
    EXPECT_FALSE(HasKeyPoints(keyObj.get()));
    double X = 1, Y = 2;
    EXPECT_EQ(Message([&] { ApplyKey(keyObj.get(), X, Y); }), kKeyTooFew);
    EXPECT_EQ(Message([&] { RequireKeyPoints(nullptr); }), kKeyTooFew);
    EXPECT_EQ(X, 1.0);
    EXPECT_EQ(Y, 2.0);

    // A row that does not convert leaves the stored key alone.
    StoreKey(*keyObj, KeyParams{45, 1, 0, 0}, kTurn45);
    EXPECT_FALSE(Message([&] { StoreKey(*keyObj, KeyParams{}, {Row("1", "x", "0", "0", "0")}); }).empty());
    EXPECT_EQ(keyObj->Count(), 3);
    EXPECT_EQ(keyObj->Point(0)->X, 45.0);
}

TEST(KeyGridMarks, ToggleAndRenumberKeepTheMark)
{
    EXPECT_EQ(ToggleKeyMark("3"), "3*");
    EXPECT_EQ(ToggleKeyMark("3*"), "3");
    EXPECT_EQ(ToggleKeyMark(""), "*");
    EXPECT_EQ(RenumberKeyRow("3*", 4), "4*");
    EXPECT_EQ(RenumberKeyRow("", 2), "2");
}

// ---------------------------------------------------------------- key files

class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("recalc_key_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const char *name) const { return (dir / name).string(); }
    static std::string Bytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
    const KeyFile key{45.125, 1.000012, {{0, 0, 1000, 2000}, {100.5, -100.25, 1000, 2141.421356}}};
};

TEST_F(KeyFiles, BinaryAndTextRoundTripByteForByte)
{
    for (const char *name : {"a.KEY", "key.Txt", "a.txt", "b.TXT.KEY"}) {
        const std::string path = Path(name);
        WriteKeyFile(path, key);
        const std::string written = Bytes(path);
        const KeyFile back = ReadKeyFile(path);
        WriteKeyFile(path, back);
        EXPECT_EQ(Bytes(path), written) << name;
        EXPECT_EQ(back.Rows.size(), 2u) << name;
    }

    // Binary: the reserved reals, then angle, scale, then the rows.
    const std::string bin = Bytes(Path("key.Txt"));
    ASSERT_EQ(bin.size(), 32u + 2 * 32u) << "\"key.Txt\" is a binary key";
    double v[12];
    std::memcpy(v, bin.data(), sizeof v);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 45.125);
    EXPECT_EQ(v[2], 1.000012);
    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v[8], 100.5);
    EXPECT_EQ(v[11], 2141.421356);

    EXPECT_EQ(Bytes(Path("a.txt")), "        0.00000000       45.12500000        1.00001200        0.00000000\r\n"
                                    "           0.00000           0.00000        1000.00000        2000.00000\r\n"
                                    "         100.50000        -100.25000        1000.00000        2141.42136\r\n");
}

TEST_F(KeyFiles, BinaryRowsEndAtTheLastWholeRow)
{
    std::string bytes = FormatBinaryKey(key);
    const KeyFile whole = ParseBinaryKey(bytes);
    ASSERT_EQ(whole.Rows.size(), 2u);
    EXPECT_EQ(whole.Rows[1][1], -100.25);
    EXPECT_EQ(ParseBinaryKey(bytes.substr(0, bytes.size() - 1)).Rows.size(), 1u);
    EXPECT_EQ(ParseBinaryKey(bytes.substr(0, 32)).Rows.size(), 0u);
    EXPECT_EQ(Message([&] { ParseBinaryKey(bytes.substr(0, 31)); }), kKeyReadError);
    // Values that are not numbers never reach the grid.
    const double nan = std::nan("");
    std::memcpy(bytes.data() + 64, &nan, 8);
    EXPECT_EQ(ParseBinaryKey(bytes).Rows.size(), 1u);
    std::memcpy(bytes.data() + 16, &nan, 8);
    EXPECT_EQ(Message([&] { ParseBinaryKey(bytes); }), kKeyReadError);
}

TEST_F(KeyFiles, TextLinesTakeFourNumbersEach)
{
    const KeyFile k = ParseTextKey("0 12.5 0.99 0 trailing words\n"
                                   "\t1  2 3 4 5 6\n"
                                   "\n"
                                   "-1e2 +2.5 3 4\r\n",
                                   "k.txt");
    EXPECT_EQ(k.Angle, 12.5);
    EXPECT_EQ(k.Scale, 0.99);
    ASSERT_EQ(k.Rows.size(), 2u);
    EXPECT_EQ(k.Rows[0], (KeyValues{1, 2, 3, 4}));
    EXPECT_EQ(k.Rows[1], (KeyValues{-100, 2.5, 3, 4}));

    const std::string ioError = plat::InOutErrorText("k.txt");
    for (const char *text : {"0 1 1 0\r\n1 2 3\r\n", "0 1 1 0\r\n1 2 x 4\r\n", "", "0 1 1e999 0\r\n"})
        EXPECT_EQ(Message([&] { ParseTextKey(text, "k.txt"); }), ioError) << text;
}

TEST_F(KeyFiles, FailuresAreReported)
{
    EXPECT_EQ(Message([&] { ReadKeyFile(Path("missing.KEY")); }), kKeyOpenError);

    // Files made read-only: the binary form names the open error, the text
    // form the input/output error; the old keys stay whole.
    for (const char *name : {"k.KEY", "k.txt"}) {
        const std::string path = Path(name);
        WriteKeyFile(path, key);
        fs::permissions(path, fs::perms::owner_read);
        EXPECT_EQ(Message([&] { WriteKeyFile(path, KeyFile{}); }),
                  IsTextKeyName(name) ? plat::InOutErrorText(path) : std::string(kKeyOpenError));
        EXPECT_EQ(ReadKeyFile(path).Rows.size(), 2u) << name;
    }
    // The missing folder of a new file.
    EXPECT_EQ(Message([&] { WriteKeyFile(Path("none/k.KEY"), key); }), kKeyOpenError);
    EXPECT_EQ(ReadKeyFile(Path("k.KEY")).Rows.size(), 2u);
}

// A key file holds at most the rows of a full key grid: the largest such
// file of either form reads, and one row more is refused as a file that
// cannot be read.
TEST_F(KeyFiles, AtMostAFullGridIsRead)
{
    KeyFile full{1.5, 1.0, {}};
    for (size_t r = 0; r < MaxKeyRows; ++r) {
        const double v = double(r) * 1e6 + 0.12345;
        full.Rows.push_back({-v, v, 6e6 + v, 7.5e6 - v});
    }
    KeyFile over = full;
    over.Rows.push_back({1, 2, 3, 4});
    for (const char *name : {"full.KEY", "full.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        WriteKeyFile(path, full);
        EXPECT_EQ(ReadKeyFile(path).Rows.size(), MaxKeyRows);
        WriteKeyFile(path, over);
        EXPECT_EQ(Message([&] { ReadKeyFile(path); }),
                  IsTextKeyName(name) ? plat::InOutErrorText(path) : std::string(kKeyReadError));
    }
    // Short text rows: a file well within the limit on bytes holding more
    // rows than the grid takes.
    std::string text = "0 0 1 0\n";
    for (size_t r = 0; r <= MaxKeyRows; ++r)
        text += "1 2 3 4\n";
    ASSERT_LT(text.size(), MaxTextKeyBytes);
    EXPECT_EQ(Message([&] { ParseTextKey(text, "k.txt"); }), plat::InOutErrorText("k.txt"));
}

// ---------------------------------------------------------------- pasting

TEST(KeyPaste, SplitsTheClipboardIntoCellTexts)
{
    using V = std::vector<std::string>;
    struct Case {
        const char *text;
        size_t cells;
        V expected;
    } const cases[] = {
        {"N\tX\r\n1\t100.5\t-20\r\n2\t+3.25\t4\r\n", 6, V{"1", "100.5", "-20", "2", "+3.25", "4"}},
        {"x\t1.5\n2.5\n3.5", 8, V{"1.5", "2.5", "3.5"}},             // LF line ends; the text ends first
        {"1\t2\r\n3\t4\r\n", 3, V{"1", "2", "3"}},                   // the selection ends first
        {"a.5\tb 7 ..8\r\n", 4, V{"5", "7", "8"}},                   // points and letters between numbers are skipped
        {"1 2 3\r\n", 4, V{}},                                       // no tab: nothing pasted
        {"\t\r\n", 4, V{}},                                          // nothing to read
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitPastedKey(c.text, c.cells), c.expected) << c.text;
    EXPECT_EQ(Message([] { SplitPastedKey("", 4); }), kPasteEmpty);
    EXPECT_EQ(Message([] { SplitPastedKey("1\t2\r3", 4); }), kPasteNoLineBreak);
}

} // namespace
