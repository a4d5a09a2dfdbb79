/*
 * Lays out text as table rows, with a header, footer and border on each page, and sends the result
 * to a printer device. Lengths are kept in millimetres or inches and turned into device dots
 * through the device's DPI. Between BeginDoc and EndDoc, each WriteTableLine fills one row,
 * NewLine moves down a line, and a page break calls StartPage again. The output goes either to
 * page images in pages_ or, with PrintToFile, to a text file. Print later sends pages_ to the
 * device. While docOpen_ is set, margins, units and the device cannot change, and while
 * printingPages_ is set, the page list cannot change.
 */
#include "page_printer.h"

#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace printing {

namespace {
// Lengths in millimetres are divided by this to get inches before they are multiplied by the DPI.
constexpr double MmPerInch = 25.4;

// Gives the prefix that ParseColumn reads back. Any alignment other than Right or Center is
// written as '<'.
QChar AlignChar(Alignment a)
{
    switch (a) {
    case Alignment::Right: return u'>';
    case Alignment::Center: return u'^';
    default: return u'<';
    }
}

// The long date spells out the month in this locale.
QLocale Russian() { return QLocale(QLocale::Russian, QLocale::Russia); }
// Each of these reads the clock when it is called. ExpandMacros therefore gets the time for each
// cell, while ApplyFriendlyFormat fixes the time in the text at the moment it runs.
QString ShortDate() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }
QString LongDate() { return Russian().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy 'г.'")); }
QString LongTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")); }
QString ShortTime() { return QTime::currentTime().toString(QStringLiteral("HH:mm")); }
} // namespace

// ---------------------------------------------------------------- unit routines

QStringList SplitBySeparator(const QString &text, QChar separator)
{
    // Empty parts are kept so that cells stay in their columns: "a||b" gives three cells, and "b"
    // stays in the third column.
    return text.split(separator, Qt::KeepEmptyParts);
}

// Counts of zero or less give an empty string, so a negative padding count from the alignment
// arithmetic adds nothing.
QString Spaces(int n) { return n > 0 ? QString(n, u' ') : QString(); }

// Scans back for the last character below '!', which covers space, tab and line breaks, and keeps
// the text up to and including it. For example, "abc de" gives "abc ". Text with no blank is
// returned whole.
QString CutAtLastBlank(const QString &text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i].unicode() < u'!')
            return text.left(i + 1);
    return text;
}

// Replaces on a copy, so `text` is left unchanged.
QString ReplaceAll(const QString &text, const QString &what, const QString &with)
{
    QString out = text;
    return out.replace(what, with);
}

