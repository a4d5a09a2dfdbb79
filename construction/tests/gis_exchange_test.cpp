// The stream of executes the construction window sends the GIS and whose
// answers the GIS's calls are, on the model with a GIS the test plays call by
// call.
#include "construction/builder_model.h"
#include "construction/coord_systems.h"

#include <gtest/gtest.h>
#include <array>
#include <climits>
#include <functional>

using namespace construction;

namespace {

// Records the executes (ids count from 1); a step's wait runs `duringWait`
// (the GIS's calls and acknowledgements that come meanwhile), or nothing: the
// limit runs out.
struct ScriptedGis : BuilderHost {
    BuilderModel *model = nullptr;
    std::vector<std::string> sent;
    std::function<void()> duringWait;
    int waits = 0, passes = 0;

    std::uint32_t Execute(const std::string &command) override
    {
        sent.push_back(command);
        return std::uint32_t(sent.size());
    }
    void Wait(const std::function<bool()> &until) override
    {
        ++waits;
        if (duringWait && !until())
            duringWait();
    }
    void LetPendingThrough() override { ++passes; }
    // What runs once the GIS's handler has returned.
    std::vector<std::function<void()>> later;
    void Later(std::function<void()> action) override { later.push_back(std::move(action)); }
    void HandlerReturned()
    {
        while (!later.empty()) {
            auto actions = std::move(later);
            later.clear();
            for (auto &a : actions)
                a();
        }
    }
    // What runs once a time limit has passed.
    std::vector<std::function<void()>> timers;
    void AfterLimit(std::function<void()> action) override { timers.push_back(std::move(action)); }
    void LimitPassed()
    {
        auto actions = std::move(timers);
        timers.clear();
        for (auto &a : actions)
            a();
        HandlerReturned();
    }
    // The id of the last execute of `command`.
    std::uint32_t Id(const std::string &command) const
    {
        for (std::size_t i = sent.size(); i > 0; --i)
            if (sent[i - 1] == command)
                return std::uint32_t(i);
        return 0;
    }
    // The GIS acknowledges the last execute of `command`, and its handler returns.
    void Ack(const std::string &command)
    {
        model->Exchange().Acknowledged(Id(command));
        HandlerReturned();
    }
};

// The same, counting the ends of the stream.
struct EndingGis : ScriptedGis {
    int ended = 0;
    void StreamEnded() override { ++ended; }
};

// A window opened on a stream of its own link, its systems plan to plan.
void OpenOn(BuilderModel &w, ScriptedGis &link)
{
    link.model = &w;
    w.AttachStream();
    w.CreateState();
    w.Source = w.Dest = csPlan;
}

using Pulled = std::vector<std::array<double, 3>>;

class ExchangeTest : public ::testing::Test {
protected:
    ScriptedGis gis;
    BuilderModel m{&gis};

    void SetUp() override
    {
        gis.model = &m;
        Library() = LibraryState{};
        m.CreateState();
        m.Source = m.Dest = csPlan;
    }
    void TearDown() override { m.FreeState(); }

