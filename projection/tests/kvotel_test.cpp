// The projection as other programs see it: libKvotel.so loaded at run time,
// its two C exports, and the forms the other deliverables hold.
#include <dlfcn.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "projection/kvotel.h"

namespace {

// Converts degrees to radians: 55 * kDeg is the argument the tests pass for 55 degrees.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

using Forward = void (*)(double, double, double *, double *);
using Inverse = void (*)(double, double, double *, double *);

// Shares one loaded copy of the library across the suite. SetUpTestSuite opens it and resolves
// both exports once, TearDownTestSuite closes it, and every test reads the three static members.
class KvotelLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves every symbol at load time, so an unresolved reference fails here
        // rather than on a later call. RTLD_LOCAL keeps the library's symbols out of the global
        // lookup scope.
        handle = dlopen(KVOTEL_PATH, RTLD_NOW | RTLD_LOCAL);
        // A failed ASSERT ends only SetUpTestSuite, leaving forward and inverse null; the asserts
        // in SetUp then stop any test that would call them.
        ASSERT_NE(handle, nullptr) << dlerror();
        forward = reinterpret_cast<Forward>(dlsym(handle, "cBL_XYre"));
        inverse = reinterpret_cast<Inverse>(dlsym(handle, "cXYre_BL"));
    }
    static void TearDownTestSuite()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(inverse, nullptr);
    }

    static void *handle;
    static Forward forward;
    static Inverse inverse;
};
void *KvotelLibrary::handle = nullptr;
Forward KvotelLibrary::forward = nullptr;
Inverse KvotelLibrary::inverse = nullptr;

// dlsym on an internal name must fail, and the defined dynamic symbols that nm lists must be
// exactly the two conversions.
TEST_F(KvotelLibrary, ExportsExactlyTheTwoConversions)
{
    // No internal routine may be reachable by name.
    EXPECT_EQ(dlsym(handle, "_ZN6kvotel9RVertikalEeNS_7QxdFormE"), nullptr);
    std::string command = "nm -D --defined-only '" KVOTEL_PATH "'";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // An nm line ends with the symbol name after its last blank, following an address and a
        // type letter. A line with no blank is taken whole.
        const auto blank = text.rfind(' ');
        names.insert(blank == std::string::npos ? text : text.substr(blank + 1));
    }
    // Comparing sets fails the test on any extra exported name or a missing conversion; a name
    // listed twice counts once.
    EXPECT_EQ(names, (std::set<std::string>{"cBL_XYre", "cXYre_BL"}));
}

// Each known point must come out within 0.6 mm and convert back within 1e-9 degrees of its own
// latitude and longitude.
TEST_F(KvotelLibrary, ForwardMatchesTheKnownPoints)
{
    // Latitude and longitude in radians, then the expected X and Y in metres. The first row lies
    // on kvotel::Rad80 at kvotel::B0QXD, where Y is the 500000 easting.
    struct Row {
        double B, L, X, Y;
    } const rows[] = {
        {static_cast<double>(kvotel::B0QXD), static_cast<double>(kvotel::Rad80), 6802756.2751, 500000.0},
        {1.0471975511965976, 1.3089969389957472, 6664862.507, 221267.765},
        {55 * kDeg, 90 * kDeg, 6145978.106, 1137480.537},
    };
    for (const Row &r : rows) {
        double X = 0, Y = 0;
        forward(r.B, r.L, &X, &Y);
        EXPECT_NEAR(X, r.X, 0.0006) << r.B / kDeg;
        EXPECT_NEAR(Y, r.Y, 0.0006) << r.B / kDeg;
        double B = 0, L = 0;
        inverse(X, Y, &B, &L);
        EXPECT_NEAR(B / kDeg, r.B / kDeg, 1e-9);
        EXPECT_NEAR(L / kDeg, r.L / kDeg, 1e-9);
    }
}

// On kvotel::Rad80 the easting stays 500000 m and the northing equals kvotel::Duga_Mer of the
// latitude, checked at eight latitudes: 40, 45 and so on up to 75 degrees.
TEST_F(KvotelLibrary, CentralMeridianKeepsTheMeridianArc)
{
    for (double deg = 40; deg <= 75; deg += 5) {
        double X = 0, Y = 0;
        forward(deg * kDeg, static_cast<double>(kvotel::Rad80), &X, &Y);
        EXPECT_NEAR(Y, 500000.0, 1e-6);
        EXPECT_NEAR(X, static_cast<double>(kvotel::Duga_Mer(deg * kDeg)), 1e-6);
    }
    // The stored arc to the origin parallel is the series' own value.
    EXPECT_NEAR(static_cast<double>(kvotel::Duga_Mer(kvotel::B0QXD)),
                static_cast<double>(kvotel::X612), 5e-9);
}

