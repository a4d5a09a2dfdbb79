#pragma once
// Plane geometry on ground coordinates: X north, Y east, metres.
#include "angles.h"

// Intersection of the line (X1,Y1)-(X2,Y2) with the line (X3,Y3)-(X4,Y4).
// With `Perpendicular` the first line is replaced by the perpendicular to the
// second through (X1,Y1). A line counts as one of constant X when its X values
// differ by less than 0.000001 (exactly 0.000001 counts as neither and gives
// false); lines whose slopes differ by less than 0.0001 are parallel. With
// `OnSegment` the point must also lie on the segment P3-P4 within 0.0001 m.
// Returns true with the point in X, Y; X and Y may be written even when false.
// The construction program's older form passes OnSegment false and a slope
// tolerance of 0.000001; with Perpendicular its result is the foot of the
// perpendicular from (X1,Y1) to the second line.
bool IntersectLines(double &X, double &Y, bool Perpendicular,
                    long double X1, long double Y1, long double X2, long double Y2,
                    long double X3, long double Y3, long double X4, long double Y4,
                    bool OnSegment, long double slopeTolerance = 0.0001L);

// IntersectLines in the given form. The main form is the one above without
// the on-segment test. The construction program's form takes the points as
// 6-byte reals, finds the perpendicular's direction with its own DirAngle,
// counts lines as parallel within 0.000001 and gives the point as 6-byte
// reals.
bool IntersectLines(double &X, double &Y, bool Perpendicular, double X1, double Y1, double X2, double Y2,
                    double X3, double Y3, double X4, double Y4, GeometryForm form);
