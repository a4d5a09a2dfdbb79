// Page items of the page printer: placing, drawing, scale and rendering of
// the page that holds them.
#include "page_printer.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace printing {

namespace {
constexpr double MmPerInch = 25.4;
// Dash patterns of the line types as a screen of 96 pixels per inch shows
// them; on the page they are scaled to the device's dots.
constexpr double PatternDpi = 96.0;
} // namespace

// The extent starts from the first non-empty point, so an empty or all-empty list returns none.
// For example, the points (10,5), none and (2,8) give MinX 2, MaxX 10, MinY 5 and MaxY 8.
std::optional<TExtent> PointsExtent(const std::vector<std::optional<GroundPoint>> &points)
{
    std::optional<TExtent> e;
    for (const auto &p : points) {
        if (!p)
            continue;
        if (!e) {
            e = TExtent{p->X, p->Y, p->X, p->Y};
            continue;
        }
        e->MaxX = std::max(e->MaxX, p->X);
        e->MaxY = std::max(e->MaxY, p->Y);
        e->MinX = std::min(e->MinX, p->X);
        e->MinY = std::min(e->MinY, p->Y);
    }
    return e;
}

// Lengths in millimetres are divided by 25.4 before multiplying by the dpi; any other unit is
// taken as inches. For example, 10 mm at 600 dpi is 236.2 dots.
double TPagePrinter::UnitsToDevXF(double l) const { return DpiX() * (unit_ == muMillimeters ? l / MmPerInch : l); }
double TPagePrinter::UnitsToDevYF(double l) const { return DpiY() * (unit_ == muMillimeters ? l / MmPerInch : l); }

TPrintItem &TPagePrinter::AddItem(std::unique_ptr<TPrintItem> item)
{
    // Ids start at 1 and only increase, so 0 stays free as the "none" value that ItemById and a
    // label's Parent rely on. The ids of removed items are not reused.
    item->Id = ++lastItemId_;
    items_.push_back(std::move(item));
    return *items_.back();
}

TPrintItem *TPagePrinter::ItemById(int id) const
{
    if (id == 0)
        return nullptr;
    for (const auto &item : items_)
        if (item->Id == id)
            return item.get();
    return nullptr;
}

void TPagePrinter::RemoveItems(const std::function<bool(const TPrintItem &)> &remove)
{
    // The selection is cleared before erasing because it is an index into items_, and the removal
    // shifts the indices.
    SelectedItem = -1;
    std::erase_if(items_, [&](const std::unique_ptr<TPrintItem> &item) { return remove(*item); });
}

void TPagePrinter::PlaceItem(int x, int y, TPrintItem &item, int w, int h)
{
    item.X = x;
    item.Y = y;
    item.Width = w;
    item.Height = h;
    // Placing folds in any pending drag: the offsets are zeroed and the preview rectangle is
    // recomputed for the new position. The rectangle is left empty when no view is attached.
    item.DragX = item.DragY = 0;
    item.ScreenRect = view_ ? view_->ItemScreenRect(item) : QRect();
}

void TPagePrinter::UpdateItemRects()
{
    for (auto &item : items_)
        PlaceItem(item->X, item->Y, *item, item->Width, item->Height);
}

QList<qreal> TPagePrinter::DashPattern(int lineType) const
{
    QList<qreal> pattern;
    switch (lineType) {
    case 2: pattern = {18, 6}; break;
    case 3: pattern = {3, 3}; break;
    case 4: pattern = {9, 6, 3, 6}; break;
    case 5: pattern = {9, 3, 3, 3, 3, 3}; break;
    default: return pattern;
    }
    // The patterns of types 2 to 5 are in 96-dpi pixels and are scaled to the horizontal dpi,
    // never below one dot. At 600 dpi, type 3's {3, 3} becomes {19, 19}. Any other type, 1
    // included, returns an empty pattern, which means a solid line.
    for (qreal &d : pattern)
        d = std::max(1.0, std::round(d * DpiX() / PatternDpi));
    return pattern;
}

