// Composing pages in the print preview with the mouse and the page menus:
// plan graphics, point labels, geodata callouts, text blocks, dragging.
#include "platform/testing/recording_presenter.h"
#include "fake_catalogue.h"
#include "printing/print_preview_form.h"
#include "printing/text_editor.h"

#include "platform/fonts.h"
#include "platform/messages.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace printing;
using printing::testing::FakeCatalogue;
using printing::testing::FakeObject;

namespace {

// Each test gets its own catalogue. Presented messages go into log, and TearDown fails the test if
// any were shown, printing them all.
class ComposeForm : public ::testing::Test {
protected:
    QStringList log;
    FakeCatalogue src;
    void SetUp() override
    {
        plat::SetAppTitle("Zurazudu");
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&log));
    }
    void TearDown() override
    {
        plat::SetMessagePresenter(nullptr);
        EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
    }

    // The window on the screen, its first document built.
    std::unique_ptr<TMainForm> Shown()
    {
        // RecordingDevice lets the form run jobs without a printer. The fixed size keeps the
        // viewport coordinates the tests click reproducible.
        auto form = std::make_unique<TMainForm>(src, std::make_unique<RecordingDevice>());
        form->resize(1000, 800);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The short wait lets queued events be processed before the test acts.
        QTest::qWait(20);
        return form;
    }
};

// Mouse events go to the preview's viewport, whose coordinates differ from the box coordinates
// items keep.
QWidget *Box(TMainForm &form) { return form.Preview()->viewport(); }
QPoint ViewPos(TMainForm &form, QPoint boxPos) { return form.Preview()->BoxToViewport(boxPos); }
// ScreenRect is in box coordinates, so its centre is converted before clicking there.
QPoint CentreOf(TMainForm &form, const TPrintItem &item) { return ViewPos(form, item.ScreenRect.center()); }

void RightClick(TMainForm &form, QPoint viewPos)
{
    QTest::mousePress(Box(form), Qt::RightButton, {}, viewPos);
    QTest::mouseRelease(Box(form), Qt::RightButton, {}, viewPos);
}

void ClickMenuItem(QMenu *menu, QAction *item)
{
    // ASSERT_TRUE in a void helper only ends this helper, not the calling test.
    ASSERT_TRUE(menu->isVisible());
    // The click lands at the centre of the action's own rectangle, so the menu picks it as it
    // would for a user.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// A right click on an empty spot of the page and a page-menu command there.
void PageCommand(TMainForm &form, QPoint viewPos, QAction *command)
{
    RightClick(form, viewPos);
    ClickMenuItem(form.PopupMenu1, command);
}

std::vector<TPrintItem *> ItemsOf(TMainForm &form, TItemKind kind)
{
    std::vector<TPrintItem *> out;
    for (auto &item : form.Prn().PageItems())
        if (item->ItemKind == kind)
            out.push_back(item.get());
    return out;
}

// The memo of the editor set to `lines`, closed with OK.
std::function<bool(TMEditor &)> EditTo(const QStringList &lines, QStringList *shown = nullptr)
{
    // Captures by copy so the lambda outlives the call. It records what the editor showed before
    // replacing it, and returning true stands for OK.
    return [=](TMEditor &editor) {
        if (shown)
            *shown = editor.Lines();
        editor.Memo1->setPlainText(lines.join('\n'));
        return true;
    };
}

// A rectangle of `north` by `east` metres with its south-west corner at (x, y).
FakeObject Rectangle(double x, double y, double north, double east)
{
    // Corners run from (x, y) north, then east, then back south, as one closed figure.
    return FakeCatalogue::Figure({{x, y}, {x + north, y}, {x + north, y + east}, {x, y + east}}, true);
}

} // namespace

