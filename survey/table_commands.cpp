/*
 * Edits the records of a table's object in place. ForEachRecord passes over empty rows, while the
 * commands that reorder DimGeo compact it first with RemoveEmptyRows. The angle inversion shared
 * by InvertAngles and ReverseRecords leaves 0 unchanged.
 */
#include "table_commands.h"

#include "angles.h"

#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Angle above 0 becomes 360 minus itself: a left angle becomes a right one.
void Invert(double &angle)
{
    if (angle > 0)
        angle = 360 - angle;
}

// Narrowing to float turns a value beyond its range into infinity, which the check refuses, so
// DeltaH never keeps an overflowed height.
float StoredHeight(double value)
{
    const float f = float(value);
    plat::CheckedFinite(double(f));
    return f;
}

template <typename F>
void ForEachRecord(TGeoObj &obj, F f)
{
    for (auto &p : obj.DimGeo)
        if (p)
            f(*p);
}

} // namespace

void RemoveEmptyRows(TGeoObj &obj)
{
    std::erase_if(obj.DimGeo, [](const auto &p) { return !p; });
}

int DirAngleFromEnd(TGeoObj &obj, bool atStart)
{
    const std::vector<TGeoPoint *> recs = obj.Records();
    const size_t n = recs.size();
    if (n < 2)
        return -1;
    const TGeoPoint &from = atStart ? *recs[0] : *recs[n - 2];
    const TGeoPoint &to = atStart ? *recs[1] : *recs[n - 1];
    const double angle = DirAngle(to.X - from.X, to.Y - from.Y);
    (atStart ? obj.Alfan : obj.Alfak) = angle;
    const TGeoPoint *end = atStart ? recs[0] : recs[n - 1];
    // The end record is found by address among all rows, so the returned row counts empty rows
    // too, matching the rows the table deletes by.
    for (int i = 0; i < obj.Count(); ++i)
        if (obj.Point(i) == end)
            return i;
    return -1;
}

void InvertAngles(TGeoObj &obj)
{
    if (obj.Count() == 1)
        return;
    ForEachRecord(obj, [](TGeoPoint &p) {
        Invert(p.Ugol);
        Invert(p.IsprUgol);
    });
}

void ReverseRecords(TGeoObj &obj)
{
    if (obj.Records().empty())
        return;
    RemoveEmptyRows(obj);
    std::reverse(obj.DimGeo.begin(), obj.DimGeo.end());
    // This is a copy because the loop overwrites the front record before the last one reads it.
    // Reversing A,B,C gives C,B,A: C takes B's side, B takes A's, and A takes the copied closing
    // side of C.
    const TGeoPoint closing = *obj.DimGeo.front();
    const size_t n = obj.DimGeo.size();
    for (size_t i = 0; i < n; ++i) {
        const TGeoPoint &from = i + 1 < n ? *obj.DimGeo[i + 1] : closing;
        TGeoPoint &p = *obj.DimGeo[i];
        p.DirUgol = from.DirUgol;
        p.Line = from.Line;
        p.DX = -from.DX;
        p.DY = -from.DY;
        p.IsprDX = -from.IsprDX;
        p.IsprDY = -from.IsprDY;
        p.DeltaH = -from.DeltaH;
    }
    ForEachRecord(obj, [](TGeoPoint &p) {
        // A direction of 0 stays 0; any other turns by 180, e.g. 270 becomes 90.
        if (p.DirUgol > 0) {
            p.DirUgol += 180;
            while (p.DirUgol >= 360)
                p.DirUgol -= 360;
        }
        Invert(p.Ugol);
        Invert(p.IsprUgol);
    });
}

void HeightsByLines(TGeoObj &obj)
{
    ForEachRecord(obj, [](TGeoPoint &p) {
        const double cm = plat::RoundHalfEven(std::sin(p.VertUgol * DegToRad) * p.Line * 100);
        p.DeltaH = StoredHeight(cm * 0.01);
    });
}

void HeightsByDistances(TGeoObj &obj)
{
    ForEachRecord(obj, [](TGeoPoint &p) { p.DeltaH = StoredHeight(std::tan(p.VertUgol * DegToRad) * p.Line); });
}

void HorizontalDistances(TGeoObj &obj)
{
    ForEachRecord(obj, [](TGeoPoint &p) { p.Line = std::cos(p.VertUgol * DegToRad) * p.Line; });
}

bool MakeFirst(TGeoObj &obj, int row)
{
    if (!obj.Closed || obj.Records().empty())
        return false;
    RemoveEmptyRows(obj);
    const int n = obj.Count();
    // The removal may have left the current row beyond the last record.
    const int k = std::clamp(row, 0, n - 1);
    // Row k comes first and the cyclic order is kept: four records with row 2 run 2, 3, 0, 1.
    std::rotate(obj.DimGeo.begin(), obj.DimGeo.begin() + k, obj.DimGeo.end());
    return true;
}

void Renumber(TGeoObj &obj)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (TGeoPoint *p = obj.Point(i))
            p->Nomer.setBytes(std::to_string(i + 1));
}

void RoundCoordinates(TGeoObj &obj, int decimals)
{
    // With 1 decimal, 0.25 scales to 2.5, which ties to 2 and gives 0.2.
    const double scale = std::pow(10.0, std::clamp(decimals, 0, 5));
    // Dividing by the exact power of ten gives the double nearest to the decimal.
    const auto round = [scale](double &v) {
        // Infinities and NaN are left unchanged.
        if (std::isfinite(v))
            v = plat::RoundHalfEven(v * scale) / scale;
    };
    ForEachRecord(obj, [&](TGeoPoint &p) {
        round(p.X);
        round(p.Y);
    });
}
