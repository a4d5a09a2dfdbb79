#pragma once
// The coordinate catalogue of the selected survey objects, written through
// the page printer. The survey side is reached through CatalogueSource, which
// the main window implements over its object list, its chosen catalogue
// columns and its closure report.
#include <QString>
#include <optional>
#include <vector>

namespace printing {

class TPagePrinter;

// A point on the ground: X northing, Y easting, metres.
struct GroundPoint {
    double X = 0;
    double Y = 0;
};

// One chosen catalogue column.
struct CatalogueColumn {
    QString title;   // the column's name as listed
    int index = 0;   // which point value it shows (0 = point name)
    int width = 0;   // significant characters of its numbers
    int offset = 0;  // above 0: a value between two points (directions, sides)
};

class CatalogueSource {
public:
    virtual ~CatalogueSource() = default;
    // The chosen columns in display order (the defaults when none is chosen).
    virtual std::vector<CatalogueColumn> Columns() = 0;
    // The selected objects, in list order.
    virtual int ObjectCount() = 0;
    // Rows of an object's point list, empty rows included.
    virtual int RowCount(int object) = 0;
    // Point name of a row; empty for an empty row.
    virtual QString PointName(int object, int row) = 0;
    // Text of one column for one row (the column's own formatting); empty for an empty row.
    virtual QString Cell(int object, int row, const CatalogueColumn &column) = 0;
    // The object's closure summary.
    virtual QString Summary(int object) = 0;
    // Ground position of a row; none for an empty row.
    virtual std::optional<GroundPoint> Point(int object, int row) = 0;
    // The last point joins the first.
    virtual bool Closed(int object) = 0;
    // The object's kind (4: a set of points drawn without lines).
    virtual int Kind(int object) = 0;
};

// Titles and table format of the chosen columns.
struct CatalogueLayout {
    QString columnTitles;    // trimmed names joined by "|"
    QString catalogueFormat; // "^" + width in mm per column, joined by "|"
    std::vector<CatalogueColumn> columns;
};

// Width of the name column follows the longest point name (at least 8
// characters, counted in Windows-1251 bytes); every column is 2.5 mm a character.
CatalogueLayout MakeCatalogueLayout(CatalogueSource &source, QChar separator = u'|');

// One catalogue line of a row: the trimmed column texts, a between-points
// value preceded by a line feed so that it drops under its point.
QString CatalogueLine(CatalogueSource &source, const CatalogueLayout &layout, int object, int row, QChar separator);

// Writes the table lines of every selected object, each followed by its summary
// and one empty line, into an open document of the page printer.
void WriteCatalogue(TPagePrinter &prn, CatalogueSource &source, const CatalogueLayout &layout, bool grid);

// The title row at the top of every catalogue page: the column titles in bold
// with double line spacing; the font and spacing are single and plain after it.
void WriteCatalogueTitleRow(TPagePrinter &prn);

} // namespace printing
