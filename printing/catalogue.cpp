/*
 * Builds the coordinate catalogue table from a CatalogueSource and writes it through the page
 * printer. MakeCatalogueLayout has to run first: it measures every point name of every object to
 * size the name column and returns the titles and the width format. CatalogueLine turns one row
 * into separator-joined cells in the same column order. WriteCatalogue writes each object's rows,
 * then its summary in a full-width cell, and restores the caller's table format after each
 * summary.
 */
#include "catalogue.h"

#include "page_printer.h"

#include "platform/numbers.h"
#include "platform/qt_text.h"

#include <algorithm>

namespace printing {

namespace {
// A separator inside a value would shift the following columns.
QString CellText(QString text, QChar separator)
{
    text.replace(separator, QChar(0x00A6)); // broken bar
    return text;
}

// The length is counted in Windows-1251 bytes. When the conversion throws plat::GeoError, the
// QString's UTF-16 unit count is used instead, so a name that cannot be converted still widens the
// column.
int Cp1251Length(const QString &text)
{
    try {
        return int(plat::ToCp1251(text).size());
    } catch (const plat::GeoError &) {
        return int(text.size());
    }
}
} // namespace

CatalogueLayout MakeCatalogueLayout(CatalogueSource &source, QChar separator)
{
    CatalogueLayout layout;
    layout.columns = source.Columns();
    int nameWidth = 8;
    for (int o = 0; o < source.ObjectCount(); ++o)
        for (int r = 0; r < source.RowCount(o); ++r)
            nameWidth = std::max(nameWidth, Cp1251Length(source.PointName(o, r)));
    QStringList titles, format;
    for (const CatalogueColumn &c : layout.columns) {
        titles << CellText(c.title.trimmed(), separator);
        // Column 0 takes the measured name width and every other column its own width, at 2.5 mm a
        // character. A longest name of 12 characters gives a 30 mm name column, and a width of 10
        // gives 25 mm.
        const double mm = (c.index == 0 ? nameWidth : c.width) * 2.5;
        format << QStringLiteral("^") + WidthText(mm);
    }
    layout.columnTitles = titles.join(separator);
    layout.catalogueFormat = format.join(separator);
    return layout;
}

QString CatalogueLine(CatalogueSource &source, const CatalogueLayout &layout, int object, int row, QChar separator)
{
    QString line;
    bool first = true;
    for (const CatalogueColumn &c : layout.columns) {
        // The separator goes before every cell except the first, so n columns give n-1 separators
        // and line up with the format built by MakeCatalogueLayout.
        if (!first)
            line += separator;
        first = false;
        if (c.offset > 0)
            line += u'\n';
        line += CellText(source.Cell(object, row, c).trimmed(), separator);
    }
    return line;
}

void WriteCatalogueTitleRow(TPagePrinter &prn)
{
    PageFont f = prn.Font();
    f.bold = true;
    prn.SetFont(f);
    prn.SetLineSpacing(lsDoubleSpace);
    prn.WriteTableLine(prn.Title());
    f.bold = false;
    prn.SetFont(f);
    prn.SetLineSpacing(lsSingleSpace);
}

void WriteCatalogue(TPagePrinter &prn, CatalogueSource &source, const CatalogueLayout &layout, bool grid)
{
    const QChar sep = prn.TokenSeparator();
    for (int o = 0; o < source.ObjectCount(); ++o) {
        prn.SetTableGrid(grid);
        for (int r = 0; r < source.RowCount(o); ++r)
            prn.WriteTableLine(CatalogueLine(source, layout, o, r, sep));
        prn.SetTableGrid(false);
        // The summary is written as one left-aligned cell as wide as the text area, rounded to
        // whole units. The saved format is put back so that the next object's rows use the
        // catalogue columns again.
        const QString saved = prn.TableFormat();
        prn.SetTableFormat(QStringLiteral("<") + QString::number(plat::RoundInt32(prn.TextWidthUnits())));
        prn.WriteTableLine(CellText(source.Summary(o), sep));
        prn.SetTableFormat(saved);
        prn.NewLine();
    }
}

} // namespace printing
