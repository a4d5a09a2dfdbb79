#pragma once
// Fixture files and expected-record tables of the import tests.
#include "survey/geo_point.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string_view>
#include <iterator>
#include <string>
#include <vector>

inline std::string ReadFixture(const std::string &name)
{
    std::ifstream in(std::string(IMPORT_TEST_DATA) + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One expected record: the name (Windows-1251 bytes) and the values the
// import sets; every other field must stay 0.
struct ExpectedPoint {
    std::string Nomer;
    double Ugol = 0, VertUgol = 0, Line = 0, DeltaH = 0, X = 0, Y = 0, Otmetka = 0;
};

inline void ExpectRecords(const std::vector<TGeoPoint> &got, const std::vector<ExpectedPoint> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i) + " " + want[i].Nomer);
        const TGeoPoint &p = got[i];
        EXPECT_EQ(std::string(p.Nomer.bytes()), want[i].Nomer);
        EXPECT_NEAR(p.Ugol, want[i].Ugol, 1e-6);
        EXPECT_NEAR(p.VertUgol, want[i].VertUgol, 1e-6);
        EXPECT_NEAR(p.Line, want[i].Line, 5e-4);
        EXPECT_NEAR(p.DeltaH, want[i].DeltaH, 5e-4);
        EXPECT_NEAR(p.X, want[i].X, 1e-6);
        EXPECT_NEAR(p.Y, want[i].Y, 1e-6);
        EXPECT_NEAR(p.Otmetka, want[i].Otmetka, 1e-4);
        EXPECT_EQ(p.IsprUgol, 0.0);
        EXPECT_EQ(p.DirUgol, 0.0);
        EXPECT_EQ(p.DX, 0.0);
        EXPECT_EQ(p.Selected, 0);
    }
}

// The same records, field by field.
inline void ExpectSame(const std::vector<TGeoPoint> &got, const std::vector<TGeoPoint> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(std::string(got[i].Nomer.bytes()), std::string(want[i].Nomer.bytes()));
        EXPECT_EQ(got[i].Ugol, want[i].Ugol);
        EXPECT_EQ(got[i].VertUgol, want[i].VertUgol);
        EXPECT_EQ(got[i].Line, want[i].Line);
        EXPECT_EQ(got[i].DeltaH, want[i].DeltaH);
        EXPECT_EQ(got[i].X, want[i].X);
        EXPECT_EQ(got[i].Y, want[i].Y);
        EXPECT_EQ(got[i].Otmetka, want[i].Otmetka);
    }
}

// Collects the objects a text scan hands over; Base is the target interface
// (TextImportTarget or a window's host built on it).
template <class Base>
struct CollectObjects : Base {
    std::vector<std::vector<TGeoPoint>> objects;
    bool open = false;
    TGeoPoint &AddPoint() override
    {
        if (!open)
            objects.emplace_back();
        open = true;
        return objects.back().emplace_back(ZeroPoint());
    }
    void EndObject() override { open = false; }

    std::vector<std::string> Names(size_t object) const
    {
        std::vector<std::string> n;
        for (const TGeoPoint &p : objects.at(object))
            n.emplace_back(p.Nomer.bytes());
        return n;
    }
};
