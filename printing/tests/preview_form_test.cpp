// The print preview window offscreen: catalogue, pages, zoom, printing messages.
#include "platform/testing/recording_presenter.h"
#include "fake_catalogue.h"
#include "printing/print_preview_form.h"

#include "platform/fonts.h"
#include "platform/geo_error.h"
#include "platform/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace printing;
using printing::testing::FakeCatalogue;

namespace {

using Recorder = plat::RecordingPresenter;

// Each test gets a fresh message log and a catalogue of two traverses with 100 and 7 points.
// Messages go through a recording presenter into log as "I:" or "E:" entries, and the presenter is
// removed again after every test.
class PreviewForm : public ::testing::Test {
protected:
    QStringList log;
    FakeCatalogue src;
    void SetUp() override
    {
        plat::SetAppTitle("Zurazudu");
        plat::SetMessagePresenter(std::make_unique<Recorder>(&log));
        src.objects = {FakeCatalogue::Traverse(100), FakeCatalogue::Traverse(7, 201)};
    }
    void TearDown() override { plat::SetMessagePresenter(nullptr); }

    // Builds the window without showing it. The default device records what it is sent rather than
    // printing, and the fixed size gives the zoom fits a known viewport.
    std::unique_ptr<TMainForm> Make(std::unique_ptr<PrinterDevice> device = std::make_unique<RecordingDevice>())
    {
        auto form = std::make_unique<TMainForm>(src, std::move(device));
        form->resize(1000, 800);
        return form;
    }
    // The window on the screen, ready for the user's clicks and keys.
    std::unique_ptr<TMainForm> Shown(std::unique_ptr<PrinterDevice> device = std::make_unique<RecordingDevice>())
    {
        auto form = Make(std::move(device));
        form->show();
        // EXPECT instead of ASSERT, because an ASSERT cannot return from a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

// Only a whole text item equal to text counts; a longer item that contains it does not.
bool PageHasText(const PageImage *page, const QString &text)
{
    for (const PageText &t : page->Texts())
        if (t.text == text)
            return true;
    return false;
}

// Clicks an item of an open pop-up menu, as the user does.
void ClickMenuItem(QMenu *menu, QAction *item)
{
    // A failing ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(item->isEnabled());
    // actionGeometry is in menu coordinates, so the click lands in the middle of the item.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Chooses entry `index` of the zoom box's list with the keys, as the user does.
void ChooseZoom(TMainForm &form, int index)
{
    QComboBox *box = form.ZoomList;
    box->showPopup();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
    // Home first makes the count start at entry 0 whatever was chosen before. For example, index 6
    // is six Down presses.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), index);
    QTest::keyClick(list, Qt::Key_Return);
    // Waiting for the list to close lets the next call open a fresh popup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
}

// A right press on the page at `pos` (viewport pixels).
void RightPress(TMainForm &form, QPoint pos)
{
    QTest::mousePress(form.Preview()->viewport(), Qt::RightButton, {}, pos);
    QTest::mouseRelease(form.Preview()->viewport(), Qt::RightButton, {}, pos);
}

// The print dialog closed with OK on "print to a PDF file" `fileName`, as
// Qt's dialog leaves the printer when the user picks a file.
std::function<bool(QPrinter &)> ChoosePdfFile(const QString &fileName)
{
    // Returning true stands for OK, with the printer left in PDF mode writing to fileName.
    return [fileName](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        return true;
    };
}

} // namespace

TEST_F(PreviewForm, SetUpAndDefaultCatalogueColumns)
{
    auto form = Make();
    EXPECT_EQ(form->windowTitle(), "Просмотр и печать документа");
    // The six column widths add up to 160 mm.
    EXPECT_EQ(form->CatalogueFormat(), "^20|^25|^25|^25|^32.5|^32.5");
    EXPECT_EQ(form->ColumnTitles(), "N точек|измер. углы|дир.углы|линии|X|Y");
    EXPECT_EQ(form->Prn().MeasureUnit(), muMillimeters);
    EXPECT_DOUBLE_EQ(form->Prn().MarginLeft(), 25.4);
    EXPECT_EQ(form->Prn().HeaderFormat(), "<159.26");
    EXPECT_EQ(form->Prn().FooterFormat(), "^200");
    EXPECT_EQ(form->Prn().FileName(), "C:\\TestFile.txt");
    EXPECT_EQ(form->Preview()->ZoomPercent(), 50);
    EXPECT_EQ(form->ZoomList->currentText(), "50%");
    EXPECT_EQ(form->ZoomList->count(), 9);
    EXPECT_TRUE(form->MNGreed->isChecked());
    for (QAction *a : {form->MNGraph, form->MNGeoData, form->MNNomer, form->MNText, form->MNColums, form->MNMashtab})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // A long point name widens the name column.
    src.objects[1].points[0].name = "Репер-0012"; // 10 characters
    // A second window built from the changed source: the name column grows from 20 to 25.
    auto wide = Make();
    EXPECT_TRUE(wide->CatalogueFormat().startsWith("^25|"));
}

TEST_F(PreviewForm, CatalogueBuildsPagesWithTitleRowsAndNavigates)
{
    auto form = Make();
    // Before anything is laid out, Print only reports the information message and sends nothing.
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"I:Нет данных для печати.  Нажмите кнопку просмотра."});
    log.clear();

