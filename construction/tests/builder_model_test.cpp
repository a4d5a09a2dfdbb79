#include "construction/builder_model.h"
#include "construction/coord_systems.h"
#include "construction/gis_coord_sys.h"
#include "platform/geo_error.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace construction;

namespace {

// A GIS that records what it is sent. What it takes stays with it (a send's
// nodes to pull, a fetch to answer) until the test answers or acknowledges.
struct RecordingHost : BuilderHost {
    std::vector<std::string> sent;
    std::vector<std::uint32_t> ids;
    int zoneListShown = 0;
    int clipboardCleared = 0;
    std::uint32_t Execute(const std::string &command) override
    {
        sent.push_back(command);
        ids.push_back(std::uint32_t(ids.size() + 1));
        return ids.back();
    }
    void ShowZoneList() override { ++zoneListShown; }
    void ClearClipboard() override { ++clipboardCleared; }
};

class ModelTest : public ::testing::Test {
protected:
    RecordingHost host;
    BuilderModel m{&host};

    void SetUp() override
    {
        Library() = LibraryState{};
        m.CreateState();
    }
    void TearDown() override { m.FreeState(); }

    // Replaces the current object's slots: {x, y, otmetka}; a negative
    // otmetka leaves the slot empty.
    void Nodes(std::initializer_list<std::array<double, 3>> nodes)
    {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        for (const auto &n : nodes) {
            if (n[2] < 0) {
                o.DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o.AddPoint();
            p->X = n[0];
            p->Y = n[1];
            p->Otmetka = float(n[2]);
        }
        m.RowCount = o.Count() + 1;
    }
    // Names the record of slot i, which the test has filled.
    void Name(int i, const char *name)
    {
        TGeoPoint *p = m.Obj().Point(i);
        ASSERT_NE(p, nullptr) << "slot " << i << " is empty";
        p->Nomer.setBytes(name);
    }
    // The GIS takes everything it was sent, one execute after the other (a
    // send's nodes pulled), and acknowledges each: it is done with it.
    void Acknowledge()
    {
        for (int guard = 0; m.Exchange().Outstanding() > 0 && guard < 1000; ++guard) {
            const std::string last = host.sent.back();
            if (last.rfind("ApplayMap", 0) == 0)
                for (int i = std::stoi(last.substr(10)); i > 0; --i) {
                    double x = 0, y = 0;
                    int32_t flag = 0;
                    m.ApplayMap(x, y, flag);
                }
            m.Exchange().Acknowledged(host.ids.back());
        }
    }
    // A fetch the GIS answers: mode 1 per node, then mode 0.
    void Transfer(std::initializer_list<std::array<double, 4>> nodes)
    {
        m.Fetch();
        m.Exchange().Acknowledged(host.ids.back()); // "GetCoordSys"
        for (const auto &n : nodes) {
            double x = n[0], y = n[1];
            m.ApplayGeo(1, x, y, int(n[2]), int(n[3]));
        }
        double x = 0, y = 0;
        m.ApplayGeo(0, x, y, 0, 0);
        m.Exchange().Acknowledged(host.ids.back()); // "ApplayGeo"
    }
};

TEST_F(ModelTest, FreshStateHasOneInputSlot)
{
    EXPECT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.NodeCount(), 0);
    EXPECT_EQ(Drawing().ObjList.size(), 2u); // current object and HeldObj
    ASSERT_TRUE(Drawing().KeyObj);
    EXPECT_EQ(m.Obj().State, stObject);
    EXPECT_EQ(Drawing().Form, ObjectModelForm::Construction);
}

TEST_F(ModelTest, SendingTellsTypeAndCount)
{
    struct Case {
        const char *name;
        std::vector<std::array<double, 3>> nodes;
        const char *command; // nullptr: nothing sent
    } cases[] = {
        {"single empty slot", {{0, 0, -1}}, nullptr},
        {"closed square", {{0, 0, 1.00001}, {10, 0, 1.00002}, {10, 10, 1.00003}, {0, 0, 1.00004}}, "ApplayMap24"},
        {"three nodes back to the start", {{0, 0, 1.00001}, {10, 0, 1.00002}, {0, 0, 1.00003}}, "ApplayMap13"},
        {"one node", {{5, 5, 1.00001}}, "ApplayMap01"},
        {"trailing input slot not counted", {{0, 0, 1.00001}, {10, 0, 1.00002}, {0, 0, -1}}, "ApplayMap12"},
        // The first section ends at the second section; the closure is judged there.
        {"closed first section", {{0, 0, 1.00001}, {1, 0, 1.00002}, {1, 1, 1.00003}, {0, 0, 1.00004}, {7, 7, 2.00001}},
         "ApplayMap25"},
    };
    for (const Case &c : cases) {
        host.sent.clear();
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        for (const auto &n : c.nodes) {
            if (n[2] < 0) {
                o.DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o.AddPoint();
            p->X = n[0];
            p->Y = n[1];
            p->Otmetka = float(n[2]);
        }
        m.RowCount = o.Count() + 1;
        m.SendObject();
        if (c.command) {
            ASSERT_EQ(host.sent.size(), 1u) << c.name;
            EXPECT_EQ(host.sent[0], c.command) << c.name;
        } else {
            EXPECT_TRUE(host.sent.empty()) << c.name;
        }
        EXPECT_EQ(m.Exchange().Outstanding(), c.command ? 1u : 0u) << c.name;
        Acknowledge();
    }
}

TEST_F(ModelTest, ApplayMapGivesNodesWithSectionEnds)
{
    Nodes({{1, 2, 1.00001}, {3, 4, 1.00002}, {5, 6, 2.00001}, {7, 8, 2.00002}});
    m.SendObject();
    const int32_t expected[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        double x = -1, y = -1;
        int32_t flag = 99;
        m.ApplayMap(x, y, flag);
        EXPECT_EQ(x, 1 + 2 * i);
        EXPECT_EQ(y, 2 + 2 * i);
        EXPECT_EQ(flag, expected[i]) << i;
    }
    // Beyond the last node: the caller's pair stays, the flag ends the section.
    double x = 11, y = 12;
    int32_t flag = 0;
    m.ApplayMap(x, y, flag);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(flag, 1);
}

// An imported object replaces the current one and goes to the GIS as one
// section, whatever its elevations; each command is answered before the
// import goes on (the GIS takes the nodes while the model waits).
TEST(BuilderImport, ImportedObjectsGoToTheGisOneByOne)
{
    Library() = LibraryState{};
    // Answers each command while the model waits for it: takes an object's
    // nodes, then acknowledges.
    struct WaitingHost : RecordingHost {
        BuilderModel *model = nullptr;
        std::vector<std::string> nodes; // "X Y flag" as the GIS took them
        void Wait(const std::function<bool()> &until) override
        {
            const std::string command = sent.back();
            sent.back().insert(0, "wait ");
            if (command.rfind("ApplayMap", 0) == 0)
                for (int i = std::stoi(command.substr(10)); i > 0; --i) {
                    double x = 0, y = 0;
                    int32_t flag = 0;
                    model->ApplayMap(x, y, flag);
                    nodes.push_back(FormatGeneral(x) + " " + FormatGeneral(y) + " " + std::to_string(flag));
                }
            model->Exchange().Acknowledged(ids.back());
            EXPECT_TRUE(until());
        }
    } gis;
    BuilderModel model(&gis);
    gis.model = &model;
    model.CreateState();
    model.Dest = csLatLong;
    EXPECT_TRUE(model.BeginImport()) << "X and Y are read as angles";
    model.Dest = -1;
    EXPECT_FALSE(model.BeginImport());

    const size_t objects = Drawing().ObjList.size();
    for (const auto &[x, elevations] : {std::pair{100.0, std::array{5.2f, 6.7f, 6.7f}}, {300.0, {1.0f, 2.0f, 9.5f}}}) {
        TGeoObj *read = Drawing().NewObject(false);
        double y = 0;
        for (float h : elevations) {
            TGeoPoint *p = read->AddPoint();
            p->X = x;
            p->Y = y += 10;
            p->Otmetka = h;
        }
        model.SendImported(*read);
        EXPECT_EQ(Drawing().ActiveObj, read);
        EXPECT_EQ(Drawing().ObjList.size(), objects) << "the former current object is freed";
        EXPECT_EQ(model.NodeCount(), 0) << "a new object follows";
    }
    const std::vector<std::string> sent = {"wait NewObject",   "wait NewObject",   "wait ApplayMap13", "wait NewObject",
                                           "wait ApplayMap13", "wait NewObject"};
    EXPECT_EQ(gis.sent, sent);
    const std::vector<std::string> nodes = {"100 10 0", "100 20 0", "100 30 1", "300 10 0", "300 20 0", "300 30 1"};
    EXPECT_EQ(gis.nodes, nodes);
    model.FreeState();
}

TEST_F(ModelTest, TransferFromTheGisFillsTheSlots)
{
    Transfer({{10, 20, 1, 1}, {30, 40, 2, 3}, {50, 60, 2, 4}});
    ASSERT_EQ(m.SlotCount(), 3);
    EXPECT_EQ(m.Obj().Point(1)->Otmetka, 2.00003f);
    EXPECT_EQ(m.CellText(2, 0), "2-3");
    EXPECT_EQ(m.CellText(2, 1), "         30.000");
    EXPECT_EQ(m.CellText(3, 2), "         60.000");
    EXPECT_EQ(m.RowCount, 4);
    EXPECT_EQ(m.Row, 3);
    EXPECT_TRUE(m.Editing);

    // A shorter object replaces the longer one; names of reused records stay.
    Name(0, "A1");
    Transfer({{1, 2, 1, 1}});
    ASSERT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.Obj().Point(0)->X, 1);
    EXPECT_EQ(m.Obj().Point(0)->Nomer.bytes(), "A1");

    // A transfer that brings nothing leaves the input slot.
    Transfer({});
    EXPECT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.Obj().Point(0), nullptr);
    EXPECT_EQ(m.RowCount, 2);
    EXPECT_EQ(m.Row, 1);

