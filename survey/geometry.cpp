/*
 * Finds where two plane lines meet. The long-double form writes each line as y = k·x + c, or takes
 * it as one of constant X when its X values nearly match, then solves the pair. The double form
 * either passes straight to it or, for the construction program, rounds every input and the result
 * to 6-byte reals and uses a tighter parallel tolerance.
 */
#include "geometry.h"

#include "angles.h"
#include "old_formats.h"

#include <cmath>

bool IntersectLines(double &X, double &Y, bool Perpendicular,
                    long double X1, long double Y1, long double X2, long double Y2,
                    long double X3, long double Y3, long double X4, long double Y4,
                    bool OnSegment, long double slopeTolerance)
{
    if (Perpendicular) {
        // The replacement line runs from (X1,Y1) to a point 1000 m away, turned 90 degrees from
        // the second line's direction.
        const long double a = (DirAngle(double(X4 - X3), double(Y4 - Y3)) + 90.0) * DegToRad;
        X2 = X1 + 1000.0L * std::cos(a);
        Y2 = Y1 + 1000.0L * std::sin(a);
    }
    constexpr long double band = 0.000001L;
    const long double d1 = std::fabs(X1 - X2);
    const long double d2 = std::fabs(X3 - X4);
    // A difference of exactly band is neither along nor across, so the next test returns false.
    const bool along1 = d1 < band, across1 = d1 > band;
    const bool along2 = d2 < band, across2 = d2 > band;
    if (!(along1 || across1) || !(along2 || across2))
        return false;
    auto slope = [](long double xa, long double ya, long double xb, long double yb) { return (ya - yb) / (xa - xb); };
    auto offset = [](long double xa, long double ya, long double xb, long double yb) {
        return (xb * ya - xa * yb) / (xb - xa);
    };
    long double x, y;
    if (across1 && across2) {
        const long double k1 = slope(X1, Y1, X2, Y2), c1 = offset(X1, Y1, X2, Y2);
        const long double k2 = slope(X3, Y3, X4, Y4), c2 = offset(X3, Y3, X4, Y4);
        // Lines whose slopes lie within slopeTolerance are taken as parallel: no point.
        if (std::fabs(k2 - k1) < slopeTolerance)
            return false;
        x = (c1 - c2) / (k2 - k1);
        y = k2 * x + c2;
    } else if (across1 && along2) {
        const long double k1 = slope(X1, Y1, X2, Y2), c1 = offset(X1, Y1, X2, Y2);
        // The second line has constant X, so the point is on it at X3, at the first line's height
        // there.
        x = X3;
        y = k1 * X3 + c1;
    } else if (along1 && across2) {
        const long double k2 = slope(X3, Y3, X4, Y4), c2 = offset(X3, Y3, X4, Y4);
        x = X2;
        y = k2 * X2 + c2;
    } else {
        return false;
    }
    if (!std::isfinite(double(x)) || !std::isfinite(double(y)))
        return false;
    X = double(x);
    Y = double(y);
    if (OnSegment) {
        const long double p34 = std::hypot(X4 - X3, Y4 - Y3);
        const long double p3 = std::hypot(x - X3, y - Y3);
        const long double p4 = std::hypot(x - X4, y - Y4);
        // A point on the segment has distances to P3 and P4 that add up to its length; a point 1 m
        // past P4 on a 10 m segment gives 11 against 10.
        if (std::fabs(p34 - (p3 + p4)) > 0.0001L)
            return false;
    }
    return true;
}

bool IntersectLines(double &X, double &Y, bool Perpendicular, double X1, double Y1, double X2, double Y2,
                    double X3, double Y3, double X4, double Y4, GeometryForm form)
{
    if (form == GeometryForm::Main)
        return IntersectLines(X, Y, Perpendicular, X1, Y1, X2, Y2, X3, Y3, X4, Y4, false);
    const auto R = RoundToReal48;
    X1 = R(X1), Y1 = R(Y1), X2 = R(X2), Y2 = R(Y2), X3 = R(X3), Y3 = R(Y3), X4 = R(X4), Y4 = R(Y4);
    if (Perpendicular) {
        const double a = (DirAngle(X4 - X3, Y4 - Y3, GeometryForm::Program) + 90.0) * DegToRad;
        X2 = R(X1 + 1000.0 * std::cos(a));
        Y2 = R(Y1 + 1000.0 * std::sin(a));
    }
    double x = X, y = Y;
    // The perpendicular is already built from the rounded points, so it is not asked for again; X
    // and Y change only when the lines meet.
    const bool met = IntersectLines(x, y, false, X1, Y1, X2, Y2, X3, Y3, X4, Y4, false, 0.000001L);
    if (met) {
        X = R(x);
        Y = R(y);
    }
    return met;
}
