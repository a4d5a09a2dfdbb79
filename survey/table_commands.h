#pragma once
// What the commands of a point table's pop-up menu do to the table's object.
// Rows are entries of DimGeo counted from 0; an empty row is an entry without
// a record and is passed over unless said otherwise. Angles are degrees.
// None of these touches a window: the table switches its cell editor off
// before and repaints after.
#include "geo_object.h"

// Removes every empty row.
void RemoveEmptyRows(TGeoObj &obj);

// The directional angle from a known end point: at the start (Alfan, from the
// first record towards the second) or at the end (Alfak, from the last but
// one record towards the last). Returns the row of the end record, which the
// table then deletes, or -1 when the object has fewer than two records
// (nothing changes then).
int DirAngleFromEnd(TGeoObj &obj, bool atStart);

// "Изменить углы": left angles become right ones and back (Ugol and IsprUgol
// above 0 become 360 minus themselves; 0 stays). Nothing for a single entry.
void InvertAngles(TGeoObj &obj);

// "Реверс координат": the records run the other way and each side keeps its
// values: the empty rows go, the order is reversed, every record takes the
// side values of the record after it (the last one those of the former last,
// the closing side of an outline) with the increments and the height
// difference negated and the directional angle turned by 180; measured and
// corrected angles above 0 become 360 minus themselves. A single record is
// treated alike: its side values come from itself, so its increments are
// negated and its direction turned, and a second reverse gives it back.
// Nothing when the object has no record.
void ReverseRecords(TGeoObj &obj);

// Height differences and horizontal distances from the vertical angle v of
// every record: DeltaH := sin v * Line in whole centimetres (ties to even);
// DeltaH := tan v * Line; Line := cos v * Line. A height difference beyond
// the 4-byte real raises the overflow error.
void HeightsByLines(TGeoObj &obj);
void HeightsByDistances(TGeoObj &obj);
void HorizontalDistances(TGeoObj &obj);

// "Сделать точку первой" on a closed outline (nothing otherwise): the empty
// rows go, then the records run from the one at `row` (after the removal,
// kept within the records) round to the one before it. Returns false when
// nothing changed: the object is not closed or has no record.
bool MakeFirst(TGeoObj &obj, int row);

// "Переномеровать": every record is named after its row, counted from 1
// (empty rows take their places in the count).
void Renumber(TGeoObj &obj);

// "Округлить координаты": X and Y of every record rounded to `decimals`
// places (0..5), ties to the even neighbour, at any magnitude.
void RoundCoordinates(TGeoObj &obj, int decimals);