    // Nodes beyond the slots are appended.
    Transfer({{1, 2, 1, 1}, {3, 4, 1, 2}});
    ASSERT_EQ(m.SlotCount(), 2);
    EXPECT_EQ(m.Obj().Point(1)->X, 3);
}

// A section number the GIS gives beyond what an int holds (or an elevation
// that is no number) reads as no section, not as whatever the conversion
// would make of it.
TEST_F(ModelTest, SectionsBeyondRangeAreNone)
{
    Transfer({{10, 20, 2147483647.0, 1}, {30, 40, -2147483647.0, 1}});
    EXPECT_EQ(SectionOf(*m.Obj().Point(0)), 0);
    EXPECT_EQ(SectionOf(*m.Obj().Point(1)), 0);
    m.Obj().Point(1)->Otmetka = std::nanf("");
    EXPECT_EQ(SectionOf(*m.Obj().Point(1)), 0);
    EXPECT_EQ(PointNoOf(*m.Obj().Point(1)), 0);
    EXPECT_EQ(m.CellText(2, 0), "0-0");
}

TEST_F(ModelTest, KilometresRoundTrip)
{
    m.SetCoordSys("NonEarth Units \"km\" Bounds (0, 0) (100, 100)");
    EXPECT_EQ(m.UnitFactor, 1000);
    EXPECT_EQ(m.Source, csPlan);
    EXPECT_EQ(m.Dest, csPlan);
    m.Fetch();
    m.Exchange().Acknowledged(host.ids.back()); // "GetCoordSys": the nodes follow
    double x = 6.5, y = 1.25;
    m.ApplayGeo(1, x, y, 1, 1);
    EXPECT_EQ(x, 6500); // the caller's variables receive the stored pair
    EXPECT_EQ(m.Obj().Point(0)->X, 6500);
    EXPECT_EQ(m.Obj().Point(0)->Y, 1250);
    double zx = 0, zy = 0;
    m.ApplayGeo(0, zx, zy, 0, 0);
    m.Exchange().Acknowledged(host.ids.back()); // "ApplayGeo"
    m.SendObject();
    double rx = 0, ry = 0;
    int32_t flag = 0;
    m.ApplayMap(rx, ry, flag);
    EXPECT_EQ(rx, 6.5);
    EXPECT_EQ(ry, 1.25);
}

