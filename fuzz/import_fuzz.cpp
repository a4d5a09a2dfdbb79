// The readers of instrument, survey-program and template files on arbitrary
// bytes. One source, built once per reader: IMPORT_FUZZ_READER names it.
// Every reader must end, and every record it gives must be storable.
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"
#include "platform/geo_error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

void Check(const TGeoPoint &p)
{
    const double values[] = {p.Ugol, p.IsprUgol, p.DirUgol, p.Line, p.X, p.Y, p.VertUgol, p.DeltaH, p.Otmetka};
    for (double v : values)
        if (!std::isfinite(v))
            __builtin_trap();
    if (p.Nomer.Len > 12 || p.Selected != 0)
        __builtin_trap();
}

void Check(const std::vector<TGeoPoint> &points)
{
    for (const TGeoPoint &p : points)
        Check(p);
}

[[maybe_unused]] void Check(const std::vector<ImportedObject> &objects)
{
    for (const ImportedObject &o : objects) {
        if (o.Points.empty())
            __builtin_trap(); // no empty object is ever handed over
        Check(o.Points);
    }
}

struct CheckTarget : TextImportTarget {
    std::vector<TGeoPoint> points;
    size_t inObject = 0;
    TGeoPoint &AddPoint() override
    {
        ++inObject;
        if (!points.empty())
            Check(points.back());
        points.clear();
        return points.emplace_back(ZeroPoint());
    }
    void EndObject() override
    {
        if (inObject == 0)
            __builtin_trap();
        inObject = 0;
    }
};

// Splits the input at its first byte 0 into two files.
[[maybe_unused]] std::pair<std::string_view, std::string_view> TwoFiles(std::string_view in)
{
    const size_t cut = in.find('\0');
    if (cut == std::string_view::npos)
        return {in, {}};
    return {in.substr(0, cut), in.substr(cut + 1)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
#if IMPORT_FUZZ_READER == 1 // instrument field books; the first byte picks the format
    if (in.empty())
        return 0;
    const std::string_view rest = in.substr(1);
    switch (uint8_t(in[0]) % 7) {
    case 0: Check(ParseTC600(rest)); break;
    case 1: Check(ParseTa3M(rest)); break;
    case 2: Check(Parse3Ta5(rest)); break;
    case 3: Check(Parse2Ta5(rest, Ta5Form::Old)); break;
    case 4: Check(Parse2Ta5(rest, Ta5Form::New)); break;
    case 5: Check(Parse2Ta5(rest, Ta5Form::Five)); break;
    default: Check(ParseSerselKin(rest)); break;
    }
#elif IMPORT_FUZZ_READER == 2 // survey-program files; the first byte picks the format
    if (in.empty())
        return 0;
    const std::string_view rest = in.substr(1);
    switch (uint8_t(in[0]) % 3) {
    case 0: {
        const auto [top, abr] = TwoFiles(rest);
        Check(ParseCredoOutlines(ParseCredoPoints(top), abr));
        break;
    }
    case 1: Check(ParseTrimbleRec500(rest)); break;
    default: Check(ParseTopconUser(rest)); break;
    }
#elif IMPORT_FUZZ_READER == 3 // a template file, then a text file scanned with it
    const auto [tplBytes, text] = TwoFiles(in);
    TextTemplate tpl;
    try {
        tpl = ReadTemplateFile(tplBytes);
    } catch (const plat::GeoError &) {
        return 0;
    }
    if (WriteTemplateFile(ReadTemplateFile(WriteTemplateFile(tpl))) != WriteTemplateFile(tpl))
        __builtin_trap(); // what is written reads back the same
    CheckTarget target;
    ScanTextFile(text, tpl, uint8_t(size) & 1, target);
    if (!target.points.empty())
        Check(target.points.back());
#else
#error IMPORT_FUZZ_READER
#endif
    return 0;
}