    void Nodes(std::initializer_list<std::pair<double, double>> nodes)
    {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        int point = 0;
        for (auto [x, y] : nodes) {
            TGeoPoint *p = o.AddPoint();
            p->X = x;
            p->Y = y;
            p->Otmetka = MakeOtmetka(1, ++point);
        }
        m.RowCount = o.Count() + 1;
        m.Row = 1;
        m.EditorOff();
    }
    // Names the node of slot i (which the test has filled).
    void Name(int slot, const std::string &name)
    {
        TGeoPoint *p = m.Obj().Point(slot);
        ASSERT_NE(p, nullptr) << "slot " << slot << " is empty";
        p->Nomer.setBytes(name);
    }
    Pulled Pull(int n)
    {
        Pulled out;
        for (int i = 0; i < n; ++i) {
            double x = -1, y = -1;
            int32_t flag = -1;
            m.ApplayMap(x, y, flag);
            out.push_back({x, y, double(flag)});
        }
        return out;
    }
    void Transfer(std::initializer_list<std::pair<double, double>> nodes)
    {
        int point = 0;
        for (auto [x, y] : nodes)
            m.ApplayGeo(1, x, y, 1, ++point);
        double x = 0, y = 0;
        m.ApplayGeo(0, x, y, 0, 0);
    }
    // "Изменить координаты" twice in a row: by 10 / -5, then by 20 / 7.
    void TwoShifts()
    {
        for (auto [dx, dy] : {std::pair{10.0, -5.0}, {20.0, 7.0}}) {
            m.ShiftX = dx;
            m.ShiftY = dy;
            m.Exchange().Execute("RecalcTables000", false, m.RecalcState(1));
        }
    }
    std::vector<std::pair<double, double>> Rows() const
    {
        std::vector<std::pair<double, double>> rows;
        for (const TGeoPoint *p : m.Obj().Records())
            rows.emplace_back(p->X, p->Y);
        return rows;
    }
};

using Stream = std::vector<std::string>;
using Rows2 = std::vector<std::pair<double, double>>;

// Every execute goes one at a time, in the order the window made it: the
// next is handed over once the GIS has acknowledged the one before. A send
// goes as the copy it was; what the grid holds meanwhile changes nothing.
TEST_F(ExchangeTest, OneExecuteAtATimeInTheOrderMade)
{
    Nodes({{1, 2}, {3, 4}});
    Name(0, "A1");
    m.SendObject();
    m.NewObject();
    Nodes({{5, 6}, {7, 8}, {9, 10}});
    m.SendObject();
    m.Fetch();
    m.Send("CheckBounds");
    Nodes({{0, 0}});
    EXPECT_EQ(gis.sent, Stream{"ApplayMap12"}) << "the rest wait";
    EXPECT_EQ(m.Exchange().Outstanding(), 6u);

    char name[13];
    EXPECT_EQ(Pull(2), (Pulled{{1, 2, 0}, {3, 4, 1}}));
    // Until it is acknowledged the GIS is still on it (it names its nodes).
    m.GetNomer(0, name);
    EXPECT_STREQ(name, "A1");
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent, Stream{"ApplayMap12"});
    gis.Ack("ApplayMap12");
    EXPECT_EQ(gis.sent.back(), "NewObject");
    gis.Ack("NewObject");
    EXPECT_EQ(gis.sent.back(), "ApplayMap13");
    EXPECT_EQ(Pull(4), (Pulled{{5, 6, 0}, {7, 8, 0}, {9, 10, 1}, {-1, -1, 1}})) << "past the last node";
    gis.Ack("ApplayMap13");
    gis.Ack("GetCoordSys");
    Transfer({{20, 30}});
    gis.Ack("ApplayGeo");
    gis.Ack("CheckBounds");
    EXPECT_EQ(gis.sent, (Stream{"ApplayMap12", "NewObject", "ApplayMap13", "GetCoordSys", "ApplayGeo", "CheckBounds"}));
    EXPECT_EQ(Rows(), (Rows2{{20, 30}}));
    // With no send: the caller's pair, flag 1; the names are the current object's.
    EXPECT_EQ(Pull(1), (Pulled{{-1, -1, 1}}));
    m.GetNomer(0, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(m.Exchange().Outstanding(), 0u);
}

// An acknowledgement before any of a send's or fetch's calls leaves it open
// until its calls are complete, or until no call has come for a limit: the
// next execute waits for that.
TEST_F(ExchangeTest, AnAcknowledgementBeforeTheCalls)
{
    Nodes({{1, 2}, {3, 4}});
    m.SendObject();
    m.Fetch();
    gis.Ack("ApplayMap12");
    EXPECT_EQ(gis.sent, Stream{"ApplayMap12"});
    Pull(1);
    EXPECT_EQ(gis.sent, Stream{"ApplayMap12"});
    Pull(1);
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent.back(), "GetCoordSys") << "the announced nodes taken";
    gis.Ack("GetCoordSys");
    gis.Ack("ApplayGeo");
    Transfer({{5, 6}, {7, 8}});
    gis.HandlerReturned();
    EXPECT_EQ(Rows(), (Rows2{{5, 6}, {7, 8}}));

    // Fewer pulls than announced, then silence; and no call at all: the
    // next goes after a whole limit with no call.
    m.SendObject();
    m.SendObject();
    m.Send("CheckBounds");
    gis.Ack("ApplayMap12");
    Pull(1);
    EXPECT_EQ(gis.sent.back(), "ApplayMap12");
    gis.LimitPassed();
    EXPECT_EQ(gis.sent.size(), 4u) << "the pull came within that limit";
    gis.LimitPassed();
    EXPECT_EQ(gis.sent.size(), 5u);
    gis.Ack("ApplayMap12");
    EXPECT_EQ(gis.sent.size(), 5u);
    gis.LimitPassed();
    EXPECT_EQ(gis.sent.back(), "CheckBounds");
}

