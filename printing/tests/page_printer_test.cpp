// The page model: units, margins, pages, table lines, text file, printing.
#include "fake_catalogue.h"
#include "printing/page_printer.h"

#include "platform/cp1251.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;
using printing::testing::FakeCatalogue;

namespace {

// The default device is a fallback with no printer behind it; the tests that need other geometry
// pass a RecordingDevice instead.
std::unique_ptr<TPagePrinter> MakePrinter(std::unique_ptr<PrinterDevice> device = std::make_unique<FallbackDevice>(false))
{
    auto prn = std::make_unique<TPagePrinter>(std::move(device), std::make_unique<FixedTextMeasurer>());
    prn->SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn->SetMargin(side, 25.4);
    // The default column width is what a column spec without a number gets, as ParseColumn("")
    // shows.
    prn->SetDefaultColWidth(25.4);
    return prn;
}

// Texts of a page, in drawing order.
std::vector<QString> Texts(const PageImage *page)
{
    std::vector<QString> out;
    for (const PageText &t : page->Texts())
        out.push_back(t.text);
    return out;
}

// Returns the first text equal to text, or null when the page has none.
const PageText *Find(const PageImage *page, const QString &text)
{
    for (const PageText &t : page->Texts())
        if (t.text == text)
            return &t;
    return nullptr;
}

std::string Join(const std::vector<std::string> &events)
{
    std::string s;
    for (const auto &e : events)
        s += (s.empty() ? "" : ",") + e;
    return s;
}

} // namespace

