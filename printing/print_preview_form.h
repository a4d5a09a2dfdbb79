#pragma once
// "Просмотр и печать документа": the window in which the coordinate
// catalogue of the selected survey objects is previewed and printed.
#include "catalogue.h"
#include "page_preview.h"
#include "page_printer.h"
#include "print_progress.h"

#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace printing {

class TMainForm : public QDialog {
    Q_OBJECT
public:
    // `source` gives the selected objects, the chosen columns and the closure
    // summaries; it must outlive the window. Without a device the system's
    // printer is used, or the fallback device when none is installed.
    explicit TMainForm(CatalogueSource &source, std::unique_ptr<PrinterDevice> device = nullptr,
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    TPagePrinter &Prn() { return *prn_; }
    TPagePreview *Preview() { return preview_; }
    int Tag() const { return tag_; }
    const CatalogueLayout &Layout() const { return layout_; }
    QString ColumnTitles() const { return layout_.columnTitles; }
    QString CatalogueFormat() const { return layout_.catalogueFormat; }
    QString PageText() const; // text of lblPage

    // Controls, as the window's commands reach them.
    QWidget *Panel1;
    QPushButton *btnPreview;
    QPushButton *btnPrint;
    QLabel *Label4;
    QToolButton *btnPrevPage;
    QToolButton *btnNextPage;
    QLabel *lblPage;
    QComboBox *ZoomList;
    QTimer *ZoomTimer;
    QWidget *PNDecimal;
    QSpinBox *UDDecimal;
    QWidget *PNTitle;
    QLineEdit *EDTitle;
    QMenu *PopupMenu1;
    QMenu *PopupMenu2;
    QAction *MNCatalog, *MNGraph, *MNGeoData, *MNNomer, *MNText, *MNGreed, *MNGroupe, *MNColums, *MNTitle,
        *MNPrintSetUp;
    QAction *MNMashtab, *MNColor, *MNWidth, *MNLine, *MNPoint;

public slots:
    void btnPreviewClick();
    void btnPrintClick();
    void btnPrevPageClick();
    void btnNextPageClick();
    void ZoomListClick(int index);
    void ZoomTimerTimer();
    void MNCatalogClick();
    void MNGreedClick();
    void MNGroupeClick();
    void MNTitleClick();
    void MNPrintSetUpClick();
    void FormActivate();
    // A press on the page box (box pixels): the spot is remembered as the
    // place of new items, and the right button opens the page menu there.
    void PrnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);

public:
    // Enter in the zoom box: the text read as a whole number.
    void ZoomListEnter();
    // Asks for the page title; replaceable for tests (true for OK).
    std::function<bool(QLineEdit *)> AskTitle;
    // Shows the print dialog for `printer`: true when the user accepted it,
    // having chosen a printer or a PDF file. Replaceable for tests.
    std::function<bool(QPrinter &)> AskPrinter;
    bool GroupGraphics() const { return groupGraphics_; }
    // Where the last press on the page box was, in box pixels.
    int PopupX() const { return popupPos_.x(); }
    int PopupY() const { return popupPos_.y(); }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void BuildCatalogue();
    void PrnNewPage();
    void UpdatePageLabel();
    void ShowPageMenu(const QPoint &boxPos);
    void MenuKey();
    void Command(const std::function<void()> &fn);

    CatalogueSource &source_;
    std::unique_ptr<TPagePrinter> prn_;
    std::unique_ptr<DialogProgress> progress_;
    TPagePreview *preview_ = nullptr;
    CatalogueLayout layout_;
    int tag_ = 0;
    QPoint popupPos_;
    bool pressed_ = false; // popupPos_ comes from a press on the page
    bool groupGraphics_ = true;
    bool building_ = false;
};

// Opens the window modally over `parent` (maximised) and frees it when it closes.
void ShowPrintPreview(CatalogueSource &source, QWidget *parent = nullptr);

} // namespace printing