// Each row swaps the catalogue objects and builds a fresh form. It places graphics by clicking
// (150, 200) and checks the chosen denominator and that the one graphic's origin is the clicked
// page point.
TEST_F(ComposeForm, FirstGraphicChoosesTheScale)
{
    FakeObject empty = FakeCatalogue::Figure({{0, 0}});
    // An empty point makes Point return nullopt, so this object has no ground position at all.
    empty.points[0].empty = true;
    struct Row {
        const char *what;
        std::vector<FakeObject> objects;
        int scale;
    } rows[] = {
        {"500 m by 200 m on A4", {Rectangle(0, 0, 500, 200)}, 3400},
        // An object without a point neither sets the reference nor the scale.
        {"after an object of empty rows", {empty, Rectangle(0, 0, 200, 500)}, 4800},
        {"all points on one spot", {FakeCatalogue::Figure({{7, 7}, {7, 7}})}, 10},
    };
    for (const Row &row : rows) {
        src.objects = row.objects;
        auto form = Shown();
        PageCommand(*form, {150, 200}, form->MNGraph);
        // A figure of zero extent still gets 10, the smallest denominator the scale command
        // accepts later (9 is refused there).
        EXPECT_EQ(form->Prn().ScaleDenominator, row.scale) << row.what;
        ASSERT_EQ(ItemsOf(*form, ikGraphic).size(), 1u) << row.what;
        const TPrintItem &g = *ItemsOf(*form, ikGraphic)[0];
        // Viewport to box to page coordinates: the graphic's X, Y is the page point under the
        // click.
        EXPECT_EQ(QPoint(g.X, g.Y), form->Preview()->ScreenToPage(form->Preview()->ViewportToBox({150, 200}))) << row.what;
    }
}

TEST_F(ComposeForm, GraphicsKeepTheirTruePlacesAndClearKeepsTheScale)
{
    // Two fields touching along the line Y = 200.
    src.objects = {Rectangle(0, 0, 500, 200), Rectangle(100, 200, 300, 100)};
    auto form = Shown();
    TPagePrinter &prn = form->Prn();
    PageCommand(*form, {100, 100}, form->MNGraph);
    auto g = ItemsOf(*form, ikGraphic);
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0]->Page, prn.PageNumber());
    // X, Y are the graphic's top-left. The second rectangle's least ground Y is 200 m past the
    // first's. Its greatest ground X is 400, 100 m below the first's 500. So at 1:3400 the offsets
    // are 200/3.4 and 100/3.4 page units.
    EXPECT_EQ(g[1]->X - g[0]->X, prn.UnitsToDevX(200 / 3.4));
    EXPECT_EQ(g[1]->Y - g[0]->Y, prn.UnitsToDevY(100 / 3.4));
    EXPECT_TRUE(g[0]->Closed);

    // While items exist "Графика" places nothing more.
    PageCommand(*form, {300, 300}, form->MNGraph);
    EXPECT_EQ(prn.PageItems().size(), 2u);

    // The catalogue keeps the items on a page of their own after it.
    PageCommand(*form, {300, 300}, form->MNCatalog);
    EXPECT_GE(prn.PageCount(), 2);
    // The items now sit on the last page; the pointers in g stay valid because nothing was freed.
    EXPECT_EQ(g[0]->Page, prn.PageCount());
    // Two closed rectangles of four sides each give 8 lines.
    EXPECT_EQ(prn.Page(prn.PageCount())->Lines().size(), 8u); // the two rectangles' sides

    // "Очистить" frees the items; the next graphics take the same scale and reference.
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_TRUE(prn.PageItems().empty());
    EXPECT_EQ(prn.PageCount(), 1);
    src.objects = {Rectangle(100, 200, 300, 100)};
    PageCommand(*form, {100, 100}, form->MNGraph);
    EXPECT_EQ(prn.ScaleDenominator, 3400);
    const TPrintItem &again = *ItemsOf(*form, ikGraphic).at(0);
    const QPoint press = form->Preview()->ScreenToPage(form->Preview()->ViewportToBox({100, 100}));
    // The kept reference is the first document's: the new graphic lands at the click plus the old
    // rectangle's offset, not at the click itself.
    EXPECT_EQ(QPoint(again.X, again.Y), press + QPoint(prn.UnitsToDevX(200 / 3.4), prn.UnitsToDevY(100 / 3.4)));
}

