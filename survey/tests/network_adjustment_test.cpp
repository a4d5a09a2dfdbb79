#include "network_fixture.h"

#include "platform/geo_error.h"
#include "survey/traverse_variants.h"

#include <gtest/gtest.h>
#include <map>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Params().RightAngles = true;
        Params().GeoDecimals = 4;
        table.Notice = [this](const std::string &text) { notices.push_back(text); };
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    void Reset() { table.Reset(nullptr); }

    std::string ResetError()
    {
        try {
            Reset();
        } catch (const plat::GeoError &e) {
            return e.what();
        }
        return {};
    }

    // Every point of every traverse against its true position.
    static void ExpectTrue(const Truth &truth, double tolerance)
    {
        for (const auto &o : Drawing().ObjList)
            for (TGeoPoint *p : o->Records()) {
                const auto it = truth.find(p->Nomer.utf8());
                ASSERT_NE(it, truth.end()) << p->Nomer.utf8();
                EXPECT_NEAR(p->X, it->second.x, tolerance) << it->first;
                EXPECT_NEAR(p->Y, it->second.y, tolerance) << it->first;
                EXPECT_NEAR(p->Otmetka, it->second.h, 0.01) << it->first;
            }
    }

    NetworkTable table;
    std::vector<std::string> notices;
};

TEST_F(NetworkTest, ExactNetworksComeBackExactly)
{
    for (auto build : {&OneJunction, &TwoJunctions}) {
        Drawing() = DrawingState{};
        table = NetworkTable{};
        const Truth truth = build();
        Reset();
        table.Calculate();
        ASSERT_TRUE(table.Computed);
        table.Adjust();
        ExpectTrue(truth, 0.002);
        const int last = table.Alfa.ColCount() - 1;
        EXPECT_EQ(table.Alfa.Headers[size_t(last)], "D alfa");
        EXPECT_EQ(table.X.Headers.back(), "dX");
        for (int r = 0; r < table.Alfa.RowCount(); ++r) {
            if (table.Rows[size_t(r)].Reverse) {
                EXPECT_TRUE(table.Alfa.Empty(r, last));
                continue;
            }
            EXPECT_LT(std::abs(StrToAngle(table.Alfa.At(r, last))), 0.001) << table.Alfa.At(r, last);
            EXPECT_LT(std::abs(std::stod(table.X.Newest(r))), 0.003);
            EXPECT_LT(std::abs(std::stod(table.Y.Newest(r))), 0.003);
        }
    }
}

TEST_F(NetworkTest, ThreeTieTraversesIntoOneJunction)
{
    OneJunction();
    EXPECT_EQ(ResetError(), "");
    ASSERT_EQ(table.Alfa.RowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table.Alfa.At(r, ncIndex).back(), '*');
        EXPECT_FALSE(table.Alfa.Empty(r, ncFirst));
        EXPECT_EQ(table.Alfa.At(r, ncEnd), "K");
    }
    // Sorted by points, then length: the two-point traverse from C first.
    EXPECT_EQ(table.Alfa.At(0, ncStart), "C");
    EXPECT_EQ(table.X.RowCount(), 3);
    EXPECT_EQ(table.H.At(0, ncStart), "C");
}

TEST_F(NetworkTest, ReverseTraverseMovesSideDataAndTurnsAngles)
{
    TGeoObj *o = Lay({{"1", 0, 0, 10}, {"2", 100, 0, 11}, {"3", 100, 100, 13}}, 45.0, NoAngle, false);
    SolveHangingTraverse(*o);
    const TGeoPoint p0 = *o->Point(0), p1 = *o->Point(1), p2 = *o->Point(2);
    ReverseTraverse(*o);
    const TGeoPoint &n0 = *o->Point(0), &n1 = *o->Point(1), &n2 = *o->Point(2);
    EXPECT_EQ(n0.Nomer.utf8(), "3");
    EXPECT_EQ(n2.Nomer.utf8(), "1");
    EXPECT_DOUBLE_EQ(n0.Line, p1.Line);
    EXPECT_DOUBLE_EQ(n1.Line, p0.Line);
    EXPECT_DOUBLE_EQ(n2.Line, p2.Line);
    EXPECT_DOUBLE_EQ(n0.DX, -p1.DX);
    EXPECT_DOUBLE_EQ(n1.DY, -p0.DY);
    EXPECT_FLOAT_EQ(n0.DeltaH, -p1.DeltaH);
    EXPECT_DOUBLE_EQ(n0.DirUgol, ReduceAngle(p1.DirUgol + 180.0));
    EXPECT_DOUBLE_EQ(n1.Ugol, 360.0 - p1.Ugol);
    EXPECT_DOUBLE_EQ(n2.Ugol, 360.0 - p0.Ugol);
    EXPECT_EQ(n0.Ugol, 0.0); // no angle stays no angle
}