TEST_F(ModelTest, GaussKruegerNodesComeInAndGoBack)
{
    m.SetCoordSys("Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 (GK зона 7, Пулково 1942)");
    EXPECT_EQ(m.Source, csGK);
    EXPECT_EQ(m.Dest, csGK);
    EXPECT_TRUE(m.TrapEnabled);
    EXPECT_EQ(m.SZone, 7);
    EXPECT_EQ(m.SL0, 39);
    // Into 1942 latitude/longitude and back.
    m.DestChange(csLatLong, false);
    EXPECT_EQ(Library().DisplayDecimals, 8);
    EXPECT_EQ(m.HeaderText(1), "           B");
    Transfer({{6200000, 7400000, 1, 1}});
    const TGeoPoint *p = m.Obj().Point(0);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->X, 55.9, 0.1);
    EXPECT_NEAR(p->Y, 37.4, 0.1);
    m.SendObject();
    double x = 0, y = 0;
    int32_t flag = 0;
    m.ApplayMap(x, y, flag);
    EXPECT_NEAR(x, 6200000, 0.01);
    EXPECT_NEAR(y, 7400000, 0.01);
}

TEST_F(ModelTest, ClosedRingInTheSameSystemComesBackClosedAndUnmoved)
{
    // The GIS table is in zone 7 and the window shows the same system with its
    // zone still open: the ring is fetched and sent back as it is.
    m.SetCoordSys("Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, 0 (GK зона 7, Пулково 1942)");
    ASSERT_EQ(m.Source, csGK);
    ASSERT_EQ(m.Dest, csGK);
    ASSERT_EQ(m.DZone, 0);
    const double ring[][2] = {{6212345.678, 7412345.678}, {6212400.125, 7412410.5}, {6212460.25, 7412350.75},
                              {6212455.5, 7412290.125}, {6212390.875, 7412260.25}, {6212340.5, 7412300.0},
                              {6212345.678, 7412345.678}};
    m.Fetch();
    m.Exchange().Acknowledged(host.ids.back()); // "GetCoordSys": the nodes follow
    int no = 0;
    for (const auto &n : ring) {
        double x = n[0], y = n[1];
        m.ApplayGeo(1, x, y, 1, ++no);
    }
    double x = 0, y = 0;
    m.ApplayGeo(0, x, y, 0, 0);
    m.Exchange().Acknowledged(host.ids.back()); // "ApplayGeo"
    EXPECT_EQ(m.DZone, 7) << "the open zone took the points' own";
    ASSERT_EQ(m.NodeCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m.Obj().Point(i)->X, ring[i][0]) << i;
        EXPECT_EQ(m.Obj().Point(i)->Y, ring[i][1]) << i;
    }

    host.sent.clear();
    m.SendObject();
    EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap27"}) << "sent as a region";
    for (const auto &n : ring) {
        double rx = 0, ry = 0;
        int32_t flag = 0;
        m.ApplayMap(rx, ry, flag);
        EXPECT_EQ(rx, n[0]);
        EXPECT_EQ(ry, n[1]);
    }
}

