/*
 * Turns the grid's gathered rows into the GIS's requests. GatherExport drops the repeat that
 * closes a part and marks where parts end, ExportPair writes one point as two 15-character fields,
 * and ExportRequests strings those pairs into batched texts.
 */
#include "standalone/export_requests.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>

namespace zemlar {

namespace {

constexpr int kFieldWidth = 15;
constexpr int kPairDecimals = 6;
constexpr std::size_t kBatch = 8;

// `value` with `decimals` places and `separator`, right-aligned in 15
// characters (longer when it needs more).
std::string Field(double value, int decimals, char separator)
{
    std::string text = plat::FormatFixed(plat::CheckedFinite(value), decimals);
    std::replace(text.begin(), text.end(), '.', separator);
    if (text.size() < std::size_t(kFieldWidth))
        text.insert(0, std::size_t(kFieldWidth) - text.size(), ' ');
    return text;
}

} // namespace

ExportObject GatherExport(const std::vector<ExportRecord> &rows)
{
    ExportObject object;
    const ExportRecord *reference = nullptr;
    for (const ExportRecord &row : rows) {
        // Only an exact repeat of the reference in its own part closes: A, B, C, A keeps A, B, C
        // and sets the kind to closed, and the row after it becomes the next reference; once set,
        // the kind stays closed.
        if (reference && row.Part == reference->Part && row.X == reference->X && row.Y == reference->Y) {
            object.Kind = kClosedPolygon;
            reference = nullptr;
            continue;
        }
        object.Records.push_back(row);
        if (!reference)
            reference = &row;
    }
    // One record left overrides a closing: A followed by A gives a single point.
    if (object.Records.size() == 1)
        object.Kind = kSinglePoint;
    const std::size_t n = object.Records.size();
    object.PartEnd.assign(n, false);
    for (std::size_t i = 0; i + 1 < n; ++i)
        object.PartEnd[i] = object.Records[i].Part != object.Records[i + 1].Part;
    return object;
}

std::string ExportPair(double X, double Y, bool partEnd, char separator)
{
    std::string northing = Field(X, kPairDecimals, separator);
    if (partEnd) {
        int decimals = kPairDecimals;
        // 12345678.5 at 6 decimals fills all 15 characters; at 5 it is 14 wide with a leading
        // blank, which becomes "0": "012345678.50000". Running out of decimals to drop throws the
        // overflow.
        while (northing[0] != ' ') {
            if (--decimals < 0)
                plat::ThrowOverflow();
            northing = Field(X, decimals, separator);
        }
        northing[0] = '0';
    }
    return Field(Y, kPairDecimals, separator) + northing;
}

std::vector<std::string> ExportRequests(const ExportObject &object, char separator)
{
    std::vector<std::string> requests;
    std::string pairs;
    std::size_t count = 0;
    for (std::size_t i = 0; i < object.Records.size(); ++i) {
        const ExportRecord &r = object.Records[i];
        pairs += ExportPair(r.X, r.Y, object.PartEnd[i], separator);
        if (++count == kBatch) {
            requests.push_back("AddObj" + pairs);
            pairs.clear();
            count = 0;
        }
    }
    // Ten records give one AddObj with 8 pairs, then ApplayObj, the kind, "2" and 2 pairs; exactly
    // 8 records give an ApplayObj with count 0 and no pairs.
    requests.push_back("ApplayObj" + std::to_string(object.Kind) + std::to_string(count) + pairs);
    return requests;
}

} // namespace zemlar
