/*
 * Exercises the table commands that edit one surveyed object in place: the direction angle taken
 * from its end records, reversing the record order, inverting angles, heights and horizontal
 * distances from vertical angles, making a row the first of a closed outline, renumbering and
 * rounding coordinates. The fixture clears the shared drawing state around every test. Object
 * builds a new object in that drawing from named points, with nullopt giving an empty row. Names
 * reads the row layout back as a string with "_" for each empty row, so the expectations can
 * compare order and gaps at once.
 */
#include "survey/table_commands.h"

#include "platform/geo_error.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TableCommands : public ::testing::Test {
protected:
    // Objects live in the global drawing, so it is reset both before and after each test;
    // otherwise objects from one test would stay visible in the next.
    void SetUp() override { Drawing() = DrawingState{}; }
    void TearDown() override { Drawing() = DrawingState{}; }

    struct Pt {
        const char *name;
        double X = 0, Y = 0;
    };
    // An object with these points; a null name gives an empty row.
    static TGeoObj *Object(std::vector<std::optional<Pt>> pts)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &pt : pts) {
            // A nullopt adds a null entry to DimGeo: a row with no record, which Names prints as
            // "_".
            if (!pt) {
                o->DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o->AddPoint();
            p->Nomer.setBytes(pt->name);
            p->X = pt->X;
            p->Y = pt->Y;
        }
        return o;
    }
    static std::string Names(const TGeoObj &o)
    {
        std::string s;
        // Rows are read straight from DimGeo rather than through Point, so empty rows keep their
        // places in the string.
        for (const auto &p : o.DimGeo)
            s += p ? std::string(p->Nomer.bytes()) : std::string("_");
        return s;
    }
};

TEST_F(TableCommands, DirAngleFromTheKnownEndPoint)
{
    TGeoObj *o = Object({Pt{"a", 0, 0}, Pt{"b", 0, 100}, Pt{"c", 50, 100}, Pt{"d", 50, 200}});
    // From a(0,0) to b(0,100) the increments are dX 0 and dY 100, which gives 90; the value
    // returned is 0, the row of the first record.
    EXPECT_EQ(DirAngleFromEnd(*o, true), 0);
    EXPECT_DOUBLE_EQ(o->Alfan, 90);
    // From c(50,100) to d(50,200) the direction is again 90, and the row returned is 3, the last
    // record.
    EXPECT_EQ(DirAngleFromEnd(*o, false), 3);
    EXPECT_DOUBLE_EQ(o->Alfak, 90);

    // Two entries but one record: no angle, nothing to delete.
    TGeoObj *single = Object({Pt{"a", 0, 0}, std::nullopt});
    // Alfan is preset to show that with fewer than two records the angle is left untouched and -1
    // comes back.
    single->Alfan = 7;
    EXPECT_EQ(DirAngleFromEnd(*single, true), -1);
    EXPECT_EQ(single->Alfan, 7);

    // The end records are found past empty rows.
    TGeoObj *gaps = Object({std::nullopt, Pt{"a", 0, 0}, Pt{"b", -10, 0}, std::nullopt});
    // The trailing empty row is skipped, so the last record is b in row 2; from a(0,0) to b(-10,0)
    // dX is -10, which gives 180.
    EXPECT_EQ(DirAngleFromEnd(*gaps, false), 2);
    EXPECT_DOUBLE_EQ(gaps->Alfak, 180);
}