    // Showing and activating the window builds one empty page.
    form->show(); // first activation: an empty page
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Prn().PageCount() == 1; }, 5000));
    EXPECT_EQ(form->Prn().PageCount(), 1);
    EXPECT_EQ(form->PageText(), "1 из 1");

    form->MNCatalog->trigger();
    TPagePrinter &prn = form->Prn();
    const int pages = prn.PageCount();
    // 107 points in all, each taking two lines, at about 30 points a page.
    EXPECT_GE(pages, 4); // 107 points, two lines each, about 30 points a page
    EXPECT_EQ(form->PageText(), QStringLiteral("1 из %1").arg(pages));
    EXPECT_TRUE(PageHasText(prn.Page(1), "N точек"));
    EXPECT_TRUE(PageHasText(prn.Page(pages), "N точек"));
    // The second traverse's points start at 201, so its seventh point, 207, is on the last page.
    EXPECT_TRUE(PageHasText(prn.Page(pages), "207"));
    // After the catalogue is built, the printer's header, title and table format are left empty.
    EXPECT_TRUE(prn.Header().isEmpty() && prn.Title().isEmpty() && prn.TableFormat().isEmpty());

    QTest::mouseClick(form->btnNextPage, Qt::LeftButton);
    QTest::mouseClick(form->btnNextPage, Qt::LeftButton);
    EXPECT_EQ(form->PageText(), QStringLiteral("3 из %1").arg(pages));
    QTest::mouseClick(form->btnPrevPage, Qt::LeftButton);
    EXPECT_EQ(prn.PageNumber(), 2);
    // Next and Previous stop at the last and first page. pages + 2 clicks go past either end on
    // purpose.
    for (int i = 0; i < pages + 2; ++i)
        QTest::mouseClick(form->btnNextPage, Qt::LeftButton);
    EXPECT_EQ(prn.PageNumber(), pages);
    for (int i = 0; i < pages + 2; ++i)
        QTest::mouseClick(form->btnPrevPage, Qt::LeftButton);
    EXPECT_EQ(prn.PageNumber(), 1);

    // The grid follows "Сетка"; the page title comes from "Заголовок".
    const size_t gridLines = prn.Page(1)->Lines().size();
    form->MNGreed->trigger();
    EXPECT_FALSE(form->MNGreed->isChecked());
    EXPECT_LT(prn.Page(1)->Lines().size(), gridLines);
    // Stands in for the title dialog: fills its line edit and returns true as if OK was pressed.
    form->AskTitle = [](QLineEdit *edit) {
        edit->setText("Каталог координат");
        return true;
    };
    form->MNTitle->trigger();
    EXPECT_TRUE(PageHasText(prn.Page(2), "Каталог координат"));

    // The Очистить button clears the document back to a single empty page and resets Tag to 0.
    QTest::mouseClick(form->btnPreview, Qt::LeftButton); // "Очистить"
    EXPECT_EQ(form->Tag(), 0);
    EXPECT_EQ(prn.PageCount(), 1);
    EXPECT_EQ(form->PageText(), "1 из 1");
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
}

