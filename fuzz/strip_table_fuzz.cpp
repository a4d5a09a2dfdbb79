// The right-of-way strip's table files on arbitrary bytes, as records of 112
// and of 111 bytes; a table that reads is then built into pickets and a strip
// along a bent line, so that whatever a file holds ends in a result or a
// message, never in a crash, a hang or a point that is not finite.
#include "platform/geo_error.h"
#include "survey/right_of_way.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (int recordSize : {112, 111}) {
        StripTable table;
        try {
            if (!DecodeStripTable(bytes, recordSize, "fuzz.GEO", table))
                continue;
        } catch (const plat::GeoError &) {
            continue;
        }
        if (table.Rows.size() + 1 != size / size_t(recordSize))
            __builtin_trap(); // one row per record after the first

        DrawingState drawing;
        TGeoObj *line = drawing.NewObject(true);
        const double xy[][2] = {{0, 0}, {150, 0}, {150, 100}, {300, 40}};
        for (const auto &p : xy) {
            TGeoPoint *pt = line->AddPoint();
            pt->X = p[0];
            pt->Y = p[1];
        }
        drawing.ActiveObj = line;
        for (StripResult result : {StripResult::Pickets, StripResult::Outline}) {
            try {
                BuildRightOfWay(drawing, table, result, true);
            } catch (const plat::GeoError &) {
            }
        }
        for (const auto &obj : drawing.ObjList)
            for (const TGeoPoint *p : obj->Records())
                if (!std::isfinite(p->X) || !std::isfinite(p->Y))
                    __builtin_trap();
    }
    return 0;
}
