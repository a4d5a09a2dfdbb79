/*
 * Runs the preview-and-print window for a catalogue of objects and their points. A TPagePrinter
 * records the pages and a TPagePreview shows them. On a page after the catalogue, the window adds
 * page items: graphics of the objects, point-number labels, a callout table and free text. One
 * command table builds both context menus and is also passed to WireTable with the bar's buttons.
 * Every activation rebuilds the document through BuildCatalogue, which lays out the catalogue when
 * tag_ is 1 and then moves all items onto the last page and redraws it. Dialogs run through
 * function members, so code that runs after a dialog looks items up again by handle, not by
 * pointer.
 */
#include "print_preview_form.h"

#include "text_editor.h"

#include "platform/action_table.h"
#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {
// Entries of the zoom box. The first six pair by index with ZoomValues; indices 6, 7 and 8 are the
// fit modes that ZoomListClick tells apart.
const char *const ZoomItems[] = {"200%", "175%", "150%", "125%", "100%", "50%", "Fit To Width", "Fit To Height",
                                 "Whole Page"};
// Percentages for list indices 0 to 5. Index 5 (50) is selected at start, matching the preview's
// initial SetZoomPercent(50).
const int ZoomValues[] = {200, 175, 150, 125, 100, 50};

// Edits a copy of the title in a modal dialog. `edit` is written only when OK is pressed, so
// Cancel leaves the title untouched. Returns whether it was accepted.
bool AskTitleDialog(QWidget *parent, QWidget * /*panel*/, QLineEdit *edit)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Заголовок"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *line = new QLineEdit(edit->text(), &dialog);
    layout->addWidget(line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    line->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    edit->setText(line->text());
    return true;
}

// The number dialog: an edit of at most 8 characters, with up-down buttons
// when the question has them.
std::optional<QString> AskNumberDialog(QWidget *parent, const NumberQuestion &q)
{
    // The dialog lives on the stack; its child widgets are parented to it and go with it when the
    // function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(q.caption);
    auto *layout = new QVBoxLayout(&dialog);
    QLineEdit *edit = nullptr;
    if (q.upDown) {
        auto *spin = new QSpinBox(&dialog);
        // With wrapping on, stepping past q.max jumps back to q.min and the other way round.
        spin->setRange(q.min, q.max);
        spin->setWrapping(true);
        spin->setValue(q.value);
        // The spin box's own line edit is taken, so setMaxLength, selectAll and text() below act
        // the same in both branches.
        edit = spin->findChild<QLineEdit *>();
        layout->addWidget(spin);
    } else {
        edit = new QLineEdit(QString::number(q.value), &dialog);
        layout->addWidget(edit);
    }
    edit->setMaxLength(8);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    edit->setFocus();
    edit->selectAll();
    // The text is returned unparsed; AskWholeNumber converts it and checks the accepted range.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

// Fonts of the items the page menu makes.
PageFont ItemFont(const char *name, int size, bool bold)
{
    // Fields other than name, size and bold keep PageFont's defaults.
    PageFont f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.bold = bold;
    return f;
}

using PreviewCommand = plat::ActionRow<TMainForm>;

// Where a command's control stands (PreviewCommand::place).
enum PreviewPlace : int {
    // Rows with this place are skipped when the menus are built; their buttons are made in the
    // constructor under the same object names.
    kButtonBar,   // a button of the bar under the page, made by the window
    kPageMenu,    // an item of the page menu (PopupMenu1)
    kGraphicMenu, // an item of a graphic's menu (PopupMenu2)
};

// Bit flags of a row. kChecked has effect only together with kCheckable, because QAction ignores
// setChecked on an action that isn't checkable.
enum PreviewFlag : unsigned {
    kCheckable = 1,
    kChecked = 2,
};

} // namespace

// The window's commands: the buttons of the bar, then the menus' items in
// their order ("-" a separator).
std::span<const PreviewCommand> TMainForm::Commands()
{
    // Static, so the span returned below stays valid after the call. The row name is also the
    // object name under which the constructor finds each action.
    static const PreviewCommand rows[] = {
        {"btnPreview", "", "", nullptr, [](TMainForm &f) { f.btnPreviewClick(); }, kButtonBar},
        {"btnPrint", "", "", nullptr, [](TMainForm &f) { f.btnPrintClick(); }, kButtonBar},
        {"btnPrevPage", "", "", nullptr, [](TMainForm &f) { f.btnPrevPageClick(); }, kButtonBar},
        {"btnNextPage", "", "", nullptr, [](TMainForm &f) { f.btnNextPageClick(); }, kButtonBar},
        {"MNCatalog", "Каталог", "", nullptr, [](TMainForm &f) { f.MNCatalogClick(); }, kPageMenu},
        {"MNGraph", "Графика", "", nullptr, [](TMainForm &f) { f.MNGraphClick(); }, kPageMenu},
        {"MNGeoData", "Выноска геоданных", "", nullptr,
         [](TMainForm &f) {
             // MNGeoDataClick reads the tick as it was before the click and sets it itself,
             // whether callouts are added or removed.
             plat::KeepTick(f.MNGeoData);
             f.MNGeoDataClick();
         },
         kPageMenu, kCheckable},
        {"MNNomer", "номера точек", "", nullptr,
         [](TMainForm &f) {
             plat::KeepTick(f.MNNomer);
             f.MNNomerClick();
         },
         kPageMenu, kCheckable},
        {"MNText", "Текст", "", nullptr, [](TMainForm &f) { f.MNTextClick(); }, kPageMenu},
        {"N1", "-", "", nullptr, nullptr, kPageMenu},
        {"MNGreed", "Сетка", "", nullptr, [](TMainForm &f) { f.MNGreedClick(); }, kPageMenu, kCheckable | kChecked},
        {"MNGroupe", "Графика  группой", "", nullptr, [](TMainForm &f) { f.MNGroupeClick(); }, kPageMenu,
         kCheckable | kChecked},
        {"MNColums", "Столбцы", "", nullptr, [](TMainForm &f) { f.MNColumsClick(); }, kPageMenu},
        {"MNTitle", "Заголовок", "", nullptr, [](TMainForm &f) { f.MNTitleClick(); }, kPageMenu},
        {"MNPrintSetUp", "Принтер", "", nullptr, [](TMainForm &f) { f.MNPrintSetUpClick(); }, kPageMenu},
        {"MNMashtab", "Масштаб", "", nullptr, [](TMainForm &f) { f.MNMashtabClick(); }, kGraphicMenu},
        {"MNColor", "Цвет линии", "", nullptr, [](TMainForm &f) { f.MNColorClick(); }, kGraphicMenu},
        {"MNWidth", "Толщина линии", "", nullptr, [](TMainForm &f) { f.MNWidthClick(); }, kGraphicMenu},
        {"MNLine", "Тип линии", "", nullptr, [](TMainForm &f) { f.MNLineClick(); }, kGraphicMenu},
        {"MNPoint", "Размер точки", "", nullptr, [](TMainForm &f) { f.MNPointClick(); }, kGraphicMenu},
    };
    return rows;
}

