// The readers of instrument, survey-program and template files on arbitrary
// bytes. One source, built once per reader: IMPORT_FUZZ_READER names it.
// Every reader must end, and every record it gives must be storable.
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"
#include "survey/text_template.h"
#include "platform/geo_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The bytes handed out a few at a time, as a file read in small pieces.
[[maybe_unused]] ByteSource Pieces(std::string_view in)
{
    return [in, at = size_t(0), turn = size_t(0)](char *buf, size_t max) mutable {
        const size_t n = std::min({max, in.size() - at, turn++ % 5 + 1});
        if (n > 0) // an empty view may have no data at all
            std::memcpy(buf, in.data() + at, n);
        at += n;
        return n;
    };
}

// A reader fed a piece at a time gives what it gives on the whole file.
[[maybe_unused]] void Same(const std::vector<TGeoPoint> &a, const std::vector<TGeoPoint> &b)
{
    if (a.size() != b.size())
        __builtin_trap();
    for (size_t i = 0; i < a.size(); ++i) {
        const TGeoPoint &p = a[i], &q = b[i];
        if (p.Nomer.bytes() != q.Nomer.bytes() || p.Ugol != q.Ugol || p.Line != q.Line || p.X != q.X ||
            p.Y != q.Y || p.VertUgol != q.VertUgol || p.DeltaH != q.DeltaH || p.Otmetka != q.Otmetka)
            __builtin_trap();
    }
}

[[maybe_unused]] void Same(const std::vector<ImportedObject> &a, const std::vector<ImportedObject> &b)
{
    if (a.size() != b.size())
        __builtin_trap();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Closed != b[i].Closed)
            __builtin_trap();
        Same(a[i].Points, b[i].Points);
    }
}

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
    const size_t piece = uint8_t(in[0]) / 7 % 8 + 1;
    switch (uint8_t(in[0]) % 7) {
    case 0: Check(ParseTC600(rest)); Same(ParseTC600(Pieces(rest), piece), ParseTC600(rest)); break;
    case 1: Check(ParseTa3M(rest)); Same(ParseTa3M(Pieces(rest), piece), ParseTa3M(rest)); break;
    case 2: Check(Parse3Ta5(rest)); Same(Parse3Ta5(Pieces(rest), piece), Parse3Ta5(rest)); break;
    case 3: Check(Parse2Ta5(rest, Ta5Form::Old)); break;
    case 4: Check(Parse2Ta5(rest, Ta5Form::New)); break;
    case 5: Check(Parse2Ta5(rest, Ta5Form::Five)); break;
    default: Check(ParseSerselKin(rest)); Same(ParseSerselKin(Pieces(rest), piece), ParseSerselKin(rest)); break;
    }
#elif IMPORT_FUZZ_READER == 2 // survey-program files; the first byte picks the format
    if (in.empty())
        return 0;
    const std::string_view rest = in.substr(1);
    const size_t piece = uint8_t(in[0]) / 3 % 8 + 1;
    switch (uint8_t(in[0]) % 3) {
    case 0: {
        const auto [top, abr] = TwoFiles(rest);
        const std::vector<ImportedObject> whole = ParseCredoOutlines(ParseCredoPoints(top), abr);
        Check(whole);
        Same(ParseCredoOutlines(ParseCredoPoints(Pieces(top), piece), Pieces(abr), piece), whole);
        break;
    }
    case 1: Check(ParseTrimbleRec500(rest)); break;
    default: Check(ParseTopconUser(rest)); Same(ParseTopconUser(Pieces(rest), piece), ParseTopconUser(rest)); break;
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
