#pragma once
// The page printer: records a document as page images in printer dots,
// writes table lines through column formats, gives every page a header and a
// footer in the margins, can frame the text area, can write the same
// document to a Windows-1251 text file instead, and prints the recorded
// pages with copies, collation, progress and cancel. No widgets here: the
// preview (page_preview.h) shows its pages.
#include "page_font.h"
#include "page_image.h"
#include "page_items.h"
#include "printer_device.h"
#include "text_measurer.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace printing {

enum TMeasureUnit { muInches, muMillimeters };
enum TLineSpacing { lsHalfSpace, lsSingleSpace, lsSingleAndAHalf, lsDoubleSpace };
enum TPageBorder { pbTop = 1, pbBottom = 2, pbLeft = 4, pbRight = 8 };
using TPageBorders = int; // a set of TPageBorder bits

// Failures of the page printer; its messages are English.
class EPagePrinter : public plat::GeoError {
public:
    using plat::GeoError::GeoError;
};
class ECancelPrinting : public EPagePrinter {
public:
    using EPagePrinter::EPagePrinter;
};

enum class Alignment { Left, Right, Center };
struct ColumnFormat {
    Alignment align = Alignment::Left;
    double width = 0; // measure unit; negative: no grid lines
};

// The progress of a print job, as the progress dialog shows it.
class PrintProgress {
public:
    virtual ~PrintProgress() = default;
    // Shown before each page: the dialog caption, the status line, the page
    // line ("Page 3 of 7 x 2 Copies"), the bar's maximum; each call steps the bar.
    virtual void Update(const QString &caption, const QString &status, const QString &pageLine, int maximum,
                        bool showCancel) = 0;
    // The job is over: the dialog goes.
    virtual void Finish() = 0;
};

class TPagePrinter {
public:
    explicit TPagePrinter(std::unique_ptr<PrinterDevice> device = nullptr,
                          std::unique_ptr<TextMeasurer> measurer = nullptr);
    ~TPagePrinter();
    TPagePrinter(const TPagePrinter &) = delete;
    TPagePrinter &operator=(const TPagePrinter &) = delete;

    PrinterDevice &Device() { return *device_; }
    // Replaces the printer (after the print dialog); not while printing.
    void SetDevice(std::unique_ptr<PrinterDevice> device);
    TextMeasurer &Measurer() { return *measurer_; }

    // ---- document properties ----
    TMeasureUnit MeasureUnit() const { return unit_; }
    void SetMeasureUnit(TMeasureUnit unit);
    // Margins from the paper edge, one per side (pbTop, pbBottom, pbLeft, pbRight).
    double Margin(TPageBorder side) const { return margins_[SideIndex(side)]; }
    double MarginTop() const { return Margin(pbTop); }
    double MarginBottom() const { return Margin(pbBottom); }
    double MarginLeft() const { return Margin(pbLeft); }
    double MarginRight() const { return Margin(pbRight); }
    // Raised to the printer's minimum and lowered so that the margin and the
    // opposite one fit on the paper; not while a document is open.
    void SetMargin(TPageBorder side, double v);
    TPageBorders PageBorders() const { return borders_; }
    void SetPageBorders(TPageBorders b) { borders_ = b; Changed(); }
    double PageBorderOffset() const { return borderOffset_; }
    void SetPageBorderOffset(double v) { borderOffset_ = v; Changed(); }
    double DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(double v) { defaultColWidth_ = v; }
    QString Header() const { return header_; }
    void SetHeader(const QString &s) { header_ = s; }
    QString Footer() const { return footer_; }
    void SetFooter(const QString &s) { footer_ = s; }
    QString HeaderFormat() const { return headerFormat_; }
    void SetHeaderFormat(const QString &f) { headerFormat_ = NormaliseFormat(f, false); }
    QString FooterFormat() const { return footerFormat_; }
    void SetFooterFormat(const QString &f) { footerFormat_ = NormaliseFormat(f, false); }
    QString TableFormat() const { return tableFormat_; }
    void SetTableFormat(const QString &f) { tableFormat_ = NormaliseFormat(f, false); }
    const PageFont &Font() const { return font_; }
    void SetFont(const PageFont &f);
    const PageFont &HeaderFont() const { return headerFont_; }
    void SetHeaderFont(const PageFont &f) { headerFont_ = f; }
    const PageFont &FooterFont() const { return footerFont_; }
    void SetFooterFont(const PageFont &f) { footerFont_ = f; }
    bool AutoHeaderFont() const { return autoHeaderFont_; }
    void SetAutoHeaderFont(bool v) { autoHeaderFont_ = v; }
    bool AutoFooterFont() const { return autoFooterFont_; }
    void SetAutoFooterFont(bool v) { autoFooterFont_ = v; }
    QString FriendlyHeader() const { return friendlyHeader_; }
    void SetFriendlyHeader(const QString &s);
    QString FriendlyFooter() const { return friendlyFooter_; }
    void SetFriendlyFooter(const QString &s);
    bool TableGrid() const { return tableGrid_; }
    void SetTableGrid(bool v) { tableGrid_ = v; }
    QChar TokenSeparator() const { return separator_; }
    void SetTokenSeparator(QChar c) { separator_ = c; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    TLineSpacing LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(TLineSpacing ls);
    // Title of the print job and text of "{$TITLE}"; held here, so it reads
    // the same with or without a printer.
    QString Title() const { return title_; }
    void SetTitle(const QString &t) { title_ = t; }
    PaperOrientation Orientation() const { return device_->Orientation(); }
    void SetOrientation(PaperOrientation o);
    bool PrintToFile() const { return printToFile_; }
    void SetPrintToFile(bool v);
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name);
    QStringList &Lines() { return lines_; }
    void SetLines(const QStringList &l) { lines_ = l; }