TMainForm::TMainForm(CatalogueSource &source, std::unique_ptr<PrinterDevice> device, QWidget *parent)
    : QDialog(parent), source_(source)
{
    setWindowTitle(QStringLiteral("Просмотр и печать документа"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // No measurer is passed, so the page printer gets its default one.
    prn_ = std::make_unique<TPagePrinter>(std::move(device));
    TPagePrinter &prn = *prn_;
    // The unit is set first, so the 25.4 margins and column width below mean millimetres (one
    // inch) and not inches.
    prn.SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn.SetMargin(side, 25.4);
    prn.SetDefaultColWidth(25.4);
    // These formats hold only until the first build: BuildCatalogue sets its own header format for
    // the catalogue and clears both header format and table format after every build.
    prn.SetHeaderFormat(QStringLiteral("<159.26"));
    prn.SetFooterFormat(QStringLiteral("^200"));
    // Used only once printing to a file is switched on; MNPrintSetUpClick replaces it with the
    // chosen .txt file.
    prn.SetFileName(QStringLiteral("C:\\TestFile.txt"));
    prn.SetPageBorderOffset(1.5875);
    prn.SetFont(PageFont{});
    // PrnNewPage then adds the catalogue title row and the enlarged bold header font to each new
    // page.
    prn.OnNewPage = [this] { PrnNewPage(); };
    // The progress object is owned here and unregistered in the destructor before it is freed.
    progress_ = std::make_unique<DialogProgress>(prn);
    prn.SetProgress(progress_.get());

    preview_ = new TPagePreview(prn, this);
    preview_->SetGradientBackground(false);
    preview_->SetColor(palette().color(QPalette::Button));
    preview_->SetZoomPercent(50);

    Panel1 = new QWidget(this);
    auto *bar = new QHBoxLayout(Panel1);
    btnPreview = new QPushButton(QStringLiteral("Очистить"), Panel1);
    btnPrint = new QPushButton(QStringLiteral("Печать"), Panel1);
    Label4 = new QLabel(QStringLiteral("Страница:"), Panel1);
    btnPrevPage = new QToolButton(Panel1);
    btnPrevPage->setArrowType(Qt::LeftArrow);
    btnNextPage = new QToolButton(Panel1);
    btnNextPage->setArrowType(Qt::RightArrow);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    lblPage = new QLabel(QStringLiteral("Размер"), Panel1);
    ZoomList = new QComboBox(Panel1);
    ZoomList->setEditable(true);
    ZoomList->setInsertPolicy(QComboBox::NoInsert);
    for (const char *item : ZoomItems)
        ZoomList->addItem(QString::fromLatin1(item));
    // Index 5 is "50%", which matches the preview's starting zoom.
    ZoomList->setCurrentIndex(5);
    ZoomList->setEditText(QStringLiteral("50%"));
    // The filter sits on the combo and on its line edit as well, because while typing the line
    // edit receives the Return key that eventFilter turns into ZoomListEnter.
    ZoomList->installEventFilter(this);
    ZoomList->lineEdit()->installEventFilter(this);
    bar->addWidget(btnPreview);
    bar->addWidget(btnPrint);
    bar->addSpacing(16);
    bar->addWidget(Label4);
    bar->addWidget(btnPrevPage);
    bar->addWidget(btnNextPage);
    bar->addWidget(lblPage);
    bar->addStretch();
    bar->addWidget(ZoomList);

    // Started after a choice from the list. Its first timeout stops it and writes the preview's
    // real percentage into the edit, which replaces texts such as "Fit To Width".
    ZoomTimer = new QTimer(this);
    ZoomTimer->setInterval(50);
    ZoomTimer->setSingleShot(false);

    PNDecimal = new QWidget(this);
    auto *dec = new QHBoxLayout(PNDecimal);
    UDDecimal = new QSpinBox(PNDecimal);
    UDDecimal->setRange(1, 20);
    UDDecimal->setValue(1);
    UDDecimal->setWrapping(true);
    dec->addWidget(UDDecimal);
    PNDecimal->hide();
    PNTitle = new QWidget(this);
    auto *titleRow = new QHBoxLayout(PNTitle);
    EDTitle = new QLineEdit(PNTitle);
    titleRow->addWidget(EDTitle);
    PNTitle->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the preview take all the height the button bar leaves.
    layout->addWidget(preview_, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu2 = new QMenu(this);
    for (const PreviewCommand &row : Commands()) {
        // Bar rows get no menu entry, and separator rows ("-") are added like any other.
        QMenu *menu = row.place == kPageMenu ? PopupMenu1 : row.place == kGraphicMenu ? PopupMenu2 : nullptr;
        if (!menu)
            continue;
        // The lookups below rely on each action carrying the row name as its object name.
        // findChild searches recursively, so it reaches actions owned by the menus.
        QAction *action = plat::AddMenuItem(*menu, row.name, row.caption);
        action->setCheckable(row.flags & kCheckable);
        action->setChecked(row.flags & kChecked);
    }
    auto action = [this](const char *name) { return findChild<QAction *>(QString::fromLatin1(name)); };
    MNCatalog = action("MNCatalog");
    MNGraph = action("MNGraph");
    MNGeoData = action("MNGeoData");
    MNNomer = action("MNNomer");
    MNText = action("MNText");
    MNGreed = action("MNGreed");
    MNGroupe = action("MNGroupe");
    MNColums = action("MNColums");
    MNTitle = action("MNTitle");
    MNPrintSetUp = action("MNPrintSetUp");
    MNMashtab = action("MNMashtab");
    MNColor = action("MNColor");
    MNWidth = action("MNWidth");
    MNLine = action("MNLine");
    MNPoint = action("MNPoint");
    plat::WireTable<TMainForm>(*this, Commands());
    // activated (not currentIndexChanged) fires even when the same entry is chosen again, e.g.
    // "Whole Page" after the window was resized.
    connect(ZoomList, qOverload<int>(&QComboBox::activated), this, &TMainForm::ZoomListClick);
    connect(ZoomTimer, &QTimer::timeout, this, &TMainForm::ZoomTimerTimer);
    connect(preview_, &TPagePreview::MouseDown, this, &TMainForm::PrnMouseDown);
    connect(preview_, &TPagePreview::MouseMove, this, &TMainForm::PrnMouseMove);
    connect(preview_, &TPagePreview::MouseUp, this, &TMainForm::PrnMouseUp);

    // Default dialogs; each call site checks that the function is set before using it.
    AskTitle = [this](QLineEdit *edit) { return AskTitleDialog(this, PNTitle, edit); };
    RunEditor = [](TMEditor &editor) { return editor.exec() == QDialog::Accepted; };
    AskNumber = [this](const NumberQuestion &q) { return AskNumberDialog(this, q); };
    AskColor = [this](const QColor &start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, this);
        return c.isValid() ? std::optional(c) : std::nullopt;
    };
    // Edits the printer object in place, so on OK the QPrinter already holds the choice; on Cancel
    // the caller returns.
    AskPrinter = [this](QPrinter &printer) {
        // Qt's dialog offers the installed printers and a PDF file.
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };

    // The catalogue columns chosen at the moment the window opens.
    layout_ = MakeCatalogueLayout(source_, prn.TokenSeparator());
    EDTitle->setText(prn.Header());
    resize(900, 700);
}

TMainForm::~TMainForm()
{
    // The preview refers to the page printer: it goes first.
    delete preview_;
    // The preview is deleted here by hand. Left as a child, it would be deleted by QWidget's
    // destructor, which runs after prn_ (which it refers to) has already been destroyed as a
    // member.
    preview_ = nullptr;
    // Unregistered first, so the page printer never holds a pointer to the freed progress object.
    prn_->SetProgress(nullptr);
    progress_.reset();
}

void TMainForm::Command(const std::function<void()> &fn) { plat::RunCommand(fn, this); }

QString TMainForm::PageText() const { return lblPage->text(); }

void TMainForm::UpdatePageLabel()
{
    // For example "3 из 7" on the third of seven pages.
    lblPage->setText(QStringLiteral("%1 из %2").arg(prn_->PageNumber()).arg(prn_->PageCount()));
}

// Called for each new page of the document being written.
void TMainForm::PrnNewPage()
{
    TPagePrinter &prn = *prn_;
    WriteCatalogueTitleRow(prn);
    PageFont h = prn.HeaderFont();
    // The header runs two points above the body font: an 11-point catalogue gets a 13-point bold
    // header.
    h.size = prn.Font().size + 2;
    h.bold = true;
    prn.SetHeaderFont(h);
}

void TMainForm::BuildCatalogue()
{
    TPagePrinter &prn = *prn_;
    // Pages being printed stay as they are; a nested activation does nothing.
    if (building_ || prn.PrintingPages())
        return;
    // Also stops rebuilds started by activation while a dialog opened inside a build is running.
    building_ = true;
    // Clears the catalogue settings after every build, successful or not, so a build with tag_ 0
    // starts without header, title, formats or grid. building_ is cleared too, so an exception
    // doesn't block later builds.
    auto reset = [&] {
        prn.SetHeader(QString());
        prn.SetTitle(QString());
        prn.SetTableFormat(QString());
        prn.SetHeaderFormat(QString());
        prn.SetTableGrid(false);
        building_ = false;
    };
    try {
        prn.SetPageNumber(prn.PageCount());
        preview_->SelectItem(-1);
        // tag_ is 1 after "Каталог" was chosen and 0 after the clear button.
        const bool catalogue = tag_ == 1;
        if (catalogue) {
            PageFont f = prn.Font();
            f.size = 11;
            prn.SetFont(f);
            prn.SetHeader(EDTitle->text());
            prn.SetTitle(layout_.columnTitles);
            prn.SetTableFormat(layout_.catalogueFormat);
            // The header column spans the whole text width, rounded to whole units; a text width
            // of 159.26 mm gives "^159".
            prn.SetHeaderFormat(QStringLiteral("^") + QString::number(plat::RoundInt32(prn.TextWidthUnits())));
            prn.SetTableGrid(MNGreed->isChecked());
        }
        // An empty document is still begun and ended when no catalogue is wanted, which drops the
        // earlier pages.
        prn.BeginDoc();
        if (catalogue)
            WriteCatalogue(prn, source_, layout_, MNGreed->isChecked());
        prn.EndDoc();
    } catch (...) {
        reset();
        UpdatePageLabel();
        throw;
    }
    reset();
    // The page items follow the catalogue on a page of their own.
    if (!prn.PageItems().empty()) {
        if (prn.PageCount() > 0)
            prn.SetPageNumber(prn.PageCount());
        // After a catalogue the items get a page of their own. Otherwise they reuse the last page,
        // and a page is made only when none exists.
        if (tag_ == 1 || prn.PageCount() == 0)
            prn.NewPage();
        preview_->SelectItem(-1);
        // Every item is moved to this page, including items that stood on other pages before the
        // rebuild.
        for (auto &item : prn.PageItems())
            item->Page = prn.PageNumber();
        // Only the current page is rendered with the items; the view then returns to page 1.
        prn.RedrawPage();
        prn.SetPageNumber(1);
    }
    UpdatePageLabel();
    preview_->viewport()->update();
}

void TMainForm::FormActivate()
{
    Command([this] { BuildCatalogue(); });
}

bool TMainForm::event(QEvent *e)
{
    // Deferred with a zero timer, so the rebuild runs after activation has been handled. While
    // pages are being sent, activation rebuilds nothing.
    if (e->type() == QEvent::WindowActivate && !prn_->PrintingPages())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(e);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    UpdatePageLabel();
}

// For example, a 200×100 graphic frame with a 40×15 label inside it: a click on the label picks
// the label even when the graphic comes first. An item only wins if it is smaller in both
// directions.
int TMainForm::HitTest(const QPoint &pos) const
{
    // The first item under the spot, unless a later one is both narrower and
    // lower (an item lying on another one).
    const auto &items = prn_->PageItems();
    int hit = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        const TPrintItem &item = *items[size_t(i)];
        if (item.Page != prn_->PageNumber() || !item.ScreenRect.contains(pos))
            continue;
        if (hit < 0) {
            hit = i;
            continue;
        }
        const QRect &best = items[size_t(hit)]->ScreenRect;
        if (item.ScreenRect.width() < best.width() && item.ScreenRect.height() < best.height())
            hit = i;
    }
    return hit;
}

void TMainForm::PrnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos)
{
    Command([&] {
        // dragItem_ holds an item handle; 0 is used as "no drag".
        dragItem_ = 0;
        if (prn_->SelectedItem >= 0)
            preview_->SelectItem(-1);
        const int hit = HitTest(pos);
        if (hit < 0) {
            // A press on an empty spot becomes the place of items made from the page menu
            // (graphics, callout, text). pressed_ lets MenuKey reuse it.
            popupPos_ = pos;
            pressed_ = true;
            if (button == Qt::RightButton)
                ShowPageMenu(pos);
            return;
        }
        const TPrintItem &item = *prn_->PageItems()[size_t(hit)];
        preview_->SelectItem(hit);
        // A right press on text, labels or callouts opens the editor. The zero timer lets the
        // press finish first, and the handle check drops the edit if the selection changed
        // meanwhile.
        if (button == Qt::RightButton && item.ItemKind != ikGraphic) {
            // The editor opens once the press has been handled.
            const int id = item.Id;
            QTimer::singleShot(0, this, [this, id] {
                const TPrintItem *selected = Selected();
                if (selected && selected->Id == id)
                    Command([this] { EditItem(false); });
            });
            return;
        }
        // A left press on any item, or a right press on a graphic, starts a drag; a right drag
        // ends with the graphic menu in PrnMouseUp.
        dragItem_ = item.Id;
        dragRight_ = button == Qt::RightButton;
        dragLast_ = pos;
    });
}

