#pragma once
// An independent transverse Mercator from PROJ, the reference the tests
// measure the Gauss-Krueger routines against.
#include <proj.h>

#include <cstdio>
#include <string>

namespace survey_test {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;

class TransverseMercator {
public:
    // Scale 1 on the axial meridian lon0 (degrees), Krassovsky ellipsoid.
    TransverseMercator(double lon0, double x0, double y0)
    {
        char text[256];
        std::snprintf(text, sizeof text, "+proj=tmerc +ellps=krass +k=1 +lon_0=%.14g +x_0=%.14g +y_0=%.14g",
                      lon0, x0, y0);
        pj_ = proj_create(PJ_DEFAULT_CTX, text);
    }
    ~TransverseMercator() { proj_destroy(pj_); }
    TransverseMercator(const TransverseMercator &) = delete;
    TransverseMercator &operator=(const TransverseMercator &) = delete;

    bool ok() const { return pj_ != nullptr; }

    // Latitude, longitude in degrees to northing X and easting Y.
    void Forward(double b, double l, double &X, double &Y) const
    {
        PJ_COORD c = proj_trans(pj_, PJ_FWD, proj_coord(l * kDeg, b * kDeg, 0, 0));
        X = c.xy.y;
        Y = c.xy.x;
    }

private:
    PJ *pj_ = nullptr;
};

} // namespace survey_test
