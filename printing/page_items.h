#pragma once
// Items placed freely on a page of the page printer: the plan graphic of a
// survey object at a map scale 1:N, point-number labels, geodata callouts and
// text blocks. Positions and sizes are printer dots from the printable origin;
// ground coordinates are metres, X northing and Y easting (north up, east to
// the right on paper).
#include "catalogue.h"
#include "page_font.h"

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace printing {

enum TItemKind : uint8_t { ikGraphic = 0, ikText = 1, ikLabel = 2, ikCallout = 3 };

// Object kind whose graphic shows its points without lines.
constexpr int ObjKindPointsOnly = 4;

// Extent of ground points in metres.
struct TExtent {
    double MaxX = 0, MaxY = 0, MinX = 0, MinY = 0;
    bool operator==(const TExtent &) const = default;
};

struct TPrintItem {
    QRect ScreenRect;          // in the page box, preview pixels (hit test, selection frame)
    int X = 0, Y = 0;          // top-left corner, dots
    int Width = 0, Height = 0; // dots
    int DragX = 0, DragY = 0;  // preview pixels dragged, not yet folded into X, Y
    TItemKind ItemKind = ikText;
    uint8_t ObjKind = 0;       // graphics: the object's kind
    int Page = 0;
    bool Closed = false;       // graphics: the last point joins the first; labels copy it
    // Text items: the text font. Graphics: size is the pen width in dots, colour the pen colour.
    PageFont Font;
    // Graphics: a copy of the object's rows (empty rows kept as none), taken
    // when the graphic was placed, and the object's number in the catalogue source.
    std::vector<std::optional<GroundPoint>> Points;
    int Object = -1;
    // Every item has a handle of its own; a label names its graphic's.
    int Id = 0;
    int Parent = 0;            // labels: Id of their graphic, 0 none
    QStringList Lines;         // text blocks, labels, callouts
    TExtent Extent;            // graphics: of their points; labels copy their graphic's
    // Graphics: circle diameter 0..30 in the measure unit (0 no circles).
    // Text items: 1 for callouts (fixed-pitch fonts only), else 0.
    uint8_t PointSize = 0;
    uint8_t LineType = 1;      // graphics: 1 solid, 2 dashes, 3 dots, 4 dash-dot, 5 dash-dot-dot
};

// Extent of the non-empty points; none when there is no such point (the
// start values ±999999999 of an empty list are never used as an extent).
std::optional<TExtent> PointsExtent(const std::vector<std::optional<GroundPoint>> &points);

// Where the items are shown: the preview turns page positions into box
// rectangles and drag offsets into dots, and learns when the page was rendered.
class ItemView {
public:
    virtual ~ItemView() = default;
    // The box rectangle of an item at its X, Y, Width, Height.
    virtual QRect ItemScreenRect(const TPrintItem &item) const = 0;
    // A drag offset in preview pixels as dots on the page.
    virtual QPoint DragToDots(QPoint drag) const = 0;
    // The current page was rendered anew; the scroll position stays.
    virtual void PageRedrawn() = 0;
};

} // namespace printing
