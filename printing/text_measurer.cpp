#include "text_measurer.h"

#include "platform/numbers.h"

#include <QFontMetricsF>

namespace printing {

QtTextMeasurer::QtTextMeasurer() = default;
QtTextMeasurer::~QtTextMeasurer() = default;

QFontMetricsF &QtTextMeasurer::Metrics(const QFont &font)
{
    if (last_ && font == lastFont_)
        return *last_;
    auto &slot = cache_[font.key()];
    if (!slot)
        slot = std::make_unique<QFontMetricsF>(font);
    lastFont_ = font;
    last_ = slot.get();
    return *slot;
}

int QtTextMeasurer::Width(const QFont &font, const QString &text)
{
    return int(plat::RoundHalfEven(Metrics(font).horizontalAdvance(text)));
}

int QtTextMeasurer::Ascent(const QFont &font) { return int(plat::RoundHalfEven(Metrics(font).ascent())); }

int QtTextMeasurer::ExternalLeading(const QFont &font)
{
    return int(plat::RoundHalfEven(Metrics(font).leading()));
}

int FixedTextMeasurer::Advance(const QFont &font) const
{
    return int(plat::RoundHalfEven(font.pixelSize() * 0.6));
}

} // namespace printing
