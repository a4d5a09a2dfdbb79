#include "survey/angles.h"
#include "survey/geometry.h"
#include "survey/old_formats.h"
#include "survey/params.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

class AnglesTest : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultParams(); }
};

TEST_F(AnglesTest, DirAngleQuadrants)
{
    struct Case {
        double dx, dy, deg;
    };
    const Case cases[] = {
        {0, 0, 90}, {1, 0, 0}, {0, -1, 270}, {-1, -1, 225}, {1, 1, 45},
        {-1, 1, 135}, {1, -1, 315}, {-1, 0, 180}, {0, 1, 90}, {3, 4, 53.13010235415598},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DirAngle(c.dx, c.dy), c.deg, 1e-12) << c.dx << "," << c.dy;
    EXPECT_NEAR(DirAngleRad(-1, -1), 1.25 * M_PI, 1e-15);
}

// The construction program's form: 6-byte reals and a zero band of 0.000001.
TEST_F(AnglesTest, DirAngleProgramForm)
{
    struct Case {
        double dx, dy, deg;
    };
    const Case cases[] = {
        {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315}, {1, 0, 0}, {-1, 0, 180},
        {0, 1, 90}, {0, -1, 270},
        {0, 0, 270},               // no band above 0 for dY: both zero lie in the fourth rule
        {5e-7, 1, 90},             // dX in the band counts as 0
        {-5e-7, 1, 180},           // ... but its sign picks the start: 180 degrees
        {-5e-7, -1, 180},          // and the band keeps it there
        {1, -5e-7, 360 - 5e-7 * 57.29577951308232}, // dY in the band: the fourth rule
        {2e-6, 1, 89.99988540844},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DirAngle(c.dx, c.dy, GeometryForm::Program), c.deg, 1e-9) << c.dx << "," << c.dy;
    // 6-byte reals: an increment is taken with 39 bits of fraction.
    EXPECT_EQ(DirAngle(3, 1 + 1e-13, GeometryForm::Program), DirAngle(3, 1, GeometryForm::Program));
    EXPECT_EQ(DirAngle(3, 4, GeometryForm::Main), DirAngle(3, 4));
}

TEST_F(AnglesTest, PointSplitAngleReading)
{
    struct Case {
        const char *text;
        int d, m, s;
    } cases[] = {
        {"90.30.15", 90, 30, 15}, {"90", 90, 0, 0}, {"90.30", 90, 30, 0}, {"", 0, 0, 0},
        {"450.0.0", 90, 0, 0},      // degrees reduced below 360
        {"12.3x.5", 12, 0, 0},      // a part that is no integer ends the reading
        {"-10.-30.0", -10, -30, 0}, // signs as typed
        {"10.300.0", 10, 127, 0},   // a signed byte holds the minutes
        {"10.20.30.40", 10, 20, 30},
        {"90.30.15.5", 90, 30, 15},
    };
    for (const Case &c : cases) {
        const TDmsAngle a = StrToDmsAngle(c.text);
        EXPECT_EQ(a.Degrees, c.d) << c.text;
        EXPECT_EQ(a.Minutes, c.m) << c.text;
        EXPECT_EQ(a.Seconds, c.s) << c.text;
    }
    EXPECT_DOUBLE_EQ(StrToAngle("90.30.36", AngleForm::DmsIntegers), 90.51);
}

TEST_F(AnglesTest, NormAngle)
{
    const double cases[][2] = {{-10, 350}, {370, 10}, {720, 0}, {359.5, 359.5}, {-360, 0}, {1e300, std::fmod(1e300, 360.0)}};
    for (auto &c : cases) {
        double a = c[0];
        NormAngle(a);
        EXPECT_DOUBLE_EQ(a, c[1]) << c[0];
    }
}

