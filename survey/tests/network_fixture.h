#pragma once
// Traverse networks laid through exact coordinates: every angle, side and
// height difference derived from them (right angles), so that an adjustment
// must give the coordinates back.
#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/network_adjustment.h"
#include "survey/params.h"
#include "survey/traverse.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

struct Station {
    std::string name;
    double x, y, h;
};

inline constexpr double NoAngle = std::numeric_limits<double>::quiet_NaN();

// Direction from station a to station b, degrees.
inline double Dir(const Station &a, const Station &b)
{
    return DirAngle(b.x - a.x, b.y - a.y);
}

// A selected traverse through the stations. The first angle is measured from
// the direction `back` arriving at the first station, the last one to the
// direction `ahead` leaving the last station (NoAngle: none). A tie traverse
// carries `back` as its Alfan.
inline TGeoObj *Lay(const std::vector<Station> &st, double back, double ahead, bool tie)
{
    TGeoObj *o = Drawing().NewObject(true);
    o->State = stObject;
    o->Alfan = tie ? back : 0.0;
    const size_t n = st.size();
    for (size_t i = 0; i < n; ++i) {
        TGeoPoint *p = o->AddPoint();
        p->Nomer.setUtf8(st[i].name);
        p->X = st[i].x;
        p->Y = st[i].y;
        p->Otmetka = float(st[i].h);
        const double in = i == 0 ? back : Dir(st[i - 1], st[i]);
        const double out = i + 1 < n ? Dir(st[i], st[i + 1]) : ahead;
        p->Ugol = std::isnan(in) || std::isnan(out) ? 0.0 : ReduceAngle(in + 180.0 - out);
        if (i + 1 < n) {
            p->Line = std::hypot(st[i + 1].x - st[i].x, st[i + 1].y - st[i].y);
            p->DeltaH = float(st[i + 1].h - st[i].h);
        }
    }
    return o;
}

// The true coordinates of every named station, for comparison after an adjustment.
using Truth = std::map<std::string, Station>;

inline void Remember(Truth &t, const std::vector<Station> &st)
{
    for (const Station &s : st)
        t[s.name] = s;
}

// At a junction the first traverse of the table (the fewest points, then the
// shortest) arrives without an angle; the others measure their angle at the
// junction to the previous point of that first traverse.
inline double ToLeader(const Station &leaderPrev, const Station &junction)
{
    return ReduceAngle(Dir(leaderPrev, junction) + 180.0);
}

// Three traverses from the known points A, B, C to the junction K; C's comes first.
inline Truth OneJunction()
{
    Truth t;
    const std::vector<std::vector<Station>> legs = {
        {{"A", 1000, 1000, 120}, {"a1", 1180, 1130, 121.5}, {"a2", 1390, 1210, 119.8}, {"K", 1600, 1400, 122.1}},
        {{"B", 1700, 800, 118}, {"b1", 1660, 1050, 119.2}, {"b2", 1630, 1230, 120.7}, {"K", 1600, 1400, 122.1}},
        {{"C", 2100, 1700, 125}, {"c1", 1900, 1640, 123.9}, {"K", 1600, 1400, 122.1}},
    };
    const double backs[] = {37.5, 101.25, 222.0};
    const double ahead = ToLeader(legs[2][1], legs[2][2]);
    for (size_t i = 0; i < legs.size(); ++i) {
        Lay(legs[i], backs[i], i == 2 ? NoAngle : ahead, true);
        Remember(t, legs[i]);
    }
    return t;
}

// Two junctions K1 and K2, each reached from two known points (A's and C's
// traverses come first), and the traverse K1 - K2 between them, its end
// angles measured from the first traverse arriving at each junction.
inline Truth TwoJunctions()
{
    Truth t;
    const Station k1{"K1", 2000, 2000, 150}, k2{"K2", 2100, 3000, 155};
    const std::vector<Station> a = {{"A", 1500, 1400, 140}, {"a1", 1750, 1650, 145}, k1};
    const std::vector<Station> b = {{"B", 2600, 1500, 160}, {"b1", 2350, 1800, 152}, k1};
    const std::vector<Station> c = {{"C", 1600, 3500, 150}, {"c1", 1800, 3300, 153}, k2};
    const std::vector<Station> d = {{"D", 2700, 3400, 158}, {"d1", 2400, 3250, 156}, k2};
    const std::vector<Station> link = {k1, {"m1", 2080, 2330, 151}, {"m2", 2050, 2680, 153}, k2};
    Lay(a, 48.0, NoAngle, true);
    Lay(b, 310.0, ToLeader(a[1], k1), true);
    Lay(c, 150.0, NoAngle, true);
    Lay(d, 200.0, ToLeader(c[1], k2), true);
    Lay(link, Dir(a[1], k1), ToLeader(c[1], k2), false);
    for (const auto *s : {&a, &b, &c, &d, &link})
        Remember(t, *s);
    return t;
}