TEST_F(NetworkTest, TraverseEndingAtAJunctionIsTurnedRound)
{
    OneJunction();
    TGeoObj *d = Lay({{"D", 1300, 1900, 0}, {"d1", 1450, 1650, 0}, {"K", 1600, 1400, 0}}, 10.0, NoAngle, false);
    d->Point(1)->Ugol = 170.0;
    Reset();
    EXPECT_EQ(d->Point(0)->Nomer.utf8(), "K");
    EXPECT_EQ(d->Point(2)->Nomer.utf8(), "D");
    EXPECT_DOUBLE_EQ(d->Point(1)->Ugol, 190.0);
    EXPECT_EQ(Drawing().ObjList.back().get(), d);
}

// "Сброс" orders the traverses level by level from the tie traverse: those
// of one junction in list order, turned round when they end there, then
// sorted by points and length, which is not stable (X1 and X5 are equal and
// change places). An end angle short of the deepest level is dropped where no
// earlier traverse touches its junction. The angles missing at the junctions
// are asked traverse by traverse: for each, the later traverses in list
// order, the end of each before its start.
TEST_F(NetworkTest, LayeredNetworkOrderEndAnglesAndAskedAngles)
{
    const Station A{"A", 0, 0, 0}, J1{"J1", 100, 0, 0}, J2{"J2", 100, 300, 0}, J3{"J3", 300, 0, 0},
        J4{"J4", 100, -200, 0}, J5{"J5", 400, 300, 0}, J6{"J6", -200, 0, 0}, J7{"J7", 600, 300, 0};
    TGeoObj *point = Drawing().NewObject(true); // not a traverse, named like the junction
    point->State = stObject;
    point->AddPoint()->Nomer.setUtf8("J1");
    Lay({J1, {"a", 100, 150, 0}, J2}, NoAngle, 90.0, false); // X1: 3 points, 300 m
    Lay({J1, {"e", -50, 0, 0}, J6}, NoAngle, 70.0, false);   // X5: 3 points, 300 m
    Lay({J3, J1}, NoAngle, 45.0, false);                     // X2: 2 points, turned round
    TGeoObj *tie = Lay({A, J1}, 30.0, NoAngle, true);
    tie->Point(0)->Ugol = 0.0;
    TGeoObj *x3 = Lay({J1, {"b", 100, -100, 0}, J4}, NoAngle, 60.0, false); // 3 points, 200 m
    TGeoObj *x4 = Lay({J1, {"d", 200, 100, 0}, J3}, NoAngle, 80.0, false);  // 3 points, 283 m
    Lay({J5, J2}, NoAngle, NoAngle, false);                      // Y1: turned round
    Lay({J4, {"c", 250, -200, 0}, J5}, NoAngle, NoAngle, false); // Y2
    Lay({J5, {"g", 500, 300, 0}, J7}, NoAngle, NoAngle, false);  // W
    Lay({J7, {"h", 700, 400, 0}, J7}, NoAngle, NoAngle, false);  // a loop at J7
    Lay({J1, {"f", 0, 50, 0}}, NoAngle, NoAngle, false)->State = stPassive;
    std::vector<std::string> asked;
    table.Reset([&](std::vector<MissingAngle> &rows) {
        for (const MissingAngle &m : rows)
            asked.push_back(m.Description + " @" + std::to_string(m.Index));
        return false;
    });
    ASSERT_TRUE(table.Ready);
    std::string order;
    for (const auto &o : Drawing().ObjList) {
        const std::vector<TGeoPoint *> pts = o->Records();
        order += pts.front()->Nomer.utf8() + (pts.size() > 1 ? "-" + pts.back()->Nomer.utf8() : "") + " ";
    }
    EXPECT_EQ(order, "A-J1 J1-J3 J1-J4 J1-J3 J1-J6 J1-J2 J4-J5 J2-J5 J5-J7 J7-J7 J1 J1-f ");
    EXPECT_EQ(x3->Records().back()->Ugol, 0.0); // J4: no earlier traverse there
    EXPECT_GT(x4->Records().back()->Ugol, 0.0); // J3: where the turned X2 ends
    const std::vector<std::string> expected = {
        "A - J1 Точка A @0",         "J1 - J4 - J5 Точка J4 @0", "J1 - J2 - J5 Точка J2 @0",
        "J2 - J5 - J4 Точка J5 @1", "J4 - J5 - J7 Точка J5 @0", "J2 - J5 - J7 Точка J5 @0",
        "J7 - J7 - J5 Точка J7 @2", "J5 - J7 - J7 Точка J7 @0",
    };
    EXPECT_EQ(asked, expected);
}