void TMainForm::PrnMouseMove(const QPoint &pos)
{
    // Only the frame moves; the page is rendered again on the release.
    TPrintItem *item = prn_->ItemById(dragItem_);
    if (!item)
        return;
    const QPoint d = pos - dragLast_;
    dragLast_ = pos;
    // The old area is invalidated before the move and the new one after it, so both spots repaint.
    preview_->UpdateItemArea(item->ScreenRect);
    item->ScreenRect.translate(d);
    // The offsets add up in dots until RedrawPage folds them into the item's place.
    item->DragX += d.x();
    item->DragY += d.y();
    preview_->UpdateItemArea(item->ScreenRect);
}

void TMainForm::PrnMouseUp(Qt::MouseButton, const QPoint &pos)
{
    TPrintItem *item = prn_->ItemById(dragItem_);
    // Cleared before any work, so an exception in the redraw doesn't leave a drag running.
    dragItem_ = 0;
    if (!item)
        return;
    Command([&] {
        if (item->ItemKind == ikGraphic) {
            // A graphic takes its labels along, and grouped, the whole page.
            for (auto &other : prn_->PageItems()) {
                // Only items on the page being shown follow the graphic.
                if (other.get() == item || other->Page != prn_->PageNumber())
                    continue;
                // The graphic's own labels always follow it. With grouping on, every graphic and
                // label on the page follows too; text and callouts stay where they are.
                const bool own = other->ItemKind == ikLabel && other->Parent == item->Id;
                const bool group = prn_->GroupGraphics && (other->ItemKind == ikGraphic || other->ItemKind == ikLabel);
                if (own || group) {
                    // The offset is copied, not added, so all followers move by exactly the
                    // graphic's distance.
                    other->DragX = item->DragX;
                    other->DragY = item->DragY;
                }
            }
        }
        RedrawPage();
        // The release point is in page-box coordinates; it goes to viewport coordinates and then
        // to screen coordinates for the popup.
        if (dragRight_ && item->ItemKind == ikGraphic)
            PopupMenu2->popup(preview_->viewport()->mapToGlobal(preview_->BoxToViewport(pos)));
    });
}

