/*
 * Tests the number reading and writing helpers and the conversions between the program's
 * coordinate systems. ReadProgramNumber and the Format functions depend on the separator set by
 * SetLocaleSeparator, so each test that changes it sets '.' back before it ends.
 * ConvertBetweenSystems rewrites the x and y texts in place and may set the zone settings it is
 * given. The tests check the results by reading the texts back and by round trips through latitude
 * and longitude. The last test covers how choosing a destination and then a zone fills the
 * settings and the captions.
 */
#include "standalone/core/program_numbers.h"
#include "standalone/core/program_systems.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace standalone;

namespace {
// Degrees to radians, for checking the radian latitude and longitude offset that the PlaneToGeo
// functions return.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
}

TEST(ProgramNumbers, ReadsPrefixWithEitherSeparator)
{
    struct Case {
        const char *text;
        char separator;
        double value;
    } cases[] = {
        {"", '.', 0.0},
        {" -12.5", '.', -12.5},
        {"12.5 ", '.', 12.5},   // stops at the blank
        {"12.5.3", '.', 12.5},  // and at a second point
        {"7x", '.', 7.0},
        {"abc", '.', 0.0},
        {"12,5", '.', 12.0},    // "," is no separator under a "." locale
        {"12,5", ',', 12.5},
        {"12.5", ',', 12.5},    // "." always reads
        {"1e400", '.', 0.0},    // beyond the reals
    };
    for (const Case &c : cases) {
        SetLocaleSeparator(c.separator);
        EXPECT_DOUBLE_EQ(ReadProgramNumber(c.text), c.value) << c.text << " sep " << c.separator;
    }
    // Restores '.', so that later tests read and write with the default separator.
    SetLocaleSeparator('.');
}

TEST(ProgramNumbers, WritesFixedWidthAndLocaleSeparatorOnlyWhenSent)
{
    // FormatCoordinate reads the text and rewrites it right-aligned in 15 characters with the
    // given decimals.
    EXPECT_EQ(FormatCoordinate("1.5", 3), "          1.500");
    EXPECT_EQ(FormatCoordinate(" -12.5", 6), "     -12.500000");
    // 16 characters: FormatNumber widens the field and does not cut the value.
    EXPECT_EQ(FormatNumber(123456789012.5, 3), "123456789012.500"); // longer when it must be
    SetLocaleSeparator(',');
    // Under a ',' locale FormatCoordinate reads "1,5" but still writes '.'; only
    // FormatLocaleNumber, used for texts sent, writes the locale's separator.
    EXPECT_EQ(FormatCoordinate("1,5", 3), "          1.500");
    EXPECT_EQ(FormatLocaleNumber(1.5, 6), "       1,500000");
    SetLocaleSeparator('.');
}

TEST(ProgramSystems, PlanSourceOnlyRewrites)
{
    // For every destination, a plan source only rewrites the values to 15 characters; latitude and
    // longitude take 6 decimals.
    for (int to = 0; to < kProgramSystemCount; ++to) {
        ZoneSettings s{13, 75, 500000}, d{};
        std::string x = "6770000.5", y = "13500000";
        ConvertBetweenSystems(psPlan, to, s, d, x, y, to == psLatLong ? 6 : 3);
        EXPECT_EQ(ReadProgramNumber(x), 6770000.5) << to;
        EXPECT_EQ(ReadProgramNumber(y), 13500000.0) << to;
        EXPECT_EQ(x.size(), 15u);
    }
    // No destination selected: the texts stay.
    ZoneSettings s, d;
    std::string x = "1.5", y = "2";
    // Destination -1 means none chosen: the texts are left as given, not even padded.
    ConvertBetweenSystems(psGK, -1, s, d, x, y, 3);
    EXPECT_EQ(x, "1.5");
    EXPECT_EQ(y, "2");
}

TEST(ProgramSystems, GaussKruegerZonesAndLatLong)
{
    // Latitude and longitude into Gauss-Krueger: the zone comes from the
    // point, whatever was chosen; the false easting stays as it was.
    ZoneSettings s{}, d{5, 27, 500000};
    // x is latitude 61.1 and y longitude 74.8; after the conversion x is the northing and y the
    // easting, led by the zone number.
    std::string x = "61.1", y = "74.8";
    ConvertBetweenSystems(psLatLong, psGK, s, d, x, y, 3);
    // 74.8 lies in 6-degree zone 13 with axial meridian 13 * 6 - 3 = 75, replacing the zone 5 set
    // in d.
    EXPECT_EQ(d.Zone, 13.0);
    EXPECT_EQ(d.L0, 75.0);
    EXPECT_EQ(d.FE, 500000.0);
    const double gx = ReadProgramNumber(x), gy = ReadProgramNumber(y);
    EXPECT_NEAR(gx, 6775000, 10000);
    EXPECT_LT(std::fabs(gy - 13500000), 20000); // 0.2 degree west of 75
    EXPECT_LT(gy, 13500000);

    // Back to latitude and longitude with the same zone settings.
    ZoneSettings none{};
    std::string bx = x, by = y;
    // d now holds the zone 13 settings as the source, so the inverse returns the point within 1e-6
    // degrees.
    ConvertBetweenSystems(psGK, psLatLong, d, none, bx, by, 6);
    EXPECT_NEAR(ReadProgramNumber(bx), 61.1, 1e-6);
    EXPECT_NEAR(ReadProgramNumber(by), 74.8, 1e-6);

    // Same system and zone: rewritten only; another zone: converted.
    ZoneSettings z13{13, 75, 500000}, z12{12, 69, 500000};
    std::string sx = x, sy = y;
    ZoneSettings same = z13;
    ConvertBetweenSystems(psGK, psGK, z13, same, sx, sy, 3);
    EXPECT_EQ(sx, x);
    EXPECT_EQ(sy, y);
    ConvertBetweenSystems(psGK, psGK, z13, z12, sx, sy, 3);
    // The easting divided by a million and truncated gives the zone: 12 after the change to zone
    // 12.
    EXPECT_EQ(std::trunc(ReadProgramNumber(sy) * 1e-6), 12.0);
    // Back from zone 12 the original point returns, so the zone change kept the position.
    ConvertBetweenSystems(psGK, psLatLong, z12, none, sx, sy, 6);
    EXPECT_NEAR(ReadProgramNumber(sx), 61.1, 1e-6);
    EXPECT_NEAR(ReadProgramNumber(sy), 74.8, 1e-6);
}

