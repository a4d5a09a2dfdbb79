// What the construction program reads from the GIS, one target each: the
// reply to "_ApplayGeo" (ZEMLAR_PROGRAM_FUZZ 1), the texts poked into its
// item (2) and the projection file "MapInfow.prj" (3). The first byte picks
// the source and destination systems where they matter.
#include "standalone/core/gis_texts.h"
#include "standalone/core/program_numbers.h"

#include "platform/geo_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace standalone;

struct [[maybe_unused]] Window : PokeTarget {
    ProgramSystems systems;
    bool build = false;
    ProgramSystems &Systems() override { return systems; }
    bool BuildChecked() const override { return build; }
    void BuildNextPoint(const std::string &X, const std::string &Y, const std::string &data) override
    {
        sink += X.size() + Y.size() + data.size();
    }
    void SetCaption(const std::string &utf8) override { sink += utf8.size(); }
    void SetRowCount(int rows) override
    {
        if (rows < 2 || rows > 10001)
            __builtin_trap();
    }
    void UpdateAreaCaption() override {}
    void SelectLastRow() override {}
    size_t sink = 0;
};

[[maybe_unused]] void Pick(ProgramSystems &s, uint8_t b)
{
    s.Source = b % 8;
    s.Dest = (b / 8) % 8;
    s.CoordDecimals = s.Dest == psLatLong ? 6 : 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
#if ZEMLAR_PROGRAM_FUZZ == 1
    const GeoReply r = ParseApplayGeoReply(text);
    if (r.Count != int(r.Records.size()) || r.Count < 0)
        __builtin_trap();
    ProgramSystems s;
    Pick(s, pick);
    ApplyGeoReplySystem(s, r);
    if (s.Source < 0 || s.Source > 7)
        __builtin_trap();
    try {
        ImportRows(s, r, [](int, const ImportRow &row) {
            if (row.X.size() < 15 || row.Y.size() < 15)
                __builtin_trap();
        });
    } catch (const plat::GeoError &) {
        // a part that is no integer, or a point the projections refuse
    }
#elif ZEMLAR_PROGRAM_FUZZ == 2
    Window w;
    Pick(w.systems, pick);
    w.build = (pick & 0x40) != 0;
    SetLocaleSeparator((pick & 0x80) ? ',' : '.');
    try {
        if (std::optional<std::string> answer = HandlePoke(w, text, LocaleSeparator()))
            if (answer->size() < 30)
                __builtin_trap();
    } catch (const plat::GeoError &) {
    }
    SetLocaleSeparator('.');
#else
    const ZoneLists z = ReadZoneFile(text, pick % 8);
    if (z.Clauses.size() != z.Names.size() + 2 || z.Selected >= int(z.Names.size()))
        __builtin_trap();
    for (size_t i = 1; i + 1 < z.Clauses.size(); ++i)
        if (z.Clauses[i].size() > 17 + 3 * 100 + 49) // Windows-1251 grows in UTF-8
            __builtin_trap();
#endif
    return 0;
}
