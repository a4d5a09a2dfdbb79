#pragma once
// The printer as the page printer sees it: resolution, paper and printable
// area in dots, orientation, copy count, job title, and the job itself
// (begin, one page image per sheet, new sheet, end, abort).
#include <QSize>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace printing {

class PageImage;

enum class PaperOrientation { Portrait, Landscape };

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    // False for the stand-in used when no printer is installed.
    virtual bool Installed() const = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    virtual QSize PaperDots() const = 0;       // physical page
    virtual QPoint OffsetDots() const = 0;     // printable origin from the paper edge
    virtual QSize PrintableDots() const = 0;

    virtual PaperOrientation Orientation() const = 0;
    virtual void SetOrientation(PaperOrientation o) = 0;
    virtual int Copies() const = 0;
    virtual void SetCopies(int copies) = 0;
    virtual QString DocName() const = 0;
    virtual void SetDocName(const QString &name) = 0;

    virtual bool IsPrinting() const = 0;
    // Starts a job; fails with the printer error when there is no printer.
    virtual void BeginJob() = 0;
    // Draws one page image with its origin at the printable origin, 1:1.
    virtual void DrawPage(const PageImage &page, int pageNumber) = 0;
    virtual void NewSheet() = 0;
    virtual void EndJob() = 0;
    virtual void AbortJob() = 0;
};

// Message of a print job asked of a computer without a printer.
extern const char *const NoPrinterText;

// Qt's printer: a CUPS printer or a PDF file.
class QtPrinterDevice : public PrinterDevice {
public:
    explicit QtPrinterDevice(std::shared_ptr<QPrinter> printer);
    ~QtPrinterDevice() override;
    // A PDF file of A4 paper at 300 dpi with 6 mm unprintable borders.
    static std::unique_ptr<QtPrinterDevice> Pdf(const QString &fileName, int dpi = 300);

    QPrinter &Printer() { return *printer_; }
    std::shared_ptr<QPrinter> SharedPrinter() const { return printer_; }

    bool Installed() const override { return true; }
    int DpiX() const override;
    int DpiY() const override;
    QSize PaperDots() const override;
    QPoint OffsetDots() const override;
    QSize PrintableDots() const override;
    PaperOrientation Orientation() const override;
    void SetOrientation(PaperOrientation o) override;
    int Copies() const override;
    void SetCopies(int copies) override;
    QString DocName() const override;
    void SetDocName(const QString &name) override;
    bool IsPrinting() const override;
    void BeginJob() override;
    void DrawPage(const PageImage &page, int pageNumber) override;
    void NewSheet() override;
    void EndJob() override;
    void AbortJob() override;

private:
    std::shared_ptr<QPrinter> printer_;
    struct Job;
    std::unique_ptr<Job> job_;
};

// No printer installed: 300 dpi, portrait; every job fails.
class FallbackDevice : public PrinterDevice {
public:
    explicit FallbackDevice(bool millimetres = true) : mm_(millimetres) {}
    void SetMillimetres(bool mm) { mm_ = mm; }

    bool Installed() const override { return false; }
    int DpiX() const override { return 300; }
    int DpiY() const override { return 300; }
    QSize PaperDots() const override;
    QPoint OffsetDots() const override;
    QSize PrintableDots() const override;
    PaperOrientation Orientation() const override { return PaperOrientation::Portrait; }
    void SetOrientation(PaperOrientation) override {}
    int Copies() const override { return copies_; }
    void SetCopies(int copies) override { copies_ = copies; }
    QString DocName() const override { return name_; }
    void SetDocName(const QString &name) override { name_ = name; }
    bool IsPrinting() const override { return false; }
    void BeginJob() override;
    void DrawPage(const PageImage &, int) override {}
    void NewSheet() override {}
    void EndJob() override {}
    void AbortJob() override {}

private:
    bool mm_;
    int copies_ = 1;
    QString name_;
};

// Records the job as events, for tests: "begin <title>", "page <n>",
// "sheet", "end", "abort".
class RecordingDevice : public PrinterDevice {
public:
    RecordingDevice(int dpi = 300, QSize paperDots = {2480, 3508}, QPoint offsetDots = {71, 71})
        : dpi_(dpi), paper_(paperDots), offset_(offsetDots) {}

    std::vector<std::string> events;
    // Runs before a page is recorded; a test can cancel or throw from it.
    std::function<void(int pageNumber)> beforePage;

    bool Installed() const override { return true; }
    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }
    QSize PaperDots() const override;
    QPoint OffsetDots() const override;
    QSize PrintableDots() const override;
    PaperOrientation Orientation() const override { return orientation_; }
    void SetOrientation(PaperOrientation o) override { orientation_ = o; }
    int Copies() const override { return copies_; }
    void SetCopies(int copies) override { copies_ = copies; }
    QString DocName() const override { return name_; }
    void SetDocName(const QString &name) override { name_ = name; }
    bool IsPrinting() const override { return printing_; }
    void BeginJob() override;
    void DrawPage(const PageImage &page, int pageNumber) override;
    void NewSheet() override;
    void EndJob() override;
    void AbortJob() override;

    // The pages recorded so far, in order (copies of the images).
    std::vector<std::shared_ptr<const PageImage>> pages;

private:
    int dpi_;
    QSize paper_;
    QPoint offset_;
    PaperOrientation orientation_ = PaperOrientation::Portrait;
    int copies_ = 1;
    QString name_;
    bool printing_ = false;
};

// The default printer when one is installed, else the fallback device.
std::unique_ptr<PrinterDevice> DefaultPrinterDevice();

} // namespace printing
