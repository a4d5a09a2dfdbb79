/*
 * Checks the traverse-solving, coordinate-shift and catalogue-print commands against the global
 * drawing state. SetUp gives each test a fresh DrawingState, default parameters and default
 * catalogue columns. Square builds selected objects, and one command runs on them. The test then
 * checks the objects and the calls made on the stub point tables (TableLog) and the counting undo
 * host (UndoHost). TearDown detaches the tables from the objects before it clears the drawing,
 * because the tables are locals of the test bodies. It also resets the table host and the
 * automation factory, so no hook outlives its test.
 */
#include "mainwindow/browser.h"
#include "mainwindow/catalogue_source.h"
#include "mainwindow/geo_commands.h"

#include "platform/geo_error.h"
#include "platform/testing/error_text.h"
#include "survey/fields.h"
#include "survey/params.h"
#include "survey/undo.h"
#include "survey/traverse_report.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

// A point table that only notes what the commands ask of it.
struct TableLog : PointTableView {
    // Calls are kept in order, so a test can compare the whole sequence, and not only whether a
    // call happened.
    std::vector<std::string> calls;
    void EditorOff() override { calls.push_back("off"); }
    void RefreshBrowser() override { calls.push_back("refresh"); }
    void ShowClosure() override { calls.push_back("closure"); }
    void CloseTable() override { calls.push_back("close"); }
};

// Counts SaveUndo calls instead of taking snapshots, so a test can tell whether a command saved
// before it changed anything.
struct UndoHost : PointTableHost {
    int undos = 0;
    void SaveUndo() override { ++undos; }
};

using plat::ErrorText;

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drawing is cleared first, so the parameters and columns are reset for an empty
        // drawing.
        Drawing() = DrawingState{};
        SetDefaultParams();
        Columns() = CatalogueColumns{};
    }
    void TearDown() override
    {
        // Each Browser points at a TableLog that was a local of the finished test body, so the
        // pointer is cleared before the drawing is replaced.
        for (auto &o : Drawing().ObjList)
            o->Browser = nullptr;
        Drawing() = DrawingState{};
        SetTableHost(nullptr);
        plat::SetAutomationFactory({});
    }

    // A selected square of side 100 run clockwise (right angles), `n` of its points.
    static TGeoObj *Square(int n)
    {
        // RightAngles is a global parameter, so it stays set for every later object in the same
        // test.
        Params().RightAngles = true;
        TGeoObj *o = Drawing().NewObject(true);
        for (int i = 0; i < n; ++i) {
            TGeoPoint *p = o->AddPoint();
            // Four such points close the square: four turns of 90 degrees, with legs of 100.
            p->Ugol = 90;
            p->Line = 100;
            // Points are named "1" to "n" in order, which the catalogue tests read back as point
            // names.
            p->Nomer.setUtf8(std::to_string(i + 1));
        }
        // The object's start direction; a solved polygon must end with Alfak equal to it.
        o->Alfan = 270;
        o->State = stObject;
        return o;
    }
};

TEST_F(CommandsTest, PolygonTakesSelectedObjectsOfThreePoints)
{
    TGeoObj *three = Square(4);
    // The slot stays in DimGeo but holds no point, so a 4-slot object counts as three points.
    three->DimGeo[1].reset(); // an empty row is no point: 3 points left
    three->Point(0)->Otmetka = 152.3f;
    TGeoObj *two = Square(3);
    // Two points are left, which is too few for a polygon, so this object must stay okPlain.
    two->DimGeo[2].reset();
    TableLog table;
    three->Browser = &table;
    SolveSelected(TraverseItem::Polygon);
    EXPECT_EQ(three->Kind, okPoligon);
    EXPECT_TRUE(three->Closed);
    EXPECT_EQ(three->Alfak, 270);
    // After solving, the last slot carries the same elevation as the first point.
    EXPECT_FLOAT_EQ(three->Point(3)->Otmetka, 152.3f);
    EXPECT_EQ(two->Kind, okPlain);
    // Only the three-point object has a table; it sees the editor switched off, the closure shown
    // and then a refresh.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"off", "closure", "refresh"}));

    three->State = stPassive;
    // With no object in stObject, the command throws before it changes anything, and ErrorText
    // captures the message.
    EXPECT_EQ(ErrorText([] { SolveSelected(TraverseItem::Polygon); }), "Нет объектов для вычисления");

    // An open traverse needs two points; a failing object stops the command.
    two->Point(0)->Line = 0;
    two->Point(1)->Line = 0;
    // With both legs zero, the open traverse finds no distance, so the object stays open and
    // plain.
    EXPECT_EQ(ErrorText([] { SolveSelected(TraverseItem::OpenTraverse); }), "Нет расстояний между точками");
    EXPECT_FALSE(two->Closed);
    EXPECT_EQ(two->Kind, okPlain);
}

