#pragma once
// Commands of the main window's menu that compute on the selected objects,
// shift coordinates and print the coordinate catalogue. Each throws a
// GeoError with the user's message when it cannot go on; the window runs
// them through plat::RunCommand.
#include "platform/automation/word_basic.h"
#include "platform/messages.h"
#include "survey/geo_object.h"

#include <functional>
#include <memory>
#include <string>

namespace geodesy {

// The computation items of "&Расчитать как ...".
enum class TraverseItem {
    Polygon,        // "Полигон": closed, Alfak := Alfan, last elevation := first
    OpenTraverse,   // "Разомкнутый ход"
    Insertion,      // "Вставку хода"
    Polar,          // "Полярную засечку"
    Hanging,        // "Висячий ход"
    CoordinateTie,  // "Координатную привязку"
    InverseProblem, // "Обратную задачу": Closed kept
    ByAzimuths,     // "По азимутам": Closed kept
};

// The item's computation on every selected object of at least three points
// (a polygon) or two (the others), from the last object to the first. Raises
// "Нет объектов для вычисления" when no object takes part; a failing object
// stops the command, those computed before keep their results.
void SolveSelected(TraverseItem item);

// "По углу и двум линиям", "По линии и двум углам", "Обратная засечка": the
// solver on the active object, then a repaint (also after a failure, which
// may have written part of its results). Raises "Нет активного объекта".
void SolveActive(void (*solver)(TGeoObj &));

// "&Изменить значения": shifts by the typed vector (X north, Y east) every
// object, or only the active one when there is one and `askAll` (the question
// "Изменить все объекты?") answers No; when the question is dismissed nothing
// moves. Raises "Нулевое смещение" for (0, 0).
void ShiftCoordinates(const std::string &xText, const std::string &yText,
                      const std::function<plat::Reply()> &askAll);

// "&Печать": the catalogue of the selected objects into the word processor
// when UseWord is on and one can be had (kept in `wordApp` for the user),
// otherwise `showPreview`. Raises "Нет активного объекта" when nothing is selected.
void PrintSelected(std::unique_ptr<plat::WordBasic> &wordApp, const std::function<void()> &showPreview);

// The catalogue table itself: a header row of the chosen columns, the rows of
// every selected object and, after each object, its closure summary on a row
// of its own.
void WriteCatalogue(plat::WordBasic &word);

} // namespace geodesy
