// A catalogue printed to a real PDF file and read back with pdftotext.
#include "fake_catalogue.h"
#include "printing/page_printer.h"

#include "platform/fonts.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;
using printing::testing::FakeCatalogue;

TEST(PdfPrint, CatalogueReadsBackPageByPage)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF cannot be read back";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogue.pdf");

    TPagePrinter prn(QtPrinterDevice::Pdf(pdf));
    prn.ProcessEvents = nullptr;
    prn.SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn.SetMargin(side, 25.4);
    FakeCatalogue src;
    src.objects = {FakeCatalogue::Traverse(60), FakeCatalogue::Traverse(5, 501)};
    const CatalogueLayout layout = MakeCatalogueLayout(src);
    PageFont font;
    font.size = 11;
    prn.SetFont(font);
    prn.SetTitle(layout.columnTitles);
    prn.SetTableFormat(layout.catalogueFormat);
    prn.SetHeader("Каталог координат {$PAGE}");
    prn.SetHeaderFormat("^159");
    prn.OnNewPage = [&prn] { WriteCatalogueTitleRow(prn); };
    prn.BeginDoc();
    WriteCatalogue(prn, src, layout, true);
    prn.EndDoc();
    ASSERT_GE(prn.PageCount(), 3);
    ASSERT_TRUE(prn.Print());

    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    if (qEnvironmentVariableIsSet("PDF_KEEP")) QFile::copy(pdf, "/tmp/print_cat.pdf");
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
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
    int row = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QRegularExpression("^\\s*2\\s+91°01'07\"\\s+6123467.289\\s+4312338.428\\s*$")))
            row = i;
    ASSERT_GE(row, 0) << pages[0].toStdString();
    EXPECT_TRUE(lines[row + 1].contains(QRegularExpression("13°17'\\s+101.25"))) << lines[row + 1].toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Периметр=6000.000")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Периметр=500.000")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