TPrintItem *TMainForm::Selected() const
{
    auto &items = prn_->PageItems();
    const int i = prn_->SelectedItem;
    // Null for -1 and for any index past the end of the item list.
    return i >= 0 && i < int(items.size()) ? items[size_t(i)].get() : nullptr;
}

void TMainForm::RedrawPage()
{
    prn_->RedrawPage();
    UpdatePageLabel();
}

void TMainForm::ChooseScale(const TExtent &e)
{
    // The larger extent fills about half of the matching page side, at a
    // scale rounded to hundreds; kept within what "Масштаб" accepts.
    TPagePrinter &prn = *prn_;
    // Ground X runs along the page height and Y along its width. Example: an X span of 500 m on a
    // 297 mm page gives a = 16.84; a Y span of 300 m on 210 mm gives b = 14.29. 2×16.84 = 33.67
    // rounds to 34, so the scale is 1:3400. MetersPerMm becomes 3.4, and 500 m is about 147 mm,
    // half the height.
    const double a = std::fabs(e.MaxX - e.MinX) * 10 / prn.PageHeightUnits();
    const double b = std::fabs(e.MaxY - e.MinY) * 10 / prn.PageWidthUnits();
    const double n = 100 * plat::RoundHalfEven(2 * (a > b ? a : b));
    prn.ScaleDenominator = n < 10 ? 10 : n > MaxScale ? MaxScale : int(n);
    prn.MetersPerMm = prn.ScaleDenominator * 0.001;
}

