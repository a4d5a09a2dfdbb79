#pragma once
// The plan drawing of survey objects on a QPainter: the painter adapter and
// the drawing of a whole drawing in the plan's order.
#include "survey/geo_draw.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QVector>

#include <unordered_map>

class QtPlanPainter final : public PlanPainter {
public:
    // Draws with the painter's font; labels in `labelColor` (the canvas font colour).
    explicit QtPlanPainter(QPainter &painter, Rgb labelColor = PassiveColor);
    ~QtPlanPainter() override;

    // Labels are collected and drawn together, above what was drawn before;
    // Flush draws the collected ones (the destructor flushes too).
    void Flush();

    void Line(ScreenPoint from, ScreenPoint to, Rgb color, PenStyle style) override;
    void Marker(ScreenPoint at, Rgb color) override;
    void Circle(ScreenPoint centre, int radius, Rgb color, PenStyle style) override;
    void Label(ScreenPoint at, std::string_view text) override;

private:
    void UsePen(Rgb color, PenStyle style);
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
    };
    bool GlyphOf(QChar c, Glyph &g);

    QPainter &p_;
    QRawFont rawFont_;
    std::unordered_map<char16_t, Glyph> glyphs_;
    QVector<quint32> runGlyphs_;
    QVector<QPointF> runPositions_;
    QColor labelColor_;
    int ascent_;
    bool penSet_ = false;
    Rgb penColor_{};
    PenStyle penStyle_ = PenStyle::Solid;
};

// Draws every object of the drawing (Drawing()) from the last entry of ObjList to the
// first, leaving out `skip` (the object drawn on top afterwards, or nullptr);
// labels in `labelColor`.
void DrawObjects(QPainter &painter, const TGeoObj *skip, Rgb labelColor = PassiveColor);