// Every item shares the frame; each sets or keeps Closed as its kind needs.
TEST_F(CommandsTest, ItemsCloseOrOpenTheirObjects)
{
    // InverseProblem and ByAzimuths keep an already closed object closed; the other four items
    // open it.
    struct Case {
        TraverseItem item;
        uint8_t kind;
        bool closedAfter; // from an object that was closed before
    } cases[] = {
        {TraverseItem::Insertion, okIns, false},      {TraverseItem::Polar, okZas, false},
        {TraverseItem::Hanging, okVis, false},        {TraverseItem::CoordinateTie, okKoor, false},
        {TraverseItem::InverseProblem, okOgz, true},  {TraverseItem::ByAzimuths, okVis, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Each case starts from an empty drawing, so objects from earlier cases are not solved
        // again.
        Drawing() = DrawingState{};
        TGeoObj *o = Square(3);
        o->Closed = true;
        for (int i = 0; i < 3; ++i)
            o->Point(i)->X = i; // apart, so that no item closes the object itself
        // A selected one-point object must be left plain by every item.
        TGeoObj *single = Square(1);
        TableLog table;
        o->Browser = &table;
        SolveSelected(c.item);
        EXPECT_EQ(o->Kind, c.kind);
        EXPECT_EQ(o->Closed, c.closedAfter);
        EXPECT_EQ(single->Kind, okPlain);
        // Every item brackets its work with "off" first and "refresh" last, whatever it calls in
        // between.
        EXPECT_EQ(table.calls.front(), "off");
        EXPECT_EQ(table.calls.back(), "refresh");
        // The table is a loop local, so the object must not keep the pointer into the next
        // iteration.
        o->Browser = nullptr;
    }
}

TEST_F(CommandsTest, ShiftAllOrOnlyTheActiveObject)
{
    UndoHost host;
    SetTableHost(&host);
    TGeoObj *a = Square(2);
    TGeoObj *b = Square(2);
    TableLog tableB;
    b->Browser = &tableB;

    // When both offsets are zero, the command fails with the zero-shift error.
    EXPECT_EQ(ErrorText([] { ShiftCoordinates("0", "0,0", [] { return plat::Reply::Yes; }); }),
              "Нулевое смещение");

    // The active object is the one moved when the answer is No.
    Drawing().ActiveObj = a;
    // The question closed unanswered: nothing moves, no snapshot, no table touched.
    bool asked = false;
    // An empty Y offset leaves Y as it was; only the X offset of 100 is tried here.
    ShiftCoordinates("100", "", [&] { asked = true; return plat::Reply::Dismissed; });
    EXPECT_TRUE(asked);
    EXPECT_EQ(host.undos, 0);
    EXPECT_EQ(a->Point(0)->X, 0);
    EXPECT_EQ(b->Point(0)->X, 0);
    EXPECT_TRUE(tableB.calls.empty());

    asked = false;
    ShiftCoordinates("100", "", [&] { asked = true; return plat::Reply::No; });
    EXPECT_TRUE(asked);
    // The answer No moves only the active object: one snapshot, a moves from 0 to 100, and b and
    // its table are untouched.
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(a->Point(0)->X, 100);
    EXPECT_EQ(b->Point(0)->X, 0);
    EXPECT_TRUE(tableB.calls.empty());

    // All objects: every table of a moved object shows the new values.
    ShiftCoordinates("-100", "5", [] { return plat::Reply::Yes; });
    // The answer Yes moves every object by (-100, 5): a goes from 100 back to 0 and b from 0 to
    // -100. The undo count stays at 1, so shifting all objects takes no snapshot.
    EXPECT_EQ(a->Point(1)->X, 0);
    EXPECT_EQ(b->Point(1)->X, -100);
    EXPECT_EQ(b->Point(1)->Y, 5);
    EXPECT_EQ(tableB.calls, (std::vector<std::string>{"off", "refresh"}));
    EXPECT_EQ(host.undos, 1);
}

TEST_F(CommandsTest, ShiftOfTheActiveObjectCanBeUndone)
{
    // The real host stores a snapshot that RestoreUndo can bring back, unlike the counting
    // UndoHost.
    PointTableHost host; // the real host: snapshots go into UndoObj
    SetTableHost(&host);
    TGeoObj *a = Square(2);
    Drawing().ActiveObj = a;
    const double x0 = a->Point(1)->X;
    ShiftCoordinates("10", "20", [] { return plat::Reply::No; });
    EXPECT_EQ(a->Point(1)->X, x0 + 10);
    // Restoring brings back X as it was before the shift of 10, and ActiveObj still points at a.
    RestoreUndo();
    EXPECT_EQ(Drawing().ActiveObj, a);
    EXPECT_EQ(a->Point(1)->X, x0);
    // The host is a local, so it is unregistered before the test returns.
    SetTableHost(nullptr);
}

TEST_F(CommandsTest, CatalogueOfTwoObjectsIntoTheWordProcessor)
{
    // Columns 0 and 5 are chosen and confirmed, so the printed table has two columns.
    Columns().MoveToChosen({0, 5});
    Columns().Ok();
    TGeoObj *a = Square(2);
    // This unselected object lies between a and b and must not appear in the output.
    Drawing().NewObject(true); // not selected: not printed
    TGeoObj *b = Square(1);
    b->DimGeo.emplace_back(); // an empty row prints empty cells
    a->Kind = okVis;
    Params().UseWord = true;
    auto log = std::make_shared<std::vector<std::string>>();
    // Every automation object made during the print records its calls into the shared log.
    plat::SetAutomationFactory([log](const std::string & /*id*/) -> std::unique_ptr<plat::WordBasic> {
        return std::make_unique<plat::RecordingWordBasic>(log);
    });
    int previews = 0;
    std::unique_ptr<plat::WordBasic> word;
    PrintSelected(word, [&] { ++previews; });
    // A print that reaches the word processor never falls back to the preview.
    EXPECT_EQ(previews, 0);
    EXPECT_NE(word, nullptr);
    // The expected log runs as follows: a two-column table, then the header captions, then a's two
    // rows, each a name and "\r100.00". Next comes a's summary row, with perimeter 100.000. Then
    // come b's point "1", its empty row with an empty name and a bare "\r", and b's empty summary.
    const std::vector<std::string> want = {
        "AppShow", "FileNew", "TableInsertTable(2)",
        std::string("Insert(") + FieldCaptions[0] + ")", "NextCell",
        std::string("Insert(") + FieldCaptions[5] + ")", "NextCell",
        "Insert(1)", "NextCell", "Insert(\r100.00)", "NextCell",
        "Insert(2)", "NextCell", "Insert(\r100.00)", "NextCell",
        "Insert(\r)", "Insert(Периметр=100.000)", "NextCell", "NextCell",
        "Insert(1)", "NextCell", "Insert(\r100.00)", "NextCell",
        "Insert()", "NextCell", "Insert(\r)", "NextCell",
        "Insert(\r)", "Insert()", "NextCell", "NextCell",
    };
    EXPECT_EQ(*log, want);
}

TEST_F(CommandsTest, PrintFallsBackToThePreview)
{
    int previews = 0;
    std::unique_ptr<plat::WordBasic> word;
    // With nothing selected, the print throws "no active object" before it opens any output.
    EXPECT_EQ(ErrorText([&] { PrintSelected(word, [&] { ++previews; }); }), "Нет активного объекта");
    EXPECT_EQ(previews, 0);

    Square(2);
    // With UseWord off, the print goes straight to the preview and also fills the chosen columns
    // with the defaults.
    PrintSelected(word, [&] { ++previews; }); // UseWord off
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(Columns().Chosen.empty()); // the default columns were chosen

    Params().UseWord = true; // no word processor to be had
    // The factory yields no object, so the print falls back to the preview and leaves word null.
    plat::SetAutomationFactory([](const std::string &) { return nullptr; });
    PrintSelected(word, [&] { ++previews; });
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(word, nullptr);
}

TEST_F(CommandsTest, PreviewReadsTheSelectedObjects)
{
    TGeoObj *a = Square(2);
    Drawing().NewObject(true);
    TGeoObj *b = Square(1);
    b->DimGeo.emplace_back();
    a->Kind = okVis;
    SelectedCatalogue source;
    const auto cols = source.Columns(); // the default columns
    // There are six default columns; the fourth shows field 5 and has a positive offset.
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[3].index, 5);
    EXPECT_GT(cols[3].offset, 0);
    EXPECT_EQ(source.ObjectCount(), 2);
    // The row count for b includes its empty row: one point plus one empty row gives 2.
    EXPECT_EQ(source.RowCount(1), 2);
    EXPECT_EQ(source.PointName(0, 1), "2");
    // Values print with two decimals: the leg of 100 reads "100.00", and an empty row gives "".
    EXPECT_EQ(source.Cell(0, 0, cols[3]), "100.00");
    EXPECT_EQ(source.Cell(1, 1, cols[3]), "");
    EXPECT_EQ(source.Summary(0), "Периметр=100.000");
    Drawing().DeleteObject(b);
    // The source reads the drawing on each call, so the deleted object has no rows left.
    EXPECT_EQ(source.RowCount(1), 0);
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is created before the tests, since the commands and the form code use
    // Qt.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
