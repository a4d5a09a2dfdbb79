/*
 * Records the text, lines and circles of a page and plays them back on a QPainter. Texts refer to
 * their font by an index into a shared font list, so each distinct QFont is stored once. Replay
 * draws every line, then every circle, then every text, so text lies over the graphics whatever
 * order the items were added in.
 */
#include "page_image.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace printing {

void PageImage::AddText(QPoint baseline, const QString &text, const QFont &font, const QColor &color)
{
    // Pages hold a handful of fonts; the last one used is the usual hit.
    if (lastFont_ < 0 || fonts_[lastFont_] != font) {
        // On a cache miss the list is searched from the start, and a new font is appended. Either
        // way, lastFont_ ends up naming the font of the text being added.
        lastFont_ = -1;
        for (size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i] == font) {
                lastFont_ = int(i);
                break;
            }
        if (lastFont_ < 0) {
            fonts_.push_back(font);
            lastFont_ = int(fonts_.size()) - 1;
        }
    }
    texts_.push_back({baseline, text, lastFont_, color});
}

void PageImage::AddLine(QPoint from, QPoint to, int width, const QColor &color, const QList<qreal> &dashes)
{
    lines_.push_back({from, to, width, color, dashes});
}

void PageImage::AddCircle(QPoint centre, int radius, int width, const QColor &color)
{
    circles_.push_back({centre, radius, width, color});
}

void PageImage::Replay(QPainter &painter) const
{
    painter.save();
    QPen pen;
    pen.setCapStyle(Qt::SquareCap);
    for (const PageLine &l : lines_) {
        pen.setColor(l.color);
        pen.setWidth(l.width);
        // Qt counts dashes in pen widths; the page keeps them in dots.
        if (l.dashes.isEmpty()) {
            pen.setStyle(Qt::SolidLine);
        } else {
            QList<qreal> pattern = l.dashes;
            for (qreal &d : pattern)
                d /= std::max(1, l.width);
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        painter.drawLine(l.from, l.to);
    }
    pen.setStyle(Qt::SolidLine);
    painter.setBrush(Qt::NoBrush);
    for (const PageCircle &c : circles_) {
        pen.setColor(c.color);
        pen.setWidth(c.width);
        painter.setPen(pen);
        painter.drawEllipse(c.centre, c.radius, c.radius);
    }
    // Because font starts at -1, the first text always sets its font. After that a new font is set
    // only when the index changes, and a new pen only when the colour differs or the painter has
    // no pen.
    int font = -1;
    QColor color;
    for (const PageText &t : texts_) {
        if (t.font != font) {
            font = t.font;
            painter.setFont(fonts_[font]);
        }
        if (t.color != color || painter.pen().style() == Qt::NoPen) {
            color = t.color;
            painter.setPen(QPen(color));
        }
        painter.drawText(t.baseline, t.text);
    }
    painter.restore();
}

} // namespace printing
