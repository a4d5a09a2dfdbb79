/*
 * Fills the key grid from an object's slots, taken in pairs of old point then new point, each
 * written with three decimals. A missing old point stops filling, and a missing new point repeats
 * the old values and then stops.
 */
#include "construction/node_key_rows.h"

#include "platform/numbers.h"
#include "survey/geo_object.h"

#include <algorithm>
#include <string>

namespace construction {

std::vector<KeyRow> NodeKeyRows(const TGeoObj &obj)
{
    const int slots = obj.Count();
    // An odd count drops the last slot: 5 slots give 2 rows, and 0 or 1 slot gives one row.
    std::vector<KeyRow> rows(size_t(std::max(1, slots / 2)));
    for (size_t r = 0; r < rows.size(); ++r) {
        KeyRow &row = rows[r];
        row[kcNumber] = std::to_string(r + 1);
        const TGeoPoint *oldPoint = obj.Point(int(2 * r));
        if (!oldPoint)
            break;
        row[kcOldX] = plat::FormatFixed(oldPoint->X, 3);
        row[kcOldY] = plat::FormatFixed(oldPoint->Y, 3);
        const TGeoPoint *newPoint = obj.Point(int(2 * r + 1));
        if (!newPoint) {
            row[kcNewX] = row[kcOldX];
            row[kcNewY] = row[kcOldY];
            break;
        }
        row[kcNewX] = plat::FormatFixed(newPoint->X, 3);
        row[kcNewY] = plat::FormatFixed(newPoint->Y, 3);
    }
    return rows;
}

} // namespace construction
