/*
 * Tests how survey::SheetOfPoint and survey::SheetNomenclature map a point, given in degrees and
 * passed in radians, to a map-sheet name and its four corners at one scale. A blank letter selects
 * the general grid and other letters select district grids. The tests check one point at every
 * scale, district names and corners, refused input, which must throw plat::GeoError and leave the
 * name untouched, and that the named sheet contains each of about two thousand points.
 */
#include "survey/map_sheet.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "platform/geo_error.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Degrees, minutes and seconds to decimal degrees, e.g. Dms(37, 41, 15) = 37 + 41/60 + 15/3600 =
// 37.6875.
double Dms(double d, double m = 0, double s = 0) { return d + m / 60 + s / 3600; }

struct Sheet {
    std::string name;
    std::array<double, 4> b{}, l{};
};

// Expects SheetOfPoint to accept the point and return true; the refused cases are tested
// separately and call it directly.
Sheet Of(char letter, int scale, double b, double l)
{
    Sheet s;
    EXPECT_TRUE(survey::SheetOfPoint(letter, scale, b * kDeg, l * kDeg, s.b, s.l, s.name));
    return s;
}

// Corner order kept by SheetOfPoint: 0 south-west, 1 north-west, 2 north-east, 3 south-east, so b
// pairs south and north and l pairs west and east.
void ExpectCorners(const Sheet &s, double south, double north, double west, double east)
{
    EXPECT_NEAR(s.b[0], south, 1e-9) << s.name;
    EXPECT_NEAR(s.b[1], north, 1e-9) << s.name;
    EXPECT_NEAR(s.b[2], north, 1e-9) << s.name;
    EXPECT_NEAR(s.b[3], south, 1e-9) << s.name;
    EXPECT_NEAR(s.l[0], west, 1e-9) << s.name;
    EXPECT_NEAR(s.l[1], west, 1e-9) << s.name;
    EXPECT_NEAR(s.l[2], east, 1e-9) << s.name;
    EXPECT_NEAR(s.l[3], east, 1e-9) << s.name;
}

TEST(SheetOfPoint, ElevenScalesOfOnePoint)
{
    struct Row {
        int scale;
        const char *name;
        double south, north, west, east;
    } const rows[] = {
        {1000000, "N-37", 52, 56, 36, 42},
        {500000, "N-37-А", 54, 56, 36, 39},
        {200000, "N-37-2", Dms(55, 20), 56, 37, 38},
        {100000, "N-37-016", Dms(55, 20), Dms(55, 40), Dms(37, 30), 38},
        {50000, "N-37-016-В", Dms(55, 20), Dms(55, 30), Dms(37, 30), Dms(37, 45)},
        {25000, "N-37-016-В-б", Dms(55, 25), Dms(55, 30), Dms(37, 37, 30), Dms(37, 45)},
        {10000, "N-37-016-В-б-4", Dms(55, 25), Dms(55, 27, 30), Dms(37, 41, 15), Dms(37, 45)},
        {5000, "N-37-016-167", Dms(55, 26, 15), Dms(55, 27, 30), Dms(37, 41, 15), Dms(37, 43, 7.5)},
        {2000, "N-37-016-167-д", Dms(55, 26, 40), Dms(55, 27, 5), Dms(37, 41, 52.5), Dms(37, 42, 30)},
        {1000, "N-37-016-167-д-I", Dms(55, 26, 52.5), Dms(55, 27, 5), Dms(37, 41, 52.5), Dms(37, 42, 11.25)},
        {500, "N-37-016-167-д-01", Dms(55, 26, 58.75), Dms(55, 27, 5), Dms(37, 41, 52.5), Dms(37, 42, 1.875)},
    };
    // Each row checks the name and corners, and that SheetNomenclature, asked for the name alone,
    // gives the same text.
    for (const Row &r : rows) {
        const Sheet s = Of(' ', r.scale, 55.45, 37.7);
        EXPECT_EQ(s.name, r.name);
        ExpectCorners(s, r.south, r.north, r.west, r.east);
        std::string alone;
        survey::SheetNomenclature(r.scale, alone, 55.45 * kDeg, 37.7 * kDeg);
        EXPECT_EQ(alone, r.name);
    }
    // Moscow's centre.
    EXPECT_EQ(Of(' ', 100000, 55.7517, 37.6178).name, "N-37-004");
    EXPECT_EQ(Of(' ', 200000, 55.7517, 37.6178).name, "N-37-2");
}