TEST(ProgramSystems, DistrictZonesFromLongitude)
{
    struct Case {
        int system;
        double longitude;
        double zone;
        double axial;
    } cases[] = {
        {psW3, 58.05, 1, 60.05},  // 1 degree east of the origin
        {psW3, 61.05, 2, 60.05},  // 4 degrees east: the same axial meridian
        {psW, 56.0, 1, 60.05},    // west of the origin: truncation toward zero
        {psL, 80.0, 1, 80.48333333333},
    };
    for (const Case &c : cases) {
        ZoneSettings s{}, d{};
        std::string x = "61", y = std::to_string(c.longitude);
        ConvertBetweenSystems(psLatLong, c.system, s, d, x, y, 3);
        const double Y = ReadProgramNumber(y);
        // The zone is the easting's integer millions, as for Gauss-Krueger.
        EXPECT_EQ(std::trunc(Y * 1e-6), c.zone) << c.system << " " << c.longitude;
        double B, l, L0;
        // Each district system has its own inverse, returning latitude B and longitude offset l in
        // radians and axial meridian L0 in degrees.
        if (c.system == psW3)
            PlaneToGeoW3(B, l, L0, ReadProgramNumber(x), Y);
        else if (c.system == psW)
            PlaneToGeoW(B, l, L0, ReadProgramNumber(x), Y);
        else
            PlaneToGeoL(B, l, L0, ReadProgramNumber(x), Y);
        EXPECT_NEAR(L0, c.axial, 1e-9);
        // l is measured from L0, so l / kDeg + L0 rebuilds the longitude.
        EXPECT_NEAR(l / kDeg + L0, c.longitude, 1e-6);
        EXPECT_NEAR(B / kDeg, 61.0, 1e-6);
    }
}

TEST(ProgramSystems, QxdRoundTrip)
{
    ZoneSettings s{}, d{};
    std::string x = "61.5", y = "76.25";
    // 3 decimals on the plane, 6 back; the 2e-6 tolerance covers the rounding of both steps.
    ConvertBetweenSystems(psLatLong, psQXD, s, d, x, y, 3);
    ConvertBetweenSystems(psQXD, psLatLong, s, d, x, y, 6);
    EXPECT_NEAR(ReadProgramNumber(x), 61.5, 2e-6);
    EXPECT_NEAR(ReadProgramNumber(y), 76.25, 2e-6);
}

TEST(ProgramSystems, DestinationAndZoneChoice)
{
    ProgramSystems s;
    // SBDestChange returns the next step: latitude and longitude go straight to import with 6
    // decimals, a zone system asks for a zone with 3.
    EXPECT_EQ(SBDestChange(s, psLatLong), DestChangeStep::Import);
    EXPECT_EQ(s.CoordDecimals, 6);
    EXPECT_EQ(SBDestChange(s, psW3), DestChangeStep::ChooseZone);
    EXPECT_EQ(s.CoordDecimals, 3);

    // SBGaussChange takes the zone from the chosen name's number; a name without one gives zone 0
    // and false easting 0.
    s.ZoneNames = {"1963_W3 зона 12", "без номера"};
    SBGaussChange(s, 0);
    EXPECT_EQ(s.D.Zone, 12.0);
    // W3 zone 12 gives axial meridian 36, while Gauss-Krueger zone 7 below gives 7 * 6 - 3 = 39.
    EXPECT_EQ(s.D.L0, 36.0);
    EXPECT_EQ(s.D.FE, 500000.0);
    EXPECT_EQ(s.DestCaptions[psW3], "Система 63 г, (3 градусная) район W зона 12");
    SBGaussChange(s, 1);
    EXPECT_EQ(s.D.Zone, 0.0);
    EXPECT_EQ(s.D.FE, 0.0);

    SBDestChange(s, psGK);
    s.ZoneNames = {"GK зона 7"};
    SBGaussChange(s, 0);
    EXPECT_EQ(s.D.L0, 39.0);
    EXPECT_EQ(s.DestCaptions[psGK], "Гаусса - Крюгера (Пулково 1942) зона 7");
    // Choosing again replaces the zone suffix of the caption instead of adding a second one.
    SBGaussChange(s, 0); // a second choice replaces the suffix
    EXPECT_EQ(s.DestCaptions[psGK], "Гаусса - Крюгера (Пулково 1942) зона 7");
}