TEST(PageGeometry, FallbackDeviceInMillimetresAndInches)
{
    auto prn = MakePrinter();
    EXPECT_FALSE(prn->HasPrinter());
    struct Row {
        const char *what;
        double got, want;
    } rows[] = {
        {"MinMarginTop", prn->MinMarginTop(), 6},
        {"MinMarginLeft", prn->MinMarginLeft(), 6},
        {"PageWidthUnits", prn->PageWidthUnits(), 210},
        {"PageHeightUnits", prn->PageHeightUnits(), 297},
        {"PrintableWidth", prn->PrintableWidth(), 198},
        {"PrintableHeight", prn->PrintableHeight(), 285},
        {"TextWidthUnits", prn->TextWidthUnits(), 159.2},
        {"UnitsToDevX(25.4)", double(prn->UnitsToDevX(25.4)), 300},
        {"UnitsToDevY(285)", double(prn->UnitsToDevY(285)), 3366},
        {"DevToUnitsX(300)", prn->DevToUnitsX(300), 25.4},
        {"left margin dots", double(prn->LeftDots()), 229},
        {"top margin dots", double(prn->TopDots()), 229},
        {"TextAreaWidth", double(prn->TextAreaWidth()), 2339 - 458},
        {"TextAreaHeight", double(prn->TextAreaHeight()), 3366 - 458},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(r.got, r.want, 1e-9) << r.what;

    // In inches the fallback reports an 8.5 by 11 page with quarter-inch minimum margins rather
    // than converting the millimetre page. The 25.4 mm margin becomes 1 inch.
    prn->SetMeasureUnit(muInches);
    EXPECT_DOUBLE_EQ(prn->MinMarginTop(), 0.25);
    EXPECT_DOUBLE_EQ(prn->PageWidthUnits(), 8.5);
    EXPECT_DOUBLE_EQ(prn->PageHeightUnits(), 11);
    EXPECT_DOUBLE_EQ(prn->PrintableWidth(), 8);
    EXPECT_DOUBLE_EQ(prn->PrintableHeight(), 10.5);
    EXPECT_EQ(prn->UnitsToDevX(1), 300);
    EXPECT_NEAR(prn->MarginLeft(), 1.0, 1e-12);
}

TEST(PageGeometry, MeasureUnitConvertsMarginsAndFormats)
{
    // This printer starts in inches: the margin of 1 set below becomes 25.4 once millimetres are
    // chosen.
    TPagePrinter prn(std::make_unique<FallbackDevice>(false), std::make_unique<FixedTextMeasurer>());
    prn.SetMargin(pbLeft, 1);
    prn.SetTableFormat("<6.27");
    prn.SetHeaderFormat("^2|>1.5");
    prn.SetDefaultColWidth(1);
    prn.SetMeasureUnit(muMillimeters);
    EXPECT_DOUBLE_EQ(prn.MarginLeft(), 25.4);
    // Every width in a format is multiplied by 25.4: 6.27 becomes 159.258, 2 becomes 50.8 and 1.5
    // becomes 38.1. Alignment marks and separators are kept.
    EXPECT_EQ(prn.TableFormat(), "<159.258");
    EXPECT_EQ(prn.HeaderFormat(), "^50.8|>38.1");
    EXPECT_DOUBLE_EQ(prn.DefaultColWidth(), 25.4);
    // Back to inches: the margins are converted together before any is clamped.
    prn.SetMargin(pbTop, 250);
    prn.SetMeasureUnit(muInches);
    EXPECT_NEAR(prn.MarginLeft(), 1, 1e-12);
    EXPECT_NEAR(prn.MarginTop(), 250 / 25.4, 1e-12);
    // The round trip back to inches restores the exact format text.
    EXPECT_EQ(prn.TableFormat(), "<6.27");
}

TEST(PageGeometry, MarginsAreClampedToThePaper)
{
    auto prn = MakePrinter();
    prn->SetMargin(pbLeft, 1);
    // A margin below the minimum becomes the 6 mm minimum. One too wide is cut so that it and the
    // opposite margin still fit: 210 - 25.4 = 184.6.
    EXPECT_DOUBLE_EQ(prn->MarginLeft(), 6);
    prn->SetMargin(pbLeft, 500);
    EXPECT_DOUBLE_EQ(prn->MarginLeft(), 210 - 25.4); // leaves room for the right margin
    prn->SetMargin(pbLeft, 25.4);
    prn->SetMargin(pbTop, 290);
    EXPECT_DOUBLE_EQ(prn->MarginTop(), 297 - 25.4); // top and bottom never exceed the page
    EXPECT_GE(prn->TextAreaHeight(), 0);
    prn->SetMargin(pbTop, std::numeric_limits<double>::quiet_NaN());
    // A NaN margin falls back to the minimum, as a negative one does below.
    EXPECT_DOUBLE_EQ(prn->MarginTop(), 6);

    // Each side against its own paper length and its own opposite margin.
    const struct {
        TPageBorder side, opposite;
        double page;
    } sides[] = {{pbTop, pbBottom, 297}, {pbBottom, pbTop, 297}, {pbLeft, pbRight, 210}, {pbRight, pbLeft, 210}};
    // Each border is tried on a fresh printer, so the earlier clamps do not affect the opposite
    // margin.
    for (const auto &s : sides) {
        auto fresh = MakePrinter();
        fresh->SetMargin(s.opposite, 40);
        fresh->SetMargin(s.side, 1000);
        EXPECT_DOUBLE_EQ(fresh->Margin(s.side), s.page - 40) << s.side;
        EXPECT_DOUBLE_EQ(fresh->Margin(s.opposite), 40) << s.side;
        fresh->SetMargin(s.side, -3);
        EXPECT_DOUBLE_EQ(fresh->Margin(s.side), 6) << s.side;
    }
}

TEST(PageGeometry, PropertiesRefuseChangesWhileADocumentIsOpen)
{
    auto prn = MakePrinter();
    prn->BeginDoc();
    struct Case {
        std::function<void()> change;
        const char *message;
    } cases[] = {
        {[&] { prn->SetMargin(pbTop, 30); }, "Unable to change top margin while printing"},
        {[&] { prn->SetMargin(pbBottom, 30); }, "Unable to change bottom margin while printing"},
        {[&] { prn->SetMargin(pbLeft, 30); }, "Unable to change left margin while printing"},
        {[&] { prn->SetMargin(pbRight, 30); }, "Unable to change right margin while printing"},
        {[&] { prn->SetOrientation(PaperOrientation::Landscape); }, "Unable to change orientation while printing"},
        {[&] { prn->SetPrintToFile(true); }, "Can't change PrintToFile while printing"},
        {[&] { prn->SetFileName("x.txt"); }, "Can't change FileName while printing"},
    };
    // Every setter must throw EPagePrinter with its own message while a document is open; a setter
    // that returns normally fails the case.
    for (const Case &c : cases) {
        try {
            c.change();
            ADD_FAILURE() << c.message;
        } catch (const EPagePrinter &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Setting a value to itself is no change.
    EXPECT_NO_THROW(prn->SetPrintToFile(false));
    EXPECT_NO_THROW(prn->SetFileName(""));
    prn->EndDoc();
    prn->SetFileName("  out.txt  ");
    // The file name is stored with its surrounding blanks trimmed.
    EXPECT_EQ(prn->FileName(), "out.txt");
}

TEST(PageGeometry, SixHundredDpiPrinterInsetsLeftCellsTwelveDots)
{
    // The printer has a 600 dpi sheet with a left offset of 100 dots, so the minimum left margin
    // is 100/600 inch, about 4.23 mm. The 25.4 mm margin then leaves 21.17 mm, exactly 500 dots.
    auto prn = MakePrinter(std::make_unique<RecordingDevice>(600, QSize(4960, 7016), QPoint(100, 120)));
    EXPECT_NEAR(prn->MinMarginLeft(), 100 / 600.0 * 25.4, 1e-12);
    EXPECT_EQ(prn->LeftDots(), prn->UnitsToDevX(25.4 - 100 / 600.0 * 25.4));
    EXPECT_EQ(prn->LeftDots(), 500);
    prn->SetTableFormat("<30|>30");
    prn->BeginDoc();
    prn->WriteTableLine("L|R");
    prn->EndDoc();
    const PageImage *page = prn->Page(1);
    const int w = prn->UnitsToDevX(30);
    const int adv = FixedTextMeasurer().Advance(prn->DeviceFont(prn->Font()));
    // A left-aligned cell starts 12 dots inside its column. The right-aligned one-character cell
    // ends 12 dots before its column's right edge, at 500 + 2w - adv - 12.
    EXPECT_EQ(Find(page, "L")->baseline.x(), 500 + 12);
    EXPECT_EQ(Find(page, "R")->baseline.x(), 500 + w + w - adv - 12);
}

TEST(PageModel, LineHeightFollowsSpacingAndFont)
{
    auto prn = MakePrinter();
    // 10 pt is 10/72 inch, 41.7 dots at 300 dpi, rounded to 42. The spacings scale this to 21, 63
    // and 84.
    EXPECT_EQ(prn->LineHeight(), 42); // 10 pt at 300 dpi
    const std::pair<TLineSpacing, int> rows[] = {
        {lsHalfSpace, 21}, {lsSingleSpace, 42}, {lsSingleAndAHalf, 63}, {lsDoubleSpace, 84}};
    for (auto [ls, h] : rows) {
        prn->SetLineSpacing(ls);
        EXPECT_EQ(prn->LineHeight(), h);
    }
    prn->SetLineSpacing(lsSingleSpace);
    PageFont f = prn->Font();
    f.size = 11;
    prn->SetFont(f);
    // 11 pt is 45.8 dots, giving 46. While AutoHeaderFont is on, SetFont also copies the font to
    // the header.
    EXPECT_EQ(prn->LineHeight(), 46);
    EXPECT_EQ(prn->HeaderFont().size, 11); // copied while AutoHeaderFont is on
    prn->SetAutoHeaderFont(false);
    f.size = 12;
    prn->SetFont(f);
    EXPECT_EQ(prn->HeaderFont().size, 11);
}

TEST(PageModel, PageCapacityAndBreaks)
{
    auto prn = MakePrinter();
    int newPages = 0;
    // OnNewPage runs once for each page, the first one included, so three pages give three calls.
    prn->OnNewPage = [&] { ++newPages; };
    prn->BeginDoc();
    for (int i = 0; i < 200; ++i)
        prn->WriteTableLine(QString::number(i));
    prn->EndDoc();
    // 2908 dots of text area, 42 a line: a line fits while Y + 42 < 2908, so 69 a page.
    EXPECT_EQ(prn->PageCount(), 3);
    EXPECT_EQ(newPages, 3);
    EXPECT_EQ(prn->PageNumber(), 1);
    EXPECT_EQ(prn->Page(1)->Texts().size(), 69u);
    EXPECT_EQ(prn->Page(2)->Texts().front().text, "69");
    EXPECT_EQ(prn->Page(1)->Texts().back().baseline.y(), 229 + 68 * 42 + 33);
    EXPECT_EQ(prn->Page(3)->Texts().size(), 200u - 138u);
}

TEST(PageModel, PageNumberMustBeAnExistingPage)
{
    auto prn = MakePrinter();
    // With no pages, an out-of-range number is ignored rather than refused, and the page number
    // stays 0.
    prn->SetPageNumber(5); // no pages: nothing shown
    EXPECT_EQ(prn->PageNumber(), 0);
    prn->BeginDoc();
    prn->NewPage();
    prn->EndDoc();
    prn->SetPageNumber(2);
    EXPECT_EQ(prn->PageNumber(), 2);
    // Once pages exist, any number outside 1..PageCount throws, and the message names the valid
    // range.
    for (int bad : {0, 3, -1}) {
        try {
            prn->SetPageNumber(bad);
            ADD_FAILURE();
        } catch (const EPagePrinter &e) {
            EXPECT_STREQ(e.what(), "PageNumber must be between 1 and 2");
        }
    }
}

TEST(PageModel, HeaderAndFooterOnEveryPage)
{
    auto prn = MakePrinter();
    prn->SetHeaderFormat("^159.2");
    prn->SetFooterFormat("<159.2");
    prn->SetHeader("Page {$PAGE}");
    prn->SetFooter("footer {$LINE}");
    prn->BeginDoc();
    for (int i = 0; i < 100; ++i)
        prn->WriteTableLine("x");
    prn->EndDoc();
    ASSERT_EQ(prn->PageCount(), 2);
    for (int p = 1; p <= 2; ++p) {
        const PageImage *page = prn->Page(p);
        const PageText *h = Find(page, QStringLiteral("Page %1").arg(p));
        ASSERT_TRUE(h) << p;
        // Centred between the paper edge and the top margin: ((300 - 42) div 2) from the edge.
        EXPECT_EQ(h->baseline.y(), (300 - 42) / 2 - 71 + 33);
        const PageText *f = Find(page, "footer 0");
        ASSERT_TRUE(f) << p;
        // The footer is centred the same way in the bottom margin, which begins at the text area's
        // bottom edge, 229 + 2908.
        EXPECT_EQ(f->baseline.y(), 229 + 2908 + (300 - 42) / 2 + 33);
    }
    // The footer of a page whose body is empty is written too.
    prn->BeginDoc();
    prn->EndDoc();
    EXPECT_TRUE(Find(prn->Page(1), "footer 0"));
}

TEST(PageModel, PageBordersFrameTheTextArea)
{
    auto prn = MakePrinter();
    prn->SetPageBorders(pbTop | pbBottom | pbLeft | pbRight);
    // 1.5875 mm is 1/16 inch, about 19 dots, by which the border lies outside the text area.
    prn->SetPageBorderOffset(1.5875);
    prn->BeginDoc();
    prn->EndDoc();
    const auto &lines = prn->Page(1)->Lines();
    ASSERT_EQ(lines.size(), 4u);
    const int b = prn->UnitsToDevX(1.5875);
    EXPECT_EQ(lines[0].from, QPoint(229 - b, 229 - b));
    EXPECT_EQ(lines[0].to, QPoint(229 + 1881 + b, 229 - b));
    EXPECT_EQ(lines[3].from, QPoint(229 + 1881 + b, 229 - b));
    EXPECT_EQ(lines[0].width, 2);
}

TEST(TableLines, WrappingContinuationAndCutting)
{
    auto prn = MakePrinter();
    // 10 mm = 118 dots: four characters of 25 dots.
    prn->SetTableFormat("<10|<10|<1");
    prn->BeginDoc();
    // The row's height is set by its tallest cell. "abc " fits in four characters, "defgh" is
    // longer than a column and is cut after four, and the 1 mm column (about 12 dots) takes one
    // 25-dot character per line.
    prn->WriteTableLine("A\nB|abc defgh|XY");
    prn->EndDoc();
    const PageImage *page = prn->Page(1);
    struct Want {
        const char *text;
        int column, line;
    } wants[] = {
        {"A", 0, 0}, {"B", 0, 1},                  // line feed: B drops to the next line, same column
        {"abc ", 1, 0}, {"defg", 1, 1}, {"h", 1, 2}, // wrapped at the blank, the long word cut
        {"X", 2, 0}, {"Y", 2, 1},                  // a column narrower than one character: one a line
    };
    const int w10 = prn->UnitsToDevX(10), top = 229;
    for (const Want &w : wants) {
        const PageText *t = Find(page, w.text);
        ASSERT_TRUE(t) << w.text;
        EXPECT_EQ(t->baseline.y(), top + w.line * 42 + 33) << w.text;
        const int colX = 229 + w.column * w10;
        EXPECT_GE(t->baseline.x(), colX) << w.text;
        EXPECT_LT(t->baseline.x(), colX + w10) << w.text;
    }
    // Every piece is drawn as its own text, so seven pieces give exactly seven texts.
    EXPECT_EQ(Texts(page).size(), std::size(wants));
}

TEST(TableLines, WrappedCellContinuesAfterTheNextPageStart)
{
    auto prn = MakePrinter();
    prn->SetTableFormat("<20|<20");
    prn->OnNewPage = [&] { prn->WriteTableLine("title|row"); };
    prn->BeginDoc();
    for (int i = 0; i < 67; ++i)
        prn->WriteTableLine("{$LINE}");
    // Line 69 is the last of page 1; the cell's second half goes to page 2.
    prn->WriteTableLine("aaaaaaaa bbbbbbbb|x");
    prn->EndDoc();
    ASSERT_EQ(prn->PageCount(), 2);
    // {$LINE}: lines already advanced on the page, the title row being the first.
    EXPECT_EQ(Texts(prn->Page(1))[2], "1");
    EXPECT_EQ(Texts(prn->Page(1))[68], "67");
    EXPECT_EQ(Texts(prn->Page(1)).back(), "x");
    EXPECT_EQ(Texts(prn->Page(2)), (std::vector<QString>{"title", "row", "bbbbbbbb"}));
    // On page 2 the continuation sits one line down, below the title row that OnNewPage wrote.
    EXPECT_EQ(prn->Page(2)->Texts()[2].baseline.y(), 229 + 42 + 33);
}

TEST(TableLines, GridFramesTheWholeCellAndSkipsNegativeColumns)
{
    auto prn = MakePrinter();
    prn->SetTableGrid(true);
    prn->SetTableFormat("<-30|<20");
    prn->BeginDoc();
    // Only the lines added by this table row are checked; anything already on the page is skipped.
    const int before = int(prn->CurrentImage()->Lines().size());
    prn->WriteTableLine("left|one two three");
    prn->EndDoc();
    const auto &lines = prn->Page(1)->Lines();
    // The negative-width column still takes 30 mm, so the first grid line starts after it at x0.
    const int x0 = 229 + prn->UnitsToDevX(30), x1 = x0 + prn->UnitsToDevX(20);
    int tops = 0, bottoms = 0, sides = 0;
    for (size_t i = before; i < lines.size(); ++i) {
        const PageLine &l = lines[i];
        EXPECT_GE(l.from.x(), x0) << "the negative column has no grid";
        if (l.from.y() == l.to.y()) {
            (l.from.y() < 229 + 10 ? tops : bottoms)++;
            EXPECT_EQ(l.to.x(), x1);
        } else {
            ++sides;
        }
    }
    // "one two three" takes two lines in 20 mm: one top, one bottom, edges on
    // both lines (the bottom pass draws the last line's edges once more).
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(bottoms, 1);
    EXPECT_EQ(sides, 6);
}

TEST(TableLines, EmptyFormatAndMissingCells)
{
    auto prn = MakePrinter();
    prn->BeginDoc();
    // With no table format, only the first cell of a row is written.
    prn->WriteTableLine("first|second");
    prn->SetTableFormat("^20|^20|^20");
    // Cells missing from the row print nothing, and their columns stay empty.
    prn->WriteTableLine("only");
    prn->EndDoc();
    EXPECT_EQ(Texts(prn->Page(1)), (std::vector<QString>{"first", "only"}));
    // A spec without a valid number gets the default width of 25.4, and a number without an
    // alignment mark is left-aligned.
    EXPECT_EQ(prn->ParseColumn("").width, 25.4);
    EXPECT_EQ(prn->ParseColumn(">").width, 25.4);
    EXPECT_EQ(prn->ParseColumn("^abc").width, 25.4);
    EXPECT_EQ(prn->ParseColumn("12.5").width, 12.5);
    EXPECT_EQ(prn->ParseColumn("12.5").align, Alignment::Left);
    // Normalising trims blanks, adds "<" where no alignment is given, drops trailing zeros (7.50
    // becomes 7.5) and fills a missing width with the default.
    EXPECT_EQ(prn->NormaliseFormat("20| >7.50 |^", false), "<20|>7.5|^25.4");
}

TEST(TableLines, FitLengthAndFitText)
{
    auto prn = MakePrinter();
    // 25 dots a character.
    const struct {
        const char *text;
        int w, want;
    } fits[] = {{"abcdefghij", 1000, 10}, {"abcdefghij", 125, 5}, {"abcdefghij", 149, 5},
                {"abcdefghij", 150, 6},   {"abcdefghij", 3, 1},    {"", 0, 0}};
    for (const auto &f : fits)
        EXPECT_EQ(prn->FitLength(f.text, f.w), f.want) << f.text << " " << f.w;
    QString cell, rest = "ab cd ef";
    // Four characters fit in 100 dots, but "c" is part of a word that goes on, so the cell is cut
    // back to the last blank and keeps it.
    prn->FitText(cell, rest, 100); // "ab c" fits, but the word goes on
    EXPECT_EQ(cell, "ab ");
    EXPECT_EQ(rest, "cd ef");
    rest = "ab cd ef";
    prn->FitText(cell, rest, 125); // "ab cd" fits and a blank follows
    EXPECT_EQ(cell, "ab cd");
    EXPECT_EQ(rest, " ef");
    rest = "abcd efgh";
    prn->FitText(cell, rest, 100);
    EXPECT_EQ(cell, "abcd");
    EXPECT_EQ(rest, " efgh"); // a rest that begins with a blank keeps it
    EXPECT_EQ(CutAtLastBlank("no-blank"), "no-blank");
    EXPECT_EQ(SplitBySeparator("", '|').size(), 1);
}

TEST(TableLines, MacrosAndFriendlyHeader)
{
    auto prn = MakePrinter();
    prn->SetTitle("Каталог");
    // Macros are matched case-sensitively, so "{$page}" is left as written. Outside a document the
    // page and line are both 0.
    EXPECT_EQ(prn->ExpandMacros("{$TITLE} {$PAGE}/{$LINE} {$page}"), "Каталог 0/0 {$page}");
    prn->SetFileName("C:\\work\\cat.txt");
    prn->SetFriendlyHeader("&lLeft&cPage &p&rFile &f");
    // &l, &c and &r split the header into left, centre and right cells, &p becomes {$PAGE} and &f
    // the file name without its folder. The 159.2 text width is shared into three columns of
    // 53.07.
    EXPECT_EQ(prn->Header(), "Left|Page {$PAGE}|File cat.txt");
    EXPECT_EQ(prn->HeaderFormat(), "<53.07|^53.07|>53.07");
    prn->SetFriendlyFooter("A && B &x end&");
    EXPECT_EQ(prn->Footer(), "A & B   end&"); // an unknown code is a blank, a final "&" itself
    EXPECT_EQ(prn->FooterFormat(), "<159.2");
    EXPECT_EQ(prn->Title(), "Каталог"); // held by the page printer, with or without a printer
}

TEST(TableLines, PageStartThatDoesNotFitEndsAndFailuresResetTheDocument)
{
    auto prn = MakePrinter();
    // A page start of more lines than a page holds: no endless page breaks.
    prn->OnNewPage = [&] {
        for (int i = 0; i < 100; ++i)
            prn->WriteTableLine("title");
    };
    prn->BeginDoc();
    prn->WriteTableLine("body");
    prn->WriteTableLine("body");
    prn->EndDoc();
    EXPECT_EQ(prn->PageCount(), 3);

    // A failure in the middle of a document ends it.
    int pages = 0;
    // The throw comes from the page start of page 2, which NewPage triggers.
    prn->OnNewPage = [&] {
        if (++pages == 2)
            throw plat::GeoError("boom");
    };
    prn->BeginDoc();
    EXPECT_THROW(prn->NewPage(), plat::GeoError);
    // After the failure the document is closed, so margins may be changed again.
    EXPECT_FALSE(prn->Printing());
    EXPECT_EQ(prn->Font(), PageFont{}); // the page start's font swap was undone
    EXPECT_NO_THROW(prn->SetMargin(pbTop, 30));
}

TEST(TableLines, MarginsNarrowerThanTheHeaderAreHandled)
{
    auto prn = MakePrinter();
    prn->SetMargin(pbTop, 6);
    prn->SetMargin(pbBottom, 6);
    prn->SetHeader("H");
    prn->SetFooter("F");
    prn->SetHeaderFormat("<100");
    prn->SetFooterFormat("<100");
    prn->BeginDoc();
    prn->EndDoc();
    const PageImage *page = prn->Page(1);
    // With 6 mm margins nothing is left above the text area, so the header sits at the top of the
    // printable area, and the footer at its bottom less one line.
    EXPECT_EQ(Find(page, "H")->baseline.y(), 0 + 33); // never above the printable area
    EXPECT_EQ(Find(page, "F")->baseline.y(), prn->UnitsToDevY(285) - 42 + 33);
}

// ---------------------------------------------------------------- text file

namespace {
FakeCatalogue TwoObjects()
{
    // Two objects with rows of six text fields and a summary; the first object's third row also
    // sets a flag, and its last point name contains the column separator.
    FakeCatalogue src;
    printing::testing::FakeObject a;
    a.points = {{"1", "90°00'00\"", "45°00'", "100.00", "1000.000", "2000.000"},
                {"2", "89°59'30\"", "135°00'", "100.01", "1070.711", "2070.711"},
                {"", "", "", "", "", "", true},
                {"Пункт|3", "180°00'30\"", "", "", "1000.007", "2141.421"}};
    a.summary = "Абсолютная=0.010 Относительная=1:20001 Периметр=200.010";
    printing::testing::FakeObject b;
    b.points = {{"10", "", "0°00'", "50.50", "500.000", "600.000"}, {"11", "", "", "", "500.000", "650.500"}};
    b.summary = "Периметр=50.500";
    src.objects = {a, b};
    return src;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a missing golden file fails the non-empty check
    // below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(TextFile, TwoObjectCatalogueMatchesTheGoldenFile)
{
    QTemporaryDir dir;
    auto prn = MakePrinter();
    FakeCatalogue src = TwoObjects();
    const CatalogueLayout layout = MakeCatalogueLayout(src);
    // The layout is built from the catalogue: six centred columns and a title row of column names
    // separated by "|".
    EXPECT_EQ(layout.catalogueFormat, "^20|^25|^25|^25|^32.5|^32.5");
    EXPECT_EQ(layout.columnTitles, "N точек|измер. углы|дир.углы|линии|X|Y");
    prn->SetPrintToFile(true);
    prn->SetFileName(dir.filePath("cat.txt"));
    prn->SetTitle(layout.columnTitles);
    prn->SetTableFormat(layout.catalogueFormat);
    prn->SetHeader("Каталог координат");
    prn->SetHeaderFormat("^159");
    prn->SetTableGrid(true);
    // Each page starts with the column titles held in Title.
    prn->OnNewPage = [&] { prn->WriteTableLine(prn->Title()); };
    prn->BeginDoc();
    WriteCatalogue(*prn, src, layout, true);
    prn->NewPage();
    prn->WriteTableLine("конец");
    prn->EndDoc();
    const QByteArray got = ReadAll(dir.filePath("cat.txt"));
    const QByteArray want = ReadAll(QStringLiteral(PRINTING_TEST_DATA "/catalogue_golden.txt"));
    // With PRINTING_WRITE_GOLDEN set, this run's output replaces the golden file and nothing is
    // compared.
    if (qEnvironmentVariableIsSet("PRINTING_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(PRINTING_TEST_DATA "/catalogue_golden.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(got);
        return;
    }
    ASSERT_FALSE(want.isEmpty());
    // On a mismatch the output is shown converted from cp1251 to UTF-8 so it can be read.
    EXPECT_EQ(got, want) << plat::Cp1251ToUtf8(got.toStdString());
    // Printing to a text file adds no page images: the page count stays 0.
    EXPECT_EQ(prn->PageCount(), 0); // the pages are left as they were
}

TEST(TextFile, FailureKeepsTheOldFileAndResetsTheDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    auto prn = MakePrinter();
    prn->SetPrintToFile(true);
    prn->SetFileName(path);
    prn->BeginDoc();
    prn->WriteTableLine("ok");
    // Text with no cp1251 encoding fails the write. That ends the document and leaves the existing
    // file as it was.
    EXPECT_THROW(prn->WriteTableLine(QString::fromUtf8("漢字")), plat::GeoError); // no such characters in the code page
    EXPECT_FALSE(prn->Printing());
    EXPECT_EQ(ReadAll(path), "old contents");
    // With the document closed, the file name can be set again.
    EXPECT_NO_THROW(prn->SetFileName(dir.filePath("new.txt")));

    // A file in a folder that does not exist fails already in BeginDoc, and no document stays
    // open.
    prn->SetFileName(dir.filePath("no/such/folder/x.txt"));
    try {
        prn->BeginDoc();
        ADD_FAILURE();
    } catch (const plat::GeoError &) {
    }
    EXPECT_FALSE(prn->Printing());
}

// The text file replaces its target as every other writer does: a read-only
// file and a loop of links are refused and left as they were.
TEST(TextFile, ReadOnlyFileAndLinkLoopAreRefused)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath("ro.txt");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // ro.txt is made read-only, and loop.txt and loop2.txt are links pointing at each other.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString loop = dir.filePath("loop.txt");
    QFile::link(dir.filePath("loop2.txt"), loop);
    QFile::link(loop, dir.filePath("loop2.txt"));
    auto prn = MakePrinter();
    prn->SetPrintToFile(true);
    for (const QString &target : {readOnly, loop}) {
        prn->SetFileName(target);
        try {
            prn->BeginDoc();
            prn->WriteTableLine("new");
            prn->EndDoc();
            ADD_FAILURE() << target.toStdString();
        } catch (const plat::GeoError &e) {
            // Both targets must fail with the standard in/out error text for that path.
            EXPECT_EQ(std::string(e.what()), plat::InOutErrorText(target.toStdString()));
        }
        EXPECT_FALSE(prn->Printing());
    }
    EXPECT_EQ(ReadAll(readOnly), "old contents");
    // The refused link is left pointing where it did.
    EXPECT_EQ(QFileInfo(loop).symLinkTarget(), dir.filePath("loop2.txt"));
}

// ---------------------------------------------------------------- printing

namespace {
// Records every page line that Print reports, keeps the last caption, status and maximum, and
// counts Finish calls.
struct RecordedProgress : PrintProgress {
    std::vector<QString> lines;
    QString caption, status;
    int maximum = 0, finished = 0;
    void Update(const QString &c, const QString &s, const QString &pageLine, int max, bool) override
    {
        caption = c;
        status = s;
        lines.push_back(pageLine);
        maximum = max;
    }
    void Finish() override { ++finished; }
};

std::unique_ptr<TPagePrinter> ThreePages(RecordingDevice *&device)
{
    // The printer owns the device; the raw pointer stays valid for as long as the returned printer
    // lives.
    auto dev = std::make_unique<RecordingDevice>();
    device = dev.get();
    auto prn = MakePrinter(std::move(dev));
    prn->BeginDoc();
    prn->NewPage();
    prn->NewPage();
    // BeginDoc plus two NewPage calls leave three pages.
    prn->EndDoc();
    // ProcessEvents is cleared so nothing runs between pages unless a test sets it.
    prn->ProcessEvents = nullptr;
    return prn;
}
} // namespace

TEST(Printing, CopiesAndCollation)
{
    const struct {
        bool collate;
        int copies;
        const char *events;
    } rows[] = {
        {true, 2, "begin T,page 1,sheet,page 2,sheet,page 3,sheet,page 1,sheet,page 2,sheet,page 3,end"},
        {false, 2, "begin T,page 1,sheet,page 1,sheet,page 2,sheet,page 2,sheet,page 3,sheet,page 3,end"},
        {true, 0, "begin T,page 1,sheet,page 2,sheet,page 3,end"},
        {false, -3, "begin T,page 1,sheet,page 2,sheet,page 3,end"},
    };
    for (const auto &r : rows) {
        RecordingDevice *dev = nullptr;
        auto prn = ThreePages(dev);
        dev->SetCopies(4);
        prn->SetTitle("T");
        prn->SetCollate(r.collate);
        prn->SetCopies(r.copies);
        EXPECT_TRUE(prn->Print());
        EXPECT_EQ(Join(dev->events), r.events);
        // The device's own copy count of 4 is set back after printing.
        EXPECT_EQ(dev->Copies(), 4); // the printer's own count is restored
    }
}

TEST(Printing, PageRangeAndProgressLines)
{
    RecordingDevice *dev = nullptr;
    auto prn = ThreePages(dev);
    RecordedProgress progress;
    prn->SetProgress(&progress);
    prn->SetFromPage(2);
    prn->SetToPage(9);
    EXPECT_TRUE(prn->Print());
    // A range of 2 to 9 is cut to the three existing pages.
    EXPECT_EQ(Join(dev->events), "begin ,page 2,sheet,page 3,end");
    EXPECT_EQ(progress.lines, (std::vector<QString>{"Page 2", "Page 3"}));
    EXPECT_EQ(progress.status, "Sending Pages To Printer");
    EXPECT_EQ(progress.finished, 1);

    prn->SetFromPage(0);
    prn->SetToPage(0);
    prn->SetCopies(2);
    prn->SetProgressMessage("Каталог");
    progress.lines.clear();
    prn->Print();
    EXPECT_EQ(progress.lines.front(), "Page 1 of 3 x 2 Copies");
    // With the full range and two copies the maximum is 3 pages × 2 copies = 6. The progress
    // message replaces the default status.
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.status, "Каталог");
    prn->SetToPage(1);
    prn->SetFromPage(3); // raises ToPage
    EXPECT_EQ(prn->ToPage(), 3);
    prn->SetToPage(2); // lowers FromPage
    EXPECT_EQ(prn->FromPage(), 2);
}

TEST(Printing, CancelFailureAndAbort)
{
    const struct {
        bool cancel, abortOnCancel;
        const char *events;
    } rows[] = {
        {true, false, "begin ,page 1,sheet,page 2,sheet,end"},
        {true, true, "begin ,page 1,sheet,page 2,sheet,abort"},
        {false, false, "begin ,page 1,sheet,end"},
        {false, true, "begin ,page 1,sheet,abort"},
    };
    for (const auto &r : rows) {
        RecordingDevice *dev = nullptr;
        auto prn = ThreePages(dev);
        prn->SetAbortOnCancel(r.abortOnCancel);
        RecordedProgress progress;
        prn->SetProgress(&progress);
        // Cancel is pressed while page 2 goes out; a failure strikes on page 2.
        prn->ProcessEvents = [] {};
        // The hook runs as a page goes out: on page 2 it either presses Cancel or throws.
        dev->beforePage = [&, cancel = r.cancel](int page) {
            if (page == 2) {
                if (cancel)
                    prn->CancelPrinting();
                else
                    throw plat::GeoError("paper jam");
            }
        };
        EXPECT_FALSE(prn->Print());
        // A cancel still lets page 2 finish, while a failure stops before its sheet. AbortOnCancel
        // decides whether the job ends or is aborted, Print returns false and progress finishes
        // exactly once.
        EXPECT_EQ(Join(dev->events), r.events);
        EXPECT_EQ(progress.finished, 1);
        EXPECT_FALSE(prn->PrintingPages());
    }
}

TEST(Printing, WithoutCancelButtonNothingRunsBetweenPages)
{
    RecordingDevice *dev = nullptr;
    auto prn = ThreePages(dev);
    int pumped = 0;
    prn->ProcessEvents = [&] { ++pumped; };
    prn->SetShowCancel(false);
    EXPECT_TRUE(prn->Print());
    EXPECT_EQ(pumped, 0);
    prn->SetShowCancel(true);
    EXPECT_TRUE(prn->Print());
    // With the cancel button shown, ProcessEvents runs once for each of the three pages.
    EXPECT_EQ(pumped, 3);
}

TEST(Printing, PagesBeingPrintedCannotBeFreedOrPrintedAgain)
{
    RecordingDevice *dev = nullptr;
    auto prn = ThreePages(dev);
    int refused = 0;
    prn->ProcessEvents = [&] {
        // Each of the three actions is tried while each of the three pages prints, so nine
        // refusals are expected and the pages stay intact.
        for (auto action : std::vector<std::function<void()>>{[&] { prn->BeginDoc(); }, [&] { prn->Print(); },
                                                               [&] { prn->SetDevice(nullptr); }}) {
            try {
                action();
            } catch (const EPagePrinter &) {
                ++refused;
            }
        }
    };
    EXPECT_TRUE(prn->Print());
    EXPECT_EQ(refused, 9);
    EXPECT_EQ(prn->PageCount(), 3);
}

TEST(Printing, WithoutPrinterTheErrorReachesTheCaller)
{
    auto prn = MakePrinter();
    prn->BeginDoc();
    prn->EndDoc();
    try {
        prn->Print();
        ADD_FAILURE();
    } catch (const plat::GeoError &e) {
        // Without a printer the no-printer error reaches the caller, and printing is not left
        // running.
        EXPECT_STREQ(e.what(), NoPrinterText);
    }
    EXPECT_FALSE(prn->PrintingPages());
    // An empty document prints nothing and succeeds.
    auto empty = MakePrinter();
    // A document with no pages needs no printer, and Print returns true.
    EXPECT_TRUE(empty->Print());
}

int main(int argc, char **argv)
{
    // Fonts need the application object, and the substitutions are installed before the tests
    // build device fonts.
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
