#include "circle_by_area.h"

#include "angles.h"
#include "geo_object.h"
#include "params.h"
#include "platform/geo_error.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kRadiusStep = 0.0001; // metres per attempt of the growing loop

// Area of the regular polygon of radius r in the settings' unit, without the
// zone reduction: only a first guess for the search.
double RoughArea(double r, int n)
{
    const double a = 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n);
    return Params().AreaInHectares ? a * 0.0001 : a;
}

} // namespace

void FillRegularPolygon(TGeoObj &obj, double cX, double cY, double r, int n, double a0)
{
    obj.DimGeo.clear();
    obj.DimGeo.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = (a0 + k * 360.0 / n) * DegToRad;
        TGeoPoint *p = obj.AddPoint();
        p->X = cX + r * std::cos(a);
        p->Y = cY + r * std::sin(a);
    }
}

double GrownRadius(double r, int64_t attempts)
{
    // Within one binade every addition of the step moves r by the same amount
    // (the step rounded to that binade's spacing), unless the step falls
    // exactly half-way between two spacings; so whole runs of additions are
    // taken at once and single additions are made only across binade edges
    // and in that tie case.
    while (attempts > 0) {
        const double next = r + kRadiusStep;
        if (next == r)
            return r; // the step no longer registers
        if (!(r > 0.0) || !std::isfinite(next)) {
            r = next;
            --attempts;
            continue;
        }
        int e = 0;
        std::frexp(r, &e); // r in [2^(e-1), 2^e)
        const double top = std::ldexp(1.0, e);
        const double spacing = std::ldexp(1.0, e - 53);
        const double below = kRadiusStep - std::floor(kRadiusStep / spacing) * spacing;
        const bool tie = below * 2.0 == spacing;
        const double inc = next - r; // exact
        if (tie || next >= top) {
            r = next;
            --attempts;
            continue;
        }
        // r + j * inc stays below top for j < (top - r) / inc; keep one in hand.
        const double room = std::floor((top - r) / inc) - 1.0;
        if (room < 1.0) {
            r = next;
            --attempts;
            continue;
        }
        const int64_t run = room < double(attempts) ? int64_t(room) : attempts;
        r += double(run) * inc;
        attempts -= run;
    }
    return r;
}

TGeoObj *MakeCircleByArea(double cX, double cY)
{
    const CircleParams &c = Circle();
    const double S = c.CircleArea;
    double r = c.CircleRadius;
    int n = c.CirclePoints;
    if (!std::isfinite(S) || !std::isfinite(r) || !std::isfinite(cX) || !std::isfinite(cY))
        plat::ThrowOverflow();

    bool grow = false;
    if (S > 0.0) {
        if (r == 0.0 && n == 0)
            n = 12;
        if (r == 0.0 && n > 2) {
            r = std::sqrt(S / std::numbers::pi);
            grow = true;
        } else if (r > 0.0 && n == 0) {
            r = std::sqrt(S / std::numbers::pi);
            n = 12;
            grow = true;
        }
    }
    if (n == 0)
        plat::ThrowDivByZero();
    if (n < 3)
        plat::ThrowInvalidOp();
    const double a0 = (n == 4 && c.CircleShape == 1) ? 45.0 : 0.0;

    DrawingState &d = Drawing();
    int64_t attempts = 0; // failed attempts before the kept polygon
    if (grow) {
        // The loop stops at the first attempt k whose polygon has an area above
        // S; the area grows with k, so search for it instead of walking there.
        std::unique_ptr<TGeoObj> probe = d.NewDetached(true);
        const double r0 = r;
        auto exceeds = [&](int64_t k) {
            FillRegularPolygon(*probe, cX, cY, GrownRadius(r0, k), n, a0);
            return probe->CalcArea() > S;
        };
        // Limit: the radius must still grow, and the numbers must fit ObjCounter.
        const int64_t maxAttempts = int64_t(std::numeric_limits<int32_t>::max()) - d.ObjCounter - 1;
        const double unit = RoughArea(1.0, n);
        const double guessRadius = std::sqrt(S / unit);
        double guess = std::ceil((guessRadius - r0) / kRadiusStep);
        if (!(guess >= 0.0))
            guess = 0.0;
        if (guess > double(maxAttempts))
            plat::ThrowOverflow();
        int64_t lo = -1, hi = -1; // exceeds(lo) false, exceeds(hi) true
        int64_t k = int64_t(guess);
        if (exceeds(k)) {
            hi = k;
            for (int64_t stride = 1;; stride *= 2) {
                const int64_t t = hi - stride;
                if (t < 0) {
                    if (exceeds(0))
                        hi = 0;
                    else
                        lo = 0;
                    break;
                }
                if (exceeds(t)) {
                    hi = t;
                } else {
                    lo = t;
                    break;
                }
            }
        } else {
            lo = k;
            for (int64_t stride = 1;; stride *= 2) {
                int64_t t = lo + stride;
                if (t > maxAttempts)
                    t = maxAttempts;
                if (exceeds(t)) {
                    hi = t;
                    break;
                }
                if (t == maxAttempts || GrownRadius(r0, t) == GrownRadius(r0, lo))
                    plat::ThrowOverflow(); // the loop would never end
                lo = t;
            }
        }
        while (lo >= 0 && hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (exceeds(mid))
                hi = mid;
            else
                lo = mid;
        }
        attempts = hi;
        r = GrownRadius(r0, attempts);
    }

    d.ObjCounter += int32_t(attempts);
    TGeoObj *obj = d.NewObject(true);
    obj->Closed = true;
    FillRegularPolygon(*obj, cX, cY, r, n, a0);
    return obj;
}