QString WidthText(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// ---------------------------------------------------------------- construction

TPagePrinter::TPagePrinter(std::unique_ptr<PrinterDevice> device, std::unique_ptr<TextMeasurer> measurer)
    : device_(device ? std::move(device) : DefaultPrinterDevice()),
      measurer_(measurer ? std::move(measurer) : std::make_unique<QtTextMeasurer>())
{
    // Margins start at the device's unprintable offsets. Bottom copies the top offset and right
    // copies the left offset.
    margins_[SideIndex(pbTop)] = margins_[SideIndex(pbBottom)] = MinMarginTop();
    margins_[SideIndex(pbLeft)] = margins_[SideIndex(pbRight)] = MinMarginLeft();
    // Header and footer start with the body font.
    headerFont_ = footerFont_ = font_;
    // The default event pump is used by PrintPage so that a cancel click can be seen while pages
    // go out. It does nothing when no Qt application exists.
    ProcessEvents = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    // Margins and font metrics must match the device before any page image is sized from them.
    PrepareDevice();
    // Starts with no pages and a spare image that takes drawing done outside a document.
    NewPageList(false);
}

TPagePrinter::~TPagePrinter() = default;

void TPagePrinter::SetDevice(std::unique_ptr<PrinterDevice> device)
{
    // Both checks run before the device is swapped, so a refused change leaves the old device in
    // place.
    CheckPagesFree();
    CheckNotPrinting("Unable to change printer while printing");
    KeepItemsOnPaper([&] {
        // A null device is replaced by a FallbackDevice measured in the current unit.
        device_ = device ? std::move(device) : std::make_unique<FallbackDevice>(unit_ == muMillimeters);
    });
    // The new device can have another DPI and paper size, so margins and fonts are fitted again.
    // The old page images were sized for the old device and are discarded.
    PrepareDevice();
    NewPageList(false);
    Changed();
}

void TPagePrinter::Changed()
{
    // Does nothing when no listener is set.
    if (OnChanged)
        OnChanged();
}

void TPagePrinter::CheckPagesFree() const
{
    // printingPages_ is set only while Print runs. This stops the images being sent from being
    // replaced or freed.
    if (printingPages_)
        throw EPagePrinter("Unable to change pages while they are being printed");
}

void TPagePrinter::CheckNotPrinting(const char *message) const
{
    // docOpen_ is set from BeginDoc until EndDoc or AbandonDoc.
    if (docOpen_)
        throw EPagePrinter(message);
}

// ---------------------------------------------------------------- units

int TPagePrinter::UnitsToDevX(double l) const
{
    // The result is rounded to whole dots. At 300 DPI, 25.4 mm is 1 inch, which gives 300 dots,
    // and 0.5 inch gives 150 dots.
    return plat::RoundInt32(DpiX() * (unit_ == muMillimeters ? l / MmPerInch : l));
}

int TPagePrinter::UnitsToDevY(double l) const
{
    return plat::RoundInt32(DpiY() * (unit_ == muMillimeters ? l / MmPerInch : l));
}

double TPagePrinter::DevToUnitsX(int d) const
{
    // This is the inverse of UnitsToDevX without rounding, so a round trip can differ by a
    // fraction of a dot.
    const double in = double(d) / DpiX();
    return unit_ == muMillimeters ? in * MmPerInch : in;
}

double TPagePrinter::DevToUnitsY(int d) const
{
    const double in = double(d) / DpiY();
    return unit_ == muMillimeters ? in * MmPerInch : in;
}

double TPagePrinter::MinMarginTop() const
{
    // Without a printer, a fixed minimum of 6 mm or 0.25 inch is used.
    if (!HasPrinter())
        return unit_ == muMillimeters ? 6.0 : 0.25;
    return DevToUnitsY(device_->OffsetDots().y());
}

double TPagePrinter::MinMarginLeft() const
{
    if (!HasPrinter())
        return unit_ == muMillimeters ? 6.0 : 0.25;
    return DevToUnitsX(device_->OffsetDots().x());
}

double TPagePrinter::PageWidthUnits() const
{
    // Without a printer, the page is taken as 210 × 297 mm or 8.5 × 11 inches, depending on the
    // unit.
    if (!HasPrinter())
        return unit_ == muMillimeters ? 210.0 : 8.5;
    return DevToUnitsX(device_->PaperDots().width());
}

double TPagePrinter::PageHeightUnits() const
{
    if (!HasPrinter())
        return unit_ == muMillimeters ? 297.0 : 11.0;
    return DevToUnitsY(device_->PaperDots().height());
}

// Assumes an unprintable strip of the same size on both sides. A width of 8.5 inches with a
// 0.25-inch offset gives 8.0 inches.
double TPagePrinter::PrintableWidth() const { return PageWidthUnits() - 2 * MinMarginLeft(); }
double TPagePrinter::PrintableHeight() const { return PageHeightUnits() - 2 * MinMarginTop(); }
double TPagePrinter::TextWidthUnits() const { return PageWidthUnits() - MarginLeft() - MarginRight(); }
// The text area is in dots: the printable size less the dots of both margins. Header and footer
// are placed around this area.
int TPagePrinter::TextAreaWidth() const { return UnitsToDevX(PrintableWidth()) - LeftDots() - RightDots(); }
int TPagePrinter::TextAreaHeight() const { return UnitsToDevY(PrintableHeight()) - TopDots() - BottomDots(); }

// ---------------------------------------------------------------- margins

namespace {

// What the margin of one side is measured against.
struct MarginSide {
    // This is the side whose margin shares the same paper length.
    TPageBorder opposite;
    bool across; // left and right: along the paper's width
    // Message thrown when this side's margin is changed inside a document.
    const char *busy;
};

MarginSide SideOf(TPageBorder side)
{
    // pbRight, and any value outside the four cases, reaches the final return.
    switch (side) {
    case pbTop: return {pbBottom, false, "Unable to change top margin while printing"};
    case pbBottom: return {pbTop, false, "Unable to change bottom margin while printing"};
    case pbLeft: return {pbRight, true, "Unable to change left margin while printing"};
    case pbRight: break;
    }
    return {pbLeft, true, "Unable to change right margin while printing"};
}

} // namespace

// `v` raised to the side's minimum and lowered to the paper less that minimum.
double TPagePrinter::ClampMargin(TPageBorder side, double v) const
{
    const bool across = SideOf(side).across;
    const double minimum = across ? MinMarginLeft() : MinMarginTop();
    // A NaN fails every comparison, so this test also turns NaN into the minimum. On A4 with a 6
    // mm minimum, 3 becomes 6 and 400 becomes 291.
    if (!(v >= minimum)) // NaN too
        v = minimum;
    return std::min(v, (across ? PageWidthUnits() : PageHeightUnits()) - minimum);
}

void TPagePrinter::SetMargin(TPageBorder side, double v)
{
    const MarginSide s = SideOf(side);
    CheckNotPrinting(s.busy);
    // A margin and the opposite one together never exceed the page.
    const double page = s.across ? PageWidthUnits() : PageHeightUnits();
    // The value is also capped by what the opposite margin leaves. With a page of 297 and a bottom
    // margin of 200, a top margin of 150 is stored as 97.
    margins_[SideIndex(side)] = std::min(ClampMargin(side, v), page - Margin(s.opposite));
    Changed();
}

void TPagePrinter::ClampMargins()
{
    // Top and left are fitted to the paper alone, bottom and right to what
    // the opposite margin leaves, so that none falls below its minimum.
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight}) {
        double &m = margins_[SideIndex(side)];
        m = ClampMargin(side, m);
        if (side == pbBottom)
            m = std::min(m, PageHeightUnits() - MarginTop());
        else if (side == pbRight)
            m = std::min(m, PageWidthUnits() - MarginLeft());
    }
}

