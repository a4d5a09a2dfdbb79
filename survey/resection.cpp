/*
 * Finds the occupied point's coordinates from the circle readings to known points. The point read
 * at 0 is moved to the head. Each cyclic run of three known points gives a position from
 * cotangents of the reading differences. The mean of these positions is written to the occupied
 * point.
 */
#include "resection.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "triangles.h"

#include <cmath>
#include <vector>

const char *const NoOccupiedPointText = "Нет определяемой точки";

namespace {

// The angle from reading `from` to reading `to`, below 360.
double Between(double from, double to)
{
    // Example: from 350 to 20 gives 20 + 360 - 350 = 30.
    double a = to + 360.0 - from;
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

double Cot(double degrees)
{
    const double s = std::sin(degrees * DegToRad);
    // A difference of 0 or 180 degrees has no cotangent.
    if (s == 0.0)
        throw plat::GeoError(CalculationErrorText);
    return std::cos(degrees * DegToRad) / s;
}

} // namespace

void SolveResection(TGeoObj &obj)
{
    if (!Params().RightAngles)
        throw plat::GeoError(RightAnglesOnlyText);
    size_t at = obj.DimGeo.size();
    for (size_t i = 0; i < obj.DimGeo.size(); ++i)
        if (obj.DimGeo[i] && obj.DimGeo[i]->Ugol == 0.0) {
            at = i;
            break;
        }
    if (at == obj.DimGeo.size())
        throw plat::GeoError(NoOccupiedPointText);
    // Moving the point to the front lets the loop below use pts[0] as the occupied point and
    // pts[1..] as the known points.
    std::unique_ptr<TGeoPoint> occupied = std::move(obj.DimGeo[at]);
    obj.DimGeo.erase(obj.DimGeo.begin() + std::ptrdiff_t(at));
    obj.DimGeo.insert(obj.DimGeo.begin(), std::move(occupied));

    const std::vector<TGeoPoint *> pts = obj.Records();
    const size_t n = pts.size();
    if (n < 3) // no combination: the mean of nothing
        plat::ThrowInvalidOp();
    double sumX = 0.0, sumY = 0.0;
    // n - 2 runs in all; the last run wraps around. Example: with known points 1..4 the runs are
    // (1,2,3), (2,3,4) and (3,4,1), and the mean divides by 3.
    for (size_t b = 1; b + 1 < n; ++b) {
        const TGeoPoint &A = *pts[b];
        const TGeoPoint &B = *pts[b + 1];
        const TGeoPoint &C = b + 1 == n - 1 ? *pts[1] : *pts[b + 2];
        const double ca = Cot(Between(A.Ugol, B.Ugol));
        const double cb = Cot(Between(A.Ugol, C.Ugol));
        const double k1 = (B.Y - A.Y) * ca - (B.X - A.X);
        const double k2 = (C.Y - A.Y) * cb - (C.X - A.X);
        const double k3 = (B.X - A.X) * ca + (B.Y - A.Y);
        const double k4 = (C.X - A.X) * cb + (C.Y - A.Y);
        // Equal values would make the division below a division by zero.
        if (k1 == k2)
            throw plat::GeoError(CalculationErrorText);
        const double t = (k3 - k4) / (k1 - k2);
        const double dY = (k3 - t * k1) / (t * t + 1.0);
        sumX += A.X + t * dY;
        sumY += A.Y + dY;
    }
    const double x = sumX / double(n - 2), y = sumY / double(n - 2);
    if (!std::isfinite(x) || !std::isfinite(y))
        throw plat::GeoError(CalculationErrorText);
    pts[0]->X = x;
    pts[0]->Y = y;
    obj.BrowserEditorOff();
    obj.BrowserRefresh();
}
