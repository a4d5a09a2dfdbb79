#pragma once
// Points of the plane found from directions and distances, as the plan's
// tools and the entry bar place them. Ground coordinates: X north, Y east;
// directions are directional angles in degrees, clockwise from north.

// A ground point.
struct GroundXY {
    double X = 0.0;
    double Y = 0.0;
};

// The point `dist` from (X, Y) in the direction `direction`. Not checked:
// callers that store the point check it for NaN and infinity.
GroundXY PolarPoint(double X, double Y, double direction, double dist);

// The direction of the side that leaves a traverse point, from the direction
// `previous` of the side that arrives there and the angle at the point:
// measured to the right (previous + 540 - angle) or to the left
// (previous + 180 + angle), whole turns taken off, so in [0, 360) for
// angles in [0, 360].
double NextSideDirection(double previous, double angle, bool rightAngles);

// The point that lies `dist` from `next` and sees the side from `previous`
// to `next` under `angle` (degrees), on the side that the angle's sense
// gives. An arcsine beyond 1 is first brought back by whole quarter turns.
// Throws plat::GeoError (division by zero when the two
// ends coincide, invalid operation, overflow) before anything is stored.
GroundXY PointSeeingSide(const GroundXY &previous, const GroundXY &next, double angle, double dist);

// (X, Y) turned about (cX, cY) by `alpha` degrees, clockwise as directions
// grow. Throws plat::GeoError for a result that is not finite.
GroundXY RotatePoint(double X, double Y, double cX, double cY, double alpha);

// ---- The entry bar's polar entry (distances in metres, angles in degrees)

// The point the polar entry adds after `last`: `dist` from it in the
// direction the angle gives. With the point before `last` the angle is taken
// at `last` from the side arriving there (NextSideDirection); without one
// (the object's first side) the angle is the direction itself.
GroundXY PolarEntryPoint(const GroundXY *previous, const GroundXY &last, double angle, double dist,
                         bool rightAngles);

// The point `dist` from `from` on the line towards `towards`.
GroundXY PointOnLine(const GroundXY &from, const GroundXY &towards, double dist);

// ---- The move tool's placements of a point A by `dist`

// Square off the side from `other` (A's neighbour) to A, towards the side of
// the line on which `click` lies.
GroundXY ParallelMove(const GroundXY &A, const GroundXY &other, const GroundXY &click, double dist);

// Along one of A's sides, towards `previous` or `next`: towards `previous`
// when the click is farther from `next` than from `previous`
// (|next - click| + |A - click| > |previous - click| + |A - click|),
// otherwise towards `next`.
GroundXY AlongSideMove(const GroundXY &A, const GroundXY &previous, const GroundXY &next, const GroundXY &click,
                       double dist);

// Away from the point N, on the line from N through A.
GroundXY AwayFromPointMove(const GroundXY &A, const GroundXY &N, double dist);

// The angle (degrees, for RotatePoint about `centre`) that turns the
// direction from `centre` to `nearest` onto the direction from `centre` to
// `click`; not brought into [0, 360).
double TurnOntoRay(const GroundXY &centre, const GroundXY &nearest, const GroundXY &click);
