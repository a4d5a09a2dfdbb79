#pragma once
// Adjustment of a closed traverse (polygon) or of an open traverse between two
// known points, held in one object. Angles in degrees, lengths and
// coordinates in metres; X is the northing, Y the easting; directional angles
// run clockwise from north. Each point carries the side that leaves it (the
// last point of a closed object carries the closing side).
//
// Coordinates and increments are rounded to GeoDecimals places, heights to
// whole centimetres, every rounding with halves to the even neighbour through
// a 32-bit integer (beyond it the invalid-operation error stops the work).
// Empty rows of DimGeo are skipped: the traverse runs through the records.
#include "geo_object.h"

// The whole adjustment for okPoligon or okHod. Raises "Нет расстояний между
// точками" when no side can carry a correction; what was written before stays.
void SolveTraverse(TGeoObj &obj, uint8_t kind);

// The separate steps, for the traverse variants and the network adjustment.
void ClearSums(TGeoObj &obj);
// Directional angle carried from Alfan through every measured angle, reduced
// once into [0, 360), minus Alfak (right angles) or Alfak minus it (left
// angles). The difference itself is not reduced; SolveTraverse folds it.
double AngularMisclosure(const TGeoObj &obj);
// Spreads Fb over the measured angles in proportion to the two adjacent sides.
void DistributeAngularMisclosure(TGeoObj &obj);
// DirUgol of every side from Alfan and the corrected angles.
void DirectionalAngles(TGeoObj &obj);
// DX, DY of every side from DirUgol and Line (0 for a point without a side).
void Increments(TGeoObj &obj);
// DX, DY to GeoDecimals places.
void RoundIncrements(TGeoObj &obj);
// The step increments and coordinates are rounded to: 10^-GeoDecimals metres.
double RoundingStep();
// Perimetr and the sums Fx, Fy, Fh; DeltaH from the vertical angle where one is given.
void SumIncrements(TGeoObj &obj);
// Spreads Fx, Fy, Fh over the sides in proportion to their lengths and chains
// the coordinates and elevations from the first point. A side with a vertical
// angle stores its corrected DeltaH; a typed DeltaH is kept as measured (the
// elevations take its corrected value), so a second run finds the same data.
void DistributeClosures(TGeoObj &obj);

// The open traverse's misclosures: the sums less the given differences
// between the last and the first point in X, Y and elevation.
void OpenTraverseMisclosures(TGeoObj &obj);
// The end of every computation: Kind := kind, the point table's caption
// shows the misclosures.
void FinishTraverse(TGeoObj &obj, uint8_t kind);

// A misclosure or direction difference folded into (-180, 180].
double FoldAngle(double degrees);
// Any angle into [0, 360), however many turns away it is.
double ReduceAngle(double degrees);
// A point's side takes part in the computations when it is at least this long.
inline constexpr double MinSideLength = 1e-6;

// The message of a traverse without usable sides.
extern const char *const NoDistancesText;