// Acknowledged first, then in one handler the pulls, the names and
// TerminateObj: all belong to the send, and the next execute goes only once
// that handler has returned.
TEST_F(ExchangeTest, CallsAfterTheLastPullInTheSameHandler)
{
    Nodes({{1, 2}, {3, 4}});
    Name(1, "B2");
    m.SendObject();
    Nodes({{5, 6}});
    m.SendObject();
    m.Exchange().Acknowledged(gis.Id("ApplayMap12"));
    EXPECT_EQ(m.Exchange().OpenAfterAcknowledgement(), 1u);
    EXPECT_EQ(Pull(2), (Pulled{{1, 2, 0}, {3, 4, 1}}));
    char name[13];
    m.GetNomer(1, name);
    EXPECT_STREQ(name, "B2") << "the send's node, not the grid's";
    m.TerminateObj();
    EXPECT_EQ(gis.sent, Stream{"ApplayMap12"}) << "its handler has not returned";
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent, (Stream{"ApplayMap12", "NewObject"}));
    gis.Ack("NewObject");
    EXPECT_EQ(gis.sent, (Stream{"ApplayMap12", "NewObject", "ApplayMap01"}));
    EXPECT_EQ(m.NodeCount(), 0) << "TerminateObj of a live send starts the next object";
}

// A fetch its acknowledgement ends without mode 0 ends as mode 0 would: the
// object holds exactly the nodes that came. One that brought nothing changes
// nothing.
TEST_F(ExchangeTest, AFetchEndedByItsAcknowledgementAlone)
{
    Nodes({{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}});
    m.Fetch();
    gis.Ack("GetCoordSys");
    int point = 0;
    for (auto [x, y] : {std::pair{1.0, 2.0}, {3.0, 4.0}}) {
        m.ApplayGeo(1, x, y, 1, ++point);
    }
    gis.Ack("ApplayGeo");
    EXPECT_EQ(Rows(), (Rows2{{1, 2}, {3, 4}}));
    EXPECT_EQ(m.RowCount, 3) << "the grid shows both";
    EXPECT_EQ(m.Row, 2);

    m.Fetch();
    gis.Ack("GetCoordSys");
    gis.Ack("ApplayGeo");
    gis.LimitPassed();
    EXPECT_EQ(Rows(), (Rows2{{1, 2}, {3, 4}}));
}

// What a call asks the window to send goes right after the execute the call
// belongs to, ahead of those queued since; after a send the window gave up,
// TerminateObj leaves the grid alone but its "NewObject" still goes.
TEST_F(ExchangeTest, RepliesGoRightAfterTheirExecute)
{
    Nodes({{1, 2}, {3, 4}});
    m.SendObject();
    Nodes({{5, 6}});
    m.SendObject();
    m.Send("CheckBounds");
    Pull(2);
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 0) << "a live send: the new object starts";
    gis.Ack("ApplayMap12");
    gis.Ack("NewObject");
    EXPECT_EQ(Pull(1), (Pulled{{5, 6, 1}}));
    gis.Ack("ApplayMap01");
    gis.Ack("CheckBounds");
    EXPECT_EQ(gis.sent, (Stream{"ApplayMap12", "NewObject", "ApplayMap01", "CheckBounds"}));

    // Given up: the GIS gets the same stream, the rows stay.
    gis.sent.clear();
    Nodes({{1, 2}, {3, 4}});
    m.SendObject(true);
    EXPECT_EQ(m.Exchange().GiveUps(), 1);
    m.Exchange().CommandEnded();
    Nodes({{7, 8}, {9, 10}, {11, 12}});
    m.SendObject();
    EXPECT_EQ(Pull(2), (Pulled{{1, 2, 0}, {3, 4, 1}})) << "the GIS still gets the object";
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 3);
    gis.Ack("ApplayMap12");
    gis.Ack("NewObject");
    EXPECT_EQ(Pull(3), (Pulled{{7, 8, 0}, {9, 10, 0}, {11, 12, 1}}));
    EXPECT_EQ(gis.sent, (Stream{"ApplayMap12", "NewObject", "ApplayMap13"}));
}

// A step's limit starts again with each sign of life of the GIS; once a step
// is given up, the next waits only after the GIS has shown life again.
TEST_F(ExchangeTest, TheLimitStartsAgainWhileTheGisAnswers)
{
    Nodes({{1, 2}});
    m.Send("CheckBounds");
    m.Send("Setka      1000");
    int acks = 0;
    gis.duringWait = [&] {
        // The executes before the step acknowledged one per limit, then the step.
        const char *order[] = {"CheckBounds", "Setka      1000", "NewObject"};
        gis.Ack(order[acks++]);
    };
    m.NewObject(true);
    EXPECT_EQ(gis.waits, 3);
    EXPECT_EQ(m.Exchange().GiveUps(), 0);

    gis.duringWait = nullptr;
    EXPECT_FALSE(m.Exchange().Execute("NewObject", true));
    EXPECT_EQ(m.Exchange().GiveUps(), 1);
    gis.waits = 0;
    EXPECT_FALSE(m.Exchange().Execute("Step     4", true));
    EXPECT_EQ(gis.waits, 0) << "the GIS has not answered since";
    EXPECT_EQ(gis.passes, 1);
    EXPECT_EQ(m.Exchange().GiveUps(), 1) << "one give-up for a silent GIS";
    gis.Ack("NewObject");
    EXPECT_FALSE(m.Exchange().Execute("CheckBounds", true));
    EXPECT_EQ(gis.waits, 1) << "it has";
    EXPECT_EQ(m.Exchange().GiveUps(), 2);
}