// Covers 11 latitudes, 45 to 70 degrees in steps of 2.5, and 11 longitudes, 60 to 100 in steps of
// 4, which makes 121 points. Only the largest round-trip error in degrees is kept.
TEST_F(KvotelLibrary, RoundTripAcrossTheRegion)
{
    double worst = 0;
    for (double b = 45; b <= 70; b += 2.5)
        for (double l = 60; l <= 100; l += 4) {
            double X = 0, Y = 0, B = 0, L = 0;
            forward(b * kDeg, l * kDeg, &X, &Y);
            inverse(X, Y, &B, &L);
            worst = std::max({worst, std::fabs(B / kDeg - b), std::fabs(L / kDeg - l)});
        }
    EXPECT_LT(worst, 2e-9);
}

// Each call given a single result pointer must write that one. The call with none must simply
// return. The results start at -1, so an unwritten one fails EXPECT_GT.
TEST_F(KvotelLibrary, NullResultPointersAreSkipped)
{
    double X = -1, Y = -1;
    forward(1.0, 1.4, nullptr, nullptr);
    forward(1.0, 1.4, &X, nullptr);
    EXPECT_GT(X, 0);
    forward(1.0, 1.4, nullptr, &Y);
    EXPECT_GT(Y, 0);
    double B = -1, L = -1;
    inverse(6.6e6, 4e5, nullptr, nullptr);
    inverse(6.6e6, 4e5, &B, nullptr);
    inverse(6.6e6, 4e5, nullptr, &L);
    EXPECT_GT(B, 0);
    EXPECT_GT(L, 0);
}

// The point at northing kvotel::CentreNorthing on the 500000 easting is the centre itself. The
// inverse must still give a finite latitude, and exactly kvotel::Rad80 as the longitude.
TEST_F(KvotelLibrary, InverseHoldsAtAndBeyondTheCentreOfTheCircles)
{
    const double K = static_cast<double>(kvotel::CentreNorthing());
    double B = 0, L = 0;
    inverse(K, 500000.0, &B, &L);
    EXPECT_TRUE(std::isfinite(B));
    EXPECT_DOUBLE_EQ(L, static_cast<double>(kvotel::Rad80));

    // Far enough east at 85 degrees the image lies north of the centre; the
    // angle at the centre must keep its half-plane there.
    const double b = 85 * kDeg, l = static_cast<double>(kvotel::Rad80) + 2.6;
    double X = 0, Y = 0;
    forward(b, l, &X, &Y);
    // Guards the case under test: without an image north of K, the round trip below would not
    // reach that half-plane.
    ASSERT_GT(X, K);
    inverse(X, Y, &B, &L);
    EXPECT_NEAR(B, b, 1e-8);
    EXPECT_NEAR(L, l, 1e-8);
}

// An independent Bonne projection with the same origin parallel radius.
TEST(KvotelReference, AgreesWithBonneOfTheSameParallel)
{
    // A Bonne projection on the Krassovsky ellipsoid about 80 degrees east, with the same 500000
    // false easting, taking longitude and latitude in radians.
    PJ *bonne = proj_create(PJ_DEFAULT_CTX,
                            "+proj=bonne +ellps=krass +lat_1=61.33099176242734 +lon_0=80 "
                            "+x_0=500000 +y_0=6802495.338786287");
    ASSERT_NE(bonne, nullptr);
    double worst = 0;
    for (double b = 40; b <= 75; b += 2.5)
        for (double l = 56; l <= 104; l += 4) {
            // proj_coord takes longitude first, and PROJ's x is the easting, so X is compared with
            // c.xy.y and Y with c.xy.x.
            PJ_COORD c = proj_coord(l * kDeg, b * kDeg, 0, 0);
            c = proj_trans(bonne, PJ_FWD, c);
            double X = 0, Y = 0;
            kvotel::cBL_XYre(b * kDeg, l * kDeg, X, Y);
            worst = std::max({worst, std::fabs(X - c.xy.y), std::fabs(Y - c.xy.x)});
        }
    proj_destroy(bonne);
    // Over 15 latitudes and 13 longitudes the two must agree to under 1 mm.
    EXPECT_LT(worst, 0.001);
}

