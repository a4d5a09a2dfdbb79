// Page items without a window: plan graphics at a scale, text items, the
// page they are rendered on, and scale changes.
#include "printing/page_printer.h"

#include "platform/fonts.h"

#include <QApplication>
#include <cmath>
#include <gtest/gtest.h>

using namespace printing;

namespace {

// A recording printer at 300 dpi on A4, millimetres, margins of an inch.
std::unique_ptr<TPagePrinter> MakePrinter(int dpi = 300)
{
    // The sheet is 2480 by 3508 dots at 300 dpi, with a 71-dot unprintable offset on each axis.
    // These are scaled in proportion to the resolution, so at 600 dpi the sheet becomes 4960 by
    // 7016 with a 142-dot offset.
    auto prn = std::make_unique<TPagePrinter>(
        std::make_unique<RecordingDevice>(dpi, QSize(2480 * dpi / 300, 3508 * dpi / 300), QPoint(71 * dpi / 300, 71 * dpi / 300)),
        std::make_unique<FixedTextMeasurer>());
    // The unit is set before the margins because SetMargin reads 25.4 in the current unit, which
    // here is one inch in millimetres.
    prn->SetMeasureUnit(muMillimeters);
    for (TPageBorder side : {pbTop, pbBottom, pbLeft, pbRight})
        prn->SetMargin(side, 25.4);
    return prn;
}

// A graphic of ground points {X, Y} at the printer's scale.
TPrintItem &AddGraphic(TPagePrinter &prn, std::vector<std::optional<GroundPoint>> pts, int x, int y,
                       uint8_t pointSize = 2, bool closed = false, uint8_t kind = 1)
{
    auto item = std::make_unique<TPrintItem>();
    item->ItemKind = ikGraphic;
    item->Page = 1;
    item->Points = std::move(pts);
    // PointsExtent gives no value when every row is missing, so this dereference needs at least
    // one real point in pts.
    item->Extent = *PointsExtent(item->Points);
    item->PointSize = pointSize;
    item->Closed = closed;
    item->ObjKind = kind;
    item->Font.size = 1;
    // AddItem takes ownership and returns the stored item, so the position is set through that
    // reference; item is empty after the move.
    TPrintItem &added = prn.AddItem(std::move(item));
    added.X = x;
    added.Y = y;
    return added;
}

// A one-page document on which items can be rendered.
void OnePage(TPagePrinter &prn, int scale = 1000)
{
    // An empty BeginDoc/EndDoc pair still leaves page 1, which RedrawPage and Page(1) work on.
    prn.BeginDoc();
    prn.EndDoc();
    prn.ScaleDenominator = scale;
    // MetersPerMm follows the scale denominator: 1:1000 gives 1 metre of ground per millimetre of
    // paper, and 1:500 gives 0.5, as SetScale also computes.
    prn.MetersPerMm = scale * 0.001;
}

// Both helpers measure Euclidean distances in device dots.
double Length(const PageLine &l) { return std::hypot(l.to.x() - l.from.x(), l.to.y() - l.from.y()); }
double Distance(QPoint a, QPoint b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

TEST(PageItems, ExtentSkipsEmptyRowsAndAnObjectWithoutPointsHasNone)
{
    // The expected extent is the largest X, largest Y, smallest X, smallest Y: from {10,-5} and
    // {-2,7} that is {10, 7, -2, -5}, with the nullopt rows skipped.
    const std::vector<std::optional<GroundPoint>> pts = {std::nullopt, GroundPoint{10, -5}, std::nullopt, GroundPoint{-2, 7}};
    EXPECT_EQ(*PointsExtent(pts), (TExtent{10, 7, -2, -5}));
    // A list of only missing rows, or no rows at all, yields no extent.
    EXPECT_FALSE(PointsExtent({std::nullopt, std::nullopt}));
    EXPECT_FALSE(PointsExtent({}));
}

TEST(PageItems, ClosedSquareAtOneToThousandStopsItsSidesAtTheCircles)
{
    auto prn = MakePrinter();
    OnePage(*prn);
    // 100 m sides: north-west corner first, clockwise.
    TPrintItem &g = AddGraphic(*prn, {GroundPoint{100, 0}, GroundPoint{100, 100}, GroundPoint{0, 100}, GroundPoint{0, 0}},
                               500, 400, 2, true);
    prn->RedrawPage();
    const PageImage *page = prn->Page(1);
    // At 1:1000 a 100 m side is 100 mm of paper, 100 / 25.4 * 300 ≈ 1181 dots; mm is one
    // millimetre, about 11.8 dots.
    const double side = prn->UnitsToDevXF(100), mm = prn->UnitsToDevXF(1);

    ASSERT_EQ(page->Circles().size(), 4u);
    for (const PageCircle &c : page->Circles())
        EXPECT_EQ(c.radius, prn->UnitsToDevX(1)); // 2 mm across
    // Ground X runs up the page and Y runs to the right, so the first point {100, 0} (largest X,
    // smallest Y) lands on the item's top-left (500, 400). The next point {100, 100} is 1181 dots
    // to the right.
    EXPECT_EQ(page->Circles()[0].centre, QPoint(500, 400));
    EXPECT_EQ(page->Circles()[1].centre, QPoint(500 + 1181, 400));
    EXPECT_EQ(page->Circles()[2].centre, QPoint(500 + 1181, 400 + 1181));

    // The title row draws nothing: the lines are the square's four sides.
    ASSERT_EQ(page->Lines().size(), 4u);
    // Side i runs from circle i to circle i+1, wrapping to circle 0 for the closing side. Each end
    // is trimmed by one radius (1 mm), so the line stops at the rim and is 2 mm shorter than the
    // centre distance.
    for (size_t i = 0; i < 4; ++i) {
        const PageLine &l = page->Lines()[i];
        const QPoint from = page->Circles()[i].centre, to = page->Circles()[(i + 1) % 4].centre;
        EXPECT_NEAR(Length(l), side - 2 * mm, 1.5) << i;
        EXPECT_NEAR(Distance(l.from, from), mm, 1.0) << i;
        EXPECT_NEAR(Distance(l.to, to), mm, 1.0) << i;
    }
    // Width and Height come from the extent at the current scale: 100 m of extent is 1181 dots.
    EXPECT_EQ(g.Width, 1181);
    EXPECT_EQ(g.Height, 1181);
}

TEST(PageItems, PointSizeKindAndNearPointsDecideLinesAndCircles)
{
    struct Row {
        const char *what;
        uint8_t pointSize, kind;
        std::vector<std::optional<GroundPoint>> pts;
        size_t lines, circles;
        bool fullLines; // lines run from centre to centre
    };
    const std::vector<std::optional<GroundPoint>> square = {GroundPoint{100, 0}, GroundPoint{100, 100},
                                                            GroundPoint{0, 100}, GroundPoint{0, 0}};
    const Row rows[] = {
        {"point size 0: the bare polyline", 0, 1, square, 4, 0, true},
        {"point size 0 for a set of points", 0, ObjKindPointsOnly, square, 4, 0, true},
        {"a set of points shows circles only", 2, ObjKindPointsOnly, square, 0, 4, false},
        // 0.5 m at 1:1000 is 0.5 mm: closer than the two radii.
        {"points 0.5 mm apart", 2, 1, {GroundPoint{0, 0}, GroundPoint{0, 0.5}}, 1, 1, true},
        {"near points of a set of points still get their line", 2, ObjKindPointsOnly,
         {GroundPoint{0, 0}, std::nullopt, GroundPoint{0, 0.5}}, 1, 1, true},
    };
    for (const Row &row : rows) {
        auto prn = MakePrinter();
        OnePage(*prn);
        // Only the four-point square is drawn closed, so its fourth line is the closing side; the
        // two-point rows stay open polylines.
        AddGraphic(*prn, row.pts, 300, 300, row.pointSize, row.pts.size() == 4, row.kind);
        prn->RedrawPage();
        const PageImage *page = prn->Page(1);
        EXPECT_EQ(page->Lines().size(), row.lines) << row.what;
        EXPECT_EQ(page->Circles().size(), row.circles) << row.what;
        // Untrimmed lines run centre to centre, so their length is the ground distance at scale:
        // 100 m gives about 1181 dots, 0.5 m about 5.9.
        if (row.fullLines && !page->Lines().empty()) {
            const double centres = row.lines == 4 ? prn->UnitsToDevXF(100) : prn->UnitsToDevXF(0.5);
            EXPECT_NEAR(Length(page->Lines()[0]), centres, 1.0) << row.what;
        }
    }
}

TEST(PageItems, PenWidthColourAndDashesInDeviceDots)
{
    for (int dpi : {300, 600}) {
        auto prn = MakePrinter(dpi);
        OnePage(*prn);
        TPrintItem &g = AddGraphic(*prn, {GroundPoint{0, 0}, GroundPoint{0, 100}}, 100, 100, 0);
        g.Font.size = 3;
        g.Font.color = Qt::red;
        // Line type 2 is expected to give a two-entry dash pattern.
        g.LineType = 2;
        prn->RedrawPage();
        const PageLine &l = prn->Page(1)->Lines().at(0);
        EXPECT_EQ(l.width, 3);
        EXPECT_EQ(l.color, QColor(Qt::red));
        // Dashes keep their length on paper whatever the resolution.
        ASSERT_EQ(l.dashes.size(), 2);
        // The first dash in dots is converted to millimetres and compared with 18/96 inch, 4.7625
        // mm. That is about 56 dots at 300 dpi and 112 at 600.
        EXPECT_NEAR(l.dashes[0] / dpi * 25.4, 18 / 96.0 * 25.4, 0.1) << dpi;
    }
}

TEST(PageItems, TextItemsTakeTheSizeOfTheirText)
{
    auto prn = MakePrinter();
    OnePage(*prn);
    auto item = std::make_unique<TPrintItem>();
    item->ItemKind = ikText;
    item->Page = 1;
    // The width follows the longest line, "третья строка" with 13 characters. The empty middle
    // line still counts towards the height of three lines.
    item->Lines = {"первая", "", "третья строка"};
    item->Font = PageFont{"Courier", 10, true};
    TPrintItem &t = prn->AddItem(std::move(item));
    t.X = 200;
    t.Y = 300;
    prn->RedrawPage();
    const QFont font = prn->DeviceFont(t.Font);
    // FixedTextMeasurer gives every character the same advance, so the width is the character
    // count times that advance.
    const int lineHeight = font.pixelSize(), advance = FixedTextMeasurer().Advance(font);
    EXPECT_EQ(t.Width, 13 * advance);
    EXPECT_EQ(t.Height, 3 * lineHeight);
    const auto &texts = prn->Page(1)->Texts();
    ASSERT_EQ(texts.back().text, "третья строка");
    // The third line's baseline is two line heights below Y, plus an ascent of four fifths of the
    // pixel size (33 for a 42-pixel font).
    EXPECT_EQ(texts.back().baseline, QPoint(200, 300 + 2 * lineHeight + font.pixelSize() * 4 / 5));
}

TEST(PageItems, RedrawShowsOnlyThePageStartAndItsItems)
{
    auto prn = MakePrinter();
    prn->SetHeader("Заголовок");
    prn->SetHeaderFormat("<100");
    prn->SetFooter("подвал");
    prn->SetFooterFormat("<100");
    prn->SetTableFormat("<50");
    prn->BeginDoc();
    for (int i = 0; i < 5; ++i)
        prn->WriteTableLine(QStringLiteral("строка %1").arg(i));
    prn->EndDoc();
    prn->ScaleDenominator = 1000;
    // MetersPerMm is set to match the 1:1000 denominator, as OnePage would do.
    prn->MetersPerMm = 1;
    AddGraphic(*prn, {GroundPoint{0, 0}, GroundPoint{0, 10}}, 0, 0, 0);
    auto other = std::make_unique<TPrintItem>();
    other->Page = 2; // not on this page
    other->Lines = {"elsewhere"};
    prn->AddItem(std::move(other));
    const PageImage *before = prn->Page(1);
    prn->RedrawPage();
    // RedrawPage builds a new page image object, so pointers taken before the redraw refer to the
    // old image.
    EXPECT_NE(prn->Page(1), before);
    std::vector<QString> texts;
    for (const PageText &t : prn->Page(1)->Texts())
        texts.push_back(t.text);
    // The five table lines written during the document are not redrawn; only the header and footer
    // come back. The page-2 item adds nothing to page 1.
    EXPECT_EQ(texts, (std::vector<QString>{"Заголовок", "подвал"}));
    // The single line is the two-point graphic, drawn without circles because its point size is 0.
    EXPECT_EQ(prn->Page(1)->Lines().size(), 1u);
}

TEST(PageItems, ScaleChangeKeepsGroupedGraphicsTouchingAndLabelsAtTheirPoints)
{
    auto prn = MakePrinter();
    OnePage(*prn);
    // Two squares of 100 m sharing the corner (0, 100); the first is the reference.
    TPrintItem &a = AddGraphic(*prn, {GroundPoint{100, 0}, GroundPoint{0, 100}}, 300, 300);
    // b's top-left corner is its point (0, 100), the same ground point as a's bottom-right, so b
    // is placed 1181 dots right of and below a.
    TPrintItem &b = AddGraphic(*prn, {GroundPoint{0, 100}, GroundPoint{-100, 200}}, 300 + 1181, 300 + 1181);
    // a's extent is made the reference, while a and b are moved as a group.
    prn->RefExtent = a.Extent;
    // A label on b's first point and one dragged 60 dots right of it.
    auto label = [&](int dx) -> TPrintItem & {
        auto l = std::make_unique<TPrintItem>();
        l->ItemKind = ikLabel;
        l->Page = 1;
        // Parent ties the label to b's Id, so scale changes move it with b.
        l->Parent = b.Id;
        l->Lines = {"1"};
        TPrintItem &added = prn->AddItem(std::move(l));
        added.X = b.X + dx;
        added.Y = b.Y;
        return added;
    };
    TPrintItem &on = label(0);
    TPrintItem &away = label(60);

    // Going from 1:1000 to 1:500 doubles every graphic, 100 m becoming about 2362 dots. A label's
    // offset from its parent doubles as well, 60 becoming 120; from 1:500 to 1:2000 it shrinks by
    // four, 120 becoming 30.
    prn->SetScale(500);
    EXPECT_EQ(prn->ScaleDenominator, 500);
    EXPECT_DOUBLE_EQ(prn->MetersPerMm, 0.5);
    // The shared corner: a's south-east, b's north-west.
    EXPECT_EQ(QPoint(a.X + a.Width, a.Y + a.Height), QPoint(b.X, b.Y));
    EXPECT_EQ(QPoint(on.X, on.Y), QPoint(b.X, b.Y));
    EXPECT_EQ(QPoint(away.X, away.Y), QPoint(b.X + 120, b.Y));

    // Without grouping each graphic keeps its corner; labels still follow.
    prn->GroupGraphics = false;
    const QPoint corner(b.X, b.Y);
    prn->SetScale(2000);
    EXPECT_EQ(QPoint(b.X, b.Y), corner);
    EXPECT_EQ(QPoint(away.X, away.Y), QPoint(b.X + 30, b.Y));
}

TEST(PageItems, ItemsKeepTheirPlaceOnPaperWhenTheResolutionChanges)
{
    auto prn = MakePrinter();
    OnePage(*prn);
    TPrintItem &g = AddGraphic(*prn, {GroundPoint{0, 0}, GroundPoint{0, 100}}, 300, 600);
    // Doubling the resolution doubles the dot coordinates, (300, 600) becoming (600, 1200), so the
    // item keeps its place on paper.
    prn->SetDevice(std::make_unique<RecordingDevice>(600, QSize(4960, 7016), QPoint(142, 142)));
    EXPECT_EQ(QPoint(g.X, g.Y), QPoint(600, 1200));
    prn->SetOrientation(PaperOrientation::Landscape);
    EXPECT_EQ(QPoint(g.X, g.Y), QPoint(600, 1200)); // the same offsets on both sides
}

int main(int argc, char **argv)
{
    // Fonts need a GUI application object, and the font substitutions are installed before any
    // test builds a device font.
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