TEST_F(ComposeForm, CalloutTablesInColumnGroups)
{
    // Widths 3, 5 and 6, each with one separator, add up to the 17-character rule. A column whose
    // last field is 1 (here S) moves to a point's second text line: "    10.0" starts at 3 + 1 =
    // 4.
    src.columns = {{"N", 0, 3, 0}, {"S", 3, 5, 1}, {"X", 4, 6, 0}};
    FakeObject seven = FakeCatalogue::Figure({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}});
    for (int i = 0; i < 7; ++i) {
        seven.points[size_t(i)].name = QString::number(i);
        seven.points[size_t(i)].side = QStringLiteral("1%1.0").arg(i);
        // The X cell text is set on its own, apart from the ground X the figure gave.
        seven.points[size_t(i)].x = QStringLiteral("%1.00").arg(i * 10);
    }
    src.objects = {seven};
    auto form = Shown();
    // Without items the callout commands do nothing.
    PageCommand(*form, {100, 100}, form->MNGeoData);
    EXPECT_TRUE(form->Prn().PageItems().empty());
    EXPECT_FALSE(form->MNGeoData->isChecked());

    PageCommand(*form, {100, 100}, form->MNGraph);
    PageCommand(*form, {150, 500}, form->MNGeoData);
    EXPECT_TRUE(form->MNGeoData->isChecked());
    auto callouts = ItemsOf(*form, ikCallout);
    ASSERT_EQ(callouts.size(), 1u);
    // A callout starts in Courier 10, not bold, with point size 1.
    EXPECT_EQ(callouts[0]->Font, (PageFont{"Courier", 10, false}));
    EXPECT_EQ(callouts[0]->PointSize, 1);
    const QString dash(17, '-');
    // The first five lines are the rule, header and rule, then point 0's two lines.
    EXPECT_EQ(callouts[0]->Lines.mid(0, 5),
              (QStringList{dash, "N  |S    |X     |", dash, "0         0.00   ", "    10.0         "}));

    // Three groups side by side: rows of the points 0 3 6, 1 4 and 2 5.
    form->AskNumber = [](const NumberQuestion &q) -> std::optional<QString> {
        EXPECT_EQ(q.caption, "Колонки");
        EXPECT_EQ(q.value, 1);
        return "3";
    };
    PageCommand(*form, {150, 500}, form->MNColums);
    EXPECT_EQ(form->ColumnGroups(), 3);
    callouts = ItemsOf(*form, ikCallout);
    ASSERT_EQ(callouts.size(), 1u);
    // After regrouping, the callout moves to the printable top-left corner.
    EXPECT_EQ(QPoint(callouts[0]->X, callouts[0]->Y), QPoint(form->Prn().LeftDots(), form->Prn().TopDots()));
    // With 7 points in 3 groups of up to 3, point p sits in group p / 3, row p % 3. So text row r
    // joins points r, r + 3 and r + 6 side by side. Rows whose last group has no point stop after
    // 34 characters, with no padding.
    EXPECT_EQ(callouts[0]->Lines,
              (QStringList{dash.repeated(3), QString("N  |S    |X     |").repeated(3), dash.repeated(3),
                           "0         0.00   3         30.00  6         60.00  ",
                           "    10.0             13.0             16.0         ",
                           "1         10.00  4         40.00  ", "    11.0             14.0         ",
                           "2         20.00  5         50.00  ", "    12.0             15.0         "}));

    // Ticked, the command takes the callout away; a count out of range is ignored.
    PageCommand(*form, {150, 500}, form->MNGeoData);
    EXPECT_TRUE(ItemsOf(*form, ikCallout).empty());
    EXPECT_FALSE(form->MNGeoData->isChecked());
    form->AskNumber = [](const NumberQuestion &) -> std::optional<QString> { return "31"; };
    PageCommand(*form, {150, 500}, form->MNGeoData);
    PageCommand(*form, {150, 500}, form->MNColums);
    EXPECT_EQ(form->ColumnGroups(), 3);
}