TEST_F(ModelTest, SetCoordSysKeepsUserQxdAndPlan)
{
    m.Source = csQXD;
    m.SetCoordSys("NonEarth Units \"m\"");
    EXPECT_EQ(m.Source, csQXD);
    EXPECT_EQ(m.Dest, csPlan);
    EXPECT_FALSE(m.TrapEnabled);

    // A recognised system replaces it and takes the destination along.
    m.SetCoordSys("Earth Projection 8, 1001, \"m\", 41.95, 0, 1, 7250000, -9214.69 1963_D3 зона 7");
    EXPECT_EQ(m.Source, csD);
    EXPECT_EQ(m.Dest, csD);
    EXPECT_EQ(m.SZone, 7);
    // The same source again keeps the destination the user chose.
    m.Dest = csLatLong;
    m.SetCoordSys("Earth Projection 8, 1001, \"m\", 41.95, 0, 1, 7250000, -9214.69 1963_D3 зона 7");
    EXPECT_EQ(m.Dest, csLatLong);
}

TEST_F(ModelTest, ZoneListFromTheProjectionFile)
{
    m.MapInfoDir = ZEMLAR_TEST_DATA "gis/";
    m.Dest = csGK;
    m.LoadZoneList();
    ASSERT_EQ(m.ZoneNames.size(), 3u);
    EXPECT_EQ(m.ZoneNames[0], kAutoZoneItem);
    EXPECT_EQ(m.ZoneNames[2], "GK зона 7 (Пулково 1942)");
    ASSERT_EQ(m.ClauseList.size(), 4u);
    EXPECT_EQ(m.ClauseList[0], kNonEarthClause);
    EXPECT_EQ(m.ClauseList[2], "Earth Projection  8, 1001, 7, 39, 0, 1, 7500000, 0");
    EXPECT_EQ(m.ClauseList[3], kEarthClause);

    ASSERT_TRUE(m.PickZone(2));
    EXPECT_EQ(m.DZone, 7);
    EXPECT_EQ(m.DL0, 39);
    m.Exchange().Acknowledged(host.ids.back());
    EXPECT_EQ(host.sent, (std::vector<std::string>{"GetCoordSys", "ApplayGeo"}));
    EXPECT_EQ(m.DestinationClause(), m.ClauseList[2]);
    EXPECT_FALSE(m.PickZone(7));

    // District D through a destination change: the list is shown.
    m.DestChange(csD, true);
    EXPECT_EQ(host.zoneListShown, 1);
    ASSERT_EQ(m.ZoneNames.size(), 2u);
    EXPECT_EQ(m.ZoneNames[1], "1963_D3 зона 7");
    m.DestChange(csLatLong, false);
    EXPECT_EQ(m.DestinationClause(), kEarthClause);

    // A missing file leaves the lists as they were.
    m.MapInfoDir = ZEMLAR_TEST_DATA "nowhere/";
    m.Dest = csGK;
    m.LoadZoneList();
    EXPECT_EQ(m.ZoneNames.size(), 2u);
}