void TPagePrinter::DrawGraphicItem(int x, int y, TPrintItem &item)
{
    const TExtent &e = item.Extent;
    const double mpm = MetersPerMm;
    // A scale that is not set (zero or negative metres per millimetre) would make the division
    // below meaningless. In that case the item is placed with no size and nothing is drawn.
    if (!(mpm > 0)) {
        PlaceItem(x, y, item, 0, 0);
        return;
    }
    // Ground to page: the item's corner is the extent's north-west corner.
    auto toPage = [&](const GroundPoint &p) {
        // Easting grows to the right from MinY, and northing grows downward from MaxX. At 1:1000
        // (1 m per mm), a point 50 m east of MinY lands 50 mm to the right of x.
        return QPointF(x + UnitsToDevXF((p.Y - e.MinY) / mpm), y + UnitsToDevYF((e.MaxX - p.X) / mpm));
    };
    auto dots = [](QPointF p) { return QPoint(plat::RoundInt32(p.x()), plat::RoundInt32(p.y())); };

    const int width = std::max(1, item.Font.size);
    const QColor color = item.Font.color;
    const QList<qreal> dashes = DashPattern(item.LineType);
    const double r = UnitsToDevX(item.PointSize * 0.5);
    const int radius = int(r);

    std::vector<QPointF> pts;
    pts.reserve(item.Points.size() + 1);
    for (const auto &p : item.Points)
        if (p)
            pts.push_back(toPage(*p));
    // drawn counts the real points before the closing copy of the first point is appended.
    const size_t drawn = pts.size();
    if (item.Closed && !pts.empty())
        pts.push_back(pts.front());

    // The first point's circle is drawn here. Each later circle is drawn at the far end of the
    // side that reaches it.
    if (item.PointSize > 0 && !pts.empty())
        image_->AddCircle(dots(pts.front()), radius, width, color);
    for (size_t i = 1; i < pts.size(); ++i) {
        const QPointF p = pts[i - 1], q = pts[i];
        const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
        // Without circles every side is a full line. With circles, a side longer than the diameter
        // is cut back by the radius at both ends: a 10-dot radius on a 100-dot side draws from 10
        // to 90. Points-only objects get the circles but not these sides.
        if (item.PointSize == 0) {
            image_->AddLine(dots(p), dots(q), width, color, dashes);
        } else if (r < d / 2) {
            // The side stops at the two circles.
            if (item.ObjKind != ObjKindPointsOnly) {
                const QPointF u = (q - p) / d;
                image_->AddLine(dots(p + u * r), dots(q - u * r), width, color, dashes);
            }
            // The closing side ends at the first point, whose circle is drawn.
            if (i < drawn)
                image_->AddCircle(dots(q), radius, width, color);
        } else {
            image_->AddLine(dots(p), dots(q), width, color, dashes);
        }
    }
    // The item's size is the extent at the map scale: the east-west span is the width and the
    // north-south span is the height.
    PlaceItem(x, y, item, UnitsToDevX((e.MaxY - e.MinY) / mpm), UnitsToDevY((e.MaxX - e.MinX) / mpm));
}

void TPagePrinter::DrawTextItem(int x, int y, TPrintItem &item)
{
    // Each non-empty line is drawn with its baseline one ascent below the line's top. Empty lines
    // draw nothing but still take up a line's height. The block's width is that of its widest
    // line.
    const QFont font = DeviceFont(item.Font);
    const int lineHeight = LineHeightOf(font);
    const int ascent = measurer_->Ascent(font);
    int width = 0, top = y;
    for (const QString &line : item.Lines) {
        if (!line.isEmpty())
            image_->AddText(QPoint(x, top + ascent), line, font, item.Font.color);
        width = std::max(width, measurer_->Width(font, line));
        top += lineHeight;
    }
    PlaceItem(x, y, item, width, int(item.Lines.size()) * lineHeight);
}

