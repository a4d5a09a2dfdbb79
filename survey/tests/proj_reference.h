#pragma once
// An independent transverse Mercator from PROJ, the reference the tests
// measure the Gauss-Krueger routines against.
#include <proj.h>

#include <charconv>
#include <string>

namespace survey_test {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;

class TransverseMercator {
public:
    // Scale 1 on the axial meridian lon0 (degrees), Krassovsky ellipsoid.
    TransverseMercator(double lon0, double x0, double y0)
    {
        const std::string text = "+proj=tmerc +ellps=krass +k=1 +lon_0=" + Number(lon0) +
                                 " +x_0=" + Number(x0) + " +y_0=" + Number(y0);
        pj_ = proj_create(PJ_DEFAULT_CTX, text.c_str());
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
    // Shortest round-trip text, "." whatever the locale.
    static std::string Number(double v)
    {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }

    PJ *pj_ = nullptr;
};

} // namespace survey_test