TEST_F(ModelTest, PasteReadsPairsAndDropsZeroPairs)
{
    EXPECT_TRUE(m.Paste("1.5\t2.5\r\n0\t0\r\n3\t4"));
    ASSERT_EQ(m.NodeCount(), 2);
    EXPECT_EQ(m.Obj().Point(0)->X, 1.5);
    EXPECT_EQ(m.Obj().Point(0)->Y, 2.5);
    EXPECT_EQ(m.Obj().Point(1)->X, 3);
    EXPECT_EQ(m.CellText(2, 0), "1-2");
    EXPECT_EQ(m.SlotCount(), 3); // the input slot stays last
    EXPECT_EQ(host.clipboardCleared, 1);

    // Line feeds alone separate lines as well.
    m.NewObject();
    EXPECT_TRUE(m.Paste("7\t8\n9\t10\n"));
    EXPECT_EQ(m.NodeCount(), 2);

    // Text without a tab changes nothing; a tab without a line break is an error.
    m.NewObject();
    EXPECT_FALSE(m.Paste("1 2\r\n3 4"));
    EXPECT_EQ(m.NodeCount(), 0);
    try {
        m.Paste("1\t2");
        FAIL();
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Нет строкового разделителя");
    }
    // A number that does not read fails the paste; the nodes read stay.
    try {
        m.Paste("1\t2\r\nx\t3\r\n4\t5");
        FAIL();
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Ошибка чтения");
    }
    EXPECT_EQ(m.NodeCount(), 2);
}

