#pragma once
// Objects built or rebuilt from what the user has drawn or typed: a chain of
// triangles from their sides, rectangular plots along a fixed base line, a
// rectangle squared from three corners, and one object assembled end to end
// from the selected ones. They work on the program-wide drawing state and
// repaint through its view; a refusal raises a GeoError with the user's
// message and leaves the drawing as it was, unless said otherwise.
#include <string>

// "Треугольник по сторонам": every three entries of the active object are one
// triangle whose Lines are its sides. The first is laid from its first point
// in direction Alfan; a later triangle with a side of exactly the length of a
// side of the one before is moved behind it and laid on that side, on its
// other side. Afterwards the object is a point set (one triangle: a closed
// outline), wholly selected, and the select tool is on. Raises "Нет
// активного объекта", "Неверное количество треугольников", or "Ошибка в
// треугольнике" with the triangle's number after restoring the object.
void BuildTriangleChain();

// "Прямоугольные участки": each record of the active object is a plot, X its
// length along the base line and Y its depth (0: the previous plot's value).
// The base line is the selected segment of the one fixed object (State 8);
// the plots are new closed objects laid one after another from its start,
// to the right of it with right angles, else to the left. The active object
// is freed and the select tool chosen. Raises "Нет активного объекта" and
// the message of a missing base line; a failure while laying the plots
// restores the active object and frees the plots made, without a message.
// True when the plots were made.
bool BuildRectangularPlots();

// "Прямоугольник по сторонам": the active object being edited, with three
// corners A, B, C (and an optional fourth), becomes the rectangle that keeps
// |AB| and |BC| with the right angle at B on C's side, closed on A. Raises
// "Нет активного объекта"; anything else that does not fit does nothing.
void SquareRectangle();

// "Собрать объект": one new object from the selected ones joined end to end
// within AssemblyTolerance (0: growing from 0 by 1 cm until every object
// joins; below 10 cm the touching end point of the joined object is dropped).
// The new object is fixed as a whole; the sources stay, passive. Raises
// "Недостаточно объектов для сборки", or the tolerance message after
// discarding the new object.
void AssembleObjects();

extern const char *const NoActiveObjectText;
extern const char *const WrongTriangleCountText;
extern const char *const TriangleErrorText;
extern const char *const NoBaseLineText;
extern const char *const TooFewToAssembleText;
extern const char *const AssemblyToleranceText;