void TMainForm::MNGraphClick()
{
    TPagePrinter &prn = *prn_;
    // Graphics are added only to a page without any items; the clear button empties it again.
    if (!prn.PageItems().empty())
        return;
    preview_->SelectItem(-1);
    if (prn.PageCount() > 0)
        prn.SetPageNumber(prn.PageCount());
    if (tag_ == 1 || prn.PageCount() == 0)
        prn.NewPage();
    // One graphic per object of the source, with the object's rows as its points.
    for (int o = 0; o < source_.ObjectCount(); ++o) {
        auto item = std::make_unique<TPrintItem>();
        for (int r = 0; r < source_.RowCount(o); ++r)
            item->Points.push_back(source_.Point(o, r));
        // An object without a point has no extent and no place.
        const std::optional<TExtent> e = PointsExtent(item->Points);
        if (!e)
            continue;
        // Every graphic starts at the spot of the last press on the empty page.
        QPoint at = preview_->ScreenToPage(popupPos_);
        // The first graphic fixes the reference extent and, unless a scale was already chosen, the
        // scale. Both survive the clear button.
        if (!prn.RefExtent) {
            prn.RefExtent = *e;
            if (prn.ScaleDenominator == 0)
                ChooseScale(*e);
        } else if (prn.GroupGraphics) {
            // Grouped graphics keep their ground positions relative to the first one: extra Y goes
            // right and less X goes down. For example, MinY 20 m larger at MetersPerMm 2 puts the
            // graphic 10 mm further right.
            at += QPoint(prn.UnitsToDevX((e->MinY - prn.RefExtent->MinY) / prn.MetersPerMm),
                         prn.UnitsToDevY((prn.RefExtent->MaxX - e->MaxX) / prn.MetersPerMm));
        }
        item->ItemKind = ikGraphic;
        item->Page = prn.PageNumber();
        item->PointSize = 1;
        item->LineType = 1;
        item->Closed = source_.Closed(o);
        item->ObjKind = uint8_t(source_.Kind(o));
        item->Object = o;
        // For graphics, Font.size and Font.color hold the line width and colour, as MNWidthClick
        // and MNColorClick set them.
        item->Font.size = 1;
        item->Font.color = palette().color(QPalette::WindowText);
        item->Extent = *e;
        TPrintItem &placed = prn.AddItem(std::move(item));
        // Width comes from the Y span and height from the X span, in paper units converted to
        // dots.
        prn.PlaceItem(at.x(), at.y(), placed, prn.UnitsToDevX((e->MaxY - e->MinY) / prn.MetersPerMm),
                      prn.UnitsToDevY((e->MaxX - e->MinX) / prn.MetersPerMm));
        RedrawPage();
    }
    UpdatePageLabel();
}

void TMainForm::CalloutTable(const TPrintItem &graphic, QStringList &lines)
{
    const QChar sep = prn_->TokenSeparator();
    const int groups = std::max(1, columnGroups_);
    QString header;
    for (const CatalogueColumn &c : layout_.columns)
        header += c.title.leftJustified(c.width) + sep;
    const QString dashes(header.size(), u'-');
    lines << dashes.repeated(groups) << header.repeated(groups) << dashes.repeated(groups);
    // Points run down the first group, then the next.
    const int n = int(graphic.Points.size());
    // Rows per group, rounded up. With 7 points in 3 groups there are 3 rows: row 0 holds points
    // 0, 3 and 6, and row 2 holds 2 and 5, then stops at index 8.
    const int rows = (n - 1) / groups + 1;
    for (int k = 0; k < rows; ++k) {
        QString point, between;
        for (int g = 0; g < groups; ++g) {
            const int index = k + g * rows;
            if (index >= n)
                break;
            for (const CatalogueColumn &c : layout_.columns) {
                const QString text = source_.Cell(graphic.Object, index, c).leftJustified(c.width + 1);
                const QString blanks(text.size(), u' ');
                // Each point gives two lines: columns with offset 0 on the first, columns with a
                // positive offset on the second, and blanks of equal length in the other places,
                // so the columns stay aligned.
                point += c.offset > 0 ? blanks : text;
                between += c.offset > 0 ? text : blanks;
            }
        }
        lines << point << between;
    }
}