TEST_F(ModelTest, EditingCycleOfTheGrid)
{
    // Typing into the input row makes a node that joins the section above.
    Nodes({{1, 1, 2.00001}, {0, 0, -1}});
    m.Row = 2;
    m.Col = 1;
    m.EditorOn();
    EXPECT_EQ(m.EditText, "");
    m.EditText = "12,5";
    ASSERT_TRUE(m.MoveTo(2, 2));
    ASSERT_TRUE(m.Obj().Point(1));
    EXPECT_EQ(m.Obj().Point(1)->X, 12.5);
    EXPECT_EQ(m.CellText(2, 0), "2-2");

    // The shown text unchanged: the exact value stays.
    m.Obj().Point(0)->Y = 1.23456;
    m.Row = 1;
    m.Col = 2;
    m.EditorOn();
    EXPECT_EQ(m.EditText, "          1.235");
    ASSERT_TRUE(m.MoveTo(1, 1));
    EXPECT_EQ(m.Obj().Point(0)->Y, 1.23456);

    // Leaving an empty new row downwards with nothing typed: the row goes, the cursor stays.
    Nodes({{1, 1, 1.00001}, {0, 0, -1}, {2, 2, 1.00002}});
    m.Row = 2;
    m.Col = 1;
    m.EditorOn();
    EXPECT_FALSE(m.MoveTo(3, 1));
    EXPECT_EQ(m.SlotCount(), 2);
    EXPECT_EQ(m.Row, 2);
    EXPECT_EQ(m.CellText(2, 0), "1-2");
}

TEST_F(ModelTest, RowsSectionsAndRenumbering)
{
    Nodes({{1, 1, 1.00001}, {2, 2, 1.00002}, {3, 3, 2.00001}, {4, 4, 2.00002}});
    // Ctrl+Ins inserts an empty row only while a text is in the editor.
    m.Row = 2;
    m.EditorOn();
    m.KeyCtrlInsert();
    EXPECT_EQ(m.SlotCount(), 5);
    EXPECT_EQ(m.Obj().Point(1), nullptr);

    // Alt+Ins on the node of row 4 (section 2) starts section 3 there.
    m.Row = 4;
    m.EditorOn();
    m.KeySectionBreak();
    ASSERT_EQ(m.SlotCount(), 6);
    EXPECT_EQ(m.CellText(4, 0), "3-1");
    EXPECT_EQ(m.CellText(5, 0), "2-1"); // the nodes after keep their numbers

    // Renumbering: a node without a section joins the one above; another section restarts.
    Nodes({{1, 1, 1.00004}, {2, 2, 0}, {3, 3, 0}, {4, 4, 5.00009}, {5, 5, 0}});
    m.RenumberSections(1);
    const char *expected[] = {"1-1", "1-2", "1-3", "5-1", "5-2"};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(m.CellText(r, 0), expected[r - 1]) << r;

    // Ctrl+Del removes the row's node, and undo brings it back and sends the object.
    m.Row = 2;
    m.KeyCtrlDelete();
    EXPECT_EQ(m.NodeCount(), 4);
    host.sent.clear();
    m.Undo();
    EXPECT_EQ(m.NodeCount(), 5);
    EXPECT_EQ(m.Obj().Point(1)->X, 2);
    EXPECT_EQ(m.Obj().Point(5), nullptr); // the input slot after the restored nodes
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0], "ApplayMap15");
    // No further snapshot: nothing happens.
    host.sent.clear();
    m.Undo();
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(ModelTest, WholeListCommands)
{
    Nodes({{1, 10, 1.00001}, {2, 20, 1.00002}, {3.25, 30, 2.00001}, {0, 0, -1}});
    EXPECT_EQ(m.CopyText(1, 4), "1\t10\r\n2\t20\r\n3.25\t30");
    EXPECT_EQ(m.CopyText(2, 2), "2\t20");
    EXPECT_EQ(m.ExportText(), "1\t10\r\n2\t20\r\n3.25\t30\r\n");

    // Reverse: the trailing input slot comes first and is moved back to the end.
    m.Reverse();
    ASSERT_EQ(m.SlotCount(), 4);
    EXPECT_EQ(m.Obj().Point(0)->X, 3.25);
    EXPECT_EQ(m.CellText(1, 0), "2-1");
    EXPECT_EQ(m.Obj().Point(3), nullptr);

    m.SwapXY();
    EXPECT_EQ(m.Obj().Point(0)->X, 30);
    EXPECT_EQ(m.Obj().Point(0)->Y, 3.25);
    EXPECT_EQ(m.Obj().Point(0)->DX, 3.25);

    // Degrees display only for latitude/longitude.
    m.ToggleGrad();
    EXPECT_FALSE(m.Grad);
    m.Dest = csLatLong;
    m.ToggleGrad();
    EXPECT_TRUE(m.Grad);

    host.sent.clear();
    m.NewObject();
    EXPECT_EQ(m.SlotCount(), 1);
    EXPECT_EQ(m.RowCount, 2);
    EXPECT_EQ(host.sent, std::vector<std::string>{"NewObject"});
}

