#pragma once
// What the plan drawing needs of a canvas. The plan view implements it over
// its painter; tests record the calls. Positions are client pixels.
#include "geo_object.h"

#include <string>
#include <string_view>

enum class PenStyle : uint8_t { Solid, Dotted };

class PlanPainter {
public:
    virtual ~PlanPainter() = default;
    // A line with a pen one pixel wide.
    virtual void Line(ScreenPoint from, ScreenPoint to, Rgb color, PenStyle style) = 0;
    // The point marker: a dot drawn with a pen 5 pixels wide.
    virtual void Marker(ScreenPoint at, Rgb color) = 0;
    // A circle outline with a clear brush.
    virtual void Circle(ScreenPoint centre, int radius, Rgb color, PenStyle style) = 0;
    // Text in the canvas font and its colour, top left corner at `at` (UTF-8).
    virtual void Label(ScreenPoint at, std::string_view text) = 0;
};

// The text beside each point: catalogue column `field` (0..14, in the fixed
// order of the columns) of the point; empty for any other field.
std::string LabelText(const TGeoPoint &point, int field);
