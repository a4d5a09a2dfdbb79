#pragma once
#include <QColor>
#include <QString>

namespace printing {

// A font as the user of the page printer sets it: face, size in points, style.
struct PageFont {
    QString name = QStringLiteral("Courier New");
    int size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const PageFont &) const = default;
};

} // namespace printing
