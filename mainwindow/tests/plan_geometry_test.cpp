/*
 * Checks the geometry helpers of the plan: the caption text for an object and a hit row, and the
 * screen rectangles that must be repainted for an object or for one point. Each test builds
 * objects in a local DrawingState, so no window is involved. The view is fixed so that ground
 * coordinates map to known pixels, and the expected rectangles follow from a label box around each
 * point.
 */
#include "mainwindow/plan_geometry.h"
#include "survey/params.h"

#include <gtest/gtest.h>

using namespace geodesy;

namespace {

// Appends a point with the given ground coordinates and name; the name shows in the caption in
// parentheses after the row number.
TGeoPoint *Add(TGeoObj *o, double x, double y, const char *name = "")
{
    TGeoPoint *p = o->AddPoint();
    p->X = x;
    p->Y = y;
    p->Nomer.setUtf8(name);
    return p;
}

struct CaptionCase {
    const char *what;
    int number;
    uint8_t kind;
    bool closed;
    int points; // of the square 0,0 / 0,100 / 100,100 / 100,0
    bool emptyRow; // a trailing empty row
    int hitIndex;
    const char *expected;
};

} // namespace

TEST(Caption, Table)
{
    // Resetting the global calculation parameters fixes the number formatting that the expected
    // captions rely on.
    Params() = CalcParams{};
    const CaptionCase cases[] = {
        {"closed square", -3, okPlain, true, 4, false, 1, "Объект 3 Точка 2 (Б2) Площадь 10000.0000 Периметр 400.0000"},
        {"open polyline", 5, okPlain, false, 3, false, 0, "Объект 5 Точка 1 (Б1) Периметр 200.0000"},
        {"point set, open", 2, okZas, false, 4, false, 3, "Объект 2 Точка 4 (Б4)"},
        {"point set, closed", 2, okZas, true, 4, false, 0,
         "Объект 2 Точка 1 (Б1) Площадь 10000.0000 Периметр 400.0000"},
        {"hit beyond the rows", 0, okPlain, false, 3, false, 9, "Объект 0 Точка  Периметр 200.0000"},
        {"negative hit", 0, okPlain, true, 4, false, -1,
         "Объект 0 Точка  Площадь 10000.0000 Периметр 400.0000"},
        {"hit on an empty row", 4, okPlain, false, 2, true, 2, "Объект 4 Точка  Периметр 100.0000"},
        {"one point", 6, okPlain, false, 1, false, 0, "Объект 6 Точка 1 (Б1)"},
        {"no records, closed", 7, okPlain, true, 0, true, 0, "Объект 7 Точка "},
        {"no rows at all", 8, okPlain, true, 0, false, 0, "Объект 8 Точка "},
    };
    const double square[4][2] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    // In these cases a negative object number is shown without its sign. Area appears only for
    // closed objects. A hit index past the filled rows, or on an empty row, leaves the point part
    // blank. The open path 0,0 / 0,100 / 100,100 gives a perimeter of 200.
    for (const CaptionCase &c : cases) {
        DrawingState d;
        TGeoObj *o = d.NewObject(true);
        o->Number = c.number;
        o->Kind = c.kind;
        o->Closed = c.closed;
        for (int i = 0; i < c.points; ++i)
            Add(o, square[i][0], square[i][1], ("Б" + std::to_string(i + 1)).c_str());
        if (c.emptyRow)
            o->DimGeo.emplace_back();
        EXPECT_EQ(CaptionText(*o, c.hitIndex).toStdString(), c.expected) << c.what;
    }
}

TEST(ScreenRects, ObjectsCoverTheirLabels)
{
    DrawingState d;
    d.ViewTop = 100;
    d.ViewLeft = 0;
    d.ViewScale = 1;
    TGeoObj *o = d.NewObject(true);
    EXPECT_EQ(ObjectScreenRect(d, *o), (ScreenRect{0, 0, 0, 0}));
    Add(o, 90, 10);
    o->DimGeo.emplace_back(); // empty rows count for nothing
    Add(o, 50, 40);
    // With the top at X 100, the points land on pixels (10,10) and (40,50). Their label boxes
    // reach 117 and 62, and the rectangle extends 3 pixels further right and down, giving 120 and
    // 65.
    EXPECT_EQ(ObjectScreenRect(d, *o), (ScreenRect{7, 7, 120, 65}));

    d.ViewScale = 2;
    EXPECT_EQ(ObjectScreenRect(d, *o), (ScreenRect{2, 2, 100, 40}));
    d.ViewScale = 1;

    TGeoObj *c = d.NewObject(true);
    c->Kind = okCircle;
    Add(c, 50, 50);
    c->Fx = 50;
    c->Fy = 60; // radius 10 m: 11 pixels with the margin
    // The centre lands on pixel (50,50), and 11 pixels each way give 39 to 61.
    EXPECT_EQ(ObjectScreenRect(d, *c), (ScreenRect{39, 39, 61, 61}));
}

TEST(ScreenRects, PointAreaTakesNeighboursAndRubberEnd)
{
    DrawingState d;
    d.ViewTop = 100;
    d.ViewLeft = 0;
    d.ViewScale = 1;
    TGeoObj *o = d.NewObject(true);
    TGeoPoint *a = Add(o, 90, 10);
    TGeoPoint *b = Add(o, 80, 20);
    TGeoPoint *c = Add(o, 50, 60);
    const ScreenPoint cursor{300, 200};
    // box: (sx-3, sy-3, sx+77, sy+12)
    EXPECT_EQ(PointArea(d, o, *a, true, cursor), (ScreenRect{7, 7, 97, 32}));
    EXPECT_EQ(PointArea(d, o, *b, true, cursor), (ScreenRect{7, 7, 137, 62}));
    EXPECT_EQ(PointArea(d, o, *c, true, cursor), (ScreenRect{17, 17, 301, 201})) << "last point reaches the cursor";
    EXPECT_EQ(PointArea(d, o, *c, false, cursor), (ScreenRect{17, 17, 137, 62}));
    EXPECT_EQ(PointArea(d, nullptr, *b, true, cursor), (ScreenRect{17, 17, 97, 32}));

    // An empty next row gives the point's own box; an empty previous row nothing.
    o->DimGeo.insert(o->DimGeo.begin() + 2, nullptr);
    EXPECT_EQ(PointArea(d, o, *b, true, cursor), (ScreenRect{7, 7, 97, 32}));
    EXPECT_EQ(PointArea(d, o, *c, false, cursor), (ScreenRect{57, 47, 137, 62}));
}
