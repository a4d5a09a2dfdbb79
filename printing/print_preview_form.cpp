#include "print_preview_form.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"

#include <QAction>
#include <QCloseEvent>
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

namespace printing {

namespace {
const char *const ZoomItems[] = {"200%", "175%", "150%", "125%", "100%", "50%", "Fit To Width", "Fit To Height",
                                 "Whole Page"};
const int ZoomValues[] = {200, 175, 150, 125, 100, 50};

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
} // namespace

TMainForm::TMainForm(CatalogueSource &source, std::unique_ptr<PrinterDevice> device, QWidget *parent)
    : QDialog(parent), source_(source)
{
    setWindowTitle(QStringLiteral("Просмотр и печать документа"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    prn_ = std::make_unique<TPagePrinter>(std::move(device));
    TPagePrinter &prn = *prn_;
    prn.SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn.SetMargin(side, 25.4);
    prn.SetDefaultColWidth(25.4);
    prn.SetHeaderFormat(QStringLiteral("<159.26"));
    prn.SetFooterFormat(QStringLiteral("^200"));
    prn.SetFileName(QStringLiteral("C:\\TestFile.txt"));
    prn.SetPageBorderOffset(1.5875);
    prn.SetFont(PageFont{});
    prn.OnNewPage = [this] { PrnNewPage(); };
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
    lblPage = new QLabel(QStringLiteral("Размер"), Panel1);
    ZoomList = new QComboBox(Panel1);
    ZoomList->setEditable(true);
    ZoomList->setInsertPolicy(QComboBox::NoInsert);
    for (const char *item : ZoomItems)
        ZoomList->addItem(QString::fromLatin1(item));
    ZoomList->setCurrentIndex(5);
    ZoomList->setEditText(QStringLiteral("50%"));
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
    layout->addWidget(preview_, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    MNCatalog = PopupMenu1->addAction(QStringLiteral("Каталог"));
    MNGraph = PopupMenu1->addAction(QStringLiteral("Графика"));
    MNGeoData = PopupMenu1->addAction(QStringLiteral("Выноска геоданных"));
    MNNomer = PopupMenu1->addAction(QStringLiteral("номера точек"));
    MNText = PopupMenu1->addAction(QStringLiteral("Текст"));
    PopupMenu1->addSeparator();
    MNGreed = PopupMenu1->addAction(QStringLiteral("Сетка"));
    MNGroupe = PopupMenu1->addAction(QStringLiteral("Графика  группой"));
    MNColums = PopupMenu1->addAction(QStringLiteral("Столбцы"));
    MNTitle = PopupMenu1->addAction(QStringLiteral("Заголовок"));
    MNPrintSetUp = PopupMenu1->addAction(QStringLiteral("Принтер"));
    MNGeoData->setCheckable(true);
    MNNomer->setCheckable(true);
    MNGreed->setCheckable(true);
    MNGreed->setChecked(true);
    MNGroupe->setCheckable(true);
    MNGroupe->setChecked(true);
    PopupMenu2 = new QMenu(this);
    MNMashtab = PopupMenu2->addAction(QStringLiteral("Масштаб"));
    MNColor = PopupMenu2->addAction(QStringLiteral("Цвет линии"));
    MNWidth = PopupMenu2->addAction(QStringLiteral("Толщина линии"));
    MNLine = PopupMenu2->addAction(QStringLiteral("Тип линии"));
    MNPoint = PopupMenu2->addAction(QStringLiteral("Размер точки"));
    // Placing graphics, callouts, labels and text blocks on the page comes later.
    for (QAction *a : {MNGraph, MNGeoData, MNNomer, MNText, MNColums, MNMashtab, MNColor, MNWidth, MNLine, MNPoint})
        a->setEnabled(false);

    connect(btnPreview, &QPushButton::clicked, this, &TMainForm::btnPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TMainForm::btnPrintClick);
    connect(btnPrevPage, &QToolButton::clicked, this, &TMainForm::btnPrevPageClick);
    connect(btnNextPage, &QToolButton::clicked, this, &TMainForm::btnNextPageClick);
    connect(ZoomList, qOverload<int>(&QComboBox::activated), this, &TMainForm::ZoomListClick);
    connect(ZoomTimer, &QTimer::timeout, this, &TMainForm::ZoomTimerTimer);
    connect(MNCatalog, &QAction::triggered, this, &TMainForm::MNCatalogClick);
    connect(MNGreed, &QAction::triggered, this, &TMainForm::MNGreedClick);
    connect(MNGroupe, &QAction::triggered, this, &TMainForm::MNGroupeClick);
    connect(MNTitle, &QAction::triggered, this, &TMainForm::MNTitleClick);
    connect(MNPrintSetUp, &QAction::triggered, this, &TMainForm::MNPrintSetUpClick);
    connect(preview_, &TPagePreview::MouseDown, this, &TMainForm::PrnMouseDown);

    AskTitle = [this](QLineEdit *edit) { return AskTitleDialog(this, PNTitle, edit); };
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
    preview_ = nullptr;
    prn_->SetProgress(nullptr);
    progress_.reset();
}

void TMainForm::Command(const std::function<void()> &fn) { plat::RunCommand(fn, this); }

QString TMainForm::PageText() const { return lblPage->text(); }

void TMainForm::UpdatePageLabel()
{
    lblPage->setText(QStringLiteral("%1 из %2").arg(prn_->PageNumber()).arg(prn_->PageCount()));
}

void TMainForm::PrnNewPage()
{
    TPagePrinter &prn = *prn_;
    WriteCatalogueTitleRow(prn);
    PageFont h = prn.HeaderFont();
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
    building_ = true;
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
        const bool catalogue = tag_ == 1;
        if (catalogue) {
            PageFont f = prn.Font();
            f.size = 11;
            prn.SetFont(f);
            prn.SetHeader(EDTitle->text());
            prn.SetTitle(layout_.columnTitles);
            prn.SetTableFormat(layout_.catalogueFormat);
            prn.SetHeaderFormat(QStringLiteral("^") + QString::number(plat::RoundInt32(prn.TextWidthUnits())));
            prn.SetTableGrid(MNGreed->isChecked());
        }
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
    UpdatePageLabel();
    preview_->viewport()->update();
}

void TMainForm::FormActivate()
{
    Command([this] { BuildCatalogue(); });
}

bool TMainForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && !prn_->PrintingPages())
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(e);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    UpdatePageLabel();
}

void TMainForm::PrnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos)
{
    popupPos_ = pos;
    pressed_ = true;
    if (button == Qt::RightButton)
        ShowPageMenu(pos);
}

void TMainForm::ShowPageMenu(const QPoint &boxPos)
{
    if (PopupMenu1->isVisible())
        return;
    PopupMenu1->popup(preview_->viewport()->mapToGlobal(preview_->BoxToViewport(boxPos)));
}

void TMainForm::MenuKey()
{
    // The page menu opens where the last press was; before any press, or when
    // that spot is out of view, the middle of the view becomes the place of new items.
    const QRect view = preview_->viewport()->rect();
    if (!pressed_ || !view.contains(preview_->BoxToViewport(popupPos_)))
        popupPos_ = preview_->ViewportToBox(view.center());
    ShowPageMenu(popupPos_);
}

void TMainForm::keyPressEvent(QKeyEvent *e)
{
    // The Menu key of whichever control has the focus, unless it took it.
    if (e->key() == Qt::Key_Menu && preview_->isEnabled()) {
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
    Command([this] {
        tag_ = 0;
        MNGeoData->setChecked(false);
        MNNomer->setChecked(false);
        prn_->BeginDoc();
        prn_->EndDoc();
        UpdatePageLabel();
    });
}

void TMainForm::btnPrintClick()
{
    Command([this] {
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
            sent = prn.Print();
        } catch (...) {
            Panel1->setEnabled(true);
            preview_->setEnabled(true);
            throw;
        }
        Panel1->setEnabled(true);
        preview_->setEnabled(true);
        if (!sent)
            plat::ShowMessage(QStringLiteral("Печать прервана."), this);
    });
}

void TMainForm::btnPrevPageClick()
{
    Command([this] {
        if (prn_->PageNumber() > 1) {
            preview_->SetPageNumber(prn_->PageNumber() - 1);
            UpdatePageLabel();
        }
    });
}

void TMainForm::btnNextPageClick()
{
    Command([this] {
        if (prn_->PageNumber() < prn_->PageCount()) {
            preview_->SetPageNumber(prn_->PageNumber() + 1);
            UpdatePageLabel();
        }
    });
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
        ZoomTimer->start();
    });
}