void TMainForm::MakeCallout(QPoint at)
{
    TPagePrinter &prn = *prn_;
    // The printer's line list serves as a scratch buffer; the table lines end up copied into the
    // item.
    QStringList &lines = prn.Lines();
    lines.clear();
    std::vector<const TPrintItem *> graphics;
    for (const auto &item : prn.PageItems())
        if (item->ItemKind == ikGraphic && item->Page == prn.PageNumber())
            graphics.push_back(item.get());
    // The tables of all graphics on the current page are stacked in one callout.
    for (const TPrintItem *g : graphics)
        CalloutTable(*g, lines);
    // Without graphics on the page no callout is made, and the tick stays as it was.
    if (lines.isEmpty())
        return;
    auto item = std::make_unique<TPrintItem>();
    item->ItemKind = ikCallout;
    item->Page = prn.PageNumber();
    item->PointSize = 1;
    item->LineType = 1;
    // A fixed-pitch font keeps the padded columns aligned. PointSize 1 also limits the editor to
    // fixed-pitch fonts for this item.
    item->Font = ItemFont("Courier", 10, false);
    item->Lines = lines;
    // Placed with zero size; DrawTextItem gives it the size of its text when the page is drawn.
    prn.PlaceItem(at.x(), at.y(), prn.AddItem(std::move(item)), 0, 0);
    RedrawPage();
    MNGeoData->setChecked(true);
}

void TMainForm::MNGeoDataClick()
{
    TPagePrinter &prn = *prn_;
    if (prn.PageItems().empty())
        return;
    // The tick stands for "callouts shown": when it is set, every callout on the current page is
    // removed.
    if (MNGeoData->isChecked()) {
        prn.RemoveItems([&](const TPrintItem &i) { return i.ItemKind == ikCallout && i.Page == prn.PageNumber(); });
        MNGeoData->setChecked(false);
        RedrawPage();
        return;
    }
    MakeCallout(preview_->ScreenToPage(popupPos_));
}

void TMainForm::MNNomerClick()
{
    TPagePrinter &prn = *prn_;
    if (prn.PageItems().empty())
        return;
    if (MNNomer->isChecked()) {
        prn.RemoveItems([&](const TPrintItem &i) { return i.ItemKind == ikLabel && i.Page == prn.PageNumber(); });
        MNNomer->setChecked(false);
        RedrawPage();
        return;
    }
    std::vector<const TPrintItem *> graphics;
    for (const auto &item : prn.PageItems())
        if (item->ItemKind == ikGraphic && item->Page == prn.PageNumber())
            graphics.push_back(item.get());
    for (const TPrintItem *g : graphics) {
        for (int r = 0; r < int(g->Points.size()); ++r) {
            const std::optional<GroundPoint> &p = g->Points[size_t(r)];
            // Rows without a point get no label, but r still counts them, so each label carries
            // the name of its own row.
            if (!p)
                continue;
            auto label = std::make_unique<TPrintItem>();
            label->ItemKind = ikLabel;
            label->Page = prn.PageNumber();
            label->PointSize = 0;
            label->Lines = QStringList{source_.PointName(g->Object, r)};
            label->Parent = g->Id;
            label->Extent = g->Extent;
            label->Closed = g->Closed;
            label->Font = ItemFont("Courier", 12, true);
            // Its top-left corner on the point.
            const int x = g->X + prn.UnitsToDevX((p->Y - g->Extent.MinY) / prn.MetersPerMm);
            const int y = g->Y + prn.UnitsToDevY((g->Extent.MaxX - p->X) / prn.MetersPerMm);
            prn.PlaceItem(x, y, prn.AddItem(std::move(label)), 0, 0);
            // The tick is set only once at least one label was made.
            MNNomer->setChecked(true);
        }
    }
    RedrawPage();
}

void TMainForm::EditItem(bool fromMenu)
{
    TPagePrinter &prn = *prn_;
    if (prn.PageItems().empty())
        return;
    TMEditor editor(this);
    TPrintItem *selected = Selected();
    // Graphics have no text to edit; with one selected, the editor opens as for new text.
    if (selected && selected->ItemKind == ikGraphic)
        selected = nullptr;
    // Kept as a handle, because the modal editor lets the window rebuild and free or move the
    // item.
    const int id = selected ? selected->Id : 0;
    if (selected) {
        editor.SetFixedPitchOnly(selected->PointSize == 1);
        editor.SetFont(selected->Font);
        editor.SetLines(selected->Lines);
    } else {
        editor.SetFont(ItemFont("Times New Roman", 12, false));
    }
    if (!RunEditor || !RunEditor(editor))
        return;
    // From the menu, a new text item is made at the last press spot, even when the editor was
    // preloaded with a selected item's text. An empty result makes nothing.
    if (fromMenu) {
        const QStringList lines = editor.Lines();
        if (!lines.isEmpty()) {
            auto item = std::make_unique<TPrintItem>();
            item->ItemKind = ikText;
            item->PointSize = 0;
            item->Page = prn.PageNumber();
            item->Lines = lines;
            item->Font = editor.Font();
            const QPoint at = preview_->ScreenToPage(popupPos_);
            prn.PlaceItem(at.x(), at.y(), prn.AddItem(std::move(item)), 0, 0);
        }
    } else if (TPrintItem *item = prn.ItemById(id)) {
        // The item is looked up again: the window may have been rebuilt meanwhile.
        item->Lines = editor.Lines();
        item->Font = editor.Font();
        // A label's font is copied to every label on every page.
        if (item->ItemKind == ikLabel)
            for (auto &other : prn.PageItems())
                if (other->ItemKind == ikLabel)
                    other->Font = item->Font;
        // Emptying the text deletes the item.
        if (item->Lines.isEmpty())
            prn.RemoveItems([item](const TPrintItem &i) { return &i == item; });
    }
    RedrawPage();
}

void TMainForm::MNTextClick() { EditItem(true); }

void TMainForm::MNColumsClick()
{
    TPagePrinter &prn = *prn_;
    auto &items = prn.PageItems();
    // Only the first callout in the list is rebuilt, whatever page it is on.
    const auto callout = std::find_if(items.begin(), items.end(), [](const auto &i) { return i->ItemKind == ikCallout; });
    if (callout == items.end())
        return;
    const int id = (*callout)->Id;
    // The spin box allows 0, but only 1 to 30 is taken; anything else leaves everything unchanged.
    const auto n = AskWholeNumber({QStringLiteral("Колонки"), true, 0, 30, columnGroups_}, 1, 30);
    if (!n)
        return;
    columnGroups_ = *n;
    prn.RemoveItems([id](const TPrintItem &i) { return i.Id == id; });
    MNGeoData->setChecked(false);
    // The new callout is made from the current page's graphics and stands at the top-left corner
    // of the text area.
    MakeCallout(QPoint(prn.LeftDots(), prn.TopDots()));
}

