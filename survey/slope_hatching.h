#pragma once
// Hatching of a slope: strokes perpendicular to a line at a fixed spacing,
// alternately long and short, on one side of it. Metres; X north, Y east;
// directions clockwise from north.

class TGeoObj;

enum class SlopeSide { Right = 0, Left = 1 }; // of the line's direction

struct SlopeStrokes {
    double spacing = 0.0; // along the line
    double longLength = 0.0;
    double shortLength = 0.0;
    SlopeSide side = SlopeSide::Right;
};

// Raises the dialog's message for the first value that is not given: "Не
// задан шаг между штрихами", "Не задана длина большого штриха", "Не задана
// длина малого штриха". A spacing below 0 is refused as not given, since the
// walk could never end with it.
void CheckSlopeStrokes(const SlopeStrokes &strokes);

// Builds the hatching of the active object as a new open object of kind
// okPlain at the end of ObjList and returns it; nullptr, with nothing added,
// when the line is not longer than the spacing. Its points are, per stroke,
// the foot on the line, the tip and the foot again, the first stroke long;
// at each vertex of the line the walk passes a copy of that vertex with
// Otmetka 1.0. A closed line has strokes on its closing side too; the line's
// empty rows are passed over and the line itself is not changed (its sides
// are measured on a copy). A side shorter than the spacing carries the rest
// of the position over to the next side once only, so the next stroke may
// stand on that side's extension. The walk ends with the last side.
// Raises "Нет активного объекта", "Недостаточно точек" (fewer than 2 points)
// and the messages of CheckSlopeStrokes before anything is made.
TGeoObj *BuildSlopeHatching(const SlopeStrokes &strokes);