TEST(SheetOfPoint, DistrictGrids)
{
    // The district D sheet's latitudes are written from 60.35 so the expected corners follow from
    // thirds of a degree.
    const Sheet d = Of('D', 100000, 59.9, 57.0);
    EXPECT_EQ(d.name, "D-56-69");
    ExpectCorners(d, 60.35 - 2.0 / 3, 60.35 - 1.0 / 3, 56.55, 57.05);
    EXPECT_EQ(Of('D', 25000, 59.9, 57.0).name, "D-56-69-Б-г");
    EXPECT_EQ(Of('W', 10000, 70.5, 133.0).name, "W-59-175-Б-б-2");

    const Sheet v = Of('V', 200000, 59.0, 66.0);
    EXPECT_EQ(v.name, "V");
    ExpectCorners(v, 60.233333333333334, 64.23333333333333, 68.03333333333333, 74.03333333333333);

    // A district point gets its own 1942 name from the construction tools.
    std::string name;
    // Without a letter the same point gets its general-grid name, not the district name D-56-69.
    survey::SheetNomenclature(100000, name, 59.9 * kDeg, 57.0 * kDeg);
    EXPECT_EQ(name, "O-40-007");
}

TEST(SheetOfPoint, InadmissiblePointsAreRefused)
{
    struct Row {
        char letter;
        int scale;
        double b, l;
    } const rows[] = {
        {'D', 100000, 60.2, 57.0},   // less than one sheet south of the origin
        {'D', 100000, 59.9, 57.3},   // less than one sheet west of it
        {'D', 100000, 61.0, 56.0},   // north of it
        {' ', 100000, -33.9, 18.4},  // southern hemisphere
        {' ', 1000000, 51.5, -0.1},  // west of Greenwich
        {' ', 100000, NAN, 37.0},
        {' ', 100000, 55.0, INFINITY},
        {' ', 300000, 55.0, 37.0},   // not one of the scales
        {'Q', 100000, 55.0, 37.0},   // not a district
    };
    // Each row must throw with this exact message; returning normally is a failure, and the name
    // must not change either way.
    for (const Row &r : rows) {
        std::array<double, 4> bc{}, lc{};
        std::string name = "unchanged";
        try {
            survey::SheetOfPoint(r.letter, r.scale, r.b * kDeg, r.l * kDeg, bc, lc, name);
            ADD_FAILURE() << "accepted " << r.letter << " " << r.b << " " << r.l;
        } catch (const plat::GeoError &e) {
            EXPECT_STREQ(e.what(), "Недопустимый диапазон");
        }
        EXPECT_EQ(name, "unchanged");
    }
}

// Whatever the point, the named sheet holds it, including points on the
// sheet lines and at the far edges of their sheets.
TEST(SheetOfPoint, TheSheetAlwaysHoldsThePoint)
{
    // A fixed seed makes the random points repeatable. The ranges stay north of the equator and
    // east of Greenwich, where the general grid accepts points.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> lat(0.0, 88.0), lon(0.0, 180.0);
    // Hand-picked points lie on sheet lines or corners, such as 56, 42 at the north-east corner of
    // N-37, and 4 - 1e-13, 6 - 1e-13 just inside a sheet's far edge.
    std::vector<std::pair<double, double>> points = {
        {56.0, 42.0}, {55.0 + 2.0 / 3, 37.5}, {Dms(55, 27, 5), Dms(37, 42, 30)}, {0.0, 0.0}, {4.0 - 1e-13, 6.0 - 1e-13}};
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(lat(rng), lon(rng));
    for (const auto &[b, l] : points)
        for (int scale : survey::kSheetScales) {
            const Sheet s = Of(' ', scale, b, l);
            // The tolerance lets a point on a sheet line belong to either neighbouring sheet.
            const double eps = 1e-9;
            // ASSERT stops at the first miss instead of reporting thousands of them.
            ASSERT_TRUE(s.b[0] - eps <= b && b <= s.b[1] + eps && s.l[0] - eps <= l && l <= s.l[2] + eps)
                << s.name << " " << b << " " << l;
        }
}

} // namespace
