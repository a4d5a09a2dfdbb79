#pragma once
// The small drawing the window tests read through "Чтение".
#include "survey/geo_file.h"

#include <QString>
#include <utility>

// A GEO file of two objects far from the origin: object 1, a closed
// outline of three points, and object 2, a single point.
inline void WriteSampleGeoFile(const QString &path)
{
    DrawingState src;
    TGeoObj *a = src.NewObject(true);
    for (auto [x, y] : {std::pair{6000000.0, 7400000.0}, {6000100.0, 7400000.0}, {6000100.0, 7400200.0}}) {
        TGeoPoint *p = a->AddPoint();
        p->X = x;
        p->Y = y;
    }
    a->Closed = true;
    TGeoObj *b = src.NewObject(true);
    b->AddPoint()->X = 6000050.0;
    b->DimGeo.back()->Y = 7400100.0;
    WriteGeoFile(src, path.toStdString());
}
