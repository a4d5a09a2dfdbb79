#pragma once
// Triangles laid out from their sides, and the inaccessible distance solved
// in the first three points of an object. A point's Line is the side to the
// next point (the third point's back to the first), Ugol the angle at the
// point in degrees, 0 meaning none. X is the northing, Y the easting; the
// triangles run clockwise on the plan.
#include "geo_object.h"

// Places p1 on the ray from p0 in direction `dir` (radians) at p0.Line and p2
// to the right of p0 -> p1 at p1.Line from p1 and p2.Line from p0. A zero
// first side places p1 on p0 and leaves p2. Sides that make no triangle still
// give a point (the height is taken from the absolute value).
void CloseTriangle(TGeoPoint &p0, TGeoPoint &p1, TGeoPoint &p2, double dir);

// One angle and the two sides at it: the third side, the other two angles and
// the third point. Right angles only ("Расчета производится по правым углам");
// "Недостаточно данных" when no vertex has its angle and both its sides;
// "Ошибка в расчетах" for any other failure (values written before stay). The
// undo snapshot of the active object is taken first; the point table is
// refreshed after a success.
void SolveInaccessibleByAngle(TGeoObj &obj);
// One side and the angles at its ends (the third angle is used when given).
void SolveInaccessibleByAngles(TGeoObj &obj);

extern const char *const RightAnglesOnlyText;
extern const char *const NotEnoughDataText;
extern const char *const CalculationErrorText;
