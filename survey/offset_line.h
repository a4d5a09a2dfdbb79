#pragma once
// The offset tool's construction: lines parallel to the selected sides of the
// active object, at a given distance, joined at their intersections.

// Appends to HeldObj the offset line of the sides of ActiveObj whose both ends
// are selected. Sides are walked from the first record to the last
// (direction +1) or back (-1); each side p->q is moved `distance` metres
// towards the bearing of p->q + 90 + `placement` degrees (placement 0 or 180
// chooses the side). Neighbouring offset sides are cut at their intersection;
// a closed, wholly selected object also joins its last offset side to the
// first. A fixed selection (State 8 or 12) becomes 2 or 3. When more than one
// side was offset, the new points are numbered by AutoInc. Needs two records
// in ActiveObj; does nothing without ActiveObj or HeldObj.
// In the construction program's object-model form (ObjectModelForm::Program)
// every new coordinate is rounded to a 6-byte real, directions come from its
// older DirAngle, lines count as parallel within 0.000001, and no point is
// numbered.
void BuildOffsetLine(int direction, double placement, double distance);
