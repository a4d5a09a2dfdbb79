#pragma once
// The active object of a fresh test drawing through given points (X north, Y east).
#include "survey/geo_object.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using XY = std::pair<double, double>;

inline TGeoObj *ActiveOutline(const std::vector<XY> &xy, bool closed)
{
    DrawingState &d = Drawing();
    TGeoObj *obj = d.NewObject(true);
    for (const XY &v : xy) {
        TGeoPoint *p = obj->AddPoint();
        p->X = v.first;
        p->Y = v.second;
    }
    obj->Closed = closed;
    d.ActiveObj = obj;
    return obj;
}

// The object's points, in order, each within a nanometre of `want`.
inline void ExpectPoints(const TGeoObj &o, const std::vector<XY> &want)
{
    const auto pts = o.Records();
    ASSERT_EQ(pts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(pts[i]->X, want[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(pts[i]->Y, want[i].second, 1e-9) << "point " << i;
    }
}