TEST_F(AnglesTest, AngleTextsInTheThreeForms)
{
    struct Case {
        double deg;
        const char *whole, *fraction, *minutes;
    };
    const Case cases[] = {
        {45.508, "045.30.29", "045.30.28.80", "045.30.4800"},
        {359.9999999, "360.00.00", "360.00.00.00", "360.00.0000"},
        {-0.5, "-000.30.00", "-000.30.00.00", "-000.30.0000"},
        {123.7655555556, "123.45.56", "123.45.56.00", "123.45.9333"},
        {0.0, "", "", ""},
        {1000.25, "1000.15.00", "1000.15.00.00", "1000.15.0000"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AngleToStr(c.deg, AngleForm::DmsWhole, false), c.whole) << c.deg;
        EXPECT_EQ(AngleToStr(c.deg, AngleForm::DmsFraction, false), c.fraction) << c.deg;
        EXPECT_EQ(AngleToStr(c.deg, AngleForm::DmFraction, false), c.minutes) << c.deg;
    }
    EXPECT_EQ(AngleToStr(0.0, AngleForm::DmsWhole, true), "000.00.00");
    // the settings choose the form; the main program starts with fractions off
    Params().ShowFractions = false;
    EXPECT_EQ(AngleToStr(45.508), "045.30.29");
    Params().FillEmpty = true;
    EXPECT_EQ(AngleToStr(0), "000.00.00");
    Params().ShowSeconds = false;
    Params().ShowFractions = true;
    EXPECT_EQ(AngleToStr(45.508), "045.30.4800");
    Params().ShowFractions = false; // both off reads as both on
    EXPECT_EQ(AngleToStr(45.508), "045.30.28.80");
}

TEST_F(AnglesTest, TiesGoToTheEvenDigit)
{
    // 10.5 seconds exactly: 0.5/60 of a minute is not exact in binary, so use
    // a value whose seconds are an exact binary half: 7.5" = 0.0020833.. deg is
    // not exact either; build it from minutes instead: 30.5' of arc = 0.5083333 deg.
    // Whole seconds of 0 deg 0' 0.5" and 1.5" (from the exact minute fractions).
    EXPECT_EQ(AngleToStr(0.5 / 3600.0, AngleForm::DmsWhole, false), "000.00.00");
    EXPECT_EQ(AngleToStr(1.5 / 3600.0, AngleForm::DmsWhole, false), "000.00.02");
}

TEST_F(AnglesTest, StrToAngleCases)
{
    struct Case {
        const char *text;
        AngleForm form;
        double deg;
    };
    const Case cases[] = {
        {"370.00.00", AngleForm::DmsWhole, 10},
        {"-10.30.00", AngleForm::DmsWhole, -10.5},
        {"123.45.56.", AngleForm::DmsWhole, 123 + 45 / 60.0 + 56 / 3600.0},
        {"45", AngleForm::DmsWhole, 45},
        {"45.30", AngleForm::DmsWhole, 45.5},
        {"  045.30.28.80 ", AngleForm::DmsFraction, 45 + 30 / 60.0 + 28.8 / 3600.0},
        {"045.30.4800", AngleForm::DmFraction, 45.508},
        {"045.30.289", AngleForm::DmsWhole, 45 + 30 / 60.0 + 28 / 3600.0},
        {"", AngleForm::DmsFraction, 0},
        {"abc", AngleForm::DmsFraction, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(StrToAngle(c.text, c.form), c.deg, 1e-9) << '"' << c.text << '"';
    // a huge typed value is reduced at once instead of by endless subtraction
    const double huge = StrToAngle("99999999999999999999999.00.00", AngleForm::DmsWhole);
    EXPECT_GE(huge, 0.0);
    EXPECT_LT(huge, 360.0);
}

// The number kept beside an angle text is, bit for bit, the one the text
// reads as, in every form, across carries, signs, huge values and empties.
TEST_F(AnglesTest, KeptNumberIsTheTextRead)
{
    const AngleForm forms[] = {AngleForm::DmsWhole, AngleForm::DmsFraction, AngleForm::DmFraction, AngleForm::DmsIntegers};
    auto check = [&](double degrees) {
        for (AngleForm form : forms)
            for (bool fill : {true, false}) {
                std::string text = "stale text of some length";
                const double kept = AngleToStrRead(degrees, form, fill, text);
                ASSERT_EQ(text, AngleToStr(degrees, form, fill)) << degrees;
                const double read = StrToAngle(text, form);
                ASSERT_EQ(std::memcmp(&kept, &read, sizeof kept), 0)
                    << text << " form " << int(form) << " kept " << kept << " read " << read;
            }
    };
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 359.99999999, 359.999999999999, 360.0, 720.5, -720.5, 59.9999999 / 60,
                            1.0 / 3600 * 59.995, 1.0 / 3600 * 59.99995, 123.456789, 1e14 + 0.9999999, 1e15 - 0.5, 1e15,
                            1e20, -1e20, 5e-324, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : cases)
        check(v);
    std::mt19937_64 gen(3600);
    std::uniform_real_distribution<double> turn(-400.0, 400.0);
    std::uniform_int_distribution<int> seconds(0, 360 * 3600 * 100);
    for (int i = 0; i < 30000; ++i) {
        check(turn(gen));
        // Close to whole hundredths of a second and to ten-thousandths of a minute: the carries.
        const double near = seconds(gen) / 360000.0;
        check(near);
        check(std::nextafter(near, 0.0));
        check(std::nextafter(near, 1e9));
    }
}

TEST_F(AnglesTest, InstrumentNotations)
{
    EXPECT_NEAR(DotAngleToDeg("123.4556789"), 123 + 45 / 60.0 + 56 / 3600.0, 1e-12);
    EXPECT_NEAR(DotAngleToDeg("10.3000"), 10.5, 1e-12);
    EXPECT_EQ(DotAngleToDeg("1234556"), 0.0);
    EXPECT_NEAR(PackedDmsToDeg(1234556), 123 + 45 / 60.0 + 56 / 3600.0, 1e-12);
    EXPECT_NEAR(PackedDmsToDeg(-1003000), -100.5, 1e-12);
    // the reading does not disturb the settings
    Params().ShowSeconds = false;
    DotAngleToDeg("1.0000");
    EXPECT_FALSE(Params().ShowSeconds);
}

// The construction program's form: 6-byte reals, a slope band of 0.000001,
// and with the flag the foot of the perpendicular from the first point.
TEST_F(AnglesTest, IntersectLinesProgramForm)
{
    double x = -1, y = -1;
    // An east-west segment: the foot lies straight north or south of P.
    ASSERT_TRUE(IntersectLines(x, y, true, 6770012.345678, 13500050.25, 0, 0, 6770000, 13500000, 6770000,
                               13500100, GeometryForm::Program));
    EXPECT_EQ(x, RoundToReal48(x));
    EXPECT_NEAR(x, 6770000, 1e-6);
    EXPECT_NEAR(y, 13500050.25, 1e-6);
    // Slopes 0.00005 apart meet here, but are parallel to the main form.
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 1, 1, 0, 1, 1, 2.00005, GeometryForm::Program));
    EXPECT_FALSE(IntersectLines(x, y, false, 0, 0, 1, 1, 0, 1, 1, 2.00005, GeometryForm::Main));
    // Parallel segments: no point, X and Y untouched.
    x = y = 7;
    EXPECT_FALSE(IntersectLines(x, y, false, 0, 0, 10, 0, 0, 5, 10, 5, GeometryForm::Program));
    EXPECT_EQ(x, 7);
    // No on-segment test in either form.
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 10, 10, 100, 0, 101, -1, GeometryForm::Main));
}

