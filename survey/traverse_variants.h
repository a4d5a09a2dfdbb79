#pragma once
// The other computations of one traverse object: insertion between two known
// points, hanging traverse, traverse by azimuths, coordinate tie, the inverse
// problem and polar points. They share the steps and conventions of
// traverse.h: each starts by clearing the sums, ends by setting the object's
// kind and showing its misclosures, and raises "Нет расстояний между точками"
// where the steps it uses do. Empty rows of DimGeo are skipped.
#include "geo_object.h"

// A traverse between two known points without known directions: laid out
// from direction 0, turned so that its end-to-end direction meets the known
// end points (the turn is stored in Alfan), then the linear and height
// misclosures are spread. The angles are not adjusted and no scale is
// applied. Kind okIns.
void SolveInsertedTraverse(TGeoObj &obj);

// From the first point and Alfan, no check at the end. When the last point
// has a side, a nameless point is appended to receive its end. Kind okVis.
void SolveHangingTraverse(TGeoObj &obj);

// The sides carry their directional angles (DirUgol) instead of measured
// angles; the angles are derived from them. When the rounded increments
// sum to zero (the chained last point comes back onto the first, within
// half the rounding step), the last point is removed and the object becomes
// closed. Kind okVis.
void SolveByAzimuths(TGeoObj &obj);

// An open traverse between two known points with the initial direction only:
// no angular adjustment, linear and height misclosures spread. Kind okKoor.
void SolveCoordinateTie(TGeoObj &obj);

// Lengths, directional angles, increments and angles from the coordinates.
// An open object whose last point repeats the first exactly becomes closed
// without it. Kind okOgz.
void SolveInverseProblem(TGeoObj &obj);

// Groups of a station (a point without a side), the polar points after it
// (angle and distance) and the orientation point (the next point without a
// side). Alfan is the circle reading on the orientation point, so the
// circle's zero lies at o = (direction station -> orientation point) - Alfan,
// and a point's angle Ugol counts from that zero, not from the orientation
// point itself (the two agree only for Alfan 0). With left angles Ugol is
// the clockwise reading: direction o + Ugol. With right angles it is the
// angle turned clockwise from the point to the zero: direction o - Ugol
// (360 - Ugol is the clockwise reading). Nothing is rounded. Kind okZas.
void SolvePolarIntersection(TGeoObj &obj);