std::optional<int> TMainForm::AskWholeNumber(const NumberQuestion &q, int acceptMin, int acceptMax)
{
    const std::optional<QString> text = AskNumber ? AskNumber(q) : std::nullopt;
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    // A value that isn't a number, or lies outside the accepted range, counts as a cancel and
    // shows nothing.
    if (!ok || value < acceptMin || value > acceptMax)
        return std::nullopt;
    return value;
}

void TMainForm::SetGraphics(int id, const std::function<void(TPrintItem &)> &set)
{
    // Looked up by its handle: the window may have been rebuilt while the dialog was open.
    TPrintItem *selected = prn_->ItemById(id);
    if (!selected || selected->ItemKind != ikGraphic)
        return;
    set(*selected);
    // With grouping on, the same change reaches every graphic on the current page.
    if (prn_->GroupGraphics)
        for (auto &item : prn_->PageItems())
            if (item->ItemKind == ikGraphic && item->Page == prn_->PageNumber() && item.get() != selected)
                set(*item);
    RedrawPage();
}

void TMainForm::MNMashtabClick()
{
    if (!Selected())
        return;
    // Plain edit without up-down buttons; the scale is accepted only between MinScale and MaxScale
    // and applies to all graphics through SetScale.
    if (const auto n = AskWholeNumber({QStringLiteral("Масштаб 1:"), false, 0, 0, prn_->ScaleDenominator}, MinScale, MaxScale)) {
        prn_->SetScale(*n);
        UpdatePageLabel();
    }
}

void TMainForm::MNColorClick()
{
    TPrintItem *selected = Selected();
    if (!selected || !AskColor)
        return;
    // The handle is taken before the colour dialog, which may let the window rebuild.
    const int id = selected->Id;
    if (const auto c = AskColor(selected->Font.color))
        SetGraphics(id, [&](TPrintItem &i) { i.Font.color = *c; });
}

void TMainForm::MNWidthClick()
{
    TPrintItem *selected = Selected();
    if (!selected)
        return;
    const int id = selected->Id;
    // A width of 0 can be spun to but is rejected.
    if (const auto n = AskWholeNumber({QStringLiteral("Толщина"), true, 0, 30, selected->Font.size}, 1, 30))
        SetGraphics(id, [&](TPrintItem &i) { i.Font.size = *n; });
}

void TMainForm::MNLineClick()
{
    TPrintItem *selected = Selected();
    if (!selected)
        return;
    const int id = selected->Id;
    if (const auto n = AskWholeNumber({QStringLiteral("Линия"), true, 1, 5, selected->LineType}, 1, 5))
        SetGraphics(id, [&](TPrintItem &i) { i.LineType = uint8_t(*n); });
}

void TMainForm::MNPointClick()
{
    TPrintItem *selected = Selected();
    if (!selected)
        return;
    const int id = selected->Id;
    // A radius of 0 is accepted here, unlike a width of 0.
    if (const auto n = AskWholeNumber({QStringLiteral("Радиус"), true, 0, 30, selected->PointSize}, 0, 30))
        SetGraphics(id, [&](TPrintItem &i) { i.PointSize = uint8_t(*n); });
}

void TMainForm::ShowPageMenu(const QPoint &boxPos)
{
    // The popup doesn't block. The check keeps a second trigger for the same key (a key press and
    // a context-menu event) from moving a menu that is already open.
    if (PopupMenu1->isVisible())
        return;
    PopupMenu1->popup(preview_->viewport()->mapToGlobal(preview_->BoxToViewport(boxPos)));
}

void TMainForm::MenuKey()
{
    // The page menu opens where the last press was; before any press, or when
    // that spot is out of view, the middle of the view becomes the place of new items.
    const QRect view = preview_->viewport()->rect();
    // popupPos_ is in page-box coordinates and is converted to viewport coordinates before the
    // check.
    if (!pressed_ || !view.contains(preview_->BoxToViewport(popupPos_)))
        popupPos_ = preview_->ViewportToBox(view.center());
    ShowPageMenu(popupPos_);
}

