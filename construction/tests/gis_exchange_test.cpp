// What the construction window asks of the GIS and whose answers the GIS's
// calls are, on the model with a GIS the test plays call by call.
#include "construction/builder_model.h"
#include "construction/coord_systems.h"

#include <gtest/gtest.h>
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
        auto actions = std::move(later);
        later.clear();
        for (auto &a : actions)
            a();
    }
    // The id of the last execute of `command`.
    std::uint32_t Id(const std::string &command) const
    {
        for (std::size_t i = sent.size(); i > 0; --i)
            if (sent[i - 1] == command)
                return std::uint32_t(i);
        return 0;
    }
    void Ack(const std::string &command) { model->Exchange().Acknowledged(Id(command)); }
};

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
    std::vector<std::pair<double, double>> Rows() const
    {
        std::vector<std::pair<double, double>> rows;
        for (const TGeoPoint *p : m.Obj().Records())
            rows.emplace_back(p->X, p->Y);
        return rows;
    }
};

// A second send while the first is with the GIS waits as the copy it was;
// what the grid holds meanwhile changes neither.
TEST_F(ExchangeTest, SendsGoOneAtATimeAsTheCopiesTheyWere)
{
    Nodes({{1, 2}, {3, 4}});
    m.Obj().Point(0)->Nomer.setBytes("A1");
    m.SendObject();
    Nodes({{5, 6}, {7, 8}, {9, 10}});
    m.SendObject();
    Nodes({{0, 0}});
    EXPECT_EQ(gis.sent, std::vector<std::string>{"ApplayMap12"}) << "the second waits";

    char name[13];
    m.GetNomer(0, name);
    EXPECT_STREQ(name, "A1");
    EXPECT_EQ(Pull(2), (Pulled{{1, 2, 0}, {3, 4, 1}}));
    // The GIS is still on the first (its names) until its handler returns;
    // then the next goes.
    m.GetNomer(0, name);
    EXPECT_STREQ(name, "A1");
    EXPECT_EQ(gis.sent.back(), "ApplayMap12");
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent.back(), "ApplayMap13") << "handed over once the first was taken";
    EXPECT_EQ(Pull(3), (Pulled{{5, 6, 0}, {7, 8, 0}, {9, 10, 1}}));
    // Past the last node, and with no send at all: the caller's pair, flag 1.
    EXPECT_EQ(Pull(1), (Pulled{{-1, -1, 1}}));
    gis.Ack("ApplayMap13");
    EXPECT_EQ(Pull(1), (Pulled{{-1, -1, 1}}));
    m.GetNomer(0, name);
    EXPECT_STREQ(name, "") << "the current object's again";
    EXPECT_EQ(m.Exchange().Outstanding(), 0u);
}

// A GIS that takes nothing gets one send; the rest wait, up to a bound.
TEST_F(ExchangeTest, AFullQueueDropsTheSend)
{
    Nodes({{1, 2}});
    for (std::size_t i = 0; i < GisExchange::kMaxQueued + 3; ++i)
        m.SendObject();
    EXPECT_EQ(gis.sent.size(), 1u);
    EXPECT_EQ(m.Exchange().Outstanding(), GisExchange::kMaxQueued + 1);
    EXPECT_EQ(m.Exchange().Dropped(), 2u);
    // Its acknowledgement lets the next go.
    gis.Ack("ApplayMap01");
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent.size(), 2u);
}