// A recalculation carries what its calls read: two in a row, the first
// still being walked when the user gives the second, each shift their own.
TEST_F(ExchangeTest, EachRecalculationCarriesItsOwnShiftAndKey)
{
    TwoShifts();
    double x = 1000, y = 2000;
    m.ApplayGeo(3, x, y, 0, 0);
    EXPECT_EQ(std::pair(x, y), std::pair(1010.0, 1995.0));
    gis.Ack("RecalcTables000");
    x = 1000, y = 2000;
    m.ApplayGeo(3, x, y, 0, 0);
    EXPECT_EQ(std::pair(x, y), std::pair(1020.0, 2007.0));
    gis.Ack("RecalcTables000");
    // After it, the last one given still answers.
    m.ShiftX = 0;
    x = 1000, y = 2000;
    m.ApplayGeo(3, x, y, 0, 0);
    EXPECT_EQ(std::pair(x, y), std::pair(1020.0, 2007.0));

    // The key: GetAngle(0, 0) and GetMK answer from the one being walked.
    TGeoObj &key = *Drawing().KeyObj;
    TGeoPoint *k = key.AddPoint();
    k->X = 30;
    k->Y = 2;
    m.Exchange().Execute("RecalcTables400", false, m.RecalcState(2));
    k->X = 45;
    k->Y = 3;
    EXPECT_EQ(m.GetAngle(0, 0), -30);
    EXPECT_EQ(m.GetMK(), 2);
    // Acknowledged first, its calls still to come: they read its key still.
    gis.Ack("RecalcTables400");
    EXPECT_EQ(m.GetAngle(0, 0), -30);
    EXPECT_EQ(m.GetMK(), 2);
    m.Exchange().Execute("ResetObject", false, m.RecalcState(2));
    EXPECT_EQ(m.GetAngle(0, 0), -45) << "until the next is handed over";
    EXPECT_EQ(m.GetMK(), 3);
}

// GetAngle(0, 0) and GetMK give a recalculation's key only while the GIS
// may still be walking it: once it has been finished a limit they give the
// window's current key, and a window opened meanwhile, with no key of its
// own, 0 and 1. The table points keep the last recalculation's key.
TEST_F(ExchangeTest, TheKeyOfARecalculationOverIsTheWindows)
{
    ScriptedGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    OpenOn(w, link);
    TGeoPoint *k = Drawing().KeyObj->AddPoint();
    k->X = 30;
    k->Y = 2;
    x.Execute("RecalcTables400", false, w.RecalcState(2));
    k->X = 45;
    k->Y = 3;
    EXPECT_EQ(std::pair(w.GetAngle(0, 0), w.GetMK()), std::pair(-30.0, 2.0)) << "being walked";
    link.Ack("RecalcTables400");
    EXPECT_EQ(std::pair(w.GetAngle(0, 0), w.GetMK()), std::pair(-30.0, 2.0)) << "finished less than a limit ago";
    link.LimitPassed();
    link.LimitPassed();
    EXPECT_EQ(std::pair(w.GetAngle(0, 0), w.GetMK()), std::pair(-45.0, 3.0)) << "the window's key now";
    ASSERT_NE(x.Recalc(), nullptr);
    EXPECT_EQ(x.Recalc()->KeyAngle, 30) << "what the tables read is the recalculation's still";

    // Closed right after another, and opened again with no key.
    k->X = 60;
    k->Y = 4;
    x.Execute("RecalcTables400", false, w.RecalcState(2));
    EXPECT_EQ(w.GetMK(), 4);
    link.Ack("RecalcTables400");
    w.FreeState();
    w.DetachStream();
    link.Ack("CloseGeo");
    OpenOn(w, link);
    ASSERT_EQ(Drawing().KeyObj->Count(), 0);
    EXPECT_EQ(std::pair(w.GetAngle(0, 0), w.GetMK()), std::pair(-60.0, 4.0)) << "may still be walked";
    link.LimitPassed();
    EXPECT_EQ(std::pair(w.GetAngle(0, 0), w.GetMK()), std::pair(0.0, 1.0));
    w.DetachStream();
    EXPECT_EQ(x.KeyCall()->KeyAngle, 60) << "after close, the last one";
    w.FreeState();
}