void TPagePrinter::SetMeasureUnit(TMeasureUnit unit)
{
    // Returning early stops a repeat call from scaling the lengths a second time.
    if (unit == unit_)
        return;
    CheckNotPrinting("Unable to change top margin while printing");
    unit_ = unit;
    // A fallback device reports its paper in the unit, so it has to switch along with the rest.
    if (auto *fallback = dynamic_cast<FallbackDevice *>(device_.get()))
        fallback->SetMillimetres(unit == muMillimeters);
    // All lengths are converted together, then clamped, so that no margin is
    // judged against a page still measured in the old unit.
    const double f = unit == muMillimeters ? MmPerInch : 1.0 / MmPerInch;
    for (double &m : margins_)
        m *= f;
    ClampMargins();
    borderOffset_ *= f;
    defaultColWidth_ *= f;
    // PrepareDevice rebuilds formats made from friendly text in the new unit. Those formats are
    // therefore skipped below, so they are not scaled twice.
    PrepareDevice();
    if (friendlyFooter_.isEmpty())
        footerFormat_ = NormaliseFormat(footerFormat_, true);
    if (friendlyHeader_.isEmpty())
        headerFormat_ = NormaliseFormat(headerFormat_, true);
    tableFormat_ = NormaliseFormat(tableFormat_, true);
    Changed();
}

void TPagePrinter::SetOrientation(PaperOrientation o)
{
    CheckNotPrinting("Unable to change orientation while printing");
    KeepItemsOnPaper([&] { device_->SetOrientation(o); });
    Changed();
}

void TPagePrinter::SetPrintToFile(bool v)
{
    // The check runs only when the value actually changes, so setting the same value inside a
    // document does not throw.
    if (v == printToFile_)
        return;
    CheckNotPrinting("Can't change PrintToFile while printing");
    printToFile_ = v;
}

void TPagePrinter::SetFileName(const QString &name)
{
    // The name is stored trimmed, so names that differ only in surrounding blanks count as equal.
    const QString trimmed = name.trimmed();
    if (trimmed == fileName_)
        return;
    CheckNotPrinting("Can't change FileName while printing");
    fileName_ = trimmed;
}

void TPagePrinter::SetFromPage(int p)
{
    // 0 means the first page, and negative values become 0. A later start moves the end with it:
    // from 5 with an end of 3 makes the end 5.
    fromPage_ = std::max(p, 0);
    if (toPage_ != 0 && fromPage_ > toPage_)
        toPage_ = fromPage_;
}

void TPagePrinter::SetToPage(int p)
{
    // An end before the start moves the start down. This includes 0, meaning the last page, which
    // also resets a nonzero start to 0.
    toPage_ = std::max(p, 0);
    if (fromPage_ > toPage_)
        fromPage_ = toPage_;
}

// ---------------------------------------------------------------- fonts