TEST_F(NetworkTest, SortIsTheExchangeSort)
{
    // Equal traverses A and B change places through the shorter C.
    auto &list = Drawing().ObjList;
    Lay({{"A", 0, 0, 0}, {"a", 5, 0, 0}, {"A2", 10, 0, 0}}, 0, NoAngle, false);
    Lay({{"B", 0, 0, 0}, {"b", 5, 0, 0}, {"B2", 10, 0, 0}}, 0, NoAngle, false);
    Lay({{"C", 0, 0, 0}, {"C2", 5, 0, 0}}, 0, NoAngle, false);
    Lay({{"E", 0, 0, 0}, {"e", 5, 0, 0}, {"E2", 10, 0, 0}}, 0, NoAngle, false);
    SortObjects(list, 0, 2);
    std::string order;
    for (const auto &o : list)
        order += o->Point(0)->Nomer.utf8();
    EXPECT_EQ(order, "CBAE");
    // Without a third one, equal traverses keep their order.
    SortObjects(list, 1, 3);
    order.clear();
    for (const auto &o : list)
        order += o->Point(0)->Nomer.utf8();
    EXPECT_EQ(order, "CBAE");
}

TEST_F(NetworkTest, MissingFirstAngleIsAskedAndStored)
{
    OneJunction();
    TGeoObj *a = nullptr;
    for (const auto &o : Drawing().ObjList)
        if (o->Point(0)->Nomer.utf8() == "A")
            a = o.get();
    a->Point(0)->Ugol = 0.0;
    std::vector<std::string> asked;
    table.Reset([&](std::vector<MissingAngle> &rows) {
        for (MissingAngle &m : rows) {
            asked.push_back(m.Description);
            EXPECT_EQ(m.Number, a->Number);
            EXPECT_EQ(m.Index, 0);
            m.Angle = "123.45.30";
        }
        return true;
    });
    ASSERT_EQ(asked, std::vector<std::string>{"A - K Точка A"});
    EXPECT_NEAR(a->Point(0)->Ugol, 123.0 + 45.0 / 60 + 30.0 / 3600, 1e-9);

    // Cancel leaves the point without its angle.
    a->Point(0)->Ugol = 0.0;
    table.Reset([](std::vector<MissingAngle> &rows) {
        rows[0].Angle = "10.00.00";
        return false;
    });
    EXPECT_EQ(a->Point(0)->Ugol, 0.0);
}

TEST_F(NetworkTest, LimitOfTwoGivesOneColumnAndTheNotice)
{
    OneJunction();
    Reset();
    table.Limit = 2;
    table.Calculate();
    EXPECT_EQ(notices, std::vector<std::string>{LimitReachedText});
    EXPECT_EQ(table.Alfa.ColCount(), 9);
    EXPECT_EQ(table.Alfa.Headers[8], "Прибл. 2");
    EXPECT_EQ(table.X.ColCount(), 9);
    EXPECT_EQ(table.H.Headers[8], "Прибл. 2");
    for (const NetworkGrid *g : {&table.Alfa, &table.X, &table.Y, &table.H})
        EXPECT_FALSE(g->Empty(0, ncMean));
    EXPECT_TRUE(table.Computed);
}

TEST_F(NetworkTest, HalfTurnFold)
{
    const struct {
        double in, out;
    } cases[] = {{179.99, -0.01}, {185.0, 5.0}, {-185.0, -5.0}, {90.5, -89.5}, {-90.0, 90.0},
                 {355.0, -5.0},   {-359.0, 1.0}, {45.0, 45.0},  {270.5, 90.5 - 180.0}};
    for (const auto &c : cases)
        EXPECT_NEAR(HalfTurnFold(c.in), c.out, 1e-9) << c.in;
}

