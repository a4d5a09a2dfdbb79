#pragma once
// A point on the plane of a coordinate system, shared by the constructions
// and the digitising steps of the construction window.

namespace construction {

// X the northing, Y the easting, in the units of the system (metres, or
// degrees of latitude and longitude).
struct PlanePoint {
    double X = 0.0, Y = 0.0;
};

} // namespace construction