TEST_F(PreviewForm, ZoomChoicesTimerAndTypedZoom)
{
    // Without a printer: the fitting zooms use the fallback device's 300 dpi.
    auto form = Make(std::make_unique<FallbackDevice>());
    form->show();
    TPagePreview *pv = form->Preview();
    // The first six entries of the list are fixed percentages, in this order.
    const int values[] = {200, 175, 150, 125, 100, 50};
    for (int i = 0; i < 6; ++i) {
        ChooseZoom(*form, i);
        EXPECT_EQ(pv->ZoomPercent(), values[i]);
    }
    // The list itself shows the choice at once; the timer's tick writes the zoom.
    QSignalSpy ticks(form->ZoomTimer, &QTimer::timeout);
    // Choosing an entry updates the list at once, but only the ZoomTimer tick writes it back; the
    // timer then stops itself.
    ChooseZoom(*form, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ticks.isEmpty() && form->ZoomList->currentText() == "200%"; }, 5000));
    EXPECT_FALSE(form->ZoomTimer->isActive());

    const int bar = pv->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double ratio = pv->ScreenRatio(true);
    ChooseZoom(*form, 6);
    // Entry 6 fits the page width. 2480 is 210 mm at 300 dpi (210 / 25.4 * 300 ≈ 2480.3). The room
    // left is the content width less the scroll bar and 12 pixels.
    EXPECT_EQ(pv->ZoomPercent(), int((pv->contentsRect().width() - bar - 12) * 100 * ratio / 2480));
    const int room = pv->contentsRect().width() - bar - 12;
    // Truncating the percentage leaves the page at most one pixel wider than the room and at least
    // 98 % of it.
    EXPECT_LE(pv->PreviewPageWidth(), room + 1);
    EXPECT_GE(pv->PreviewPageWidth(), room * 98 / 100);
    ChooseZoom(*form, 7);
    EXPECT_EQ(pv->ZoomPercent(), int((pv->contentsRect().height() - bar - 12) * 100 * pv->ScreenRatio(false) / 3508));

    // "Whole Page": a wide window fits the height, a tall one the width.
    const struct {
        QSize size;
        int other;
    } shapes[] = {{{1600, 500}, 7}, {{500, 1600}, 6}};
    // A 1600×500 window makes Whole Page (entry 8) equal the height fit (entry 7). A 500×1600
    // window makes it equal the width fit (entry 6).
    for (const auto &s : shapes) {
        form->resize(s.size);
        QApplication::processEvents();
        ChooseZoom(*form, s.other);
        const int fit = pv->ZoomPercent();
        ChooseZoom(*form, 8);
        EXPECT_EQ(pv->ZoomPercent(), fit) << s.size.width();
    }

    // Typed zooms: a whole number is taken, anything else is a conversion error.
    form->ZoomList->setEditText("80");
    // Return in the list's line edit applies the typed number as a percentage.
    QTest::keyClick(form->ZoomList->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pv->ZoomPercent(), 80);
    // "80%" is not a whole number: the zoom stays at 80 and exactly one conversion error is
    // logged.
    form->ZoomList->setEditText("80%");
    QTest::keyClick(form->ZoomList->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pv->ZoomPercent(), 80);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], "E:" + plat::ErrorBoxText(QString::fromStdString(plat::ConvertErrorText("80%"))));
    // Zero is raised to MinZoom, and the page still keeps a positive width.
    form->ZoomList->setEditText("0");
    QTest::keyClick(form->ZoomList->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pv->ZoomPercent(), TPagePreview::MinZoom);
    EXPECT_GT(pv->PreviewPageWidth(), 0);
}

