// What the GIS gets from the construction window, as a stream: every
// execute in the order the user's actions made it, each object the copy the
// window made when the user acted. The GIS builds its map from that stream
// (each "ApplayMap" replaces the object it is building, "NewObject" starts
// the next), so a late GIS must get what a GIS in time gets, in the same
// order, only later. Each user scenario runs once against a GIS in time; the
// same real input then runs against GISes that sleep, nest or defer at each
// kind of step, acknowledge first, late or without a call, pull more or
// fewer nodes than announced or ask names between the pulls, and the stream,
// the map, the answers and the rows must be the same.
#include "late_gis.h"
#include "zemlar/gis_conversation.h"

#include "shared_windows/recalc_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QDialog>
#include <QCloseEvent>
#include <QPushButton>
#include <cstring>

namespace {

// What one run left: in the GIS and in the window.
struct Outcome {
    QStringList stream;
    std::vector<Object> built; // what each "ApplayMap" took, in order
    std::vector<Object> map;
    Pairs rows;
    std::vector<std::pair<double, double>> tablePoints;
    QStringList names;
    QStringList messages;
};

std::string Text(const QStringList &l)
{
    return l.join(QStringLiteral(" | ")).toStdString();
}

class StreamFixture : public GisFixture {
public:
    TBuilder *w = nullptr;

    // ---- the user's input, as the window system delivers it
    void Click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }
    // A click queued behind the input already waiting, as when the thread is busy.
    static void PostClick(QAbstractButton *b)
    {
        const QPoint at = b->rect().center();
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
    }
    void Key(Qt::Key key)
    {
        QWidget *target = VisibleEditor(w);
        if (!target)
            target = w->DGxy;
        QTest::keyClick(target, key);
    }
    // "Изменить координаты" with the shift typed and OK.
    void Change(const char *dx, const char *dy)
    {
        TBuilder *window = w;
        WhenModal([window, dx, dy](QWidget *d) {
            QTest::keyClicks(window->EDX, QString::fromLatin1(dx));
            QTest::keyClicks(window->EDY, QString::fromLatin1(dy));
            auto *ok = d->findChild<QPushButton *>("OkButton");
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        Pick(w, "MNChange");
    }
    // "Перевычисление по ключю" from the object's node pairs: "Расчет", then OK.
    void ByKey()
    {
        WhenModal([](QWidget *d) {
            auto &recalc = *static_cast<TRecalc *>(d);
            QTest::mouseClick(recalc.Button3, Qt::LeftButton, {}, recalc.Button3->rect().center());
            QTest::mouseClick(recalc.BitBtn1, Qt::LeftButton, {}, recalc.BitBtn1->rect().center());
            // A key refused leaves the window up: the test ends it.
            if (recalc.isVisible()) {
                ADD_FAILURE() << "the key window stayed";
                recalc.reject();
            }
        });
        Pick(w, "MNRecalc");
    }
    // A click on the GIS's map while it digitises: the GIS's own call.
    static void MapClick(double x, double y) { ApplayGeo(2, &x, &y, 0, 0); }

    // Waits until the GIS has nothing left to do and the window nothing
    // more for it (behind an execute the GIS dropped nothing more goes).
    bool Quiet()
    {
        GisConversation *c = GisConversation::Existing();
        return QTest::qWaitFor(
            [&] { return gis.Idle() && (gis.dropped || !c || c->Exchange().Outstanding() == 0); }, 120000);
    }
};

// A user scenario: what the GIS holds when the window opens, whether its
// program starts a new object after each one it built, and the user's
// actions in order (some of them the GIS's own calls, as the map's clicks).
struct Scenario {
    const char *name;
    const char *stepKinds; // the kinds of execute the scenario makes
    std::vector<Pairs> objects;
    bool terminates = false;
    bool plots = false; // a command that may give up: the GIS gets the first k plots
    std::vector<std::function<void(StreamFixture &)>> steps;
    // What a GIS in time gets, where it is short enough to write down: the
    // stream in the user's order, and the table points.
    QStringList stream = {};
    std::vector<std::pair<double, double>> tablePoints = {};
    bool closeAtOnce = false; // the close box right after the last action, the sends still queued
    std::vector<Object> map = {}; // the GIS's map, where it is written down
};

const Pairs kOutline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const Pairs kOther = {{500, 500}, {600, 500}};
// The outline as the GIS builds it, sent as it is and closed by "Z".
const Object kOutlineSent = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 1}};
const Object kOutlineClosed = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 1}};
// Two objects the user fetches one after the other: the second arrives while
// the GIS still hands over the first.
const Pairs kB = {{100, 40}, {200, 40}, {300, 40}, {400, 40}, {600, 40}};
const Pairs kC = {{-100, 40}, {-150, 40}, {-200, 40}, {-250, 40}, {-300, 40}};
// Old (10,10), (110,110) are new (1000,2000), (1000,2141.421356): 45 degrees.
const Pairs kKeyPairs = {{10, 10}, {1000, 2000}, {110, 110}, {1000, 2141.421356}};