    std::function<void()> OnNewPage;
    std::function<void()> OnNewLine;
    // Called whenever what the preview shows changes (pages, page number, margins).
    std::function<void()> OnChanged;

    // ---- state ----
    int PageNumber() const { return pageNumber_; }
    // Shows another page: 1..PageCount, else "PageNumber must be between 1 and N".
    void SetPageNumber(int n);
    int PageCount() const { return int(pages_.size()); }
    int LineNumber() const { return lineNumber_; }
    bool Printing() const { return docOpen_; }
    // True while Print sends pages; nothing may change the pages then.
    bool PrintingPages() const { return printingPages_; }
    int LineHeight() const { return lineHeight_; }
    int CurrentX() const { return x_; }
    int CurrentY() const { return y_; }
    const PageImage *Page(int number) const; // 1-based; nullptr outside
    const PageImage *CurrentImage() const { return image_; }

    // ---- document ----
    void BeginDoc();
    void WriteTableLine(const QString &text);
    int NewLine();
    int NewPage();
    void EndDoc();

    // ---- units and geometry ----
    bool HasPrinter() const { return device_->Installed(); }
    int DpiX() const { return device_->DpiX(); }
    int DpiY() const { return device_->DpiY(); }
    int UnitsToDevX(double l) const;
    int UnitsToDevY(double l) const;
    double DevToUnitsX(int d) const;
    double DevToUnitsY(int d) const;
    double MinMarginTop() const;
    double MinMarginLeft() const;
    double MinMarginBottom() const { return MinMarginTop(); }
    double MinMarginRight() const { return MinMarginLeft(); }
    double PageWidthUnits() const;
    double PageHeightUnits() const;
    double PrintableWidth() const;
    double PrintableHeight() const;
    double TextWidthUnits() const;
    int TextAreaWidth() const;
    int TextAreaHeight() const;
    int LeftDots() const { return UnitsToDevX(MarginLeft() - MinMarginLeft()); }
    int RightDots() const { return UnitsToDevX(MarginRight() - MinMarginLeft()); }
    int TopDots() const { return UnitsToDevY(MarginTop() - MinMarginTop()); }
    int BottomDots() const { return UnitsToDevY(MarginBottom() - MinMarginTop()); }
    // The font in dots, as drawn on the page images.
    QFont DeviceFont(const PageFont &f) const;

    // ---- printing ----
    int Copies() const { return copies_; }
    void SetCopies(int c) { copies_ = c > 0 ? c : 1; }
    bool Collate() const { return collate_; }
    void SetCollate(bool v) { collate_ = v; }
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool v) { showProgress_ = v; }
    bool ShowCancel() const { return showCancel_; }
    void SetShowCancel(bool v) { showCancel_ = v; }
    bool AbortOnCancel() const { return abortOnCancel_; }
    void SetAbortOnCancel(bool v) { abortOnCancel_ = v; }
    QString ProgressMessage() const { return progressMessage_; }
    void SetProgressMessage(const QString &m) { progressMessage_ = m; }
    int FromPage() const { return fromPage_; }
    int ToPage() const { return toPage_; }
    void SetFromPage(int p);
    void SetToPage(int p);
    void SetProgress(PrintProgress *progress) { progress_ = progress; }
    // Runs pending window events between pages (the Cancel button).
    std::function<void()> ProcessEvents;
    // Prints the pages: true when all were sent, false when cancelled or failed.
    bool Print();
    // The Cancel button: the job stops before the next page.
    void CancelPrinting() { cancelled_ = true; }

    // ---- page items ----
    // All items of all pages, in drawing order; the page printer owns them.
    std::vector<std::unique_ptr<TPrintItem>> &PageItems() { return items_; }
    // Appends an item and gives it its handle.
    TPrintItem &AddItem(std::unique_ptr<TPrintItem> item);
    // The item with this handle, or nullptr.
    TPrintItem *ItemById(int id) const;
    // Removes the items `remove` accepts; the selection goes.
    void RemoveItems(const std::function<bool(const TPrintItem &)> &remove);
    int SelectedItem = -1;       // index in PageItems, -1 none
    int ScaleDenominator = 0;    // N of 1:N; 0 while none was chosen
    double MetersPerMm = 0;      // ground metres per measure unit of paper
    std::optional<TExtent> RefExtent; // extent of the first graphic placed
    bool GroupGraphics = true;   // graphics keep their true places relative to each other
    void SetItemView(ItemView *view) { view_ = view; }
    // Stores position and size, drops the drag offset, renews the box rectangle.
    void PlaceItem(int x, int y, TPrintItem &item, int w, int h);
    // Draws a graphic with its top-left corner at (x, y) on the page being
    // rendered and places it there.
    void DrawGraphicItem(int x, int y, TPrintItem &item);
    // Draws a text item at (x, y) and places it with the size of its text.
    void DrawTextItem(int x, int y, TPrintItem &item);
    // Renders the current page anew: its page start and its items, the drag
    // offsets folded in. Whatever else was on the page is gone.
    void RedrawPage();
    // New scale 1:N for all graphics; labels keep their places at their points.
    void SetScale(int n);
    // Recomputes every item's box rectangle (after zoom or resize).
    void UpdateItemRects();
    // A length in the measure unit as dots, with the fraction kept.
    double UnitsToDevXF(double l) const;
    double UnitsToDevYF(double l) const;

    // ---- text routines ----
    ColumnFormat ParseColumn(const QString &text) const;
    QString NormaliseFormat(const QString &format, bool convert) const;
    QString ExpandMacros(const QString &text) const;
    int FitLength(const QString &text, int w);
    void FitText(QString &cell, QString &rest, int w);

