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
        TGeoObj *o = Drawing().NewObject(true);
        for (const Side &s : sides) {
            TGeoPoint *p = o->AddPoint();
            p->Ugol = s.ugol;
            p->Line = s.line;
        }
        return o;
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
