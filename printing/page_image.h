#pragma once
// One recorded page: a list of drawing primitives in printer dots, with the
// printable origin of the paper as (0, 0). Pages are replayed by a QPainter:
// scaled on the screen, one dot to one device pixel on the printer.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QList>
#include <QString>
#include <vector>

class QPainter;

namespace printing {

struct PageText {
    QPoint baseline;   // left end of the baseline, in dots
    QString text;
    int font = 0;      // index into PageImage::Fonts()
    QColor color;
};

struct PageLine {
    QPoint from, to;   // dots
    int width = 1;     // pen width in dots
    QColor color;
    QList<qreal> dashes; // dash and gap lengths in dots; empty: solid
};

// An unfilled circle.
struct PageCircle {
    QPoint centre;     // dots
    int radius = 0;    // dots
    int width = 1;     // pen width in dots
    QColor color;
};

class PageImage {
public:
    PageImage(int widthDots, int heightDots) : width_(widthDots), height_(heightDots) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    void AddText(QPoint baseline, const QString &text, const QFont &font, const QColor &color);
    void AddLine(QPoint from, QPoint to, int width, const QColor &color, const QList<qreal> &dashes = {});
    void AddCircle(QPoint centre, int radius, int width, const QColor &color);

    const std::vector<PageText> &Texts() const { return texts_; }
    const std::vector<PageLine> &Lines() const { return lines_; }
    const std::vector<PageCircle> &Circles() const { return circles_; }
    const std::vector<QFont> &Fonts() const { return fonts_; }

    // Draws the page in the painter's current coordinates (one unit = one dot).
    void Replay(QPainter &painter) const;

private:
    int width_, height_;
    std::vector<PageText> texts_;
    std::vector<PageLine> lines_;
    std::vector<PageCircle> circles_;
    std::vector<QFont> fonts_;
    int lastFont_ = -1;
};

} // namespace printing