TEST_F(ModelTest, ClosingThePolygon)
{
    // Two nodes and the input slot: nothing.
    Nodes({{0, 0, 1.00001}, {10, 0, 1.00002}, {0, 0, -1}});
    m.CyrcleObj();
    EXPECT_EQ(m.SlotCount(), 3);
    EXPECT_TRUE(host.sent.empty());

    // Three nodes and the input slot: the first node fills the slot.
    Nodes({{0, 0, 1.00001}, {10, 0, 1.00002}, {10, 10, 1.00003}, {0, 0, -1}});
    Name(0, "N1");
    m.CyrcleObj();
    ASSERT_EQ(m.SlotCount(), 4);
    EXPECT_EQ(m.Obj().Point(3)->Nomer.bytes(), "N1");
    EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap24"});

    // Without the input slot a copy is appended (and sent once the GIS is
    // done with the object before).
    Acknowledge();
    host.sent.clear();
    Nodes({{0, 0, 1.00001}, {10, 0, 1.00002}, {10, 10, 1.00003}, {0, 10, 1.00004}});
    m.CyrcleObj();
    EXPECT_EQ(m.SlotCount(), 5);
    EXPECT_EQ(host.sent, std::vector<std::string>{"ApplayMap25"});
}

TEST_F(ModelTest, SmallExports)
{
    Nodes({{1, 1, 1.00001}, {0, 0, -1}});
    Name(0, "123456789012");
    char buf[13];
    std::memset(buf, 'x', sizeof buf);
    m.GetNomer(0, buf);
    EXPECT_STREQ(buf, "123456789012");
    for (int index : {1, 2, -1, 1000}) {
        buf[0] = 'x';
        m.GetNomer(index, buf);
        EXPECT_STREQ(buf, "") << index;
    }
    m.GetNomer(0, nullptr);

    // Before a key: no rotation and scale 1.
    EXPECT_EQ(m.GetAngle(0, 0), 0);
    EXPECT_EQ(m.GetMK(), 1.0);
    EXPECT_EQ(m.GetAngle(1, 0), 90);
    EXPECT_EQ(m.GetAngle(0, 1), 0);
    EXPECT_NEAR(m.GetAngle(-1, -1), 225, 1e-12);
    // The key's first record: angle in X, scale in Y.
    TGeoPoint *k = Drawing().KeyObj->AddPoint();
    k->X = 1.5;
    k->Y = 0.9998;
    EXPECT_EQ(m.GetAngle(0, 0), -1.5);
    EXPECT_EQ(m.GetMK(), 0.9998);
}

TEST(BuilderCheckValue, IsTheFixedValue)
{
    EXPECT_NEAR(CheckValue(), 999.645543166428, 1e-9);
}

} // namespace
