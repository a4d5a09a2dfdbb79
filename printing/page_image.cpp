#include "page_image.h"

#include <QPainter>
#include <QPen>

namespace printing {

void PageImage::AddText(QPoint baseline, const QString &text, const QFont &font, const QColor &color)
{
    // Pages hold a handful of fonts; the last one used is the usual hit.
    if (lastFont_ < 0 || fonts_[lastFont_] != font) {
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

void PageImage::AddLine(QPoint from, QPoint to, int width, const QColor &color)
{
    lines_.push_back({from, to, width, color});
}

void PageImage::Replay(QPainter &painter) const
{
    painter.save();
    for (const PageLine &l : lines_) {
        QPen pen(l.color);
        pen.setWidth(l.width);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(l.from, l.to);
    }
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