TEST_F(TableCommands, ReverseOfAClosedTriangleKeepsEachSidesValues)
{
    // Three records with an empty row between the second and the third; closed, so the third
    // record's side runs back to the first.
    TGeoObj *o = Object({Pt{"1"}, Pt{"2"}, std::nullopt, Pt{"3"}});
    o->Closed = true;
    const double dir[] = {30, 150, 270}, line[] = {10, 20, 30}, dx[] = {1, 2, -3};
    // r counts only records, so the empty row at index 2 takes none of the per-side values.
    for (int i = 0, r = 0; i < o->Count(); ++i)
        if (TGeoPoint *p = o->Point(i)) {
            p->DirUgol = dir[r];
            p->Line = line[r];
            p->DX = p->IsprDX = dx[r];
            p->DeltaH = float(dx[r]);
            // The first record's angle is 0 and the others are 60, to show how each value is
            // treated after the reverse.
            p->Ugol = r == 0 ? 0 : 60;
            ++r;
        }
    // The empty row is dropped: "321" has three characters and no "_".
    ReverseRecords(*o);
    ASSERT_EQ(Names(*o), "321");
    // Each side now runs the other way. Record 3's side goes to 2, the old side 2→3: 150+180=330,
    // length 20. Record 2 goes to 1: 30+180=210, length 10. Record 1 closes to 3: 270+180 reduces
    // to 90, length 30. Every increment changes sign.
    const double wantDir[] = {330, 210, 90}, wantLine[] = {20, 10, 30}, wantDx[] = {-2, -1, 3};
    for (int i = 0; i < 3; ++i) {
        const TGeoPoint &p = *o->Point(i);
        EXPECT_DOUBLE_EQ(p.DirUgol, wantDir[i]) << i;
        EXPECT_DOUBLE_EQ(p.Line, wantLine[i]) << i;
        EXPECT_DOUBLE_EQ(p.DX, wantDx[i]) << i;
        EXPECT_DOUBLE_EQ(p.IsprDX, wantDx[i]) << i;
        EXPECT_FLOAT_EQ(p.DeltaH, float(wantDx[i])) << i;
    }
    // The angle of 60 becomes 360-60=300, and the angle of 0 stays 0.
    EXPECT_EQ(o->Point(0)->Ugol, 300);
    EXPECT_EQ(o->Point(2)->Ugol, 0);

    // A single record: its increments turn, and a second reverse gives them back.
    TGeoObj *one = Object({Pt{"1"}});
    one->Point(0)->DX = 5;
    one->Point(0)->DirUgol = 10;
    // With one record the side direction turns by 180 and DX changes sign: 10 becomes 190 and 5
    // becomes -5.
    ReverseRecords(*one);
    EXPECT_EQ(one->Point(0)->DX, -5);
    EXPECT_EQ(one->Point(0)->DirUgol, 190);
    ReverseRecords(*one);
    EXPECT_EQ(one->Point(0)->DX, 5);
    EXPECT_EQ(one->Point(0)->DirUgol, 10);

    // An object of empty rows only keeps them.
    TGeoObj *empty = Object({std::nullopt, std::nullopt});
    // When there are no records at all, the empty rows are not removed.
    ReverseRecords(*empty);
    EXPECT_EQ(empty->Count(), 2);
}

TEST_F(TableCommands, InvertAngles)
{
    TGeoObj *o = Object({Pt{"1"}, Pt{"2"}, std::nullopt});
    o->Point(0)->Ugol = 90;
    o->Point(0)->IsprUgol = 0;
    o->Point(1)->Ugol = 0;
    o->Point(1)->IsprUgol = 359.5;
    // Angles become 360 minus themselves (90→270, 359.5→0.5), and a zero stays zero in both Ugol
    // and IsprUgol.
    InvertAngles(*o);
    EXPECT_EQ(o->Point(0)->Ugol, 270);
    EXPECT_EQ(o->Point(0)->IsprUgol, 0);
    EXPECT_EQ(o->Point(1)->Ugol, 0);
    EXPECT_DOUBLE_EQ(o->Point(1)->IsprUgol, 0.5);

    TGeoObj *single = Object({Pt{"1"}});
    single->Point(0)->Ugol = 90;
    // With a single record InvertAngles changes nothing.
    InvertAngles(*single);
    EXPECT_EQ(single->Point(0)->Ugol, 90);
}