QFont TPagePrinter::DeviceFont(const PageFont &f) const
{
    QFont q(f.name);
    // Points are turned into device pixels at 72 points per inch, with a minimum of 1. At 600 DPI,
    // 10 pt gives 83.33, which rounds to 83 pixels.
    q.setPixelSize(std::max(1, plat::RoundInt32(f.size * DpiY() / 72.0)));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // Metrics must scale linearly between the printer and the preview.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

void TPagePrinter::FontChanged()
{
    // The ascent places text baselines in DrawText, and the leading shifts grid lines in
    // DrawCellGrid. Line height is recomputed from the new font.
    deviceFont_ = DeviceFont(font_);
    ascent_ = measurer_->Ascent(deviceFont_);
    leading_ = measurer_->ExternalLeading(deviceFont_);
    SetLineSpacing(lineSpacing_);
}

void TPagePrinter::SetFont(const PageFont &f)
{
    font_ = f;
    FontChanged();
    // Header and footer follow the body font only while their auto flags are set. StartPage clears
    // the flags around its own SetFont calls.
    if (autoHeaderFont_)
        headerFont_ = f;
    if (autoFooterFont_)
        footerFont_ = f;
}

void TPagePrinter::SetLineSpacing(TLineSpacing ls)
{
    lineSpacing_ = ls;
    lineHeight_ = LineHeightOf(deviceFont_);
}

int TPagePrinter::LineHeightOf(const QFont &deviceFont) const
{
    // Line height comes from the pixel size, not from measured font metrics. For 83 pixels: half
    // spacing gives 41, single 83, one and a half 124, and double 166.
    const int h = deviceFont.pixelSize();
    switch (lineSpacing_) {
    case lsHalfSpace: return h / 2;
    case lsSingleSpace: return h;
    case lsSingleAndAHalf: return h + h / 2;
    case lsDoubleSpace: return 2 * h;
    }
    return h;
}

void TPagePrinter::PrepareDevice()
{
    // Inside a document the margins stay as they are. BeginDoc clears docOpen_ before calling this
    // so that they are clamped.
    if (!docOpen_)
        ClampMargins();
    FontChanged();
    // Friendly headers and footers are rebuilt because their column widths depend on the current
    // text width.
    if (!friendlyHeader_.isEmpty())
        ApplyFriendlyFormat(friendlyHeader_, true);
    if (!friendlyFooter_.isEmpty())
        ApplyFriendlyFormat(friendlyFooter_, false);
}

// ---------------------------------------------------------------- pages

void TPagePrinter::NewPageImage()
{
    // The image is held in spare_, not pages_, so PageCount does not count it.
    spare_ = std::make_unique<PageImage>(UnitsToDevX(PageWidthUnits() - MinMarginLeft()),
                                         UnitsToDevY(PageHeightUnits() - MinMarginTop()));
    image_ = spare_.get();
}

void TPagePrinter::AppendPageImage()
{
    // The new page becomes the drawing target.
    pages_.push_back(std::make_unique<PageImage>(UnitsToDevX(PageWidthUnits() - MinMarginLeft()),
                                                 UnitsToDevY(PageHeightUnits() - MinMarginTop())));
    image_ = pages_.back().get();
}

void TPagePrinter::NewPageList(bool withFirstPage)
{
    CheckPagesFree();
    // image_ is cleared before the pages are freed, so it never points into a freed page.
    image_ = nullptr;
    pages_.clear();
    pageNumber_ = 0;
    if (withFirstPage)
        AppendPageImage();
    else
        NewPageImage();
}

const PageImage *TPagePrinter::Page(int number) const
{
    // Page numbers are 1-based, and a number out of range gives null.
    if (number < 1 || number > PageCount())
        return nullptr;
    return pages_[number - 1].get();
}

void TPagePrinter::SetPageNumber(int n)
{
    // An out-of-range number throws only when pages exist. With none, the number silently becomes
    // 0 and no change is reported.
    if (n >= 1 && n <= PageCount()) {
        pageNumber_ = n;
        Changed();
    } else if (PageCount() > 0) {
        throw EPagePrinter("PageNumber must be between 1 and " + std::to_string(PageCount()));
    } else {
        pageNumber_ = 0;
    }
}

// ---------------------------------------------------------------- document

template <class F> auto TPagePrinter::Guarded(F &&f) -> decltype(f())
{
    // Any failure ends the document through AbandonDoc and is then rethrown to the caller.
    try {
        return f();
    } catch (...) {
        AbandonDoc();
        throw;
    }
}

void TPagePrinter::AbandonDoc() noexcept
{
    // A failure inside a document ends it: the state is reset and the text
    // file dropped, so the next document starts clean.
    docOpen_ = false;
    inHeaderFooter_ = false;
    inPageStart_ = false;
    // The text file is dropped without Commit.
    file_.reset();
}

void TPagePrinter::WriteFile(const QString &text)
{
    // The text is encoded through plat::ToCp1251. The callers check file_ before calling.
    const QByteArray bytes = plat::ToCp1251(text);
    file_->Write(bytes.constData(), size_t(bytes.size()));
}

void TPagePrinter::BeginDoc()
{
    CheckPagesFree();
    Guarded([&] {
        file_.reset();
        docOpen_ = false;
        // docOpen_ is cleared first so that PrepareDevice clamps the margins. It is set only
        // afterwards.
        PrepareDevice();
        docOpen_ = true;
        if (printToFile_) {
            // An empty file name fails through plat::ThrowInOut, and Guarded then ends the
            // document.
            if (fileName_.isEmpty())
                plat::ThrowInOut(fileName_.toStdString());
            file_ = std::make_unique<plat::AtomicFile>(QFile::encodeName(fileName_).toStdString());
        } else {
            NewPageList(true);
        }
        pageNumber_ = 1;
        // The first page gets its header, footer and border just as later pages do.
        StartPage();
    });
}

int TPagePrinter::NewPage()
{
    return Guarded([&] {
        if (file_) {
            // A form feed and a line break separate pages in the file.
            WriteFile(QStringLiteral("\f\r\n"));
        } else {
            CheckPagesFree();
            AppendPageImage();
        }
        ++pageNumber_;
        StartPage();
        // Outside a document a page is added for page items: nothing more is written on it.
        if (!docOpen_) {
            // A page added outside a document gets its start drawn. Drawing then goes back to a
            // spare image, so later calls do not land on this page.
            NewPageImage();
            Changed();
        }
        return pageNumber_;
    });
}

int TPagePrinter::NewLine()
{
    return Guarded([&] {
        x_ = 0;
        y_ += lineHeight_;
        // While a page starts (its title row, header and footer) no page
        // break is taken: a start that does not fit would begin page after page.
        const bool fits = file_ || inHeaderFooter_ || inPageStart_ || y_ + lineHeight_ < TextAreaHeight();
        if (fits) {
            if (file_)
                WriteFile(QStringLiteral("\r\n"));
            // The line number rises only when the line fits. A page break goes through StartPage,
            // which resets it to 0.
            ++lineNumber_;
        } else {
            NewPage();
        }
        if (OnNewLine)
            OnNewLine();
        return lineNumber_;
    });
}

void TPagePrinter::EndDoc()
{
    Guarded([&] {
        docOpen_ = false;
        if (file_) {
            // The file is moved out before Commit, so file_ is already null if Commit throws.
            auto file = std::move(file_);
            file->Commit();
        } else {
            // After a page document, drawing goes to a spare image and page 1 is shown when pages
            // exist.
            NewPageImage();
            pageNumber_ = pages_.empty() ? 0 : 1;
            Changed();
        }
    });
}

void TPagePrinter::StartPage()
{
    x_ = y_ = lineNumber_ = 0;
    // Saves the outer flag, because a start can happen inside another start.
    const bool outerStart = inPageStart_;
    inPageStart_ = true;
    if (OnNewPage)
        OnNewPage();

    // Saves the position reached by OnNewPage, such as after a title row, so that the header and
    // footer do not move it.
    const int savedX = x_, savedY = y_, savedLine = lineNumber_;
    const QString savedFormat = tableFormat_;
    const bool savedGrid = tableGrid_, savedAutoH = autoHeaderFont_, savedAutoF = autoFooterFont_;
    const PageFont savedFont = font_;
    auto restore = [&] {
        inHeaderFooter_ = false;
        tableFormat_ = savedFormat;
        tableGrid_ = savedGrid;
        // Auto flags are cleared before SetFont, so restoring the body font does not overwrite the
        // header and footer fonts.
        autoHeaderFont_ = autoFooterFont_ = false;
        SetFont(savedFont);
        autoHeaderFont_ = savedAutoH;
        autoFooterFont_ = savedAutoF;
        x_ = savedX;
        y_ = savedY;
        lineNumber_ = savedLine;
    };
    // Header and footer are written without table grid lines.
    tableGrid_ = false;
    autoHeaderFont_ = autoFooterFont_ = false;
    inHeaderFooter_ = true;
    try {
        const int top = TopDots();
        if (!header_.isEmpty()) {
            SetFont(headerFont_);
            const int m = (borders_ & pbTop) ? UnitsToDevY(MarginTop() - borderOffset_) : UnitsToDevY(MarginTop());
            // y_ is measured from the top of the text area. The header is centred in the top
            // margin, or in the part above the border. With a 300-dot margin and 50-dot lines:
            // (300 − 50) / 2 − 300 = −175.
            y_ = (m - lineHeight_) / 2 - UnitsToDevY(MarginTop());
            // The header is never placed above the printable origin.
            if (top + y_ < 0)
                y_ = -top;
            tableFormat_ = headerFormat_;
            WriteTableLine(header_);
        }
        if (!footer_.isEmpty()) {
            SetFont(footerFont_);
            // The footer is centred in the bottom margin below the text area, or in the part below
            // the border.
            if (borders_ & pbBottom)
                y_ = UnitsToDevY(borderOffset_) + TextAreaHeight() +
                     (UnitsToDevY(MarginBottom() - borderOffset_) - lineHeight_) / 2;
            else
                y_ = TextAreaHeight() + (UnitsToDevY(MarginBottom()) - lineHeight_) / 2;
            const int printable = UnitsToDevY(PrintableHeight());
            // The footer line is pulled up so that it ends inside the printable height.
            if (top + y_ + lineHeight_ > printable)
                y_ = printable - top - lineHeight_;
            tableFormat_ = footerFormat_;
            WriteTableLine(footer_);
        }
    } catch (...) {
        restore();
        inPageStart_ = outerStart;
        throw;
    }
    restore();
    if (OnNewLine)
        OnNewLine();
    inPageStart_ = outerStart;

    // Borders are drawn only in page mode, at borderOffset_ outside the text area.
    if (!file_ && borders_) {
        const int left = LeftDots(), top = TopDots();
        int b = UnitsToDevY(borderOffset_);
        // The pen is 2 dots per whole 300 DPI, with a minimum of 1. At 600 DPI it is 4 dots, and
        // at 200 DPI it is 1 dot.
        int pen = std::max(1, DpiY() / 300 * 2);
        const QColor black(Qt::black);
        if (borders_ & pbTop)
            image_->AddLine({left - b, top - b}, {left + TextAreaWidth() + b, top - b}, pen, black);
        if (borders_ & pbBottom)
            image_->AddLine({left - b, top + TextAreaHeight() + b}, {left + TextAreaWidth() + b, top + TextAreaHeight() + b},
                            pen, black);
        b = UnitsToDevX(borderOffset_);
        pen = std::max(1, DpiX() / 300 * 2);
        if (borders_ & pbLeft)
            image_->AddLine({left - b, top - b}, {left - b, top + TextAreaHeight() + b}, pen, black);
        if (borders_ & pbRight)
            image_->AddLine({left + TextAreaWidth() + b, top - b}, {left + TextAreaWidth() + b, top + TextAreaHeight() + b},
                            pen, black);
    }
}

// ---------------------------------------------------------------- table lines

ColumnFormat TPagePrinter::ParseColumn(const QString &text) const
{
    // A column is written as an alignment character and a width: ">30" is right-aligned and 30
    // units wide. A lone "^" is centred with the default width. An unreadable or non-finite width
    // keeps the default.
    ColumnFormat c;
    QString t = text.trimmed();
    c.width = defaultColWidth_;
    if (t.isEmpty())
        return c;
    const QChar a = t[0];
    if (a == u'<' || a == u'>' || a == u'^') {
        c.align = a == u'<' ? Alignment::Left : a == u'>' ? Alignment::Right : Alignment::Center;
        t = t.mid(1).trimmed();
    }
    if (t.isEmpty())
        return c;
    const plat::NumberReading r = plat::ReadNumber(t.toStdString());
    if (r.ok() && std::isfinite(r.value))
        c.width = r.value;
    return c;
}

QString TPagePrinter::NormaliseFormat(const QString &format, bool convert) const
{
    if (format.isEmpty())
        return format;
    // With `convert`, each width is scaled for a unit change, so ">1" in inches becomes ">25.4" in
    // millimetres.
    const double f = unit_ == muMillimeters ? MmPerInch : 1.0 / MmPerInch;
    QStringList out;
    for (const QString &col : SplitBySeparator(format, separator_)) {
        ColumnFormat c = ParseColumn(col);
        if (convert)
            c.width *= f;
        // Every column is rewritten in canonical form. An empty column becomes '<' followed by the
        // default width.
        out << AlignChar(c.align) + WidthText(c.width).trimmed();
    }
    return out.join(separator_);
}

QString TPagePrinter::ExpandMacros(const QString &text) const
{
    QString s = text;
    // {$TITLE} is replaced last, so a title that contains "{$PAGE}" keeps it as literal text.
    s.replace(QStringLiteral("{$LINE}"), QString::number(lineNumber_));
    s.replace(QStringLiteral("{$PAGE}"), QString::number(pageNumber_));
    s.replace(QStringLiteral("{$DATE}"), ShortDate());
    s.replace(QStringLiteral("{$TIME}"), LongTime());
    s.replace(QStringLiteral("{$TITLE}"), title_);
    return s;
}

int TPagePrinter::FitLength(const QString &text, int w)
{
    const int len = int(text.size());
    // Returns how many leading characters fit in `w` dots. Empty text and text that fits whole
    // return their full length without a search.
    if (len == 0 || measurer_->Width(deviceFont_, text) <= w)
        return len;
    // Halve the range of lengths until the tried length repeats.
    int lo = 1, hi = len, tried = -1;
    // Example: 10 characters of which 6 fit. The tries are 5 (fits, lo = 5), 7 (too wide, hi = 7),
    // 6 (fits, lo = 6), then 6 again, which stops the search with 6.
    for (;;) {
        const int n = (lo + hi) / 2;
        if (n == tried)
            break;
        tried = n;
        const int tw = measurer_->Width(deviceFont_, text.left(n));
        if (tw > w)
            hi = n;
        else if (tw < w)
            lo = n;
        else
            return n;
    }
    // At least one character is returned even if none fits, so word wrapping always makes
    // progress.
    return std::max(lo, 1);
}

void TPagePrinter::FitText(QString &cell, QString &rest, int w)
{
    const int n = FitLength(rest, w);
    cell = rest.left(n);
    // When the cut falls inside a word, the cell backs off to its last blank. A cell with no blank
    // keeps the whole cut, so the word breaks in the middle.
    if (rest.size() > n && rest[n].unicode() > u' ')
        cell = CutAtLastBlank(cell);
    // "hello world" with 8 characters fitting gives the cell "hello " and leaves "world".
    rest = rest.mid(cell.size());
}

void TPagePrinter::DrawText(int x, int y, const QString &text)
{
    if (!text.isEmpty())
        image_->AddText(QPoint(x, y + ascent_), text, deviceFont_, font_.color);
}

void TPagePrinter::DrawCellGrid(int w, bool top, bool bottom)
{
    if (file_)
        return;
    // Grid lines are raised by the font's leading, scaled by the line spacing.
    int l = 0;
    switch (lineSpacing_) {
    case lsHalfSpace: l = leading_ / 2; break;
    case lsSingleSpace: l = leading_; break;
    case lsSingleAndAHalf: l = plat::RoundInt32(leading_ * 1.5); break;
    case lsDoubleSpace: l = leading_ * 2; break;
    }
    const int y0 = TopDots() + y_ - l;
    const QColor black(Qt::black);
    const int penY = std::max(1, DpiY() / 300 * 2), penX = std::max(1, DpiX() / 300 * 2);
    // The top edge is drawn only on a row's first line and the bottom edge only after the whole
    // row. Side edges are drawn on every wrapped line.
    if (top)
        image_->AddLine({x_, y0}, {x_ + w, y0}, penY, black);
    if (bottom)
        image_->AddLine({x_, y0 + lineHeight_}, {x_ + w, y0 + lineHeight_}, penY, black);
    image_->AddLine({x_, y0}, {x_, y0 + lineHeight_}, penX, black);
    image_->AddLine({x_ + w, y0}, {x_ + w, y0 + lineHeight_}, penX, black);
}

void TPagePrinter::WriteTableLine(const QString &text)
{
    Guarded([&] {
        // Everything of this line is local: writing it can start a page whose
        // start writes lines of its own.
        const QStringList columns = SplitBySeparator(tableFormat_, separator_);
        // Cells beyond the columns are ignored, and missing cells print blank.
        QStringList cells = SplitBySeparator(text, separator_);
        std::vector<ColumnFormat> formats;
        formats.reserve(columns.size());
        for (const QString &c : columns)
            formats.push_back(ParseColumn(c));
        // Inner padding is 6 dots per whole 300 DPI, so 12 dots at 600 DPI.
        const int inset = DpiX() / 300 * 6;
        bool firstLine = tableGrid_;
        // Each pass writes one physical line across all columns. Wrapped text left in cells sets
        // `more`, which causes a NewLine and another pass.
        for (;;) {
            bool more = false;
            x_ = LeftDots();
            for (int i = 0; i < int(formats.size()); ++i) {
                const ColumnFormat &f = formats[i];
                // A negative width keeps its size but gets no grid lines.
                const bool grid = tableGrid_ && f.width >= 0;
                const int w = UnitsToDevX(std::fabs(f.width));
                QString rest = i < cells.size() ? cells[i] : QString();
                if (rest.contains(QStringLiteral("{$")))
                    rest = ExpandMacros(rest);
                QString cell;
                if (wordWrap_) {
                    FitText(cell, rest, w);
                    const qsizetype lf = cell.indexOf(u'\n');
                    // A line break inside the cell ends it there. The text after the break is
                    // joined to the rest with a space.
                    if (lf >= 0) {
                        const QString after = cell.mid(lf + 1);
                        rest = rest.isEmpty() ? after : after + u' ' + rest;
                        cell.truncate(lf);
                    }
                    if (i < cells.size())
                        cells[i] = rest;
                    if (!rest.isEmpty())
                        more = true;
                } else {
                    // Without wrapping, text beyond the width is dropped.
                    cell = rest.left(FitLength(rest, w));
                    if (i < cells.size())
                        cells[i] = QString();
                }
                const int tw = measurer_->Width(deviceFont_, cell);
                int offset = 0;
                if (f.align == Alignment::Right)
                    offset = w - tw;
                else if (f.align == Alignment::Center)
                    offset = (w - tw) / 2;
                // Padding is added only when the text leaves room for it. For example, w = 600, tw
                // = 200 and right alignment give 400 − 12 = 388 at 600 DPI.
                if (tw < w - inset) {
                    if (f.align == Alignment::Left)
                        offset += inset;
                    else if (f.align == Alignment::Right)
                        offset -= inset;
                }
                if (file_) {
                    // Offsets are turned into a count of spaces using the width of one blank, at
                    // least 1 dot so that the division is never by zero.
                    const int blank = std::max(1, measurer_->Width(deviceFont_, QStringLiteral(" ")));
                    WriteFile(Spaces(offset / blank) + cell + Spaces((w - tw - offset) / blank));
                } else {
                    DrawText(x_ + offset, TopDots() + y_, cell);
                }
                if (grid)
                    DrawCellGrid(w, firstLine, false);
                x_ += w;
            }
            firstLine = false;
            if (!more)
                break;
            NewLine();
        }
        if (tableGrid_) {
            x_ = LeftDots();
            for (const ColumnFormat &f : formats) {
                const int w = UnitsToDevX(std::fabs(f.width));
                if (f.width >= 0)
                    DrawCellGrid(w, false, true);
                x_ += w;
            }
        }
        // Header and footer rows in page mode do not advance, because StartPage sets y_ for each
        // of them itself.
        if (!(inHeaderFooter_ && !file_))
            NewLine();
    });
}

// ---------------------------------------------------------------- friendly header and footer

void TPagePrinter::SetFriendlyHeader(const QString &s)
{
    friendlyHeader_ = s;
    // Friendly text is kept so that PrepareDevice can rebuild it when the device or unit changes.
    ApplyFriendlyFormat(s, true);
}

void TPagePrinter::SetFriendlyFooter(const QString &s)
{
    friendlyFooter_ = s;
    ApplyFriendlyFormat(s, false);
}

void TPagePrinter::ApplyFriendlyFormat(const QString &text, bool isHeader)
{
    QString out;
    std::vector<Alignment> cols;
    // A column code following text gives that text a left-aligned column of its own, followed by a
    // separator. "Title&rPage &p" becomes two columns, Left and Right, with "Page {$PAGE}" in the
    // second.
    auto column = [&](Alignment a) {
        if (!out.isEmpty()) {
            if (cols.empty())
                cols.push_back(Alignment::Left);
            out += separator_;
        }
        cols.push_back(a);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An "&" at the very end has no code after it: it stands for itself.
        if (c != u'&' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar code = text[++i];
        switch (code.unicode()) {
        case u'&': out += u'&'; break;
        case u'D': out += LongDate(); break;
        case u'd': out += ShortDate(); break;
        case u'T': out += LongTime(); break;
        case u't': out += ShortTime(); break;
        case u'F': out += fileName_; break;
        case u'f': {
            // The name after the last ':' or '\'. With neither present, -1 + 1 keeps the whole
            // name.
            const qsizetype cut = std::max(fileName_.lastIndexOf(u':'), fileName_.lastIndexOf(u'\\'));
            out += fileName_.mid(cut + 1);
            break;
        }
        // Title and page become macros, so WriteTableLine fills them in for each page. Dates and
        // times are fixed in the text now.
        case u'i': out += QStringLiteral("{$TITLE}"); break;
        case u'p': out += QStringLiteral("{$PAGE}"); break;
        case u'l': column(Alignment::Left); break;
        case u'c': column(Alignment::Center); break;
        case u'r': column(Alignment::Right); break;
        // An unknown code prints as a space.
        default: out += u' '; break;
        }
    }
    if (cols.empty())
        cols.push_back(Alignment::Left);
    // The text width is shared equally between the columns, to two decimals: 180 mm over 2 columns
    // gives "90.00", which NormaliseFormat writes as "<90".
    const QString width = QString::fromStdString(plat::FormatFixed(TextWidthUnits() / double(cols.size()), 2));
    QStringList format;
    for (Alignment a : cols)
        format << AlignChar(a) + width;
    if (isHeader) {
        header_ = out;
        headerFormat_ = NormaliseFormat(format.join(separator_), false);
    } else {
        footer_ = out;
        footerFormat_ = NormaliseFormat(format.join(separator_), false);
    }
}

// ---------------------------------------------------------------- printing

bool TPagePrinter::Print()
{
    CheckPagesFree();
    // An open document is ended first so that its last page is included.
    if (docOpen_)
        EndDoc();
    if (pages_.empty())
        return true;
    const int count = PageCount();
    // 0 means the whole range, and both ends are clipped to the page count. With 5 pages, a start
    // of 7 gives first = 5.
    const int first = std::max(1, fromPage_ != 0 ? std::min(fromPage_, count) : 1);
    const int last = toPage_ != 0 ? std::min(toPage_, count) : count;
    // A missing printer throws before any state is changed.
    if (!device_->Installed())
        throw plat::GeoError(NoPrinterText);
    const int savedCopies = device_->Copies();
    // Copies are produced by the loops below, so the device is asked for one copy of each sheet.
    device_->SetCopies(1);
    cancelled_ = false;
    printingPages_ = true;
    bool result = true;
    try {
        device_->SetDocName(title_);
        device_->BeginJob();
        const int total = copies_ * std::max(0, last - first + 1);
        int sent = 0;
        // Collated copies repeat the whole range. Otherwise each page is repeated `copies_` times
        // before the next page.
        if (collate_) {
            for (int c = 1; c <= copies_; ++c)
                for (int p = first; p <= last; ++p)
                    PrintPage(p, first, last, ++sent == total);
        } else {
            for (int p = first; p <= last; ++p)
                for (int c = 1; c <= copies_; ++c)
                    PrintPage(p, first, last, ++sent == total);
        }
        device_->EndJob();
    } catch (...) {
        result = false;
        try {
            if (device_->IsPrinting()) {
                if (abortOnCancel_)
                    device_->AbortJob();
                else
                    device_->EndJob();
            }
        } catch (...) {
            device_->AbortJob();
        }
    }
    if (progress_)
        progress_->Finish();
    // The copy count is restored only once the device has stopped printing.
    if (!device_->IsPrinting())
        device_->SetCopies(savedCopies);
    printingPages_ = false;
    return result;
}

void TPagePrinter::PrintPage(int page, int first, int last, bool isLast)
{
    // Events are pumped only when a cancel button can be shown, so a click can set cancelled_
    // before this page is sent.
    if (showProgress_ && showCancel_ && ProcessEvents)
        ProcessEvents();
    if (cancelled_)
        throw ECancelPrinting("Printing Cancelled");
    if (showProgress_ && progress_) {
        QString line = QStringLiteral("Page %1").arg(page);
        // Totals are shown only for ranges that start at page 1, as in "Page 3 of 5 x 2 Copies".
        if (first == 1) {
            line += QStringLiteral(" of %1").arg(last - first + 1);
            if (copies_ > 1)
                line += QStringLiteral(" x %1 Copies").arg(copies_);
        }
        progress_->Update(title_, progressMessage_.isEmpty() ? QStringLiteral("Sending Pages To Printer") : progressMessage_,
                          line, copies_ * (last - first + 1), showCancel_);
    }
    device_->DrawPage(*pages_[page - 1], page);
    // No new sheet follows the last page of the job.
    if (!isLast)
        device_->NewSheet();
}

} // namespace printing