TEST_F(PreviewForm, NoSelectedObjectGivesOnePageWithTheTitleRow)
{
    // With no objects at all, the catalogue still yields one page holding the title row.
    src.objects.clear();
    auto form = Make();
    form->AskTitle = [](QLineEdit *edit) {
        edit->setText("Заголовок каталога");
        return true;
    };
    // Before any catalogue has been built, Заголовок adds no page.
    form->MNTitle->trigger(); // outside the catalogue: nothing
    EXPECT_EQ(form->Prn().PageCount(), 0);
    form->MNCatalog->trigger();
    form->MNTitle->trigger();
    ASSERT_EQ(form->Prn().PageCount(), 1);
    std::vector<QString> texts;
    for (const PageText &t : form->Prn().Page(1)->Texts())
        texts.push_back(t.text);
    // The wrapped title "измер. углы" comes out as two items, "измер. " and "углы". The second
    // follows the other titles, and the page title comes last.
    EXPECT_EQ(texts, (std::vector<QString>{"N точек", "измер. ", "дир.углы", "линии", "X", "Y", "углы", "Заголовок каталога"}));
}

TEST_F(PreviewForm, ActivationBuildsTheDocument)
{
    auto form = Make();
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Prn().PageCount() == 1; }, 2000));
    form->MNCatalog->trigger();
    const int pages = form->Prn().PageCount();
    // Dropping the 100-point traverse means the next activation must lay out fewer pages.
    src.objects.erase(src.objects.begin()); // coming back to the window rebuilds the catalogue
    // Another window takes activation so that coming back to the form counts as a new activation.
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isActiveWindow(); }, 2000));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Prn().PageCount() < pages; }, 2000));
}

TEST_F(PreviewForm, PaperIsCentredAndPaints)
{
    auto form = Make();
    form->show();
    form->MNCatalog->trigger();
    TPagePreview *pv = form->Preview();
    pv->SetZoomPercent(25);
    QApplication::processEvents();
    const QRect paper = pv->PaperRect();
    const QRect vp = pv->viewport()->rect();
    // At 25 % the paper is smaller than the viewport and is centred in it, to within one pixel
    // either way.
    EXPECT_LE(std::abs(paper.center().x() - vp.center().x()), 1);
    EXPECT_LE(std::abs(paper.center().y() - vp.center().y()), 1);
    // At 100 % one millimetre of paper is one millimetre of screen.
    pv->SetZoomPercent(100);
    // At 100 %, the 210 mm page width is drawn at the viewport's logical dpi.
    EXPECT_EQ(pv->PreviewPageWidth(), qRound(210 / 25.4 * pv->viewport()->logicalDpiX()));
    const QImage shot = pv->viewport()->grab().toImage();
    // Setting PREVIEW_SHOT to a file name saves a picture of the whole window there.
    if (qEnvironmentVariableIsSet("PREVIEW_SHOT"))
        form->grab().save(qEnvironmentVariable("PREVIEW_SHOT"));
    EXPECT_FALSE(shot.isNull());
    // Some ink on the paper.
    const QRect p = pv->PaperRect().intersected(vp);
    int dark = 0;
    // Every second pixel is sampled, two pixels in from the paper's edge, so the paper border
    // itself is not counted as ink.
    for (int y = p.top() + 2; y < p.bottom() - 2; y += 2)
        for (int x = p.left() + 2; x < p.right() - 2; x += 2)
            if (qGray(shot.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 20);
}

TEST_F(PreviewForm, PrintingMessages)
{
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice *dev = device.get();
    auto form = Make(std::move(device));
    form->MNCatalog->trigger();
    const int pages = form->Prn().PageCount();

    bool panelEnabled = true;
    // Runs before each page is sent. At page 2 the job is cancelled, and the panel's state is
    // captured while printing is under way.
    dev->beforePage = [&](int page) {
        panelEnabled = form->Panel1->isEnabled();
        if (page == 2)
            form->Prn().CancelPrinting();
    };
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    // The panel is disabled while pages go out and enabled again afterwards.
    EXPECT_FALSE(panelEnabled); // only Cancel acts while printing
    EXPECT_TRUE(form->Panel1->isEnabled());
    EXPECT_EQ(log, QStringList{"I:Печать прервана."});
    EXPECT_EQ(dev->events.back(), "end");

    log.clear();
    dev->events.clear();
    dev->beforePage = nullptr;
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_TRUE(log.isEmpty());
    // The device records one "sheet" event for every page after the first.
    EXPECT_EQ(std::count(dev->events.begin(), dev->events.end(), std::string("sheet")), pages - 1);
    // The title after "begin" is empty, because it is used only while the catalogue is built.
    EXPECT_EQ(dev->events.front(), "begin "); // the title serves only while the catalogue is built

    // The progress dialog's Cancel button stops the job before the next page.
    log.clear();
    dev->events.clear();
    QString caption, pageLine;
    dev->beforePage = [&](int page) {
        if (page != 1)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<TPPPrnPrgDlg *>(w); dlg && dlg->isVisible()) {
                caption = dlg->windowTitle();
                pageLine = dlg->lblPageNumber->text();
                EXPECT_EQ(dlg->lblStatus->text(), "Sending Pages To Printer");
                QTest::mouseClick(dlg->btnCancel, Qt::LeftButton);
            }
    };
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_EQ(caption, QString()); // the caption is the job title, empty once the catalogue is built
    EXPECT_EQ(pageLine, QStringLiteral("Page 1 of %1").arg(pages));
    EXPECT_EQ(log, QStringList{"I:Печать прервана."});
    // Cancelling during page 1 means page 2 is never sent.
    EXPECT_EQ(std::count(dev->events.begin(), dev->events.end(), std::string("page 2")), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TPPPrnPrgDlg *>(w)) << "the dialog is freed after the job";

    // Without a printer the printer error is shown like any other error.
    auto bare = Make(std::make_unique<FallbackDevice>());
    // A FallbackDevice has no printer, so pressing Print logs the no-printer text as an error.
    bare->MNCatalog->trigger();
    log.clear();
    QTest::mouseClick(bare->btnPrint, Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"E:" + QString::fromUtf8(NoPrinterText) + "."});
}

