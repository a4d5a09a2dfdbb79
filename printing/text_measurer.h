#pragma once
// Text metrics in printer dots for fonts sized in dots (QFont::pixelSize).
#include <QFont>
#include <QString>
#include <memory>
#include <unordered_map>

class QFontMetricsF;

namespace printing {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int Width(const QFont &font, const QString &text) = 0;
    virtual int Ascent(const QFont &font) = 0;
    virtual int ExternalLeading(const QFont &font) = 0;
};

// Qt's font metrics. Widths are sums of cached character advances (no
// kerning, as table text is measured on the printer), so long documents do
// not shape every string anew.
class QtTextMeasurer : public TextMeasurer {
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    int Width(const QFont &font, const QString &text) override;
    int Ascent(const QFont &font) override;
    int ExternalLeading(const QFont &font) override;

private:
    struct Entry;
    Entry &Metrics(const QFont &font);
    std::unordered_map<QString, std::unique_ptr<Entry>> cache_;
    QFont lastFont_;
    Entry *last_ = nullptr;
};

// Every character advances the same: 0.6 of the font's pixel size, rounded.
// Makes layouts independent of the installed fonts (tests).
class FixedTextMeasurer : public TextMeasurer {
public:
    int Advance(const QFont &font) const;
    int Width(const QFont &font, const QString &text) override { return Advance(font) * int(text.size()); }
    int Ascent(const QFont &font) override { return font.pixelSize() * 4 / 5; }
    int ExternalLeading(const QFont &font) override { return font.pixelSize() / 10; }
};

} // namespace printing