// Two recalculations, the first acknowledged before the GIS walks its
// tables: the second waits until the first's calls have fallen silent for a
// limit, so every point of the first goes with the first's shift.
TEST_F(ExchangeTest, ARecalculationAcknowledgedFirst)
{
    TwoShifts();
    m.Exchange().Acknowledged(gis.Id("RecalcTables000"));
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent.size(), 1u) << "its calls may still come";
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 3; ++i) {
        double x = 1000, y = 2000;
        m.ApplayGeo(3, x, y, 0, 0);
        points.emplace_back(x, y);
        gis.LimitPassed(); // a call within each limit
        EXPECT_EQ(gis.sent.size(), 1u);
    }
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>(3, {1010, 1995})));
    gis.LimitPassed();
    EXPECT_EQ(gis.sent.size(), 2u) << "silent for a limit: the next goes";
    double x = 1000, y = 2000;
    m.ApplayGeo(3, x, y, 0, 0);
    EXPECT_EQ(std::pair(x, y), std::pair(1020.0, 2007.0));
}

// Latitude and longitude into 6-degree Gauss-Krueger, the zone left to the
// first point: every later point of the same recalculation goes into that
// zone, even one past the zone's edge, and what was found goes back to the
// window unless its systems have changed since.
TEST_F(ExchangeTest, ARecalculationKeepsTheZoneItsFirstPointFound)
{
    using Table = std::vector<std::pair<double, double>>;
    const auto recalc = [&] {
        m.Source = csLatLong;
        m.Dest = csGK;
        m.DZone = m.DL0 = 0;
        m.Exchange().Execute("RecalcTables300", false, m.RecalcState(1));
    };
    const auto walk = [&](const Table &points) {
        Table out;
        for (auto [x, y] : points) {
            m.ApplayGeo(3, x, y, 0, 0);
            out.emplace_back(x, y);
        }
        return out;
    };
    recalc();
    const Table got = walk({{55, 35.9}, {55, 36.1}});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].second, 6685558.983, 0.001);
    EXPECT_NEAR(got[1].first, 6101734.495, 0.001);
    EXPECT_NEAR(got[1].second, 6698352.019, 0.001) << "the zone of the first point";
    EXPECT_EQ(m.DZone, 6) << "the window keeps the zone found";
    gis.Ack("RecalcTables300");

    // The same after its acknowledgement and with the window's systems
    // changed meanwhile: the copy keeps its zone, the window its own.
    recalc();
    walk({{55, 36.1}});
    gis.Ack("RecalcTables300");
    m.DZone = 9;
    const Table late = walk({{55, 35.9}});
    EXPECT_GT(late[0].second, 7e6) << "zone 7, as its first point found";
    EXPECT_LT(late[0].second, 8e6);
    EXPECT_EQ(m.DZone, 9) << "changed since: left alone";
}

// The window closed while the GIS still walks its tables: the points go as
// the recalculation it was given asks, with its key's angle and scale.
TEST_F(ExchangeTest, ATableWalkedAfterTheWindowClosed)
{
    ScriptedGis link;
    GisExchange x(link);
    {
        BuilderModel w(&link, &x);
        OpenOn(w, link);
        w.ShiftX = 10;
        w.ShiftY = -5;
        w.Exchange().Execute("RecalcTables000", false, w.RecalcState(1));
        TGeoPoint *k = Drawing().KeyObj->AddPoint();
        k->X = 30;
        k->Y = 2;
        w.Exchange().Execute("RecalcTables400", false, w.RecalcState(2));
        w.FreeState();
        w.DetachStream();
    }
    double X = 1000, Y = 2000;
    ASSERT_TRUE(x.TablePoint(3, X, Y, nullptr));
    EXPECT_EQ(std::pair(X, Y), std::pair(1010.0, 1995.0));
    x.Acknowledged(link.Id("RecalcTables000"));
    link.HandlerReturned();
    EXPECT_EQ(x.Recalc()->KeyAngle, 30);
    EXPECT_EQ(x.Recalc()->KeyScale, 2);
}

// A TerminateObj made while "CloseGeo" is with the GIS sends nothing after
// it, and the conversation still ends once "CloseGeo" is finished.
TEST_F(ExchangeTest, NothingOfAClosedWindowAfterItsCloseGeo)
{
    EndingGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    link.model = &w;
    w.AttachStream();
    w.Send("CheckBounds");
    w.DetachStream();
    x.Acknowledged(link.Id("CheckBounds"));
    link.HandlerReturned();
    EXPECT_EQ(link.sent, (Stream{"CheckBounds", "CloseGeo"}));
    x.Reply("NewObject"); // TerminateObj while "CloseGeo" is handled
    x.Acknowledged(link.Id("CloseGeo"));
    link.HandlerReturned();
    EXPECT_EQ(link.sent, (Stream{"CheckBounds", "CloseGeo"}));
    EXPECT_EQ(link.ended, 1);
    EXPECT_EQ(x.Outstanding(), 0u);
}

