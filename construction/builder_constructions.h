#pragma once
// The constructions of the construction window's menu that turn the current
// object into a new figure and send it to the GIS: the offset line, the
// outline around an axis, the rectangle, the plots along a base line, the
// map-sheet name of a node and the GIS grid. The window asks the user
// (dialogs) and calls these; the GIS is reached through the model's host.
#include "construction/builder_model.h"
#include "construction/plane_point.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace construction {

// ---- geometry (no state)

// The rectangle from three corners: P2 moves onto the right angle at P1,
// keeping its distance from P1 and its side of the line P0-P1; the fourth
// corner closes the figure. Returns {new P2, P3}.
std::array<PlanePoint, 2> CompleteRectangle(PlanePoint p0, PlanePoint p1, PlanePoint p2);

// One plot's size row: X the width along the base line, Y the depth; 0 takes
// the previous row's value (0 before the first row).
struct PlotSize {
    double Width = 0.0, Depth = 0.0;
};

// The plots along the base line S-T, one after another from S: each plot's
// four corners, starting with its corner on the base line and going first
// along the base line, turning right ("Объект справа") or left at every
// corner. The sizes' zeros are replaced by the values they repeat.
std::vector<std::array<PlanePoint, 4>> PlotCorners(PlanePoint s, PlanePoint t, std::vector<PlotSize> &sizes,
                                                   bool right);

// The GIS grid command: "Setka" and the step right-aligned in 10 characters.
std::string GridCommand(int step);

// A number typed into a field of the window ("." as the decimal point); text
// that is not a number raises the conversion error, an empty text reads as 0.
double FieldNumber(std::string_view text);
// A whole number typed into a field; anything else raises the conversion error.
int FieldInteger(std::string_view text);

// ---- commands on the current object

// Raises "Недостаточно точек для построения" for a list of exactly two slots
// of which one is empty.
void CheckTwoNodes(const BuilderModel &model);

// "Построить параллельно линии" before its dialog: the check above, then the
// empty slots go and the grid follows the list.
void PrepareOffsetLine(BuilderModel &model);
// After the dialog: `distance` 0 raises "Расстояние переноса задано неверно".
void CheckOffsetDistance(double distance);
// The offset line `distance` metres to the right (or left) of the current
// object walked forwards (or backwards) becomes the current object and is
// sent after "NewObject"; the old nodes stay in HeldObj. A closed outline
// (first node repeated at the end, at least 4 nodes) gives a closed result.
void BuildOffsetObject(BuilderModel &model, double distance, bool left, bool backwards);

// "Построить вокруг оси" up to its construction: `distance` 0 raises "Не
// задано расстояние переноса", then the two-node check; a closed outline
// raises "Объект не линейный".
void PrepareAxisStrip(BuilderModel &model, double distance);
// The closed outline `distance` metres either side of the current line
// becomes the current object and is sent after "NewObject".
void BuildAxisStrip(BuilderModel &model, double distance);

// "Построить полосу отвода" before the strip window: the two-node check, then
// the empty slots go.
void PrepareStrip(BuilderModel &model);
// After the strip window's OK: "Новый объект" is answered, then the object
// the window built (the last of ObjList) replaces the current object,
// numbered as section 1 from point 0, closed when it is the strip's
// `outline`, and goes to the GIS; `pickets` are followed by "RebuildObject".
void TakeStrip(BuilderModel &model, bool outline, bool pickets);

// "Прямоугольник": squares the first three nodes into a rectangle, closes it
// and sends it. False (nothing done) unless the list holds the three corners
// and at most a fourth slot.
bool BuildRectangle(BuilderModel &model);

// "Построить участки": the current nodes are the plot sizes; the base line is
// fetched from the GIS, each plot goes as its own object, and the sizes come
// back as the current object at the end, also when an error stops the
// command. Raises "Нет данных для построения" without sizes and "Нет
// выбранных объектов" when the GIS gives no object.
void BuildPlots(BuilderModel &model, bool right);

// The first node of the current object (the second slot's when the first is
// empty) in the GIS's own system, converted back from the grid's system;
// false when there is none.
bool SheetNode(const BuilderModel &model, PlanePoint &node);
// The name of the 1942 map sheet of scale 1:`scale` holding the node, a
// Gauss-Krueger 1942 point of the GIS's zone `zone` with axial meridian `l0`
// (degrees). Raises "Недопустимый диапазон" for a point the sheets do not cover.
std::string SheetNameOfNode(PlanePoint node, int scale, double zone, double l0);

// Sends the grid command; a step of 0 sends nothing.
void SendGrid(BuilderModel &model, int step);

} // namespace construction
