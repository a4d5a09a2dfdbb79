/*
 * Exercises the lookup of a map sheet for a point: SheetOfTrapPoint reads plane or geographic
 * input and returns the sheet name with its four corners as plane X,Y pairs. Labels formats those
 * corners as plane numbers or as angles. TrapClipboardText joins the labels into tab and newline
 * text. TrapNumber and ApplayTrapItem format a sheet as a fixed-width command string.
 * PlanePointInZone7 projects a fixed latitude and longitude with GeoToPlaneGK, so each test starts
 * from plane coordinates that lie on a known sheet.
 */
#include "survey/trap_sheet.h"

#include "survey/angles.h"
#include "survey/zones.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/geo_error.h"
#include "platform/numbers.h"
#include "proj_reference.h"

namespace {

using namespace survey;
using survey_test::kDeg;

// Degrees and minutes as decimal degrees: Dms(55, 20) is 55.3333…
double Dms(double d, double m = 0) { return d + m / 60; }

// 55 deg 27 min N, 37 deg 42 min E: zone 7 of the 1942 system, 1:100000 sheet N-37-016.
TrapPoint PlanePointInZone7()
{
    double zone = 0, X = 0, Y = 0;
    // 55.45 and 37.7 degrees are 55°27' and 37°42'. They are passed in radians, and the zone, X
    // and Y come back through the references.
    GeoToPlaneGK(zone, X, Y, 0, 55.45 * kDeg, 37.7 * kDeg);
    EXPECT_EQ(zone, 7);
    TrapPoint p;
    p.Scale = 100000;
    // The sheet lookup reads coordinates as text, so they are formatted to three decimals as typed
    // input would be.
    p.XText = plat::FormatFixed(X, 3);
    p.YText = plat::FormatFixed(Y, 3);
    return p;
}

TEST(TrapSheet, PlanePointGivesSheetCornersInItsZone)
{
    const TrapSheet s = SheetOfTrapPoint(PlanePointInZone7());
    EXPECT_EQ(s.Name, "N-37-016");
    // Corners SW, NW, NE, SE against an independent transverse Mercator on
    // the axial meridian 39 with the zone in the millions of Y.
    const survey_test::TransverseMercator tm(39, 7500000, 0);
    ASSERT_TRUE(tm.ok());
    // The corners span 20' of latitude (55°20' to 55°40') and 30' of longitude (37.5 to 38), in
    // the order SW, NW, NE, SE.
    const double b[4] = {Dms(55, 20), Dms(55, 40), Dms(55, 40), Dms(55, 20)};
    const double l[4] = {37.5, 37.5, 38, 38};
    for (int k = 0; k < 4; ++k) {
        double X = 0, Y = 0;
        tm.Forward(b[k], l[k], X, Y);
        // Plane stores X at even indexes and Y at odd ones, in corner order; each must agree with
        // the reference projection to within 2 mm.
        EXPECT_NEAR(s.Plane[2 * k], X, 2e-3) << k;
        EXPECT_NEAR(s.Plane[2 * k + 1], Y, 2e-3) << k;
        EXPECT_EQ(s.Labels(false)[2 * k], plat::FormatFixed(s.Plane[2 * k], 3));
    }

    // Eight labels give four lines of "X\tY": four tabs and three LF line ends, with no CR and no
    // line end after the last line.
    const std::string clip = TrapClipboardText(s.Labels(false));
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 3);
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\t'), 4);
    EXPECT_EQ(clip.find('\r'), std::string::npos);
    EXPECT_EQ(clip.substr(0, clip.find('\t')), s.Labels(false)[0]);
    EXPECT_NE(clip.back(), '\n');
}

TEST(TrapSheet, GeographicPointShowsAnglesAndKeepsPlaneCorners)
{
    TrapPoint p = PlanePointInZone7();
    const TrapSheet plane = SheetOfTrapPoint(p);
    p.Geographic = true;
    // The same point is given as whole-second DMS strings, flagged as geographic.
    p.XText = AngleToStr(55.45, AngleForm::DmsWhole, true);
    p.YText = AngleToStr(37.7, AngleForm::DmsWhole, true);
    const TrapSheet geo = SheetOfTrapPoint(p);
    EXPECT_EQ(geo.Name, "N-37-016");
    // Labels(true) gives angles: index 0 is the SW latitude 55°20' and index 5 is the NE longitude
    // 38.
    EXPECT_EQ(geo.Labels(true)[0], AngleToStr(Dms(55, 20)));
    EXPECT_EQ(geo.Labels(true)[5], AngleToStr(38.0));
    // The plane corners do not depend on whether the point came in as plane or geographic text.
    EXPECT_EQ(geo.Plane, plane.Plane);

    // Decimal degrees given apart replace the point.
    p.BDeg = 59.9;
    p.LDeg = 57.0;
    // The system switches the naming to district D's grid.
    p.System = tsDistrictD;
    EXPECT_EQ(SheetOfTrapPoint(p).Name, "D-56-69");
}

TEST(TrapSheet, RefusedPoints)
{
    TrapPoint p = PlanePointInZone7();
    p.System = tsDistrictD; // a 1942 sheet far from district D's grid
    EXPECT_THROW(SheetOfTrapPoint(p), plat::GeoError);
    p = PlanePointInZone7();
    p.XText = "абв"; // reads as 0: the equator, no sheet north of it
    // An empty Y together with an unreadable X.
    p.YText = "";
    EXPECT_THROW(SheetOfTrapPoint(p), plat::GeoError);
}

TEST(TrapSheet, ApplayTrapItemFormatsEveryNumberInFifteenCharacters)
{
    struct Case {
        double v;
        const char *text;
    } const cases[] = {
        {6814294.59, "006814294.59000"},
        {0, "000000000.00000"},
        {-12.345678, "-00000012.34568"},
        {1234567890.5, "1234567890.50000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrapNumber(c.v), c.text) << c.v;
    const std::array<double, 8> corners{1, 2, 3, 4, 5, 6, 7, 8};
    // The blanks around the name are dropped, the given number follows ";", and each corner pair
    // is written with its odd-index value first: corners 1,2 become "(…2…,…1…)".
    EXPECT_EQ(ApplayTrapItem(" N-37-016 ", 2, corners),
              "ApplayTrapN-37-016;2:(000000002.00000,000000001.00000)(000000004.00000,000000003.00000)"
              "(000000006.00000,000000005.00000)(000000008.00000,000000007.00000)");
}

} // namespace
