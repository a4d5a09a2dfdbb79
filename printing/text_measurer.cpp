/*
 * Measures text in dots with one cached Entry per font. Metrics finds the entry by QFont::key(),
 * making it on first use, and returns at once when the same font as the last call is asked again.
 * Width sums the cached advance of each character and rounds the sum half to even; the fixed
 * measurer uses 0.6 of the pixel size instead.
 */
#include "text_measurer.h"

#include "platform/numbers.h"

#include <QFontMetricsF>

namespace printing {

struct QtTextMeasurer::Entry {
    // The table covers code units below 0x500; -1 marks a slot not yet measured.
    explicit Entry(const QFont &font) : metrics(font), advances(0x500, -1.0) {}
    QFontMetricsF metrics;
    std::vector<double> advances; // Latin and Cyrillic, filled on first use
    std::unordered_map<char16_t, double> others;

    double Advance(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < advances.size()) {
            double &a = advances[u];
            if (a < 0)
                a = metrics.horizontalAdvance(c);
            return a;
        }
        auto it = others.find(u);
        if (it == others.end())
            it = others.emplace(u, metrics.horizontalAdvance(c)).first;
        return it->second;
    }
};

QtTextMeasurer::QtTextMeasurer() = default;
QtTextMeasurer::~QtTextMeasurer() = default;

QtTextMeasurer::Entry &QtTextMeasurer::Metrics(const QFont &font)
{
    if (last_ && font == lastFont_)
        return *last_;
    // Entries are held by unique_ptr, so last_ stays valid when the map grows.
    auto &slot = cache_[font.key()];
    if (!slot)
        slot = std::make_unique<Entry>(font);
    lastFont_ = font;
    last_ = slot.get();
    return *slot;
}

int QtTextMeasurer::Width(const QFont &font, const QString &text)
{
    Entry &e = Metrics(font);
    double w = 0;
    // Iterates UTF-16 code units, so each half of a surrogate pair is measured on its own.
    for (QChar c : text)
        w += e.Advance(c);
    return int(plat::RoundHalfEven(w));
}

int QtTextMeasurer::Ascent(const QFont &font) { return int(plat::RoundHalfEven(Metrics(font).metrics.ascent())); }

int QtTextMeasurer::ExternalLeading(const QFont &font)
{
    return int(plat::RoundHalfEven(Metrics(font).metrics.leading()));
}

int FixedTextMeasurer::Advance(const QFont &font) const
{
    // Pixel size 20 gives 12; 15 gives 9.
    return int(plat::RoundHalfEven(font.pixelSize() * 0.6));
}

} // namespace printing
