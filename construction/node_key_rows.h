#pragma once
// The key grid pre-filled from the construction window's current object: its
// nodes taken in pairs, the first of each pair the point in the old system
// and the second the same point in the new one.
#include "construction/recalc_key.h"

#include <vector>

class TGeoObj;

namespace construction {

// max(1, slots / 2) data rows; row r (from 1) holds r, the X and Y of slot
// 2(r - 1) and of slot 2(r - 1) + 1, "%.3f". Where the second slot of a pair
// is missing or empty the row takes the first point twice, and filling ends
// there; where the first one is, filling ends before the row, which keeps
// its number only. Rows not reached stay empty.
std::vector<KeyRow> NodeKeyRows(const TGeoObj &obj);

} // namespace construction
