#pragma once
// The resection: the coordinates of an occupied point from the horizontal
// circle readings taken there (clockwise, degrees in Ugol) to three or more
// known points of the same object.
#include "geo_object.h"

// The occupied point is the first record read at exactly 0; it is moved to
// the head of DimGeo for good. Each run of three known points taken
// cyclically gives a solution, and the occupied point gets their mean; nothing
// else is written. Right angles only ("Расчета производится по правым
// углам"); "Нет определяемой точки" without a point read at 0; a single known
// point gives the invalid-operation error and any other failure "Ошибка в
// расчетах", both before anything is stored. The point table is refreshed
// after a success.
void SolveResection(TGeoObj &obj);

extern const char *const NoOccupiedPointText;