// The library's conversions step by step, every value and function extended.
TEST(KvotelForms, LibraryMatchesTheStepwiseComputation)
{
    const auto sc = [](long double B) { return sinl(B) * cosl(B); };
    const auto arc = [&](long double B) {
        const long double s2 = sinl(B) * sinl(B);
        return 6367558.4968L * B - sc(B) * (32005.7801L + 133.9213L * s2 + 0.7032L * s2 * s2);
    };
    const auto N = [](long double B) {
        const long double s2 = sinl(B) * sinl(B);
        return ((0.605L * s2 + 107.155L) * s2 + 21346.142L) * s2 + 6378245;
    };
    // K, the sum of two constants, acts as the centre of the parallels' circles: a point at
    // latitude B lies at distance rho = K - arc(B) from it.
    const long double K = 3496263.5733L + 6802756.27514585L;
    double worstPlane = 0, worstAngle = 0;
    for (double b = 40; b <= 75; b += 2.5)
        for (double l = 50; l <= 110; l += 5) {
            const long double B = b * kDeg, L = l * kDeg;
            const long double rho = K - arc(B);
            // gamma is the angle at the centre: the length along the parallel, (L - Rad80) cos B
            // N(B), divided by the parallel's radius rho.
            const long double gamma = (L - kvotel::Rad80) * cosl(B) * N(B) / rho;
            double X = 0, Y = 0;
            kvotel::cBL_XYre(B, L, X, Y);
            worstPlane = std::max({worstPlane, std::fabs(double(X - (K - rho * cosl(gamma)))),
                                   std::fabs(double(Y - (rho * sinl(gamma) + 500000)))});
            // The inverse takes r as the distance from the centre, along as the arc length back
            // from the angle, and K - r as the northing on the central meridian.
            const long double dy = Y - 500000.0L, dx = K - X;
            const long double r = sqrtl(dx * dx + dy * dy);
            const double along = double(r * atanl(dy / dx)), meridian = double(K - r);
            // fb is a first latitude from dividing by the arc's linear factor. rb adds the series
            // correction, with its coefficients scaled down by 1e10.
            const long double fb = meridian / 6367558.4968L, s2 = sinl(fb) * sinl(fb);
            const double rb = double(fb + sc(fb) * (50517738 - s2 * (298373 - 2382 * s2)) / 100000 / 100000);
            const double rl = double(along / (cosl(rb) * N(rb)) + kvotel::Rad80);
            double Bq = 0, Lq = 0;
            kvotel::cXYre_BL(X, Y, Bq, Lq);
            worstAngle = std::max({worstAngle, std::fabs(Bq - rb), std::fabs(Lq - rl)});
        }
    // The library must match these steps to 5e-9 m on the plane and 1e-15 rad in the angles.
    EXPECT_LT(worstPlane, 5e-9);
    EXPECT_LT(worstAngle, 1e-15);
}

// The arc factor multiplies B, so at B = 1 rad the Program form's arc is 0.0001 m longer. Each
// form must stay within 0.2 mm of the default at 55 degrees north, 90 east, and must undo its own
// forward conversion.
TEST(KvotelForms, TheOtherDeliverablesFormsDifferOnlyInRounding)
{
    using kvotel::QxdForm;
    // The construction program's arc factor is 0.0001 m per radian larger.
    EXPECT_NEAR(static_cast<double>(kvotel::Duga_Mer(1.0L, QxdForm::Program) - kvotel::Duga_Mer(1.0L)),
                0.0001, 1e-6);
    for (QxdForm form : {QxdForm::Construction, QxdForm::Program}) {
        double X0 = 0, Y0 = 0, X = 0, Y = 0, B = 0, L = 0;
        kvotel::cBL_XYre(55 * kDeg, 90 * kDeg, X0, Y0);
        kvotel::cBL_XYre(55 * kDeg, 90 * kDeg, X, Y, form);
        EXPECT_NEAR(X, X0, 2e-4);
        EXPECT_NEAR(Y, Y0, 2e-4);
        kvotel::cXYre_BL(X, Y, B, L, form);
        EXPECT_NEAR(B / kDeg, 55, 2e-9);
        EXPECT_NEAR(L / kDeg, 90, 2e-9);
    }
}

} // namespace