void TPagePrinter::RedrawPage()
{
    // docOpen_ stays set for the whole render. A call made while a document is open, including one
    // from inside this render, therefore returns at once, as does a page number out of range.
    if (pageNumber_ < 1 || pageNumber_ > PageCount() || docOpen_)
        return;
    CheckPagesFree();
    // The image starts at the printable origin, so its size is the page less the minimum left and
    // top margins.
    auto page = std::make_unique<PageImage>(UnitsToDevX(PageWidthUnits() - MinMarginLeft()),
                                            UnitsToDevY(PageHeightUnits() - MinMarginTop()));
    image_ = page.get();
    docOpen_ = true;
    try {
        StartPage();
        for (auto &item : items_) {
            if (item->Page != pageNumber_)
                continue;
            // Drag offsets that are still pending in preview pixels are turned into dots and
            // added. The draw routines then place the item there, which folds the drag into X and
            // Y.
            const QPoint drag = view_ ? view_->DragToDots({item->DragX, item->DragY}) : QPoint();
            if (item->ItemKind == ikGraphic)
                DrawGraphicItem(item->X + drag.x(), item->Y + drag.y(), *item);
            else
                DrawTextItem(item->X + drag.x(), item->Y + drag.y(), *item);
        }
    } catch (...) {
        // On failure the half-built image is discarded, the printer's document is abandoned and a
        // fresh working image is made before rethrowing. The stored page stays as it was.
        AbandonDoc();
        NewPageImage();
        throw;
    }
    docOpen_ = false;
    // Only this page's slot is replaced, which destroys the old image. The view is told afterwards
    // so that it can drop any cache pointing at that old image.
    pages_[size_t(pageNumber_ - 1)] = std::move(page);
    NewPageImage();
    if (view_)
        view_->PageRedrawn();
}

void TPagePrinter::SetScale(int n)
{
    if (n <= 0)
        return;
    const int old = ScaleDenominator;
    // Moving items needs both the old scale and a reference extent; without them only the scale
    // changes.
    if (MetersPerMm > 0 && RefExtent) {
        // Positions of the graphics before the change, for their labels.
        std::unordered_map<int, QPoint> before;
        for (auto &item : items_)
            if (item->ItemKind == ikGraphic)
                before[item->Id] = {item->X, item->Y};
        if (GroupGraphics) {
            for (auto &item : items_) {
                if (item->ItemKind != ikGraphic)
                    continue;
                // With grouping, each graphic keeps its ground offset from the reference's
                // north-west corner at the new scale. The old offset at the old scale is removed
                // and the new one added. Going from 1:500 to 1:1000, a graphic 100 m east of the
                // reference moves from 200 mm to 100 mm.
                const double dE = item->Extent.MinY - RefExtent->MinY;
                const double dN = RefExtent->MaxX - item->Extent.MaxX;
                item->X = item->X - UnitsToDevX(dE / MetersPerMm) + UnitsToDevX(dE / n * 1000);
                item->Y = item->Y - UnitsToDevY(dN / MetersPerMm) + UnitsToDevY(dN / n * 1000);
            }
        }
        for (auto &item : items_) {
            if (item->ItemKind != ikLabel)
                continue;
            const TPrintItem *g = ItemById(item->Parent);
            if (!g)
                continue;
            // The before map was filled before any graphic moved, so was is the graphic's old
            // corner. The label's offset from it is scaled by old/n: 40 dots at 1:500 becomes 20
            // dots at 1:1000.
            const QPoint was = before[g->Id];
            item->X = g->X + plat::RoundInt32(double(old) * (item->X - was.x()) / n);
            item->Y = g->Y + plat::RoundInt32(double(old) * (item->Y - was.y()) / n);
        }
    }
    ScaleDenominator = n;
    MetersPerMm = n * 0.001;
    RedrawPage();
}

void TPagePrinter::KeepItemsOnPaper(const std::function<void()> &change)
{
    // Positions from the paper's edge in the measure unit, before and after.
    std::vector<QPointF> onPaper;
    // Positions and sizes are kept in the measure unit, measured from the paper's edge, because
    // change may alter the resolution or the margins. They are turned back into dots afterwards,
    // so each item stays at the same place on the paper.
    onPaper.reserve(items_.size());
    for (const auto &item : items_)
        onPaper.emplace_back(DevToUnitsX(item->X) + MinMarginLeft(), DevToUnitsY(item->Y) + MinMarginTop());
    std::vector<QSizeF> sizes;
    for (const auto &item : items_)
        sizes.emplace_back(DevToUnitsX(item->Width), DevToUnitsY(item->Height));
    change();
    for (size_t i = 0; i < items_.size(); ++i) {
        TPrintItem &item = *items_[i];
        PlaceItem(UnitsToDevX(onPaper[i].x() - MinMarginLeft()), UnitsToDevY(onPaper[i].y() - MinMarginTop()), item,
                  UnitsToDevX(sizes[i].width()), UnitsToDevY(sizes[i].height()));
    }
}

} // namespace printing
