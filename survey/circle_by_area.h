#pragma once
// The circle tool: a regular polygon of a given radius, or of a given area,
// placed around a clicked point with the circle-tool parameters (Circle()).
#include <cstdint>

class TGeoObj;

// Fills `obj` with the n vertices of a regular polygon around (cX, cY): vertex
// k at a0 + k * 360 / n degrees from the X axis towards the Y axis, at distance
// r (metres). Replaces the object's records.
void FillRegularPolygon(TGeoObj &obj, double cX, double cY, double r, int n, double a0);

// Builds the polygon the circle-tool parameters describe around (cX, cY) as a
// new closed object of ObjList and returns it. With an area S > 0 and no
// radius, the radius starts at sqrt(S / pi) and grows by 0.0001 m until the
// polygon's CalcArea (in the settings' area unit) first exceeds S; the result
// is the polygon that growing loop would stop at, and ObjCounter advances by
// the number of attempts that loop makes, so the kept polygon has its number.
// Without a radius and vertex count the polygon has 12 vertices; a square
// (4 vertices, shape 1) starts at 45 degrees, so its sides run along the axes.
// Raises the division-by-zero error for 0 vertices and the invalid-operation
// error for fewer than 3; the overflow error when the attempts would not fit
// ObjCounter or the radius could no longer grow.
TGeoObj *MakeCircleByArea(double cX, double cY);

// The growing loop's radius after `attempts` steps of 0.0001 m from r,
// exactly as repeated addition gives it, computed without walking every step.
double GrownRadius(double r, int64_t attempts);