TEST_F(AnglesTest, IntersectLinesCases)
{
    double x = 0, y = 0;
    // crossing diagonals of a square
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 10, 10, 0, 10, 10, 0, false));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // parallel lines, and two lines of constant X
    EXPECT_FALSE(IntersectLines(x, y, false, 0, 0, 10, 10, 0, 1, 10, 11, false));
    EXPECT_FALSE(IntersectLines(x, y, false, 5, 0, 5, 10, 7, 0, 7, 10, false));
    // an X difference well above the band is an ordinary line
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 0.00001, 10, 0, 5, 10, 5, false));
    // second line of constant X
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 10, 10, 3, -5, 3, 5, false));
    EXPECT_NEAR(x, 3, 1e-12);
    EXPECT_NEAR(y, 3, 1e-12);
    // first line of constant X
    EXPECT_TRUE(IntersectLines(x, y, false, 4, -5, 4, 5, 0, 0, 10, 20, false));
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 8, 1e-12);
    // outside the segment P3-P4
    EXPECT_FALSE(IntersectLines(x, y, false, 0, 0, 10, 10, 20, 0, 30, -10, true));
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 10, 10, 0, 10, 10, 0, true));
    // foot of the perpendicular from (0, 5) onto the line X = Y (radians, not degrees)
    EXPECT_TRUE(IntersectLines(x, y, true, 0, 5, 0, 0, 0, 0, 10, 10, false));
    EXPECT_NEAR(x, 2.5, 1e-9);
    EXPECT_NEAR(y, 2.5, 1e-9);
    // slopes 1 and 1.00005: parallel for the main program, crossing for the
    // construction program's finer tolerance
    EXPECT_FALSE(IntersectLines(x, y, false, 0, 0, 10, 10, 0, 1, 10, 11.0005L, false));
    EXPECT_TRUE(IntersectLines(x, y, false, 0, 0, 10, 10, 0, 1, 10, 11.0005L, false, 0.000001L));
    EXPECT_NEAR(x, -20000, 1e-3);
}

} // namespace
