/*
 * Adapts the plan drawing calls to a QPainter. Lines and circles share one pen, which is rebuilt
 * only when the colour or style changes. Markers are filled squares. Labels are laid out glyph by
 * glyph into a pending glyph run that Flush draws in a single drawGlyphRun call. A label holding a
 * character the raw font lacks flushes the pending run and is drawn with drawText, so labels keep
 * the order they were given in. DrawObjects walks the drawing's object list from its last entry to
 * its first and flushes after each object, so an object's labels are drawn before the next
 * object's shapes.
 */
#include "plan_painter.h"

#include <QFontMetrics>
#include <QPen>
#include <QString>

namespace {
QColor ToQColor(Rgb c)
{
    return QColor(c.r, c.g, c.b);
}
} // namespace

// The font is captured here: every label uses the painter's font as it is now, both for the glyphs
// and for the ascent that turns a label's top edge into its baseline.
QtPlanPainter::QtPlanPainter(QPainter &painter, Rgb labelColor)
    : p_(painter), labelColor_(ToQColor(labelColor)), ascent_(QFontMetrics(painter.font()).ascent())
{
    // Without a brush, Circle draws only the outline.
    p_.setBrush(Qt::NoBrush);
    rawFont_ = QRawFont::fromFont(painter.font());
}

QtPlanPainter::~QtPlanPainter()
{
    // Labels still pending would otherwise never reach the painter.
    Flush();
}

// Results are cached per UTF-16 unit, misses included, so a character the font lacks is looked up
// only once. A surrogate always fails, so any character outside the basic plane sends its label to
// the drawText fallback.
bool QtPlanPainter::GlyphOf(QChar c, Glyph &g)
{
    auto it = glyphs_.find(c.unicode());
    if (it != glyphs_.end()) {
        g = it->second;
        // A cached entry with index 0 is a remembered miss.
        return g.index != 0;
    }
    Glyph found;
    int count = 1;
    // Glyph index 0 is the font's missing-glyph box, so it counts as not found.
    if (!c.isSurrogate() && rawFont_.glyphIndexesForChars(&c, 1, &found.index, &count) && count == 1 &&
        found.index != 0) {
        QPointF advance;
        rawFont_.advancesForGlyphIndexes(&found.index, &advance, 1);
        found.advance = advance.x();
    } else {
        found.index = 0;
    }
    glyphs_.emplace(c.unicode(), found);
    g = found;
    return found.index != 0;
}

// Positions in the run are absolute, which is why the run is drawn at the origin.
void QtPlanPainter::Flush()
{
    if (runGlyphs_.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(runGlyphs_);
    run.setPositions(runPositions_);
    p_.setPen(labelColor_);
    // The label colour replaced the pen, so the next Line or Circle must build its pen again.
    penSet_ = false;
    p_.drawGlyphRun(QPointF(0, 0), run);
    runGlyphs_.clear();
    runPositions_.clear();
}

void QtPlanPainter::UsePen(Rgb color, PenStyle style)
{
    // Skipping setPen when nothing changed saves a pen per segment in long polylines.
    if (penSet_ && color == penColor_ && style == penStyle_)
        return;
    QPen pen(ToQColor(color));
    pen.setWidth(1);
    pen.setStyle(style == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    p_.setPen(pen);
    penSet_ = true;
    penColor_ = color;
    penStyle_ = style;
}

void QtPlanPainter::Line(ScreenPoint from, ScreenPoint to, Rgb color, PenStyle style)
{
    UsePen(color, style);
    p_.drawLine(from.x, from.y, to.x, to.y);
}

// Fills the 5x5 square centred on the point; for example, (10, 10) covers 8 to 12 on both axes.
// fillRect does not touch the pen, so the pen cache stays valid.
void QtPlanPainter::Marker(ScreenPoint at, Rgb color)
{
    // The dot of a pen five pixels wide.
    p_.fillRect(at.x - 2, at.y - 2, 5, 5, ToQColor(color));
}

void QtPlanPainter::Circle(ScreenPoint centre, int radius, Rgb color, PenStyle style)
{
    UsePen(color, style);
    p_.drawEllipse(QPoint(centre.x, centre.y), radius, radius);
}

void QtPlanPainter::Label(ScreenPoint at, std::string_view text)
{
    if (text.empty())
        return;
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Labels are plain names and numbers: one glyph per character, no
    // shaping, so they are laid out here and drawn in one glyph run.
    if (rawFont_.isValid()) {
        // The run's length before this label, so a label that fails part way is cut back out of
        // the run.
        const qsizetype start = runGlyphs_.size();
        qreal x = at.x;
        // For example, a label at y 100 with ascent 12 sits on baseline 112.
        const qreal baseline = at.y + ascent_;
        bool simple = true;
        for (QChar c : s) {
            Glyph g;
            if (!GlyphOf(c, g)) {
                simple = false;
                break;
            }
            runGlyphs_.append(g.index);
            runPositions_.append(QPointF(x, baseline));
            x += g.advance;
        }
        if (simple) {
            // Keeps the pending run from growing without bound on large drawings.
            if (runGlyphs_.size() > 65536)
                Flush();
            return;
        }
        runGlyphs_.resize(start);
        runPositions_.resize(start);
    }
    // A character the font lacks: full text layout with font fallback.
    Flush();
    p_.setPen(labelColor_);
    penSet_ = false;
    p_.drawText(at.x, at.y + ascent_, s);
}

void DrawObjects(QPainter &painter, const TGeoObj *skip, Rgb labelColor)
{
    QtPlanPainter canvas(painter, labelColor);
    const DrawingState &drawing = Drawing();
    for (auto it = drawing.ObjList.rbegin(); it != drawing.ObjList.rend(); ++it)
        if (it->get() != skip) {
            (*it)->Draw(&canvas);
            // Also flushed here: the painter's destructor flushes whatever the last object left.
            canvas.Flush(); // labels stay with their object in the drawing order
        }
}