// Input the GIS passes that the window has no answer for: names past either
// end of a send, sections at the ends of an int's range.
TEST_F(ExchangeTest, NamesAndFlagsAtTheEdges)
{
    Nodes({{1, 2}, {3, 4}});
    Name(1, "B2");
    m.SendObject();
    for (int index : {-1, 2, 3, INT_MIN, INT_MAX}) {
        char name[13] = "junk";
        m.GetNomer(index, name);
        EXPECT_STREQ(name, "") << index;
    }
    char name[13];
    m.GetNomer(1, name);
    EXPECT_STREQ(name, "B2");
    Pull(2);
    gis.Ack("ApplayMap12");

    for (auto [a, b] : {std::pair{2000000000, -2000000000}, {-2000000000, 2000000000}}) {
        double x = 1, y = 1;
        m.ApplayGeo(1, x, y, 1, 1); // no fetch: nothing stored
        m.Fetch();
        gis.Ack("GetCoordSys");
        x = 1, y = 2;
        m.ApplayGeo(1, x, y, a, 1);
        x = 3, y = 4;
        m.ApplayGeo(1, x, y, b, 1);
        x = y = 0;
        m.ApplayGeo(0, x, y, 0, 0);
        gis.Ack("ApplayGeo");
        m.SendObject();
        const Pulled pulled = Pull(2);
        ASSERT_EQ(pulled.size(), 2u);
        ASSERT_EQ(gis.sent.back().back(), '2') << a;
        EXPECT_NE(pulled[0][2], 0) << a << " to " << b << ": a section ends";
        EXPECT_EQ(pulled[1][2], 1);
        gis.Ack(gis.sent.back());
    }
}

// The copies waiting are bounded: a waiting send the next waiting send of the
// same object replaces is dropped first; a send of another object beyond the
// bound is refused, and nothing else changes.
TEST_F(ExchangeTest, WaitingCopiesAreBounded)
{
    TGeoObj &o = m.Obj();
    o.DimGeo.clear();
    for (int i = 0; i < 200000; ++i) {
        TGeoPoint *p = o.AddPoint();
        p->X = i;
        p->Otmetka = MakeOtmetka(1, i + 1);
    }
    m.RowCount = o.Count() + 1;
    for (int i = 0; i < 40; ++i)
        m.SendObject();
    EXPECT_LE(m.Exchange().WaitingBytes(), GisExchange::kMaxWaitingBytes);
    EXPECT_GT(m.Exchange().Dropped(), 0u);
    EXPECT_EQ(gis.sent.size(), 1u);
    const std::size_t waiting = m.Exchange().Outstanding();

    m.NewObject();
    o.DimGeo.clear();
    for (int i = 0; i < 200000; ++i)
        o.AddPoint()->X = i;
    m.SendObject(); // another object: it would replace none
    m.SendObject(); // replaces the one before it
    EXPECT_LE(m.Exchange().WaitingBytes(), GisExchange::kMaxWaitingBytes);
    // Each step the GIS takes lets the next through, the last object last.
    std::size_t steps = 0;
    while (m.Exchange().Outstanding() > 0 && steps++ < 100) {
        const std::string last = gis.sent.back();
        if (last.rfind("ApplayMap", 0) == 0)
            Pull(std::stoi(last.substr(10)));
        gis.Ack(last);
    }
    EXPECT_EQ(m.Exchange().Outstanding(), 0u);
    EXPECT_GE(waiting, 2u);
    EXPECT_EQ(gis.sent.back().substr(0, 10), "ApplayMap1");
}