void TMainForm::keyPressEvent(QKeyEvent *e)
{
    // The Menu key of whichever control has the focus, unless it took it.
    if (e->key() == Qt::Key_Menu && preview_->isEnabled()) {
        // The preview is disabled while printing, so the key falls through then.
        MenuKey();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TMainForm::contextMenuEvent(QContextMenuEvent *e)
{
    // The windowing system turns the Menu key into this event as well; a
    // right press on the page was handled by PrnMouseDown.
    if (e->reason() == QContextMenuEvent::Keyboard && preview_->isEnabled()) {
        MenuKey();
        return;
    }
    QDialog::contextMenuEvent(e);
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    // While pages print the window only takes Cancel.
    if (prn_->PrintingPages()) {
        prn_->CancelPrinting();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TMainForm::btnPreviewClick()
{
    // Back to a plain document: the next activation builds no catalogue.
    tag_ = 0;
    // The scale, the reference corner and the column groups stay for the next graphics.
    dragItem_ = 0;
    preview_->SelectItem(-1);
    // Removes the items of all pages; the ticks follow the empty state.
    prn_->RemoveItems([](const TPrintItem &) { return true; });
    MNGeoData->setChecked(false);
    MNNomer->setChecked(false);
    // An empty document replaces the pages at once, without waiting for a rebuild.
    prn_->BeginDoc();
    prn_->EndDoc();
    UpdatePageLabel();
}

void TMainForm::btnPrintClick()
{
    TPagePrinter &prn = *prn_;
    if (prn.PrintingPages())
        return;
    if (prn.PageCount() == 0) {
        plat::ShowMessage(QStringLiteral("Нет данных для печати.  Нажмите кнопку просмотра."), this);
        return;
    }
    // Only the progress dialog's Cancel acts while the pages are sent.
    Panel1->setEnabled(false);
    preview_->setEnabled(false);
    bool sent = false;
    try {
        // Print handles copies, collation and progress itself; false means cancelled or failed.
        sent = prn.Print();
    } catch (...) {
        // The bar and preview are enabled again before the error goes on.
        Panel1->setEnabled(true);
        preview_->setEnabled(true);
        throw;
    }
    Panel1->setEnabled(true);
    preview_->setEnabled(true);
    if (!sent)
        plat::ShowMessage(QStringLiteral("Печать прервана."), this);
}

void TMainForm::btnPrevPageClick()
{
    // The selection is dropped because the selected item belongs to the page being left.
    preview_->SelectItem(-1);
    if (prn_->PageNumber() > 1) {
        preview_->SetPageNumber(prn_->PageNumber() - 1);
        UpdatePageLabel();
    }
}

void TMainForm::btnNextPageClick()
{
    preview_->SelectItem(-1);
    if (prn_->PageNumber() < prn_->PageCount()) {
        preview_->SetPageNumber(prn_->PageNumber() + 1);
        UpdatePageLabel();
    }
}

void TMainForm::ZoomListClick(int index)
{
    Command([this, index] {
        if (index >= 0 && index <= 5)
            preview_->SetZoomPercent(ZoomValues[index]);
        else if (index == 6)
            preview_->ZoomToWidth();
        else if (index == 7)
            preview_->ZoomToHeight();
        else if (index == 8)
            preview_->ZoomToPage();
        // The edit shows the percentage the preview really took once the timer fires.
        ZoomTimer->start();
    });
}

void TMainForm::ZoomTimerTimer()
{
    // Stopped at once, so the repeating timer acts as a single deferred call.
    ZoomTimer->stop();
    ZoomList->setEditText(QString::number(preview_->ZoomPercent()) + u'%');
}

void TMainForm::ZoomListEnter()
{
    Command([this] {
        const QString text = ZoomList->currentText();
        bool ok = false;
        // Only a bare number such as 75 converts; text with a percent sign, like the list's own
        // entries, fails and raises the conversion error.
        const int value = text.trimmed().toInt(&ok);
        if (!ok || text.isEmpty())
            plat::ThrowConvert(text.toStdString());
        preview_->SetZoomPercent(value);
    });
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    if ((watched == ZoomList || watched == ZoomList->lineEdit()) && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Consuming the key keeps QDialog's own Enter handling from pressing a default button
            // of the window.
            ZoomListEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TMainForm::MNCatalogClick()
{
    tag_ = 1;
    BuildCatalogue();
}

void TMainForm::MNGreedClick()
{
    // The action toggles its own tick; outside the catalogue it keeps it.
    if (tag_ != 1) {
        // Outside the catalogue the tick is put back, since there is no grid to change.
        MNGreed->setChecked(!MNGreed->isChecked());
        return;
    }
    // BuildCatalogue reads the tick again for the rebuilt table.
    prn_->SetTableGrid(MNGreed->isChecked());
    BuildCatalogue();
}

// Applies to later drags, colour, width, line and point changes, and to graphics placed later.
void TMainForm::MNGroupeClick() { prn_->GroupGraphics = MNGroupe->isChecked(); }

void TMainForm::MNTitleClick()
{
    if (tag_ != 1)
        return;
    if (AskTitle && AskTitle(EDTitle)) {
        // The edited text reaches the page header through EDTitle when BuildCatalogue runs.
        prn_->SetTitle(EDTitle->text());
        BuildCatalogue();
    }
}

void TMainForm::MNPrintSetUpClick()
{
    // The dialog starts from the printer chosen before, with its file.
    std::shared_ptr<QPrinter> printer;
    // Reuses the shared printer of a Qt device already chosen, so the dialog starts from it;
    // otherwise it starts from a new high-resolution printer.
    if (auto *chosen = dynamic_cast<QtPrinterDevice *>(&prn_->Device()))
        printer = chosen->SharedPrinter();
    else
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // What the dialog changes in a printer already chosen, put back when
    // the choice is a text file.
    const QString printerName = printer->printerName();
    const QPrinter::OutputFormat format = printer->outputFormat();
    const QString outputFile = printer->outputFileName();
    if (!AskPrinter || !AskPrinter(*printer))
        return;
    // A file named "*.txt" receives the catalogue as text (Windows-1251)
    // whenever it is built; the pages and the printer stay as they were,
    // so "Печать" never writes over that file.
    const QString chosenFile = printer->outputFileName();
    if (chosenFile.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) {
        printer->setPrinterName(printerName);
        printer->setOutputFileName(outputFile);
        printer->setOutputFormat(format);
        prn_->SetFileName(chosenFile);
        prn_->SetPrintToFile(true);
        preview_->viewport()->update();
        return;
    }
    prn_->SetPrintToFile(false);
    // A PDF target is fixed at 300 dpi, and the pages are laid out in dots at that resolution.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        printer->setResolution(300);
    // Copies and collation are taken over by the page printer, which makes the copies itself.
    prn_->SetCopies(printer->copyCount());
    prn_->SetCollate(printer->collateCopies());
    prn_->SetDevice(std::make_unique<QtPrinterDevice>(std::move(printer)));
    // The pages were laid out for the previous printer.
    BuildCatalogue();
    preview_->UpdateScrollRanges();
}

void ShowPrintPreview(CatalogueSource &source, QWidget *parent)
{
    // No device is passed, so the page printer starts with its default one. The window is modal
    // and is freed when exec returns.
    auto *form = new TMainForm(source, nullptr, parent);
    form->setWindowState(Qt::WindowMaximized);
    form->exec();
    delete form;
}

} // namespace printing
