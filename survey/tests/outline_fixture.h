#pragma once
// The active object of a fresh test drawing through given points (X north, Y east).
#include "survey/geo_object.h"

#include <utility>
#include <vector>

using XY = std::pair<double, double>;

inline TGeoObj *ActiveOutline(const std::vector<XY> &xy, bool closed)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    for (const XY &v : xy) {
        TGeoPoint *p = obj->AddPoint();
        p->X = v.first;
        p->Y = v.second;
    }
    obj->Closed = closed;
    d.ActiveObj = obj;
    return obj;
}