// At the bound, only a waiting send the next waiting send of the same object
// replaces is dropped: an object sent once, behind the one the GIS holds,
// still reaches the map whole, and the object sent many times after it
// arrives as its last copy.
TEST_F(ExchangeTest, TheBoundDropsOnlyASendTheNextReplaces)
{
    const auto fill = [&](double offset) {
        TGeoObj &o = m.Obj();
        o.DimGeo.clear();
        for (int i = 0; i < 200000; ++i) {
            TGeoPoint *p = o.AddPoint();
            p->X = i + offset;
            p->Y = offset;
            p->Otmetka = MakeOtmetka(1, i + 1);
        }
        m.RowCount = o.Count() + 1;
        m.EditorOff();
    };
    m.Send("CheckBounds"); // the GIS holds it: everything after waits
    fill(0.25);
    m.SendObject();
    m.NewObject();
    for (int copy = 1; copy <= 30; ++copy) {
        fill(copy);
        m.SendObject();
    }
    EXPECT_LE(m.Exchange().WaitingBytes(), GisExchange::kMaxWaitingBytes);
    EXPECT_GT(m.Exchange().Dropped(), 0u);

    // The GIS builds its map: each send replaces the object it builds,
    // "NewObject" starts the next.
    std::vector<std::pair<double, double>> firstLast; // per object: first node's X, last node's Y
    bool building = false;
    for (std::size_t steps = 0; m.Exchange().Outstanding() > 0 && steps < 100; ++steps) {
        const std::string last = gis.sent.back();
        if (last.rfind("ApplayMap", 0) == 0) {
            const Pulled nodes = Pull(std::stoi(last.substr(10)));
            const std::pair<double, double> object{nodes.front()[0], nodes.back()[1]};
            if (building)
                firstLast.back() = object;
            else
                firstLast.push_back(object);
            building = true;
        } else if (last == "NewObject") {
            building = false;
        }
        gis.Ack(last);
    }
    EXPECT_EQ(firstLast, (std::vector<std::pair<double, double>>{{0.25, 0.25}, {30, 30}}));
}

// A window on a stream of its own link: opened, its one node (1, 2) in the
// plan sent twice.
void OpenAndSendTwice(BuilderModel &w, ScriptedGis &link)
{
    OpenOn(w, link);
    w.Obj().DimGeo.clear();
    TGeoPoint *p = w.Obj().AddPoint();
    p->X = 1;
    p->Y = 2;
    p->Otmetka = MakeOtmetka(1, 1);
    w.SendObject();
    w.SendObject();
}

// The same, closed while the GIS holds the first send, and opened again.
void ReopenBehindTheFirstSend(BuilderModel &w, ScriptedGis &link)
{
    OpenAndSendTwice(w, link);
    w.DetachStream();
    w.AttachStream();
}

// Once the window has closed, its sends still go from their copies, a
// TerminateObj of one still starts the GIS's next object, and "CloseGeo"
// goes last; the stream ends once the GIS has it.
TEST_F(ExchangeTest, TheStreamOutlivesTheWindow)
{
    EndingGis link;
    GisExchange x(link);
    {
        BuilderModel w(&link, &x);
        OpenAndSendTwice(w, link);
        w.FreeState();
        w.DetachStream();
    }
    EXPECT_EQ(link.sent, Stream{"ApplayMap01"});
    double X = 0, Y = 0;
    int32_t flag = 0;
    x.Pull(X, Y, flag, nullptr);
    EXPECT_EQ((std::array{X, Y, double(flag)}), (std::array{1.0, 2.0, 1.0}));
    EXPECT_EQ(x.OwnerOfCall(), CallOwner::Abandoned);
    x.Reply("NewObject"); // what TerminateObj does once the window has gone
    x.Acknowledged(link.Id("ApplayMap01"));
    link.HandlerReturned();
    x.Acknowledged(link.Id("NewObject"));
    link.HandlerReturned();
    x.Pull(X, Y, flag, nullptr);
    x.Acknowledged(link.Id("ApplayMap01"));
    link.HandlerReturned();
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "NewObject", "ApplayMap01", "CloseGeo"}));
    EXPECT_EQ(link.ended, 0);
    x.Acknowledged(link.Id("CloseGeo"));
    EXPECT_EQ(link.ended, 1);
    // No copy left: the caller's pair, flag 1.
    X = 5, Y = 6;
    x.Pull(X, Y, flag, nullptr);
    EXPECT_EQ((std::array{X, Y, double(flag)}), (std::array{5.0, 6.0, 1.0}));
}

// A window opened while a silent GIS holds the old stream: after one limit
// with no sign of life the old waiting sends go, the old "CloseGeo" is handed
// over at once, and the new window's executes follow it.
TEST_F(ExchangeTest, ANewWindowBehindASilentGis)
{
    ScriptedGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    ReopenBehindTheFirstSend(w, link);
    w.Send("Step     4");
    EXPECT_EQ(link.sent, Stream{"ApplayMap01"});
    link.LimitPassed();
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "CloseGeo", "Step     4"}));
    // The GIS acknowledges "CloseGeo" inside the handler of the old send:
    // that finishes "CloseGeo" alone, and the late calls still get the copy.
    x.Acknowledged(link.Id("CloseGeo"));
    link.HandlerReturned();
    double X = 0, Y = 0;
    int32_t flag = 0;
    x.Pull(X, Y, flag, nullptr);
    EXPECT_EQ((std::array{X, Y, double(flag)}), (std::array{1.0, 2.0, 1.0}));
    w.DetachStream();
    w.FreeState();
}

