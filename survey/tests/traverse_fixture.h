#pragma once
// Traverse objects for the tests: sides with angles, the square, and a
// traverse laid through given coordinates.
#include "survey/angles.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/traverse.h"

#include <gtest/gtest.h>
#include <cmath>
#include <utility>
#include <vector>

inline constexpr double Sec = 1.0 / 3600.0;

// A record: angle, side, coordinates.
struct Rec {
    double ugol, line, x, y;
};

// A new object of these records.
inline TGeoObj *MakeRecords(const std::vector<Rec> &recs)
{
    TGeoObj *o = Drawing().NewObject(true);
    for (const Rec &r : recs) {
        TGeoPoint *p = o->AddPoint();
        p->Ugol = r.ugol;
        p->Line = r.line;
        p->X = r.x;
        p->Y = r.y;
    }
    return o;
}

struct Side {
    double ugol; // measured angle at the point, degrees
    double line; // side leaving the point, metres
};

class TraverseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    static TGeoObj *Make(const std::vector<Side> &sides)
    {
        std::vector<Rec> recs;
        for (const Side &s : sides)
            recs.push_back({s.ugol, s.line, 0, 0});
        return MakeRecords(recs);
    }

    // The 100 m square run clockwise from (0, 0) to the north, right angles,
    // the third angle 10 seconds over and two sides measured long/short.
    static TGeoObj *Square()
    {
        Params().RightAngles = true;
        TGeoObj *o = Make({{90, 100.02}, {90, 100}, {90 + 10 * Sec, 99.99}, {90, 100}});
        o->Closed = true;
        o->Alfan = o->Alfak = 270;
        return o;
    }

    // A traverse laid through exact coordinates; angles and sides derived from
    // them (right angles), back-sight and fore-sight directions as given.
    static TGeoObj *Through(const std::vector<std::pair<double, double>> &xy, bool closed,
                            double alfan, double alfak)
    {
        Params().RightAngles = true;
        TGeoObj *o = Drawing().NewObject(true);
        o->Closed = closed;
        o->Alfan = alfan;
        o->Alfak = alfak;
        const size_t n = xy.size();
        double prev = alfan;
        for (size_t i = 0; i < n; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = xy[i].first;
            p->Y = xy[i].second;
            double dir = alfak;
            if (i + 1 < n || closed) {
                const auto &next = xy[(i + 1) % n];
                dir = DirAngle(next.first - xy[i].first, next.second - xy[i].second);
                p->Line = std::hypot(next.first - xy[i].first, next.second - xy[i].second);
            }
            double u = prev + 180 - dir;
            NormAngle(u);
            p->Ugol = u;
            prev = dir;
        }
        return o;
    }
};