TEST_F(ComposeForm, LabelsSitOnTheirPointsAndShareOneFont)
{
    src.objects = {Rectangle(0, 0, 100, 100)};
    // The second corner is emptied, so labels go only to points 1, 3 and 4.
    src.objects[0].points[1].empty = true;
    auto form = Shown();
    TPagePrinter &prn = form->Prn();
    PageCommand(*form, {100, 100}, form->MNGraph);
    PageCommand(*form, {900, 700}, form->MNNomer);
    EXPECT_TRUE(form->MNNomer->isChecked());
    const TPrintItem &g = *ItemsOf(*form, ikGraphic).at(0);
    auto labels = ItemsOf(*form, ikLabel);
    ASSERT_EQ(labels.size(), 3u); // the empty row has none
    EXPECT_EQ(labels[0]->Lines, QStringList{"1"});
    EXPECT_EQ(labels[1]->Lines, QStringList{"3"});
    // Labels start in bold Courier 12. Parent ties each label to its graphic's Id, which grouping
    // and dragging use.
    EXPECT_EQ(labels[0]->Font, (PageFont{"Courier", 12, true}));
    EXPECT_EQ(labels[0]->Parent, g.Id);
    // Point 3 is the north-east corner of the extent.
    EXPECT_EQ(QPoint(labels[1]->X, labels[1]->Y), QPoint(g.X + prn.UnitsToDevX(100 / prn.MetersPerMm), g.Y));

    // A right click on a label (lying on the graphic) edits it; its font goes to every label.
    QStringList shown;
    // RunEditor replaces the editor dialog. The new font is applied through SetFont, and returning
    // true commits both font and text.
    form->RunEditor = [&](TMEditor &editor) {
        shown = editor.Lines();
        EXPECT_FALSE(editor.FixedPitchOnly());
        PageFont f = editor.Font();
        f.name = "Arial";
        f.size = 14;
        editor.SetFont(f);
        editor.Memo1->setPlainText("A3");
        return true;
    };
    // The 2-pixel inset keeps the click inside the label's own rectangle.
    RightClick(*form, ViewPos(*form, labels[1]->ScreenRect.topLeft() + QPoint(2, 2)));
    QTest::qWait(20);
    EXPECT_EQ(shown, QStringList{"3"});
    EXPECT_EQ(labels[1]->Lines, QStringList{"A3"});
    for (const TPrintItem *l : labels)
        EXPECT_EQ(l->Font.name, "Arial");

    // Ticked, the command takes the labels away.
    PageCommand(*form, {500, 600}, form->MNNomer);
    EXPECT_TRUE(ItemsOf(*form, ikLabel).empty());
    EXPECT_FALSE(form->MNNomer->isChecked());
}

