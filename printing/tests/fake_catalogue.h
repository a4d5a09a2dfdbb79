/*
 * Provides a fake CatalogueSource that answers every query from its public objects and columns
 * vectors. A test fills objects, usually through Figure or Traverse, before building anything that
 * reads the catalogue. A point marked empty yields an empty name, empty cells and no ground point.
 * Callers must pass object and row indices in range, since the vectors are indexed without checks.
 */
#pragma once
// A small survey side for the catalogue: objects of named points with the
// default catalogue columns (name, measured angles, directions, sides, X, Y).
#include "printing/catalogue.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace printing::testing {

struct FakePoint {
    QString name;
    // These strings are what Cell returns; they need not match the numeric X and Y that Point
    // returns.
    QString angle, direction, side, x, y;
    bool empty = false;
    double X = 0, Y = 0; // ground, metres
};

struct FakeObject {
    std::vector<FakePoint> points;
    QString summary;
    bool closed = false;
    // Kind returns this number as it stands, 2 unless a test changes it.
    int kind = 2;
};

class FakeCatalogue : public CatalogueSource {
public:
    std::vector<FakeObject> objects;
    std::vector<CatalogueColumn> columns = DefaultColumns();

    // Each column gives its title, the data index that Cell switches on, a width and a last field;
    // the titles pad X and Y to the right.
    static std::vector<CatalogueColumn> DefaultColumns()
    {
        return {{QStringLiteral("N точек"), 0, 12, 0},      {QStringLiteral("измер. углы"), 1, 10, 0},
                {QStringLiteral("дир.углы"), 2, 10, 1},     {QStringLiteral("линии"), 3, 10, 1},
                {QStringLiteral("       X"), 4, 13, 0},     {QStringLiteral("       Y"), 5, 13, 0}};
    }

    std::vector<CatalogueColumn> Columns() override { return columns; }
    int ObjectCount() override { return int(objects.size()); }
    int RowCount(int o) override { return int(objects[o].points.size()); }
    QString PointName(int o, int r) override
    {
        const FakePoint &p = objects[o].points[r];
        return p.empty ? QString() : p.name;
    }
    QString Cell(int o, int r, const CatalogueColumn &c) override
    {
        const FakePoint &p = objects[o].points[r];
        if (p.empty)
            return QString();
        // Index 5, or any index past it, yields the Y text.
        switch (c.index) {
        case 0: return p.name;
        case 1: return p.angle;
        case 2: return p.direction;
        case 3: return p.side;
        case 4: return p.x;
        default: return p.y;
        }
    }
    QString Summary(int o) override { return objects[o].summary; }
    std::optional<GroundPoint> Point(int o, int r) override
    {
        const FakePoint &p = objects[o].points[r];
        if (p.empty)
            return std::nullopt;
        return GroundPoint{p.X, p.Y};
    }
    bool Closed(int o) override { return objects[o].closed; }
    int Kind(int o) override { return objects[o].kind; }

    // An object of named points at ground positions {X, Y}, numbered from 1.
    static FakeObject Figure(std::initializer_list<std::pair<double, double>> xy, bool closed = false)
    {
        FakeObject obj;
        int n = 0;
        for (auto [x, y] : xy) {
            FakePoint p;
            p.name = QString::number(++n);
            p.X = x;
            p.Y = y;
            p.x = QString::number(x, 'f', 3);
            p.y = QString::number(y, 'f', 3);
            obj.points.push_back(p);
        }
        obj.closed = closed;
        return obj;
    }

    // A traverse of n points with plausible values.
    static FakeObject Traverse(int n, int firstNumber = 1)
    {
        FakeObject obj;
        for (int i = 0; i < n; ++i) {
            FakePoint p;
            p.name = QString::number(firstNumber + i);
            p.angle = QStringLiteral("%1°%2'%3\"").arg(90 + i % 90).arg(i % 60, 2, 10, QChar('0')).arg((7 * i) % 60, 2, 10, QChar('0'));
            p.direction = QStringLiteral("%1°%2'").arg((13 * i) % 360).arg((17 * i) % 60, 2, 10, QChar('0'));
            p.side = QString::number(100.0 + i * 1.25, 'f', 2);
            p.x = QString::number(6123456.789 + i * 10.5, 'f', 3);
            p.y = QString::number(4312345.678 - i * 7.25, 'f', 3);
            p.X = 6123456.789 + i * 10.5;
            p.Y = 4312345.678 - i * 7.25;
            obj.points.push_back(p);
        }
        obj.summary = QStringLiteral("Абсолютная=0.012 Относительная=1:25000 Периметр=%1").arg(QString::number(n * 100.0, 'f', 3));
        return obj;
    }
};

} // namespace printing::testing