// A fetch the command gave up: its late answers change neither the systems
// nor the rows, and the next fetch goes once it is acknowledged.
TEST_F(ExchangeTest, AFetchGivenUpChangesNothingWhenItsAnswerComes)
{
    Nodes({{10, 20}, {30, 40}});
    m.SetCoordSys("NonEarth Units \"m\"");
    EXPECT_FALSE(m.Fetch(true));
    EXPECT_EQ(m.Exchange().GiveUps(), 1);
    m.Exchange().CommandEnded();
    Nodes({{10, 20}, {30, 40}});
    m.Fetch(); // "Взять из MapInfo" meanwhile: it waits behind the one given up
    EXPECT_EQ(gis.sent, (std::vector<std::string>{"GetCoordSys", "ApplayGeo"}));

    m.SetCoordSys("NonEarth Units \"km\"");
    double x = 1, y = 2;
    m.ApplayGeo(1, x, y, 1, 1);
    EXPECT_EQ(x, 1) << "the pair is still answered";
    double zx = 0, zy = 0;
    m.ApplayGeo(0, zx, zy, 0, 0);
    EXPECT_EQ(m.UnitFactor, 1);
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{10, 20}, {30, 40}}));

    gis.Ack("GetCoordSys");
    EXPECT_EQ(gis.sent.size(), 2u) << "the one given up is the GIS's until its last acknowledgement";
    gis.Ack("ApplayGeo");
    gis.HandlerReturned();
    EXPECT_EQ(gis.sent.size(), 4u);
    Transfer({{5, 6}});
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{5, 6}}));
}

// After a send the command gave up, the GIS's TerminateObj belongs to it and
// starts no new object; once the GIS is done with it, TerminateObj acts.
TEST_F(ExchangeTest, TerminateObjOfASendGivenUpChangesNothing)
{
    Nodes({{1, 2}, {3, 4}});
    m.SendObject(true);
    m.Exchange().CommandEnded();
    EXPECT_EQ(Pull(2), (Pulled{{1, 2, 0}, {3, 4, 1}})) << "the GIS still gets the object";
    gis.sent.clear();
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 2);
    EXPECT_TRUE(gis.sent.empty());
    gis.model->Exchange().Acknowledged(1);
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 0);
    EXPECT_EQ(gis.sent, std::vector<std::string>{"NewObject"});

    // The nodes taken while the command waited, the command over before the
    // GIS is done with the object: its TerminateObj is still the object's.
    Nodes({{1, 2}, {3, 4}});
    gis.duringWait = [&] { Pull(2); };
    m.SendObject(true);
    m.Exchange().CommandEnded();
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 2);
    gis.Ack("ApplayMap12");
    m.TerminateObj();
    EXPECT_EQ(m.NodeCount(), 0);
}

// A step's limit starts again with each acknowledgement of the command's
// executes; once a step is given up, the next waits only after the GIS has
// shown life again.
TEST_F(ExchangeTest, TheLimitStartsAgainWhileTheGisAnswers)
{
    int acksLeft = 2;
    Nodes({{1, 2}});
    m.Send("CheckBounds");
    m.Send("Setka      1000");
    gis.duringWait = [&] {
        // Earlier executes acknowledged one per limit, then the step itself.
        if (acksLeft > 0)
            gis.model->Exchange().Acknowledged(std::uint32_t(3 - acksLeft--));
        else
            gis.Ack("NewObject");
    };
    m.NewObject(true);
    EXPECT_EQ(gis.waits, 3);
    EXPECT_EQ(m.Exchange().GiveUps(), 0);

    gis.duringWait = nullptr;
    EXPECT_FALSE(m.Exchange().Execute("NewObject", true));
    EXPECT_EQ(m.Exchange().GiveUps(), 1);
    gis.waits = 0;
    m.Exchange().Execute("NewObject", true);
    EXPECT_EQ(gis.waits, 0) << "the GIS has not answered since";
    EXPECT_EQ(gis.passes, 1);
    gis.Ack("NewObject");
    m.Exchange().Execute("NewObject", true);
    EXPECT_EQ(gis.waits, 1) << "it has";
    EXPECT_EQ(m.Exchange().GiveUps(), 2);
}

// Some GISes acknowledge an execute before they answer it: a fetch no
// command waits for still takes its nodes, one the command waited for not.
TEST_F(ExchangeTest, AnAcknowledgementBeforeTheNodes)
{
    Nodes({{10, 20}});
    m.Fetch();
    gis.Ack("GetCoordSys");
    gis.Ack("ApplayGeo");
    Transfer({{1, 2}, {3, 4}});
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{1, 2}, {3, 4}}));

    gis.duringWait = [&] { gis.Ack("ApplayGeo"); };
    EXPECT_TRUE(m.Fetch(true));
    Transfer({{7, 8}});
    EXPECT_EQ(Rows(), (std::vector<std::pair<double, double>>{{1, 2}, {3, 4}}));
}

} // namespace