TEST_F(NetworkTest, DirectionMeans)
{
    // Three tie rows of equal weight into K; the leading row keeps its first
    // approximation, the others are averaged in the shorter way round and
    // turned by half a turn when they arrive the other way.
    OneJunction();
    for (const auto &o : Drawing().ObjList)
        if (o->Count() == 3)
            o->InsertPoint(1)->Nomer.setUtf8("x"); // every traverse four points
    Reset();
    const struct {
        double v0, v1, v2, mean;
    } cases[] = {
        {10, 11, 12, 11},
        {359.99, 0.02, 359.99, 0.0},
        {10, 190 - 0.03, 10, 9.99},
        {0.02, 179.98, 180.03, 0.01},
        {0, 359, 1, 0},
    };
    for (const auto &c : cases) {
        table.Alfa.At(0, ncFirst) = AngleToStr(c.v0, AngleForm::DmsFraction, true);
        table.Alfa.At(1, ncFirst) = AngleToStr(c.v1, AngleForm::DmsFraction, true);
        table.Alfa.At(2, ncFirst) = AngleToStr(c.v2, AngleForm::DmsFraction, true);
        table.Alfa.At(0, ncMean).clear();
        EXPECT_FALSE(table.AnglesConverged());
        EXPECT_NEAR(FoldAngle(StrToAngle(table.Alfa.At(0, ncMean)) - c.mean), 0.0, 1e-5) << c.mean;
        EXPECT_TRUE(table.Alfa.Empty(1, ncMean));
        EXPECT_TRUE(table.AnglesConverged());
    }
    // A mean of exactly 0 is a value, not an empty cell.
    EXPECT_EQ(table.Alfa.At(0, ncMean), "000.00.00.00");
}

TEST_F(NetworkTest, HeightWeights)
{
    OneJunction();
    auto &list = Drawing().ObjList;
    const int stativ[] = {2, 4, 4};
    for (size_t i = 0; i < 3; ++i)
        list[i]->Stativ = stativ[i];
    Reset();
    table.Calculate();
    // 1 / set-ups, normalised over the junction: the fewer set-ups, the heavier.
    double sum = 0.0;
    for (int r = 0; r < 3; ++r) {
        const double w = std::stod(table.H.At(r, ncInverse));
        const double inv = 1.0 / std::stod(table.H.At(r, ncSize));
        EXPECT_NEAR(w, inv / (1.0 / 2 + 1.0 / 4 + 1.0 / 4), 1e-12);
        sum += w;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_TRUE(table.AllStativ);

    // One traverse without set-ups: every height weight follows the lengths.
    list[1]->Stativ = 0;
    Reset();
    table.Calculate();
    EXPECT_FALSE(table.AllStativ);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table.H.At(r, ncSize), table.X.At(r, ncSize));
        EXPECT_NEAR(std::stod(table.H.At(r, ncInverse)), std::stod(table.X.At(r, ncInverse)), 1e-12);
    }
}

TEST_F(NetworkTest, RepeatedCalculationGivesTheSameMeans)
{
    TwoJunctions();
    Drawing().ObjList.back()->Point(1)->Ugol += 20.0 / 3600; // the link's angle 20" off
    Reset();
    table.Calculate();
    const NetworkTable first = table;
    table.Calculate();
    for (int r = 0; r < table.Alfa.RowCount(); ++r) {
        if (first.Alfa.Empty(r, ncMean))
            continue;
        EXPECT_LT(std::abs(FoldAngle(StrToAngle(table.Alfa.At(r, ncMean)) - StrToAngle(first.Alfa.At(r, ncMean)))),
                  1.0 / 3600);
        for (auto g : {&NetworkTable::X, &NetworkTable::Y})
            EXPECT_NEAR(std::stod((table.*g).At(r, ncMean)), std::stod((first.*g).At(r, ncMean)), 0.005);
    }
}