// The GIS never acknowledges a send of a window closed since, and the new
// window passes it over. Its calls within a limit still get its copy, and
// each starts that limit again; a limit with none finishes it. After that
// GetNomer names the current object's nodes, TerminateObj clears the grid
// and its "NewObject" goes, a late Ack changes nothing, and the
// conversation ends with the last "CloseGeo", leaving nothing behind.
TEST_F(ExchangeTest, APassedOverSendTheGisNeverAcknowledges)
{
    EndingGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    ReopenBehindTheFirstSend(w, link);
    w.Obj().Point(0)->Nomer.setBytes("C1");
    w.Send("Step     4");
    link.LimitPassed();
    ASSERT_EQ(link.sent, (Stream{"ApplayMap01", "CloseGeo", "Step     4"}));
    link.Ack("CloseGeo");
    link.Ack("Step     4");
    const auto name = [&w] {
        char buf[13] = "?";
        w.GetNomer(0, buf);
        return std::string(buf);
    };
    double X = 0, Y = 0;
    int32_t flag = 0;
    w.ApplayMap(X, Y, flag);
    EXPECT_EQ((std::array{X, Y, double(flag)}), (std::array{1.0, 2.0, 1.0})) << "a late pull gets the copy";
    link.LimitPassed();
    EXPECT_EQ(name(), "") << "within a limit of the pull: the copy's node, unnamed";
    link.LimitPassed();
    EXPECT_EQ(x.Outstanding(), 1u) << "the name was asked within that limit";
    link.LimitPassed();
    EXPECT_EQ(x.Outstanding(), 0u) << "a limit with no call of it";
    EXPECT_EQ(name(), "C1");
    w.TerminateObj();
    EXPECT_EQ(w.Obj().Count(), 1) << "the grid cleared";
    EXPECT_EQ(w.Obj().Point(0), nullptr);
    EXPECT_EQ(link.sent.back(), "NewObject");
    x.Acknowledged(link.Id("ApplayMap01")); // late, of what is over
    link.HandlerReturned();
    EXPECT_EQ(x.Outstanding(), 1u) << "\"NewObject\" still with the GIS";
    link.Ack("NewObject");
    w.DetachStream();
    EXPECT_EQ(link.ended, 0);
    link.Ack("CloseGeo");
    EXPECT_EQ(link.ended, 1);
    EXPECT_EQ(x.Outstanding(), 0u);
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "CloseGeo", "Step     4", "NewObject", "CloseGeo"}));
    w.FreeState();
}

// The last window closes while the GIS holds its send and never answers: once
// a new window has passed it over and closed in turn, the conversation ends
// a limit after the send's last call.
TEST_F(ExchangeTest, TheConversationEndsWithoutThePassedOverSend)
{
    EndingGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    ReopenBehindTheFirstSend(w, link);
    link.LimitPassed();
    ASSERT_EQ(link.sent, (Stream{"ApplayMap01", "CloseGeo"}));
    link.Ack("CloseGeo");
    w.DetachStream();
    link.Ack("CloseGeo");
    EXPECT_EQ(link.ended, 0) << "the send may still be pulled";
    link.LimitPassed();
    EXPECT_EQ(link.ended, 1);
    EXPECT_EQ(x.Outstanding(), 0u);
    w.FreeState();
}

// A GIS that keeps answering loses nothing when the window is reopened: a
// limit in which the window itself holds the next execute back (the calls
// of a send acknowledged first awaited) is not the GIS's silence.
TEST_F(ExchangeTest, AReopenedWindowBehindAGisThatAnswers)
{
    ScriptedGis link;
    GisExchange x(link);
    BuilderModel w(&link, &x);
    OpenAndSendTwice(w, link);
    x.Acknowledged(link.Id("ApplayMap01")); // first, its pull still to come
    w.DetachStream();
    w.AttachStream();
    w.Send("Step     4");
    link.LimitPassed(); // the send's silence ends it; the GIS held nothing
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "ApplayMap01"}));
    link.LimitPassed(); // handed over within that limit: not held for a whole one
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "ApplayMap01"}));
    double X = 0, Y = 0;
    int32_t flag = 0;
    x.Pull(X, Y, flag, nullptr);
    EXPECT_EQ(X, 1);
    link.Ack("ApplayMap01");
    link.Ack("CloseGeo");
    EXPECT_EQ(link.sent, (Stream{"ApplayMap01", "ApplayMap01", "CloseGeo", "Step     4"}));
    EXPECT_EQ(x.Dropped(), 0u);
    w.DetachStream();
    w.FreeState();
}

} // namespace