private:
    void Changed();
    void PrepareDevice();
    void FontChanged();
    static int SideIndex(TPageBorder side) { return side == pbTop ? 0 : side == pbBottom ? 1 : side == pbLeft ? 2 : 3; }
    void ClampMargins();
    double ClampMargin(TPageBorder side, double v) const;
    void NewPageImage();
    void AppendPageImage();
    void NewPageList(bool withFirstPage);
    void StartPage();
    void DrawCellGrid(int w, bool top, bool bottom);
    void DrawText(int x, int y, const QString &text);
    void WriteFile(const QString &text);
    void ApplyFriendlyFormat(const QString &text, bool isHeader);
    void AbandonDoc() noexcept;
    void CheckPagesFree() const;
    void CheckNotPrinting(const char *message) const;
    template <class F> auto Guarded(F &&f) -> decltype(f());
    void PrintPage(int page, int first, int last, bool isLast);
    int LineHeightOf(const QFont &deviceFont) const;
    QList<qreal> DashPattern(int lineType) const;
    // Keeps the items at their places on the paper across a change of device or orientation.
    void KeepItemsOnPaper(const std::function<void()> &change);

    std::unique_ptr<PrinterDevice> device_;
    std::unique_ptr<TextMeasurer> measurer_;

    TMeasureUnit unit_ = muInches;
    double margins_[4] = {}; // top, bottom, left, right
    TPageBorders borders_ = 0;
    double borderOffset_ = 0;
    double defaultColWidth_ = 0;
    QString header_, footer_, headerFormat_, footerFormat_, tableFormat_;
    PageFont font_, headerFont_, footerFont_;
    bool autoHeaderFont_ = true, autoFooterFont_ = true;
    QString friendlyHeader_, friendlyFooter_;
    bool tableGrid_ = false;
    QChar separator_ = u'|';
    bool wordWrap_ = true;
    TLineSpacing lineSpacing_ = lsSingleSpace;
    QString title_;
    bool printToFile_ = false;
    QString fileName_;
    QStringList lines_;

    int copies_ = 1;
    bool collate_ = true, showProgress_ = true, showCancel_ = true, abortOnCancel_ = false;
    QString progressMessage_;
    int fromPage_ = 0, toPage_ = 0;
    PrintProgress *progress_ = nullptr;
    bool cancelled_ = false;

    std::vector<std::unique_ptr<PageImage>> pages_;
    PageImage *image_ = nullptr;        // page being written, or the spare image
    std::unique_ptr<PageImage> spare_;  // image for measuring outside a document
    QFont deviceFont_;   // Font realised at printer resolution
    int ascent_ = 0;
    int leading_ = 0;    // external leading of deviceFont_
    int lineHeight_ = 0;
    int x_ = 0, y_ = 0, lineNumber_ = 0, pageNumber_ = 0;
    bool docOpen_ = false, inHeaderFooter_ = false, inPageStart_ = false, printingPages_ = false;
    std::unique_ptr<plat::AtomicFile> file_; // the text file of a document printed to a file

    std::vector<std::unique_ptr<TPrintItem>> items_;
    int lastItemId_ = 0;
    ItemView *view_ = nullptr;
};

// Unit routines.
QStringList SplitBySeparator(const QString &text, QChar separator);
QString Spaces(int n);
QString CutAtLastBlank(const QString &text);
QString ReplaceAll(const QString &text, const QString &what, const QString &with);
// Widths written the way formats keep them: up to 15 significant digits.
QString WidthText(double value);

} // namespace printing