TEST_F(NetworkTest, FifteenDigitTextsGiveTheResultsOfExactOnes)
{
    // Lengths, weights and means without short texts: the grids show them
    // with 15 significant digits, and reading those texts back gives the
    // points that texts holding every digit gave, to the millimetre.
    TwoJunctions();
    auto &list = Drawing().ObjList;
    list[1]->Point(1)->Ugol += 30.0 / 3600;
    list[4]->Point(1)->Ugol += 20.0 / 3600;
    list[2]->Point(0)->Line *= 1.0000173;
    list[4]->Point(2)->Line *= 0.9999871;
    list[3]->Stativ = 3;
    list[4]->Stativ = 7;
    list[4]->Point(1)->DeltaH += 0.03f;
    list[0]->Point(0)->DeltaH -= 0.02f;
    Reset();
    table.Calculate();
    table.Adjust();
    const struct {
        const char *name;
        double x, y, h;
    } exact[] = {
        {"c1", 1800.00750, 3299.99950, 153.0000}, {"K2", 2100.00600, 2999.99640, 155.0039},
        {"d1", 2400.00510, 3249.99610, 156.0000}, {"a1", 1749.99320, 1650.00320, 144.9800},
        {"K1", 1999.99410, 2000.00170, 149.9854}, {"b1", 2349.98670, 1799.98650, 151.9900},
        {"m2", 2050.00293, 2680.00293, 153.0039}, {"m1", 2079.98733, 2330.00033, 150.9854},
    };
    for (const auto &o : list)
        for (TGeoPoint *p : o->Records())
            for (const auto &e : exact)
                if (p->Nomer.utf8() == e.name) {
                    EXPECT_NEAR(p->X, e.x, 0.001) << e.name;
                    EXPECT_NEAR(p->Y, e.y, 0.001) << e.name;
                    EXPECT_NEAR(p->Otmetka, e.h, 0.001) << e.name;
                }
    for (const NetworkGrid *g : {&table.X, &table.Y, &table.H, &table.Alfa})
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = ncSize; c < g->ColCount(); ++c) {
                const std::string &t = g->At(r, c);
                if (g == &table.Alfa && c >= ncMean)
                    continue; // angles
                const std::string mantissa = t.substr(0, t.find('E'));
                const size_t lead = mantissa.find_first_of("123456789");
                const auto digits = lead == std::string::npos ? 0
                                    : std::count_if(mantissa.begin() + std::ptrdiff_t(lead), mantissa.end(),
                                                    [](char ch) { return ch >= '0' && ch <= '9'; });
                EXPECT_LE(digits, 15) << t;
            }
}

TEST_F(NetworkTest, HeightWeightsAreNormalisedPerJunction)
{
    // 1 / set-ups over the rows arriving at each junction: the weights of a
    // junction sum to 1 (shares of the whole network would sum to less).
    TwoJunctions();
    auto &list = Drawing().ObjList;
    const int stativ[] = {2, 6, 3, 3, 5};
    for (size_t i = 0; i < 5; ++i)
        list[i]->Stativ = stativ[i];
    Reset();
    table.Calculate();
    ASSERT_TRUE(table.AllStativ);
    std::map<int, double> inverse, weights;
    for (int r = 0; r < table.H.RowCount(); ++r) {
        inverse[table.Rows[size_t(r)].End] += 1.0 / table.Rows[size_t(r)].Obj->Stativ;
        weights[table.Rows[size_t(r)].End] += std::stod(table.H.At(r, ncInverse));
    }
    EXPECT_EQ(weights.size(), 2u); // K1 and K2
    for (const auto &[junction, sum] : weights)
        EXPECT_NEAR(sum, 1.0, 1e-12) << table.JunctionName(junction);
    for (int r = 0; r < table.H.RowCount(); ++r) {
        const NetworkRow &row = table.Rows[size_t(r)];
        EXPECT_NEAR(std::stod(table.H.At(r, ncInverse)), 1.0 / row.Obj->Stativ / inverse[row.End], 1e-12) << r;
    }
}

TEST_F(NetworkTest, TwoTraversesBetweenTheSameJunctions)
{
    // Two traverses measured alike from K1 to a junction K3 that no tie
    // traverse reaches. Only the row walking back the traverse the direction
    // came along is turned by half a turn; the other one, walked back, keeps
    // the direction as carried, half a turn from the first, which the mean
    // at K1 folds back: the points come out right.
    Truth truth = TwoJunctions();
    const Station a1 = truth.at("a1"), k1 = truth.at("K1");
    const Station k3{"K3", 2500, 2600, 158};
    const std::vector<Station> first = {k1, {"t1", 2250, 2300, 154}, k3};
    const std::vector<Station> second = {k1, {"u1", 2250, 2300, 154}, k3};
    TGeoObj *t = Lay(first, Dir(a1, k1), NoAngle, false);
    TGeoObj *u = Lay(second, Dir(a1, k1), NoAngle, false);
    Remember(truth, first);
    Remember(truth, second);
    Reset();
    table.Calculate();
    ASSERT_TRUE(table.Computed);
    auto newest = [&](const TGeoObj *o, bool reverse) {
        for (int r = 0; r < table.Alfa.RowCount(); ++r)
            if (table.Rows[size_t(r)].Obj == o && table.Rows[size_t(r)].Reverse == reverse)
                return table.Alfa.Newest(r);
        return std::string("no row");
    };
    ASSERT_NE(newest(t, true), "");
    ASSERT_NE(newest(u, true), "");
    EXPECT_NEAR(std::abs(FoldAngle(StrToAngle(newest(t, true)) - StrToAngle(newest(u, true)))), 180.0, 1e-6);
    EXPECT_EQ(newest(t, false), newest(u, false));
    table.Adjust();
    ExpectTrue(truth, 0.002);
}

