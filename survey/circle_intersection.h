#pragma once
// The intersection of the circles drawn on the plan, on the side of a click.
#include "geo_object.h"

// The circles are the objects of kind okCircle with exactly one point, the
// centre, whose Fx, Fy lie on the circumference. Each circle is intersected
// with the next one (the last with the first), on the side of the clicked
// ground point (X, Y); X, Y become the mean of these intersections and every
// circle is freed. Two circles that do not meet intersect on the line of
// their centres, when that point lies within max(2 cm, 1 % of the smaller
// radius) of both. False, with nothing changed, for fewer than two circles,
// two circles on one centre, or two that miss each other by more.
bool IntersectCircles(DrawingState &drawing, double &X, double &Y);
