/*
 * Builds the one-line closure summaries of a computed object from its stored misclosures. Both
 * public functions take the closure vector's length from AbsClosure and divide the perimeter by it
 * to get the relative closure, then pick the fields to show by Kind. TraverseReport recomputes
 * Perimetr before anything else and appends the area of a closed object. ClosureCaption uses
 * Perimetr as last stored. It falls back to TableCaption for other kinds, or when a GeoError is
 * raised while its line is built.
 */
#include "traverse_report.h"

#include "angles.h"
#include "params.h"
#include "platform/geo_error.h"
#include "platform/numbers.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using plat::FormatFixed;

// Length of the closure vector, never below a micrometre so that the
// relative closure stays finite.
double AbsClosure(const TGeoObj &obj)
{
    const double abs = std::sqrt(obj.Fx * obj.Fx + obj.Fy * obj.Fy);
    return abs < 0.000001 ? 0.000001 : abs;
}

std::string Join(const std::vector<std::string> &parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ' ';
        out += parts[i];
    }
    return out;
}

std::string Fixed0(double v)
{
    return FormatFixed(plat::CheckedFinite(v), 0);
}

} // namespace

std::string TraverseReport(TGeoObj &obj)
{
    const CalcParams &prm = Params();
    obj.Perimetr = obj.CalcPerimetr();
    const double abs = AbsClosure(obj);
    // Shown as "1:" and a whole number; e.g. perimeter 1000 m, Fx 0.03 and Fy 0.04 give abs 0.05
    // and rel 20000.
    const double rel = obj.Perimetr / abs;
    // In degrees, ready for AngleToStr; e.g. 9 rows with TheodoliteAccuracy 30 give 3 * 2 * 30 /
    // 3600 = 0.05 degrees, that is three minutes.
    const double perm = std::sqrt(double(obj.Count())) * 2.0 * prm.TheodoliteAccuracy / 3600.0;

    const std::string fx = "Fx=" + FormatFixed(obj.Fx, 3);
    const std::string fy = "Fy=" + FormatFixed(obj.Fy, 3);
    const std::string absText = "Абсолютная=" + FormatFixed(abs, 3);
    const std::string perimeter = "Периметр=" + FormatFixed(obj.Perimetr, 3);

    std::string text;
    switch (obj.Kind) {
    case okPoligon:
    case okHod:
        text = Join({"Угловая доп.невязка=" + AngleToStr(perm),
                     "Угловая практ.невязка=" + AngleToStr(obj.Fb), fx, fy, absText,
                     "Относительная 1:" + Fixed0(rel), perimeter});
        break;
    case okIns:
        text = Join({absText, "Относительная=1:" + Fixed0(rel), perimeter});
        break;
    case okKoor:
        text = Join({fx, fy, absText, "Относительная 1:" + Fixed0(rel), perimeter});
        break;
    case okVis:
    case okOgz:
        text = perimeter;
        break;
    // Other kinds leave the text empty, so a closed object's line then starts with the space
    // before "Площадь".
    default:
        break;
    }

    if (obj.Closed) {
        text += " Площадь=" + FormatFixed(obj.CalcArea(), prm.AreaDecimals);
        // Only the unit suffix follows AreaInHectares; the number is whatever CalcArea returns.
        text += prm.AreaInHectares ? " га" : " кв.м";
    }
    return text;
}

std::string TableCaption(int index)
{
    return std::to_string(index) + " Ведомость координат";
}

std::string ClosureCaption(const TGeoObj &obj, int index)
{
    // The first letters of "Aбс" and "Oтн" are Latin capitals.
    try {
        const double abs = AbsClosure(obj);
        const std::string tail = "Aбс=" + FormatFixed(abs, 3) + " Oтн=1:" + Fixed0(obj.Perimetr / abs);
        switch (obj.Kind) {
        case okPoligon:
        case okHod:
            // The caption shows the angular misclosure with its sign reversed, while
            // TraverseReport shows Fb as stored.
            return "F=" + AngleToStr(-obj.Fb) + " Fx=" + FormatFixed(obj.Fx, 3) +
                   " Fy=" + FormatFixed(obj.Fy, 3) + " " + tail;
        case okIns:
            return tail;
        case okKoor:
            return "Fx=" + FormatFixed(obj.Fx, 3) + " Fy=" + FormatFixed(obj.Fy, 3) + " " + tail;
        default:
            break;
        }
    } catch (const plat::GeoError &) {
    }
    return TableCaption(index);
}
