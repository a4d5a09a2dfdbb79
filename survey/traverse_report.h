#pragma once
// The one-line closure summaries of a computed object: the report line that
// ends each object's table in the printed catalogue, and the caption line of
// its point table. Numbers are fixed-point with "." whatever the locale.
#include "geo_object.h"

#include <string>

// The closure summary by the object's kind, followed by its area when the
// object is closed. Recomputes and stores the perimeter (Perimetr) first.
// The permissible angular misclosure is 2t seconds times the root of the
// number of rows, t being TheodoliteAccuracy.
std::string TraverseReport(TGeoObj &obj);

// The point table's caption: the closure line of a computed traverse,
// insertion or coordinate tie; for any other kind `index` followed by
// " Ведомость координат". `index` is the object's position in ObjList.
std::string ClosureCaption(const TGeoObj &obj, int index);

// `index` followed by " Ведомость координат".
std::string TableCaption(int index);