TEST_F(ComposeForm, DraggingAGraphicMovesItsGroupAndOnlyTheFrameMovesMeanwhile)
{
    // Two rectangles give two graphics and, with labels, eight label items.
    src.objects = {Rectangle(0, 0, 100, 100), Rectangle(0, 200, 100, 100)};
    auto form = Shown();
    TPagePrinter &prn = form->Prn();
    PageCommand(*form, {100, 100}, form->MNGraph);
    PageCommand(*form, {900, 700}, form->MNNomer);
    auto graphics = ItemsOf(*form, ikGraphic);
    auto labels = ItemsOf(*form, ikLabel);
    // A snapshot of every item's position in page order, for comparing before and after a drag.
    auto positions = [&] {
        std::vector<QPoint> out;
        for (auto &item : prn.PageItems())
            out.push_back({item->X, item->Y});
        return out;
    };

    auto drag = [&](const TPrintItem &item, QPoint by) {
        const QPoint from = CentreOf(*form, item);
        QTest::mousePress(Box(*form), Qt::LeftButton, {}, from);
        const PageImage *page = prn.Page(prn.PageNumber());
        const QRect frame = item.ScreenRect;
        // The move event is built by hand so the left button is reported as held while the mouse
        // moves.
        QMouseEvent move(QEvent::MouseMove, from + by, Box(*form)->mapToGlobal(from + by), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Box(*form), &move);
        // While dragging, only ScreenRect follows the mouse: the page image pointer is unchanged,
        // so nothing is re-rendered.
        EXPECT_EQ(item.ScreenRect, frame.translated(by));
        EXPECT_EQ(prn.Page(prn.PageNumber()), page) << "a move renders nothing";
        EXPECT_EQ(prn.PageItems().at(size_t(prn.SelectedItem)).get(), &item);
        QTest::mouseRelease(Box(*form), Qt::LeftButton, {}, from + by);
    };

    const std::vector<QPoint> before = positions();
    const QPoint by(20, 10);
    // DragToDots turns the 20 × 10 viewport offset into the page-dot shift every moved item gets.
    const QPoint dots = form->Preview()->DragToDots(by);
    drag(*graphics[1], by);
    std::vector<QPoint> after = positions();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i] - before[i], dots) << "grouped: everything moves, item " << i;

    // Not grouped: the graphic and its own labels move, the rest stays.
    RightClick(*form, {900, 700});
    // MNGroupe toggles grouping, here switching it off.
    ClickMenuItem(form->PopupMenu1, form->MNGroupe);
    EXPECT_FALSE(form->GroupGraphics());
    drag(*graphics[0], by);
    const std::vector<QPoint> last = positions();
    for (size_t i = 0; i < last.size(); ++i) {
        const TPrintItem &item = *prn.PageItems()[i];
        // An item moves exactly when it is the dragged graphic or its Parent is that graphic's Id.
        const bool moves = &item == graphics[0] || item.Parent == graphics[0]->Id;
        EXPECT_EQ(last[i] - after[i], moves ? dots : QPoint()) << i;
    }
    EXPECT_EQ(labels.size(), 8u);
}

TEST_F(ComposeForm, TextBlocksAreTypedEditedAndDeleted)
{
    src.objects = {Rectangle(0, 0, 100, 100)};
    auto form = Shown();
    TPagePrinter &prn = form->Prn();
    // "Текст" needs an item on the page.
    int runs = 0;
    // The comma operator counts the call and still answers OK.
    form->RunEditor = [&](TMEditor &) { return ++runs, true; };
    PageCommand(*form, {100, 100}, form->MNText);
    EXPECT_EQ(runs, 0);

    PageCommand(*form, {100, 100}, form->MNGraph);
    form->RunEditor = EditTo({"Участок 12", "г. Тверь"});
    PageCommand(*form, {120, 600}, form->MNText);
    auto texts = ItemsOf(*form, ikText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Lines, (QStringList{"Участок 12", "г. Тверь"}));
    // The new block's top-left is the clicked page point, and its width comes out positive from
    // the typed lines.
    EXPECT_EQ(QPoint(texts[0]->X, texts[0]->Y), form->Preview()->ScreenToPage(form->Preview()->ViewportToBox({120, 600})));
    EXPECT_GT(texts[0]->Width, 0);

    // Cancel changes nothing; a right click opens the editor on the block.
    form->RunEditor = [](TMEditor &editor) {
        editor.Memo1->setPlainText("ignored");
        return false;
    };
    RightClick(*form, CentreOf(*form, *texts[0]));
    QTest::qWait(20);
    EXPECT_EQ(texts[0]->Lines.size(), 2);
    QStringList shown;
    // With no lines the memo is emptied, while shown records what the editor opened with.
    form->RunEditor = EditTo({}, &shown);
    RightClick(*form, CentreOf(*form, *texts[0]));
    QTest::qWait(20);
    EXPECT_EQ(shown, (QStringList{"Участок 12", "г. Тверь"}));
    EXPECT_TRUE(ItemsOf(*form, ikText).empty()) << "emptied, the block is deleted";
    // Deleting the emptied block also clears the selection to −1.
    EXPECT_EQ(prn.SelectedItem, -1);
}

