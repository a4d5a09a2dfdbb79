// The catalogue of a computed traverse printed to a PDF file from the print
// preview, the way a user gets there: "Полигон", "&Печать", a right click on
// the page, "Каталог", "Принтер" (a PDF file), "Печать"; and written as a
// Windows-1251 text file chosen in Qt's own print dialog.
#include "form_fixture.h"

#include "platform/qt_text.h"
#include "printing/print_preview_form.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <numbers>

using namespace geodesy;

namespace {

struct Station {
    const char *name;
    double x, y;
};

double Direction(const Station &a, const Station &b)
{
    const double d = std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi;
    return d < 0 ? d + 360 : d;
}

// A closed traverse measured around `stations` (clockwise): right angles to
// the second, sides to the centimetre, with a small misclosure in both.
TGeoObj *MeasuredPolygon(const std::vector<Station> &stations)
{
    Params().RightAngles = true;
    TGeoObj *o = Drawing().NewObject(true);
    const size_t n = stations.size();
    for (size_t i = 0; i < n; ++i) {
        const Station &prev = stations[(i + n - 1) % n], &at = stations[i], &next = stations[(i + 1) % n];
        const double angle = std::fmod(Direction(prev, at) - Direction(at, next) + 540, 360);
        TGeoPoint *p = o->AddPoint();
        p->Nomer.setUtf8(at.name);
        p->Ugol = std::round(angle * 3600 + (i == 1 ? 12 : 0)) / 3600;
        p->Line = std::round(std::hypot(next.x - at.x, next.y - at.y) * 100 + (i == 2 ? 4 : 0)) / 100;
    }
    o->Point(0)->X = stations[0].x;
    o->Point(0)->Y = stations[0].y;
    o->Alfan = Direction(stations[n - 1], stations[0]);
    o->State = stObject;
    return o;
}

// The open print preview window, once it is shown.
printing::TMainForm *OpenPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<printing::TMainForm *>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

void ClickMenuItem(QMenu *menu, QAction *item)
{
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// What a user does in the preview: page menu, "Каталог", "Принтер" with a
// PDF file, "Печать". The print dialog is the one step replaced: Qt's dialog
// leaves the printer in this state when "print to file (PDF)" and a file
// name are chosen, and the window takes the printer from there.
void PrintToPdf(printing::TMainForm &preview, const QString &pdf)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QWidget *page = preview.Preview()->viewport();
    const QPoint spot = page->rect().center();
    QTest::mouseClick(page, Qt::RightButton, {}, spot);
    ClickMenuItem(preview.PopupMenu1, preview.MNCatalog);
    ASSERT_EQ(preview.Tag(), 1);

    preview.AskPrinter = [pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(page, Qt::RightButton, {}, spot);
    ClickMenuItem(preview.PopupMenu1, preview.MNPrintSetUp);
    ASSERT_TRUE(preview.Prn().HasPrinter());
    QTest::mouseClick(preview.btnPrint, Qt::LeftButton);
}

// "&Печать" shows the preview modally: `drive` runs inside its loop, and the
// preview is closed in any case so that the test goes on.
void DrivePreview(TGeoForm &form, const std::function<void(printing::TMainForm &)> &drive)
{
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        printing::TMainForm *preview = OpenPreview();
        if (!preview)
            return;
        poll.stop();
        drive(*preview);
        driven = true;
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    poll.start();
    form.Action("MNPrint")->trigger();
    ASSERT_TRUE(driven);
    EXPECT_FALSE(OpenPreview());
}

// Every point's row of the catalogue text: its name, then its computed X and
// Y as the catalogue columns write them; the column titles and the perimeter.
void ExpectCatalogue(const QString &text, const TGeoObj &traverse)
{
    EXPECT_TRUE(text.contains(QRegularExpression("N точек\\s+измер.\\s+дир.углы\\s+линии\\s+X\\s+Y"))) << text.toStdString();
    const GField &x = Columns().Field(10), &y = Columns().Field(11);
    for (const auto &pt : traverse.DimGeo) {
        const QString row = QStringLiteral("^\\s*%1\\s.*\\s%2\\s+%3\\s*$")
                                .arg(QRegularExpression::escape(QString::fromStdString(pt->Nomer.utf8())),
                                     QRegularExpression::escape(QString::fromStdString(x.DataToString(pt.get(), 10))),
                                     QRegularExpression::escape(QString::fromStdString(y.DataToString(pt.get(), 11))));
        EXPECT_TRUE(text.contains(QRegularExpression(row, QRegularExpression::MultilineOption)))
            << row.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Периметр=%1").arg(traverse.Perimetr, 0, 'f', 3))) << text.toStdString();
}

} // namespace

class PrintCatalogueTest : public DrawingFormTest {
protected:
    // A closed traverse computed with "Полигон" in a shown main window.
    TGeoObj *ComputedTraverse()
    {
        Open(QString());
        form->show();
        TGeoObj *traverse = MeasuredPolygon({{"Рп12", 6150000.00, 4312000.00},
                                             {"101", 6150210.35, 4312130.80},
                                             {"102", 6150120.10, 4312350.45},
                                             {"103", 6149900.55, 4312290.20},
                                             {"104", 6149880.25, 4312060.70}});
        form->Action("MNPoligon")->trigger();
        EXPECT_EQ(traverse->Kind, okPoligon);
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        return traverse;
    }
};

TEST_F(PrintCatalogueTest, ComputedTraverseIsPrintedToAPdfFileFromThePreview)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF cannot be read back";
    TGeoObj *traverse = ComputedTraverse();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogue.pdf");
    DrivePreview(*form, [&](printing::TMainForm &preview) { PrintToPdf(preview, pdf); });
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ExpectCatalogue(QString::fromUtf8(p.readAllStandardOutput()), *traverse);
}

TEST_F(PrintCatalogueTest, ATextFileChosenInThePrintDialogReceivesTheCatalogue)
{
    TGeoObj *traverse = ComputedTraverse();
    QTemporaryDir dir;
    const QString txt = dir.filePath("catalogue.TXT");
    int pages = -1;
    DrivePreview(*form, [&](printing::TMainForm &preview) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QWidget *page = preview.Preview()->viewport();
        const QPoint spot = page->rect().center();
        // The first activation builds the empty document shown at the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Prn().PageCount() > 0; }, 10000));
        pages = preview.Prn().PageCount();

        // "Принтер": Qt's print dialog, its file name typed over, "Печать".
        bool chosen = false;
        QTimer waitDialog;
        waitDialog.setInterval(20);
        QObject::connect(&waitDialog, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            waitDialog.stop();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            if (!name || !buttons || !name->isEnabled()) {
                dialog->reject();
                return;
            }
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, txt);
            for (QAbstractButton *b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    QTest::mouseClick(b, Qt::LeftButton);
            chosen = !dialog->isVisible();
        });
        waitDialog.start();
        QTest::mouseClick(page, Qt::RightButton, {}, spot);
        ClickMenuItem(preview.PopupMenu1, preview.MNPrintSetUp);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(preview.Prn().PrintToFile());

        QTest::mouseClick(page, Qt::RightButton, {}, spot);
        ClickMenuItem(preview.PopupMenu1, preview.MNCatalog);
        ASSERT_EQ(preview.Tag(), 1);
        // The pages on the screen are left as they were.
        EXPECT_EQ(preview.Prn().PageCount(), pages);
    });
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("%PDF"));
    ExpectCatalogue(plat::FromCp1251(bytes), *traverse);
    // The same text as Windows-1251 bytes, not UTF-8.
    EXPECT_TRUE(bytes.contains("\xCF\xE5\xF0\xE8\xEC\xE5\xF2\xF0=")); // "Периметр="
}
