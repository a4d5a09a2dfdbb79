/*
 * Implements three printer devices behind PrinterDevice. QtPrinterDevice wraps a shared QPrinter
 * and paints through a QPainter that exists only while a job is open. FallbackDevice reports fixed
 * A4 or Letter geometry and refuses every job. RecordingDevice logs job events and copies page
 * images for tests. A job runs BeginJob, then DrawPage for each page with NewSheet between sheets,
 * and ends with EndJob or AbortJob. DefaultPrinterDevice chooses between the Qt and fallback
 * devices by whether Qt lists any printer.
 */
#include "printer_device.h"

#include "page_image.h"
#include "platform/geo_error.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace printing {

// FallbackDevice::BeginJob throws this message, so any job asked without a printer fails with it.
const char *const NoPrinterText = "Принтер не установлен";

// The painter lives inside Job, so it exists only from a successful begin until end or abort;
// whether job_ is set is what IsPrinting reports.
struct QtPrinterDevice::Job {
    QPainter painter;
};

QtPrinterDevice::QtPrinterDevice(std::shared_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

// A device destroyed mid-job aborts it first, so the painter is ended and the printer is told to
// drop the run.
QtPrinterDevice::~QtPrinterDevice()
{
    if (job_)
        AbortJob();
}

// HighResolution is set first, then setResolution fixes the dpi. At 300 dpi each 6 mm margin is 6
// / 25.4 × 300 ≈ 71 dots, the same offset FallbackDevice reports.
std::unique_ptr<QtPrinterDevice> QtPrinterDevice::Pdf(const QString &fileName, int dpi)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    printer->setResolution(dpi);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter));
    return std::make_unique<QtPrinterDevice>(std::move(printer));
}

int QtPrinterDevice::DpiX() const { return printer_->logicalDpiX(); }
int QtPrinterDevice::DpiY() const { return printer_->logicalDpiY(); }
QSize QtPrinterDevice::PaperDots() const { return printer_->paperRect(QPrinter::DevicePixel).toRect().size(); }
// The page rect's top-left minus the paper rect's top-left, both in device pixels; for the PDF
// device at 300 dpi this is about (71, 71).
QPoint QtPrinterDevice::OffsetDots() const
{
    return (printer_->pageRect(QPrinter::DevicePixel).topLeft() - printer_->paperRect(QPrinter::DevicePixel).topLeft()).toPoint();
}
QSize QtPrinterDevice::PrintableDots() const { return printer_->pageRect(QPrinter::DevicePixel).toRect().size(); }

PaperOrientation QtPrinterDevice::Orientation() const
{
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? PaperOrientation::Landscape
                                                                        : PaperOrientation::Portrait;
}

void QtPrinterDevice::SetOrientation(PaperOrientation o)
{
    printer_->setPageOrientation(o == PaperOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int QtPrinterDevice::Copies() const { return printer_->copyCount(); }
void QtPrinterDevice::SetCopies(int copies) { printer_->setCopyCount(copies); }
QString QtPrinterDevice::DocName() const { return printer_->docName(); }
void QtPrinterDevice::SetDocName(const QString &name) { printer_->setDocName(name); }
bool QtPrinterDevice::IsPrinting() const { return job_ != nullptr; }

// Job is created before begin so the painter exists to be begun. On failure it is reset, keeping
// IsPrinting false, and the error names the output file for PDF output, else the printer.
void QtPrinterDevice::BeginJob()
{
    job_ = std::make_unique<Job>();
    if (!job_->painter.begin(printer_.get())) {
        job_.reset();
        plat::ThrowInOut(printer_->outputFileName().isEmpty() ? printer_->printerName().toStdString()
                                                              : printer_->outputFileName().toStdString());
    }
}

// The page number is ignored here; with no open job nothing is drawn.
void QtPrinterDevice::DrawPage(const PageImage &page, int)
{
    if (job_)
        page.Replay(job_->painter);
}

void QtPrinterDevice::NewSheet()
{
    if (job_ && !printer_->newPage())
        plat::ThrowInOut(printer_->outputFileName().toStdString());
}

void QtPrinterDevice::EndJob()
{
    if (job_) {
        job_->painter.end();
        job_.reset();
    }
}

// abort comes before end so the printer discards the run rather than finishing it.
void QtPrinterDevice::AbortJob()
{
    if (job_) {
        printer_->abort();
        job_->painter.end();
        job_.reset();
    }
}

namespace {
// A4 at 300 dpi with 6 mm borders, or Letter with a quarter inch.
QSize FallbackPaper(bool mm) { return mm ? QSize(2480, 3508) : QSize(2550, 3300); }
// 210 mm at 300 dpi is 2480 dots, 6 mm about 71; Letter is 8.5 × 11 in, 2550 × 3300 dots, and a
// quarter inch is 75.
QPoint FallbackOffset(bool mm) { return mm ? QPoint(71, 71) : QPoint(75, 75); }
} // namespace

QSize FallbackDevice::PaperDots() const { return FallbackPaper(mm_); }
QPoint FallbackDevice::OffsetDots() const { return FallbackOffset(mm_); }
QSize FallbackDevice::PrintableDots() const
{
    // The offset is taken on both sides: A4 gives 2480 − 142 by 3508 − 142, that is 2338 × 3366.
    return PaperDots() - QSize(2 * OffsetDots().x(), 2 * OffsetDots().y());
}

// The job never opens, so IsPrinting stays false and EndJob or AbortJob have nothing to undo.
void FallbackDevice::BeginJob() { throw plat::GeoError(NoPrinterText); }

QSize RecordingDevice::PaperDots() const
{
    // paper_ and offset_ are stored for portrait; landscape swaps width with height and x with y.
    return orientation_ == PaperOrientation::Portrait ? paper_ : paper_.transposed();
}
QPoint RecordingDevice::OffsetDots() const
{
    return orientation_ == PaperOrientation::Portrait ? offset_ : QPoint(offset_.y(), offset_.x());
}
QSize RecordingDevice::PrintableDots() const
{
    return PaperDots() - QSize(2 * OffsetDots().x(), 2 * OffsetDots().y());
}

void RecordingDevice::BeginJob()
{
    printing_ = true;
    events.push_back("begin " + name_.toStdString());
}

void RecordingDevice::DrawPage(const PageImage &page, int pageNumber)
{
    // The hook runs before anything is logged, so a throw from it leaves that page out of both
    // events and pages.
    if (beforePage)
        beforePage(pageNumber);
    events.push_back("page " + std::to_string(pageNumber));
    pages.push_back(std::make_shared<PageImage>(page));
}

void RecordingDevice::NewSheet() { events.push_back("sheet"); }

void RecordingDevice::EndJob()
{
    printing_ = false;
    events.push_back("end");
}

void RecordingDevice::AbortJob()
{
    printing_ = false;
    events.push_back("abort");
}

// The Qt device gets a fresh high-resolution QPrinter, which Qt points at the system default
// printer.
std::unique_ptr<PrinterDevice> DefaultPrinterDevice()
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        return std::make_unique<FallbackDevice>();
    return std::make_unique<QtPrinterDevice>(std::make_shared<QPrinter>(QPrinter::HighResolution));
}

} // namespace printing