std::vector<Scenario> Scenarios()
{
    using F = StreamFixture;
    const auto send = [](F &f) { f.Click(f.w->SpeedButton1); };
    const auto fetch = [](F &f) { f.Click(f.w->SpeedButton2); };
    const auto undo = [](F &f) { f.Click(f.w->SpeedButton3); };
    const auto newObject = [](F &f) { f.Click(f.w->SpeedButton4); };
    const auto z = [](F &f) { f.Key(Qt::Key_Z); };
    const auto plots = [](F &f) { f.Pick(f.w, "MNProject"); };
    const auto click = [](double x, double y) { return [x, y](F &) { F::MapClick(x, y); }; };
    return {
        {"Plots", "GetCoordSys ApplayGeo NewObject ApplayMap", {kSizes, kBaseLine}, true, true, {plots}},
        {"PlotsThenSend", "GetCoordSys ApplayGeo NewObject ApplayMap", {kSizes, kBaseLine}, true, true, {plots, send}},
        // "→", "←", "Z", "→" and "□", sends and fetches crossing.
        // The user is quicker than the GIS: "Z" and "→" act on the grid as it
        // stands, before the object fetched has come.
        {"SendsAndFetchesCrossing", "GetCoordSys ApplayGeo NewObject ApplayMap", {kOutline, kOther}, false, false,
         {send, fetch, z, send, newObject},
         {"ApplayMap14", "GetCoordSys", "ApplayGeo", "ApplayMap25", "ApplayMap25", "NewObject", "CloseGeo"}},
        // "←" twice, then "→": the object sent is the second one fetched,
        // whatever the cell editor held while the first came.
        {"FetchTwiceThenSend", "GetCoordSys ApplayGeo ApplayMap", {kOutline, kB, kC}, false, false,
         {fetch, fetch, send}},
        // Sends still queued when the window closes: the close box right
        // after the last one. The GIS's TerminateObj of each comes after the
        // window has gone.
        {"ClosingWithSendsQueued", "NewObject ApplayMap", {kOutline}, true, false, {send, z, send},
         {"ApplayMap14", "NewObject", "ApplayMap25", "NewObject", "ApplayMap25", "NewObject", "CloseGeo"}, {}, true,
         {kOutlineSent, kOutlineClosed, kOutlineClosed}},
        // "→" and the window's close box in one batch of input.
        {"SendAndCloseInOneBatch", "ApplayMap", {kOutline}, false, false,
         {[](F &f) {
             F::PostClick(f.w->SpeedButton1);
             // The close box: the window system asks the window to close.
             QCoreApplication::postEvent(f.w->windowHandle(), new QCloseEvent);
             const bool closed = QTest::qWaitFor(
                 [] {
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                     return BuilderWindow() == nullptr;
                 },
                 60000);
             EXPECT_TRUE(closed);
         }},
         {"ApplayMap14", "CloseGeo"}, {}, false, {kOutlineSent}},
        {"ChangeCoordinatesTwice", "RecalcTables", {kOutline}, false, false,
         {[](F &f) { f.Change("10", "-5"); }, [](F &f) { f.Change("20", "7"); }},
         {"RecalcTables010NonEarth Units \"m\"", "RecalcTables010NonEarth Units \"m\"", "CloseGeo"},
         {{1010, 1995}, {1020, 2007}}},
        // Two keys: the second from the node pairs with X and Y exchanged.
        {"ByKeyTwice", "RecalcTables", {kKeyPairs}, false, false,
         {[](F &f) { f.ByKey(); }, [](F &f) { f.Pick(f.w, "MNReplaceXY"); }, [](F &f) { f.ByKey(); }}},
        {"Digitising", "StartDig NewObject ApplayMap", {Pairs{}}, false, false,
         {[](F &f) { f.Pick(f.w, "MNBuild"); }, [](F &f) { f.Click(f.w->SpeedButton5); }, click(10, 10), click(20, 10),
          click(20, 20), click(10, 20), click(15, 25), z, undo, newObject, click(50, 50), click(60, 50)}},
        // "Z" and then "□" in one batch of input, as when the thread is busy.
        {"ZThenNewObjectInOneBatch", "NewObject ApplayMap", {kOutline}, false, false,
         {[](F &f) {
             QWidget *target = f.VisibleEditor(f.w);
             if (!target)
                 target = f.w->DGxy;
             QCoreApplication::postEvent(target,
                                         new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
             QCoreApplication::postEvent(
                 target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
             F::PostClick(f.w->SpeedButton4);
             const bool ran = QTest::qWaitFor([&] { return f.gis.received.contains(QStringLiteral("NewObject")); },
                                              60000);
             EXPECT_TRUE(ran);
         }},
         {"ApplayMap25", "NewObject", "CloseGeo"}},
    };
}

// The kinds of GIS: in time, then late at each kind of step (the first
// execute of that kind in the scenario), and the odd ones.
std::vector<GisKind> Kinds()
{
    static std::deque<std::string> names; // the kinds' names live as long as the test
    std::vector<GisKind> kinds{{"InTime"}};
    const std::pair<Delay, const char *> delays[] = {{Delay::Sleep, "Sleep"}, {Delay::Nest, "Nest"}, {Delay::Defer, "Defer"}};
    const char *steps[] = {"GetCoordSys", "ApplayGeo", "NewObject", "ApplayMap", "RecalcTables", "StartDig"};
    for (auto [delay, how] : delays)
        for (const char *step : steps)
            for (auto [times, factor] : {std::pair{1.5, "OneAndAHalf"}, {10.0, "Ten"}}) {
                names.push_back(std::string(how) + step + factor);
                GisKind k{names.back().c_str()};
                const QString prefix = QString::fromLatin1(step).left(9);
                k.lateWhen = [prefix](const QString &command, int ordinal) {
                    return ordinal == 1 && command.startsWith(prefix);
                };
                k.delay = delay;
                k.times = times;
                kinds.push_back(k);
            }
    // Nesting part-way through a pull or a transfer; its loop lets the
    // user's next action (or the GIS's own call) run.
    for (const char *step : {"ApplayMap", "ApplayGeo"}) {
        names.push_back(std::string("NestMidway") + step);
        GisKind k{names.back().c_str()};
        const QString prefix = QString::fromLatin1(step);
        k.lateWhen = [prefix](const QString &command, int ordinal) { return ordinal == 1 && command.startsWith(prefix); };
        k.delay = Delay::Nest;
        k.times = 1.5;
        k.midway = true;
        kinds.push_back(k);
    }
    // Every send handled late, the GIS's loop running meanwhile.
    GisKind everySend{"DeferEverySend"};
    everySend.lateWhen = [](const QString &command, int) { return command.startsWith(QLatin1String("ApplayMap")); };
    everySend.delay = Delay::Defer;
    everySend.times = 1.5;
    kinds.push_back(everySend);
    GisKind first{"AcknowledgesFirst"};
    first.acks = Acks::First;
    kinds.push_back(first);
    // Its acknowledgement read by the window before any of its calls, which
    // come half a limit later in one handler (TerminateObj after the pulls).
    GisKind firstRead{"AcknowledgesFirstCallsLater"};
    firstRead.acks = Acks::FirstThenCalls;
    firstRead.times = 0.5;
    kinds.push_back(firstRead);
    GisKind late{"AcknowledgesLate"};
    late.acks = Acks::Late;
    kinds.push_back(late);
    GisKind noCall{"AcknowledgesWithoutACall"};
    noCall.acks = Acks::NoCall;
    kinds.push_back(noCall);
    GisKind more{"PullsOneMore"};
    more.pullDelta = 1;
    kinds.push_back(more);
    GisKind fewer{"PullsOneFewer"};
    fewer.pullDelta = -1;
    kinds.push_back(fewer);
    GisKind names_{"NamesBetweenPulls"};
    names_.namesBetween = true;
    kinds.push_back(names_);
    return kinds;
}

class StreamTest : public StreamFixture, public ::testing::TestWithParam<std::tuple<Scenario, GisKind>> {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }

    // Runs the scenario against the GIS as it is, closes the window and
    // waits until the GIS has everything.
    Outcome Play(const Scenario &s, const GisKind &kind)
    {
        Outcome run;
        gis.objects = s.objects;
        gis.terminates = s.terminates;
        // The GIS's folder holds its projection file: the systems' clauses.
        w = Open(s.objects.front(), GIS_TEST_DIR);
        EXPECT_NE(w, nullptr);
        if (!w || !Quiet())
            return run;
        gis.Forget();
        if (kind.name == std::string("InTime"))
            Limit("20000");
        gis.Become(kind);
        // A GIS that nests lets the user's next action run meanwhile.
        std::size_t next = 0;
        // (Inside a command's own wait the user's input is dropped: the
        // action then comes after the command, as it would.)
        gis.duringNest = [&] {
            if (next < s.steps.size() && !plat::dde::Waiting())
                s.steps[next++](*this);
        };
        while (next < s.steps.size()) {
            s.steps[next++](*this);
            if (::testing::Test::HasFatalFailure())
                return run;
        }
        if (!s.closeAtOnce) {
            EXPECT_TRUE(Quiet());
        } else if (GisConversation *c = GisConversation::Existing()) {
            EXPECT_GE(c->Exchange().Outstanding(), 2u) << "the sends are still queued";
        }
        run.messages = messages;
        if ((w = BuilderWindow())) {
            run.rows = Rows(w);
            w->close(); // the close box
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(Quiet());
        run.stream = gis.received;
        run.built = gis.built;
        run.map = gis.map;
        run.tablePoints = gis.tablePoints;
        run.names = gis.names;
        return run;
    }
};

// In-time runs, one per scenario.
std::map<std::string, Outcome> &References()
{
    static std::map<std::string, Outcome> runs;
    return runs;
}

// The plots part of a stream in time with only the first k plots (each with
// its "NewObject").
QStringList FirstPlotsOf(const QStringList &stream, int k)
{
    QStringList out;
    int plots = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const bool plot = stream[i].startsWith(QLatin1String("ApplayMap25"));
        if (plot && ++plots > k) {
            if (i + 1 < stream.size() && stream[i + 1] == QLatin1String("NewObject"))
                ++i;
            continue;
        }
        out << stream[i];
    }
    return out;
}

TEST_P(StreamTest, TheGisGetsWhatAGisInTimeGets)
{
    const auto &[scenario, kind] = GetParam();
    if (!References().count(scenario.name)) {
        const Outcome ref = Play(scenario, GisKind{"InTime"});
        if (HasFailure())
            return;
        References()[scenario.name] = ref;
        gis.Forget();
        messages.clear();
        Limit("300");
    }
    const Outcome &ref = References()[scenario.name];
    ASSERT_FALSE(ref.stream.isEmpty());
    if (!scenario.stream.isEmpty()) {
        EXPECT_EQ(Text(ref.stream), Text(scenario.stream)) << "in time";
    }
    if (!scenario.tablePoints.empty()) {
        EXPECT_EQ(ref.tablePoints, scenario.tablePoints) << "in time";
    }
    if (!scenario.map.empty()) {
        EXPECT_EQ(Text(ref.map), Text(scenario.map)) << "in time";
    }
    EXPECT_EQ(ref.stream.count(QStringLiteral("CloseGeo")), 1);
    EXPECT_EQ(ref.stream.back(), QStringLiteral("CloseGeo"));

    const Outcome late = Play(scenario, kind);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(late.stream.count(QStringLiteral("CloseGeo")), 1) << Text(late.stream);
    if (!late.stream.isEmpty()) {
        EXPECT_EQ(late.stream.back(), QStringLiteral("CloseGeo")) << Text(late.stream);
    }

    const bool calls = kind.acks != Acks::NoCall && kind.pullDelta >= 0;
    // A GIS that makes no call starts no new object after one it built.
    QStringList reference = ref.stream;
    if (kind.acks == Acks::NoCall && scenario.terminates)
        for (qsizetype i = reference.size() - 1; i > 0; --i)
            if (reference[i] == QLatin1String("NewObject") && reference[i - 1].startsWith(QLatin1String("ApplayMap")))
                reference.removeAt(i);
    if (scenario.plots) {
        // A command that gave up sent the first k plots, each exact and its
        // own object, each with its "NewObject"; the rows are the user's.
        std::vector<Object> plots;
        for (qsizetype i = 0, m = 0; i < late.stream.size(); ++i)
            if (late.stream[i].startsWith(QLatin1String("ApplayMap")) && m < qsizetype(late.built.size())) {
                if (late.stream[i] == QLatin1String("ApplayMap25"))
                    plots.push_back(late.built[std::size_t(m)]);
                ++m;
            }
        if (calls) {
            EXPECT_TRUE(FirstPlots(plots));
        }
        const int k = int(late.stream.filter(QStringLiteral("ApplayMap25")).size());
        const QStringList expected = FirstPlotsOf(reference, k);
        // Given up at the base line, the command starts no new object.
        QStringList withoutNew = expected;
        const qsizetype geo = withoutNew.indexOf(QStringLiteral("ApplayGeo"));
        if (k == 0 && geo >= 0 && geo + 1 < withoutNew.size() && withoutNew[geo + 1] == QLatin1String("NewObject"))
            withoutNew.removeAt(geo + 1);
        EXPECT_TRUE(late.stream == expected || late.stream == withoutNew)
            << Text(late.stream) << "\n expected " << Text(expected);
        if (scenario.steps.size() == 1) {
            EXPECT_TRUE(late.rows == kFilledSizes || late.rows == kSizes);
        }
        return;
    }
    // Everything else: the same executes in the same order, the same map,
    // answers and rows. A GIS that takes no call builds nothing, one that
    // pulls fewer nodes builds less; the stream is the same either way.
    EXPECT_EQ(Text(late.stream), Text(reference));
    if (calls) {
        EXPECT_EQ(Text(late.map), Text(ref.map));
        EXPECT_EQ(late.tablePoints, ref.tablePoints);
        EXPECT_EQ(late.rows, ref.rows);
        if (kind.namesBetween) {
            qsizetype nodes = 0;
            for (const Object &o : late.built)
                nodes += qsizetype(o.size());
            EXPECT_EQ(late.names.size(), nodes) << "a name for each node pulled";
        }
    }
    EXPECT_EQ(late.messages, ref.messages);
}

std::vector<std::tuple<Scenario, GisKind>> Cases()
{
    std::vector<std::tuple<Scenario, GisKind>> cases;
    const std::vector<GisKind> kinds = Kinds();
    for (const Scenario &s : Scenarios())
        for (const GisKind &k : kinds) {
            // A kind late at a step the scenario never takes is the GIS in time.
            const std::string name = k.name;
            bool takes = true;
            for (const char *step : {"GetCoordSys", "ApplayGeo", "NewObject", "ApplayMap", "RecalcTables", "StartDig", "Send"})
                if (name.find(step) != std::string::npos && !std::strstr(s.stepKinds, step == std::string("Send") ? "ApplayMap" : step))
                    takes = false;
            if (takes)
                cases.emplace_back(s, k);
        }
    // The last plot late, and "→" after the command.
    GisKind last{"LastPlotDeferred"};
    last.lateWhen = [](const QString &command, int ordinal) {
        return ordinal == 5 && command.startsWith(QLatin1String("ApplayMap"));
    };
    last.delay = Delay::Defer;
    last.times = 1.5;
    for (const Scenario &s : Scenarios())
        if (std::string(s.name) == "PlotsThenSend")
            cases.emplace_back(s, last);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Scenario, GisKind>> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Gis, StreamTest, ::testing::ValuesIn(Cases()), CaseName);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
