#pragma once
// Digitising on the GIS map. While the GIS digitises, each click reaches the
// window as ApplayGeo mode 2. With "Построение" marked the click becomes the
// next node of the current object: corrected by the forward step (the angle
// typed in EDUgol, the line in EDLine), by closing the outline through an
// intersection, by a right angle after a perpendicular pick, or replaced by a
// circle around it; the object then goes back to the GIS at once. Without
// the mark a click only shows its converted coordinates in the caption.
//
// Coordinates here are those of the destination system (metres, or degrees
// of latitude and longitude), X north, Y east, unless said otherwise.
#include "construction/builder_model.h"
#include "construction/plane_point.h"

#include <optional>
#include <string>
#include <string_view>

namespace construction {

// ---- the geometry of the steps (no state)

// The forward step from the base node B. `before` is the node before B, when
// there is one. With an angle text the typed angle is measured at B from the
// direction back towards `before`, turning towards the click (with no node
// before B it is the directional angle itself), and the line is L, or the
// distance to the click when L is 0. Without an angle text the node lies L
// along the clicked direction. Nothing (the click stays) when neither a line
// nor an angle gives a node, or the numbers do not make a finite point.
std::optional<PlanePoint> ForwardStep(const PlanePoint *before, PlanePoint base, std::string_view angleText,
                                      double L, PlanePoint click);

// Closing by intersection: the point P at distance L from the last node E and
// at distance |F S| from the second node S, on the side the outline turns
// to, so that P can replace the first node F. Nothing when E and S coincide
// or the two circles do not meet.
std::optional<PlanePoint> CloseByIntersection(PlanePoint F, PlanePoint S, PlanePoint E, double L);

// ---- the steps on the window's model

// ApplayGeo mode 2 after the unit scaling: converts the click into the
// destination system (in the caller's variables); with "Построение" marked
// builds and stores the node and sends the object, otherwise shows the
// click in the caption.
void DigitiseClick(BuilderModel &m, double &X, double &Y);

// The click (X, Y) corrected by the forward step or the closing by
// intersection (which also moves the first node). Unchanged unless the
// window's focus is in one of its entry fields.
void BuildNextPoint(BuilderModel &m, double &X, double &Y);

// The node of the grid's current row gets (X, Y) after an undo snapshot, the
// sections are numbered anew from it, a new input row follows the last row,
// and the cursor moves down one row. Nothing is sent.
void StoreNode(BuilderModel &m, double X, double Y);

// Intersection with the segment A-B the user picked in the GIS, N a point
// of the caller; every pair in the GIS's units and system. Kind 0 meets the
// line from the current node through N with A-B, Kind 1 drops the
// perpendicular from the current node (on an empty object from N, arming
// the right-angle step) and Kind 2 extends the last side, handing the
// current node back in NX, NY. Returns 0 (nothing found: the caller's pairs
// stay), 1, or 2 when "Добавлять узлы" is marked; the point is in X, Y.
int Peresec(BuilderModel &m, double &X, double &Y, double &NX, double &NY, double AX, double AY, double BX,
            double BY, int Kind);

// "Начать дигитализацию": asks the GIS for its system first when none is
// known ("Не могу обнаружить рабочую таблицу" when it still is not), then
// sends "StartDig".
void StartDigitising(BuilderModel &m);

// The angle division: the angle at the last-but-one of the last three nodes
// (degrees, [0, 360)). Raises "Недостаточно точек для построения" with fewer
// than three nodes; otherwise takes an undo snapshot and drops the trailing
// input slot.
double BeginAngleDivision(BuilderModel &m);
// Confirmed with divisor n: the angle field gets w / n, the last node goes
// and the input slot takes its place, and the object is sent. With n = 0 the
// grid only follows the list.
void EndAngleDivision(BuilderModel &m, double w, double n);

// "Смещение": the step divisor read from `text`; when the text is a clean
// positive integer the GIS gets "Step%6d". True when it was sent.
bool SetDigitisingStep(BuilderModel &m, std::string_view text);

// "Построить окружность" may start only on an empty current object; raises
// "Закончите работу с текущим объектом" otherwise.
void CheckCircleStart(const BuilderModel &m);

} // namespace construction