TEST_F(NetworkTest, SecondCalculationGoesOnFromTheFirstMeans)
{
    // Without "Сброс" in between, a second "Расчет" carries the directions
    // from the means the first one left: it settles sooner, and its means
    // stay close to the first ones.
    TwoJunctions();
    Drawing().ObjList[1]->Point(1)->Ugol += 30.0 / 3600;
    Drawing().ObjList[4]->Point(1)->Ugol += 20.0 / 3600;
    Reset();
    table.Calculate();
    const int first = table.Alfa.ColCount();
    const std::string mean = table.Alfa.At(0, ncMean);
    table.Calculate();
    EXPECT_LT(table.Alfa.ColCount(), first);
    EXPECT_LT(std::abs(FoldAngle(StrToAngle(table.Alfa.At(0, ncMean)) - StrToAngle(mean))), 1.0 / 3600);
    // After "Сброс" the first run is repeated.
    Reset();
    table.Calculate();
    EXPECT_EQ(table.Alfa.ColCount(), first);
}

TEST_F(NetworkTest, TieMode)
{
    OneJunction();
    Reset();
    table.EnterTieMode();
    EXPECT_EQ(ResetError(), LeaveTieModeText);
    for (auto cmd : {&NetworkTable::Calculate, &NetworkTable::Adjust})
        EXPECT_THROW((table.*cmd)(), plat::GeoError);
    table.ToggleMark(1);
    EXPECT_TRUE(table.Marked(1));
    EXPECT_FALSE(table.Marked(0));
    TGeoObj *kept = table.Rows[1].Obj;
    table.LeaveTieMode();
    for (const auto &o : Drawing().ObjList)
        EXPECT_EQ(o->Alfan > 0.0, o.get() == kept);
}

TEST_F(NetworkTest, Failures)
{
    // Fewer than three rows.
    Lay({{"A", 0, 0, 0}, {"K", 100, 0, 0}}, 30, NoAngle, true);
    Lay({{"B", 0, 100, 0}, {"K", 100, 0, 0}}, 60, NoAngle, true);
    EXPECT_EQ(ResetError(), TooFewObjectsText);
    EXPECT_EQ(table.X.RowCount(), 2);
    // Four tie rows ask for the tie mode.
    Lay({{"C", 200, 0, 0}, {"K2", 100, 0, 0}}, 90, NoAngle, true);
    Lay({{"D", 200, 100, 0}, {"K2", 100, 0, 0}}, 120, NoAngle, true);
    EXPECT_EQ(ResetError(), TieModeHintText());
    // Without tie traverses no direction reaches the rows.
    for (const auto &o : Drawing().ObjList)
        o->Alfan = 0.0;
    EXPECT_EQ(ResetError(), NoTieDirectionsText);
}

TEST_F(NetworkTest, JunctionNamesMatchExactly)
{
    // "1" is no junction of traverses ending at "11".
    Lay({{"A", 0, 0, 0}, {"11", 100, 0, 0}}, 30, NoAngle, true);
    Lay({{"B", 0, 100, 0}, {"11", 100, 0, 0}}, 60, NoAngle, true);
    Lay({{"C", 200, 0, 0}, {"11", 100, 0, 0}}, 90, NoAngle, true);
    Lay({{"1", 300, 0, 0}, {"x", 400, 0, 0}}, 0, NoAngle, false);
    EXPECT_EQ(ResetError(), NoTieDirectionsText);
}

TEST_F(NetworkTest, ObjectsDeletedWhileTheTableIsOpen)
{
    OneJunction();
    Reset();
    Drawing().DeleteObject(table.Rows[1].Obj);
    EXPECT_THROW(table.Calculate(), plat::GeoError);
    EXPECT_FALSE(table.Computed);
    // Adjusting before a complete calculation changes nothing.
    const double x = Drawing().ObjList[0]->Point(1)->X;
    table.Adjust();
    EXPECT_EQ(Drawing().ObjList[0]->Point(1)->X, x);
}

} // namespace