// One click on the progress dialog's Cancel dismisses the dialog and then
// cancels the job; a dialog without a job only closes.
TEST(PrintProgressDialog, CancelClosesTheDialogThenCancelsTheJob)
{
    QStringList seen;
    // shown is set after construction because the callback is made before the dialog exists. The
    // callback reads the dialog's visibility only when Cancel runs it.
    QWidget *shown = nullptr;
    TPPPrnPrgDlg dialog(nullptr, [&] { seen << (shown->isVisible() ? "job cancelled, dialog shown" : "job cancelled"); });
    shown = &dialog;
    dialog.show();
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    // Only "job cancelled" is logged: the dialog is already hidden when the callback runs.
    EXPECT_EQ(seen, QStringList{"job cancelled"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");

    // A dialog made without a callback only closes on Cancel.
    TPPPrnPrgDlg alone;
    alone.show();
    QTest::mouseClick(alone.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(alone.isVisible());
}

TEST_F(PreviewForm, RightPressOnThePageOpensThePageMenu)
{
    auto form = Shown();
    TPagePreview *pv = form->Preview();
    QMenu *menu = form->PopupMenu1;

    // A left press only remembers the spot.
    QTest::mouseClick(pv->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(menu->isVisible());
    // The spot is kept in viewport pixels while nothing is scrolled.
    EXPECT_EQ(QPoint(form->PopupX(), form->PopupY()), QPoint(40, 30));

    // On a scrolled page the spot is in page-box pixels.
    pv->SetZoomPercent(200);
    pv->horizontalScrollBar()->setValue(70);
    pv->verticalScrollBar()->setValue(300);
    RightPress(*form, QPoint(120, 90));
    ASSERT_TRUE(menu->isVisible());
    // The scroll offsets are added to the press position: 120 + 70 = 190 and 90 + 300 = 390.
    EXPECT_EQ(QPoint(form->PopupX(), form->PopupY()), QPoint(190, 390));
    // The menu pops up at the pressed point, in screen coordinates.
    EXPECT_EQ(menu->pos(), pv->viewport()->mapToGlobal(QPoint(120, 90)));
    QStringList captions;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Каталог", "Графика", "Выноска геоданных", "номера точек", "Текст", "Сетка",
                                     "Графика  группой", "Столбцы", "Заголовок", "Принтер"}));

    ClickMenuItem(menu, form->MNCatalog);
    EXPECT_FALSE(menu->isVisible());
    // Tag becomes 1 once the catalogue has been built.
    EXPECT_EQ(form->Tag(), 1);
    const int pages = form->Prn().PageCount();
    EXPECT_GE(pages, 4);
    EXPECT_EQ(form->PageText(), QStringLiteral("1 из %1").arg(pages));

    form->AskTitle = [](QLineEdit *edit) {
        edit->setText("Каталог координат");
        return true;
    };
    RightPress(*form, QPoint(60, 60));
    ClickMenuItem(menu, form->MNTitle);
    EXPECT_TRUE(PageHasText(form->Prn().Page(1), "Каталог координат"));
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
}

TEST_F(PreviewForm, MenuKeyOpensThePageMenuForTheKeyboard)
{
    auto form = Shown();
    TPagePreview *pv = form->Preview();
    QMenu *menu = form->PopupMenu1;
    form->MNCatalog->trigger();
    const size_t gridLines = form->Prn().Page(1)->Lines().size();

    // Wherever the focus is in the window; the menu opens mid-view before any press.
    for (QWidget *focus : {static_cast<QWidget *>(pv), static_cast<QWidget *>(form->btnPrint)}) {
        // Both the preview and a button are tried as the focus widget. The menu spot is then the
        // viewport centre, mapped back through BoxToViewport.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Menu);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(pv->BoxToViewport(QPoint(form->PopupX(), form->PopupY())), pv->viewport()->rect().center());
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
    }

    // The items are reached with the arrows: "Сетка" takes its tick off and rebuilds.
    QTest::keyClick(pv, Qt::Key_Menu);
    // At most twelve Down presses, stopping as soon as Сетка is the active item.
    for (int i = 0; i < 12 && menu->activeAction() != form->MNGreed; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), form->MNGreed);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(form->MNGreed->isChecked());
    EXPECT_LT(form->Prn().Page(1)->Lines().size(), gridLines);

    // While the pages are sent the page takes no command.
    form->Preview()->setEnabled(false);
    // With the preview disabled, the Menu key opens nothing.
    QTest::keyClick(form->btnPrint, Qt::Key_Menu);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PreviewForm, PrinterItemChoosesAPdfFileWithoutAnInstalledPrinter)
{
    auto form = Shown(std::make_unique<FallbackDevice>());
    QMenu *menu = form->PopupMenu1;
    RightPress(*form, QPoint(50, 50));
    ClickMenuItem(menu, form->MNCatalog);
    const QPoint page(50, 50);

    // Cancel in the dialog: still no printer.
    int asked = 0;
    // The comma expression counts the call, then returns false as Cancel.
    form->AskPrinter = [&](QPrinter &) { return ++asked, false; };
    RightPress(*form, page);
    ClickMenuItem(menu, form->MNPrintSetUp);
    EXPECT_EQ(asked, 1);
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"E:" + QString::fromUtf8(NoPrinterText) + "."});

    // A PDF file chosen in the dialog is printed to.
    log.clear();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogue.pdf");
    form->AskPrinter = ChoosePdfFile(pdf);
    RightPress(*form, page);
    ClickMenuItem(menu, form->MNPrintSetUp);
    // The PDF printer chosen in the dialog brings 300 dpi, and the catalogue is laid out again for
    // it.
    EXPECT_TRUE(form->Prn().HasPrinter());
    EXPECT_EQ(form->Prn().DpiX(), 300);
    EXPECT_GE(form->Prn().PageCount(), 4); // laid out again for the chosen paper
    QTest::mouseClick(form->btnPrint, Qt::LeftButton);
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Any PDF file starts with the "%PDF-" signature.
    EXPECT_TRUE(file.read(5) == "%PDF-");

    // The dialog starts again from that choice.
    QString offered;
    // The dialog is offered the file chosen last time; false closes it without any change.
    form->AskPrinter = [&](QPrinter &printer) { return offered = printer.outputFileName(), false; };
    RightPress(*form, page);
    ClickMenuItem(menu, form->MNPrintSetUp);
    EXPECT_EQ(offered, pdf);
}

int main(int argc, char **argv)
{
    // Same start as the other test program: application, font substitutions, then gtest.
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
