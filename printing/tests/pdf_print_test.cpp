// A catalogue printed to a real PDF file and read back with pdftotext.
#include "fake_catalogue.h"
#include "printing/page_printer.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;
using printing::testing::FakeCatalogue;

// Needs the pdftotext tool on the path and skips rather than fails without it. It lays out a
// catalogue of two traverses into a real PDF, then checks the extracted text page by page against
// what the printer reports.
TEST(PdfPrint, CatalogueReadsBackPageByPage)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF cannot be read back";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogue.pdf");

    // The PDF is written inside the temporary directory, which is deleted together with the file
    // when dir goes out of scope at the end of the test.
    TPagePrinter prn(QtPrinterDevice::Pdf(pdf));
    prn.ProcessEvents = nullptr;
    prn.SetMeasureUnit(muMillimeters);
    // Each of the four margins is one inch, 25.4 mm, in the millimetre unit set just above.
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn.SetMargin(side, 25.4);
    FakeCatalogue src;
    // Two objects of sixty and five points. The second one's perimeter is expected on the last
    // page, so it must be printed after the first.
    src.objects = {FakeCatalogue::Traverse(60), FakeCatalogue::Traverse(5, 501)};
    const CatalogueLayout layout = MakeCatalogueLayout(src);
    PageFont font;
    font.size = 11;
    prn.SetFont(font);
    prn.SetTitle(layout.columnTitles);
    prn.SetTableFormat(layout.catalogueFormat);
    // {$PAGE} becomes the page number. The loop below expects "Каталог координат 1" on the first
    // page, "Каталог координат 2" on the second, and so on.
    prn.SetHeader("Каталог координат {$PAGE}");
    prn.SetHeaderFormat("^159");
    // The column title row is written again at the top of every new page. The regex check below
    // relies on finding it on each page.
    prn.OnNewPage = [&prn] { WriteCatalogueTitleRow(prn); };
    prn.BeginDoc();
    WriteCatalogue(prn, src, layout, true);
    prn.EndDoc();
    // At least three pages make sure the page breaks, the per-page header and the title row are
    // all exercised.
    ASSERT_GE(prn.PageCount(), 3);
    ASSERT_TRUE(prn.Print());

    QProcess p;
    // -layout keeps each table row on one text line in column order, and "-" sends the text to
    // standard output.
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after the
    // last one, so the count can equal PageCount.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), prn.PageCount()) << text.toStdString();
    for (int i = 0; i < pages.size(); ++i) {
        const QString &page = pages[i];
        EXPECT_TRUE(page.contains(QStringLiteral("Каталог координат %1").arg(i + 1))) << i;
        // The bold title "измер. углы" is wider than its 25 mm column and wraps.
        EXPECT_TRUE(page.contains(QRegularExpression("N точек\\s+измер.\\s+дир.углы\\s+линии\\s+X\\s+Y"))) << i;
    }
    // A point and its between-points values on the line below it.
    const QStringList lines = pages[0].split(u'\n');
    // Stays -1 when no line matches. When several lines match, the last one wins.
    int row = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QRegularExpression("^\\s*2\\s+91°01'07\"\\s+6123467.289\\s+4312338.428\\s*$")))
            row = i;
    ASSERT_GE(row, 0) << pages[0].toStdString();
    EXPECT_TRUE(lines[row + 1].contains(QRegularExpression("13°17'\\s+101.25"))) << lines[row + 1].toStdString();
    // The first object's perimeter may fall on any page, so the whole text is searched. The second
    // object ends the document, so its perimeter must be on the last page.
    EXPECT_TRUE(text.contains(QStringLiteral("Периметр=6000.000")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Периметр=500.000")));
}

TEST(PdfPrint, PointCirclesOfAHundredMetreSideLieAHundredMillimetresApart)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the PDF cannot be rendered";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("plan.pdf");
    TPagePrinter prn(QtPrinterDevice::Pdf(pdf));
    prn.ProcessEvents = nullptr;
    prn.SetMeasureUnit(muMillimeters);
    // Opening and closing an empty document gives the printer the page 1 on which the graphic item
    // below is placed.
    prn.BeginDoc();
    prn.EndDoc();
    prn.ScaleDenominator = 1000;
    prn.MetersPerMm = 1;
    // A side of 100 m running east, circles of 4 mm.
    auto item = std::make_unique<TPrintItem>();
    item->ItemKind = ikGraphic;
    item->Page = 1;
    item->Points = {GroundPoint{0, 0}, GroundPoint{0, 100}};
    item->Extent = *PointsExtent(item->Points);
    item->PointSize = 4;
    item->Font.size = 1;
    TPrintItem &g = prn.AddItem(std::move(item));
    g.X = g.Y = 600;
    prn.RedrawPage();
    // RedrawPage draws one circle for each of the two ground points.
    ASSERT_EQ(prn.Page(1)->Circles().size(), 2u);
    ASSERT_TRUE(prn.Print());

    QProcess p;
    // Renders only page 1, in grey at 300 dpi. pdftoppm names its output from the "page" prefix
    // plus a page suffix, hence the page*.pgm pattern below.
    p.start(pdftoppm, {"-r", "300", "-gray", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList rendered = QDir(dir.path()).entryList({"page*.pgm"});
    ASSERT_EQ(rendered.size(), 1);
    const QImage image(dir.filePath(rendered[0]));
    ASSERT_FALSE(image.isNull());

    // The side is the darkest row; the circles stand above and below it.
    // Lines of one dot come out grey where they fall between two pixels.
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 230; };
    // Pixels darker than 230 of 255 count as ink, so the grey of anti-aliased one-dot lines is
    // included. The row with the most ink is taken as the side; on a tie the first such row is
    // kept.
    int lineRow = 0, most = 0;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += dark(x, y);
        if (n > most)
            most = n, lineRow = y;
    }
    QRect circles[2];
    const int middle = image.width() / 2;
    // Ink more than three rows from the side belongs to a circle. Pixels left of the image's
    // middle grow the first circle's box and the rest grow the second.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(y - lineRow) > 3 && dark(x, y)) {
                QRect &r = circles[x < middle ? 0 : 1];
                // A null rect starts the box at the first pixel found, and united() grows it pixel
                // by pixel.
                r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
            }
    ASSERT_FALSE(circles[0].isNull()) << "side at row " << lineRow << ", " << most << " dots of " << image.width();
    ASSERT_FALSE(circles[1].isNull()) << "side at row " << lineRow << ", " << most << " dots of " << image.width();
    const QPointF a = QRectF(circles[0]).center(), b = QRectF(circles[1]).center();
    // At 1:1000, 100 m of ground is 100 mm of paper. At 300 dpi that is 100 / 25.4 * 300 ≈ 1181.1
    // pixels between the centres, to within one pixel.
    EXPECT_NEAR(b.x() - a.x(), 100 / 25.4 * 300, 1.0);
    EXPECT_NEAR(b.y(), a.y(), 1.0);
    // 4 mm is 4 / 25.4 * 300 ≈ 47.2 pixels; three pixels of slack allow for the pen width.
    EXPECT_NEAR(circles[0].width(), 4 / 25.4 * 300, 3.0); // 4 mm across, with the pen
}

// QApplication is created before any test, because the printer and the fonts need it. It also
// takes its own options out of argv before gtest parses the rest.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