TEST_F(ComposeForm, GraphicMenuSetsScaleAndPenOfTheGroup)
{
    src.objects = {Rectangle(0, 0, 100, 100), Rectangle(0, 200, 100, 100)};
    auto form = Shown();
    TPagePrinter &prn = form->Prn();
    PageCommand(*form, {100, 100}, form->MNGraph);
    auto graphics = ItemsOf(*form, ikGraphic);
    std::vector<NumberQuestion> asked;
    QString answer;
    // Every question is collected, and each answer comes from whatever answer holds at the time.
    form->AskNumber = [&](const NumberQuestion &q) -> std::optional<QString> {
        asked.push_back(q);
        return answer;
    };
    // A right click on a graphic opens PopupMenu2, the graphic menu, instead of the page menu.
    auto graphicCommand = [&](QAction *command, const QString &typed) {
        answer = typed;
        RightClick(*form, CentreOf(*form, *graphics[0]));
        ASSERT_TRUE(form->PopupMenu2->isVisible());
        ClickMenuItem(form->PopupMenu2, command);
    };

    graphicCommand(form->MNMashtab, "500");
    EXPECT_EQ(asked.back().caption, "Масштаб 1:");
    EXPECT_FALSE(asked.back().upDown);
    EXPECT_EQ(prn.ScaleDenominator, 500);
    // The rectangle is 100 m wide; at 1:500 that is 100 / 0.5 = 200 page units.
    EXPECT_EQ(graphics[0]->Width, prn.UnitsToDevX(200));
    // Too small, too large and non-numeric answers all leave the denominator at 500.
    for (const char *outside : {"9", "10000001", "5x"}) {
        graphicCommand(form->MNMashtab, outside);
        EXPECT_EQ(prn.ScaleDenominator, 500) << outside;
    }

    // Each command acts on every graphic of the group. A thickness of 0 leaves the earlier 3, a
    // line type of 6 leaves 4 since the maximum is 5, and a radius of 0 is taken.
    struct Row {
        QAction *command;
        const char *caption;
        int min, max;
        const char *typed;
        std::function<int(const TPrintItem &)> value;
        int expected;
    } rows[] = {
        {form->MNWidth, "Толщина", 0, 30, "3", [](const TPrintItem &i) { return i.Font.size; }, 3},
        {form->MNWidth, "Толщина", 0, 30, "0", [](const TPrintItem &i) { return i.Font.size; }, 3},
        {form->MNLine, "Линия", 1, 5, "4", [](const TPrintItem &i) { return int(i.LineType); }, 4},
        {form->MNLine, "Линия", 1, 5, "6", [](const TPrintItem &i) { return int(i.LineType); }, 4},
        {form->MNPoint, "Радиус", 0, 30, "0", [](const TPrintItem &i) { return int(i.PointSize); }, 0},
    };
    for (const Row &row : rows) {
        graphicCommand(row.command, row.typed);
        EXPECT_EQ(asked.back().caption, row.caption);
        EXPECT_EQ(asked.back().min, row.min);
        EXPECT_EQ(asked.back().max, row.max);
        for (const TPrintItem *g : graphics)
            EXPECT_EQ(row.value(*g), row.expected) << row.caption << " " << row.typed;
    }
    // A radius of 0 draws no point circles, and the thickness reaches the rendered lines' width.
    EXPECT_TRUE(prn.Page(prn.PageNumber())->Circles().empty());
    EXPECT_EQ(prn.Page(prn.PageNumber())->Lines().at(0).width, 3);

    // AskColor stands in for the colour dialog; the colour is stored in each graphic's Font.color.
    form->AskColor = [](const QColor &) -> std::optional<QColor> { return QColor(Qt::blue); };
    graphicCommand(form->MNColor, {});
    for (const TPrintItem *g : graphics)
        EXPECT_EQ(g->Font.color, QColor(Qt::blue));
}

int main(int argc, char **argv)
{
    // QApplication must exist before any widget is made, and fonts are substituted before any test
    // builds a form.
    QApplication app(argc, argv);
    plat::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