void TMainForm::ZoomTimerTimer()
{
    ZoomTimer->stop();
    ZoomList->setEditText(QString::number(preview_->ZoomPercent()) + u'%');
}

void TMainForm::ZoomListEnter()
{
    Command([this] {
        const QString text = ZoomList->currentText();
        bool ok = false;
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
            ZoomListEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TMainForm::MNCatalogClick()
{
    Command([this] {
        tag_ = 1;
        BuildCatalogue();
    });
}

void TMainForm::MNGreedClick()
{
    // The action toggles its own tick; outside the catalogue it keeps it.
    Command([this] {
        if (tag_ != 1) {
            MNGreed->setChecked(!MNGreed->isChecked());
            return;
        }
        prn_->SetTableGrid(MNGreed->isChecked());
        BuildCatalogue();
    });
}

void TMainForm::MNGroupeClick() { groupGraphics_ = MNGroupe->isChecked(); }

void TMainForm::MNTitleClick()
{
    Command([this] {
        if (tag_ != 1)
            return;
        if (AskTitle && AskTitle(EDTitle)) {
            prn_->SetTitle(EDTitle->text());
            BuildCatalogue();
        }
    });
}

void TMainForm::MNPrintSetUpClick()
{
    Command([this] {
        // The dialog starts from the printer chosen before, with its file.
        std::shared_ptr<QPrinter> printer;
        if (auto *chosen = dynamic_cast<QtPrinterDevice *>(&prn_->Device()))
            printer = chosen->SharedPrinter();
        else
            printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        if (!AskPrinter || !AskPrinter(*printer))
            return;
        if (printer->outputFormat() == QPrinter::PdfFormat)
            printer->setResolution(300);
        prn_->SetCopies(printer->copyCount());
        prn_->SetCollate(printer->collateCopies());
        prn_->SetDevice(std::make_unique<QtPrinterDevice>(std::move(printer)));
        // The pages were laid out for the previous printer.
        BuildCatalogue();
        preview_->UpdateScrollRanges();
    });
}

void ShowPrintPreview(CatalogueSource &source, QWidget *parent)
{
    auto *form = new TMainForm(source, nullptr, parent);
    form->setWindowState(Qt::WindowMaximized);
    form->exec();
    delete form;
}

} // namespace printing
