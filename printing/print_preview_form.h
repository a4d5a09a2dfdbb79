#pragma once
// "Просмотр и печать документа": the window in which the coordinate
// catalogue of the selected survey objects is previewed and printed, and
// pages are composed of their plan graphics at a scale, point labels,
// geodata callouts and text blocks.
#include "catalogue.h"
#include "page_preview.h"
#include "page_printer.h"
#include "print_progress.h"

#include "platform/action_table.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <span>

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

class TMEditor;

// A whole number asked in the window's small number dialog.
struct NumberQuestion {
    QString caption;
    bool upDown = true;      // the up-down buttons are shown
    int min = 0, max = 30;   // range of the up-down buttons
    int value = 0;           // the number shown at first
};

class TMainForm : public QDialog {
    Q_OBJECT
public:
    // The scales "Масштаб" accepts; the first graphic's scale stays within them.
    static constexpr int MinScale = 10;
    static constexpr int MaxScale = 10000000;

    // `source` gives the selected objects, the chosen columns and the closure
    // summaries; it must outlive the window. Without a device the default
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

private:
    // The window's commands, one row each (print_preview_form.cpp).
    static std::span<const plat::ActionRow<TMainForm>> Commands();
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
    void MNGraphClick();
    void MNGeoDataClick();
    void MNNomerClick();
    void MNTextClick();
    void MNColumsClick();
    void MNMashtabClick();
    void MNColorClick();
    void MNWidthClick();
    void MNLineClick();
    void MNPointClick();
    // A press on the page box (box pixels). On an empty spot the spot is
    // remembered as the place of new items, and the right button opens the
    // page menu there; on an item the item is selected and dragged, or a text
    // item is edited on a right press.
    void PrnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    void PrnMouseMove(const QPoint &pos);
    void PrnMouseUp(Qt::MouseButton button, const QPoint &pos);

public:
    // Enter in the zoom box: the text read as a whole number.
    void ZoomListEnter();
    // Asks for the page title; replaceable for tests (true for OK).
    std::function<bool(QLineEdit *)> AskTitle;
    // Shows the print dialog for `printer`: true when the user accepted it,
    // having chosen a printer or a PDF file. Replaceable for tests.
    std::function<bool(QPrinter &)> AskPrinter;
    // Shows the text editor modally: true when closed with OK. Replaceable for tests.
    std::function<bool(TMEditor &)> RunEditor;
    // Asks a whole number: the typed text, none on Cancel. Replaceable for tests.
    std::function<std::optional<QString>(const NumberQuestion &)> AskNumber;
    // The colour dialog: none on Cancel. Replaceable for tests.
    std::function<std::optional<QColor>(const QColor &)> AskColor;
    bool GroupGraphics() const { return prn_->GroupGraphics; }
    int ColumnGroups() const { return columnGroups_; }
    // The item of PageItems under a page-box position on the current page, -1 none.
    int HitTest(const QPoint &pos) const;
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
    void RedrawPage();
    TPrintItem *Selected() const;
    void EditItem(bool fromMenu);
    void MakeCallout(QPoint at);
    void CalloutTable(const TPrintItem &graphic, QStringList &lines);
    void ChooseScale(const TExtent &e);
    std::optional<int> AskWholeNumber(const NumberQuestion &q, int acceptMin, int acceptMax);
    // Gives a setting to the selected graphic and, grouped, to the page's other graphics.
    void SetGraphics(int id, const std::function<void(TPrintItem &)> &set);

    CatalogueSource &source_;
    std::unique_ptr<TPagePrinter> prn_;
    std::unique_ptr<DialogProgress> progress_;
    TPagePreview *preview_ = nullptr;
    CatalogueLayout layout_;
    int tag_ = 0;
    QPoint popupPos_;
    bool pressed_ = false; // popupPos_ comes from a press on the page
    bool building_ = false;
    int columnGroups_ = 1;
    // The item being dragged (its handle), the last position, and whether
    // the right button started it (a graphic's menu follows the release).
    int dragItem_ = 0;
    QPoint dragLast_;
    bool dragRight_ = false;
};

// Opens the window modally over `parent` (maximised) and frees it when it closes.
void ShowPrintPreview(CatalogueSource &source, QWidget *parent = nullptr);

} // namespace printing
