#pragma once
// Division of a closed parcel (the active object) into parts of a given area
// by cut lines parallel to one selected side, beginning at that side. Each
// part becomes a new closed object at the end of ObjList; the parcel keeps the
// remainder. Areas are square metres on the plane of the drawing (CalcArea
// with the hectare setting off), coordinates metres, X north, Y east.
#include <functional>

class TGeoObj;

// The active object when it can be divided: one with a side selected
// (State 2, HitIndex at the side's first point). Raises "Нет активного
// объекта", "Активный объект не замкнут" or "В объекте для привязки должна
// быть выбрана линия", in this order.
TGeoObj &DivisionParcel();

// The area of each part in square metres from the dialog's three numbers:
// `cutOff` when it is not 0 (one part only, `single` set), else `area`, else
// the parcel's area divided by `count` when that is a non-zero whole number.
// The numbers are in the settings' area unit (hectares when AreaInHectares is
// on). A result that is not a positive finite area raises "Ошибка в задании
// площади".
struct ShareTarget {
    double area = 0.0; // square metres
    bool single = false;
};
ShareTarget DivisionTarget(const TGeoObj &parcel, double area, double count, double cutOff);

enum class DivisionEnd {
    Done,    // the parts are made; the parcel keeps the last share
    Aborted, // `partMade` answered false: everything is undone
    Failed,  // a share could not be fitted: everything is undone
};

// Cuts parts of `target.area` from the active object until what is left is
// within 1 m² of the area or smaller (one part only with `target.single`).
// The parcel's empty rows are dropped, an undo snapshot of it is pushed, and
// the hectare setting is off while it runs. After each part `partMade(k)` is
// called with its 1-based number; answering false aborts the run. An aborted
// or failed run (or one ended by an exception, which is passed on) frees the
// parts it made, restores the parcel from its snapshot and HitIndex; the
// hectare setting is restored on every path.
DivisionEnd DivideParcel(const ShareTarget &target, const std::function<bool(int part)> &partMade);