TEST_F(TableCommands, HeightsAndHorizontalDistances)
{
    TGeoObj *o = Object({Pt{"1"}, std::nullopt});
    TGeoPoint &p = *o->Point(0);
    p.VertUgol = 30;
    p.Line = 10.005;
    // Here DeltaH is Line·sin(VertUgol) = 10.005·0.5 = 5.0025 m, rounded to whole centimetres.
    HeightsByLines(*o);
    EXPECT_FLOAT_EQ(p.DeltaH, 5.0f); // 500.25 cm rounds to 500
    // Here DeltaH is Line·tan(30°) = 10.005·0.57735 ≈ 5.776395, with no rounding to centimetres.
    HeightsByDistances(*o);
    EXPECT_NEAR(p.DeltaH, 5.776395, 1e-5);
    // Line becomes its horizontal projection: 10.005·cos(30°) ≈ 8.664584.
    HorizontalDistances(*o);
    EXPECT_NEAR(p.Line, 8.664584, 1e-6);

    p.VertUgol = 90;
    p.Line = 1e30;
    // A vertical angle of 90 with a huge line throws GeoError, and DeltaH keeps the value from the
    // call before.
    EXPECT_THROW(HeightsByDistances(*o), plat::GeoError);
    EXPECT_NEAR(p.DeltaH, 5.776395, 1e-5);
}

TEST_F(TableCommands, MakeFirstRotatesAClosedOutline)
{
    TGeoObj *open = Object({Pt{"1"}, Pt{"2"}, std::nullopt});
    // An open object is not rotated: the call returns false and the rows, the empty one included,
    // are unchanged.
    EXPECT_FALSE(MakeFirst(*open, 1));
    EXPECT_EQ(Names(*open), "12_");

    TGeoObj *o = Object({Pt{"1"}, std::nullopt, Pt{"2"}, Pt{"3"}, Pt{"4"}});
    o->Closed = true;
    // After the empty row is removed the records are 1,2,3,4, and row 2 holds "3", so the outline
    // starts there: "3412".
    EXPECT_TRUE(MakeFirst(*o, 2)); // row 2 after the empty row has gone
    EXPECT_EQ(Names(*o), "3412");

    // The current row beyond the records once the empty rows are gone.
    TGeoObj *tail = Object({Pt{"1"}, Pt{"2"}, Pt{"3"}, std::nullopt});
    tail->Closed = true;
    // Once the empty row is gone only rows 0–2 exist; row 3 then makes the last record, "3", the
    // first.
    EXPECT_TRUE(MakeFirst(*tail, 3));
    EXPECT_EQ(Names(*tail), "312");
}

TEST_F(TableCommands, RenumberCountsEmptyRows)
{
    TGeoObj *o = Object({Pt{"a"}, std::nullopt, Pt{"b"}});
    // Each record is named by its row index plus one, with empty rows counted, so "b" in row 2
    // becomes "3".
    Renumber(*o);
    EXPECT_EQ(Names(*o), "1_3");
}

TEST_F(TableCommands, RoundCoordinatesTiesToEvenAtAnyMagnitude)
{
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    const Case cases[] = {
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {-0.125, 2, -0.12},
        {2.5, 0, 2},
        {1234.56789, 3, 1234.568},
        // Beyond the 32-bit integer: plane coordinates with a zone prefix.
        {6543210.12345, 3, 6543210.123},
        {21474836.476, 2, 21474836.48},
        {1e300, 5, 1e300},
    };
    for (const Case &c : cases) {
        TGeoObj *o = Object({Pt{"1", c.value, c.value}});
        // Halves go to the even digit (0.125→0.12, 0.375→0.38, 2.5→2), and values past the 32-bit
        // range, up to 1e300, still round instead of failing.
        RoundCoordinates(*o, c.decimals);
        EXPECT_DOUBLE_EQ(o->Point(0)->X, c.rounded) << c.value;
        EXPECT_DOUBLE_EQ(o->Point(0)->Y, c.rounded) << c.value;
    }
}

} // namespace
