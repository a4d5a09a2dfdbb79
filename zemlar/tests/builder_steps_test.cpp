// The construction window against GISes that answer late, in every way a GIS
// on the window's own thread can: its handler blocks the thread ("sleep"),
// lets events run while it works ("nest"), or starts the step later with its
// event loop running ("defer"); acknowledges late or never; falls silent.
// The GIS plays inside the test process over the real link: it reads the
// wire format itself, handles its executes one by one in order and answers
// them by calling the library's exports, as the GIS's program does. What it
// takes and what the user's rows hold must not depend on when it answers:
// every object it receives is an exact plot, in order, and the rows are the
// command's result or the user's own, at the end of the command and after
// every late answer has come.
#include "late_gis.h"

namespace {

class StepsTest : public GisFixture, public ::testing::TestWithParam<GisKind> {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

TEST_P(StepsTest, PlotsReachTheGisExactAndTheRowsStay)
{
    const GisKind kind = GetParam();
    TBuilder *w = Open(kSizes);
    ASSERT_NE(w, nullptr);
    const int giveUps = w->Model().Exchange().GiveUps();

    // The GIS answers late: what it gets and the rows left must not depend on
    // it. (One in time answers well within a generous limit, however busy
    // the machine.)
    const bool inTime = kind.delay == Delay::None && kind.acks == Acks::Prompt && !kind.Drops();
    if (inTime)
        Limit("20000");
    gis.Become(kind);
    Pick(w, "MNProject");
    if (HasFatalFailure())
        return;
    const Pairs rows = Rows(w);
    EXPECT_TRUE(rows == kFilledSizes || rows == kSizes);
    if (rows == kSizes) {
        EXPECT_EQ(messages, QStringList{"error: Нет выбранных объектов."});
    } else {
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }
    // A GIS that never answers, or falls silent part-way, costs one time limit.
    if (kind.silent || kind.silentFromPlot > 0) {
        EXPECT_LE(w->Model().Exchange().GiveUps() - giveUps, 1);
    }
    if (inTime) {
        EXPECT_EQ(w->Model().Exchange().GiveUps(), giveUps);
    }
    Settle(w);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(FirstPlots(gis.built));
    EXPECT_EQ(Rows(w), rows) << "a late answer changed the rows";
    // The cell editor over the rows shows its cell's value: leaving the
    // cell stores nothing else into the row.
    if (w->Model().Editing) {
        const int row = w->Model().Row, col = w->Model().Col;
        const QString cell = w->DGxy->model()->index(row - 1, col).data().toString();
        QLineEdit *editor = nullptr;
        // The grid is shown anew once the events queued have run.
        const bool shown = QTest::qWaitFor([&] { return (editor = VisibleEditor(w)) && editor->text() == cell; }, 5000);
        (void)shown;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text().toStdString(), cell.toStdString()) << row << ':' << col;
    }

    // The same command once more, the GIS now in time. (Behind a request the
    // GIS dropped the steps wait their limit out: the short one then.)
    if (!kind.Drops())
        Limit("20000");
    gis.Become(GisKind{"InTime"});
    gis.built.clear();
    messages.clear();
    Pick(w, "MNProject");
    if (HasFatalFailure())
        return;
    Settle(w);
    if (HasFatalFailure())
        return;
    if (kind.Drops()) {
        // A request the GIS dropped holds the later ones: nothing wrong goes.
        EXPECT_TRUE(FirstPlots(gis.built));
        EXPECT_TRUE(Rows(w) == kFilledSizes || Rows(w) == kSizes);
    } else {
        EXPECT_EQ(gis.built, ExpectedPlots());
        EXPECT_EQ(Rows(w), kFilledSizes);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }
}

std::vector<GisKind> Kinds()
{
    std::vector<GisKind> kinds{{"InTime"}};
    const std::pair<Step, const char *> steps[] = {
        {Step::GetCoordSys, "GetCoordSys"},   {Step::ApplayGeo, "ApplayGeo"}, {Step::FirstNewObject, "FirstNewObject"},
        {Step::SecondNewObject, "NewObjectAfterPlot1"}, {Step::Plot1, "Plot1"},   {Step::Plot3, "Plot3"},
        {Step::Plots2And4, "Plots2And4"},
    };
    const std::pair<Delay, const char *> delays[] = {{Delay::Sleep, "Sleep"}, {Delay::Nest, "Nest"}, {Delay::Defer, "Defer"}};
    static std::vector<std::string> names; // the kinds' names live as long as the test
    names.reserve(64);
    for (auto [delay, how] : delays)
        for (auto [step, where] : steps)
            for (auto [times, factor] : {std::pair{1.05, "Limit"}, {3.0, "ThreeLimits"}}) {
                names.push_back(std::string(how) + where + factor);
                GisKind k{names.back().c_str()};
                k.step = step;
                k.delay = delay;
                k.times = times;
                kinds.push_back(k);
            }
    GisKind after{"Plot3AfterTheCommand"};
    after.step = Step::Plot3After;
    after.delay = Delay::Defer;
    after.times = 5;
    kinds.push_back(after);
    GisKind lateAcks{"EveryAcknowledgementLate"};
    lateAcks.acks = Acks::Late;
    kinds.push_back(lateAcks);
    GisKind noAcks{"NeverAcknowledges"};
    noAcks.acks = Acks::Never;
    kinds.push_back(noAcks);
    GisKind silentFrom3{"SilentFromPlot3"};
    silentFrom3.silentFromPlot = 3;
    kinds.push_back(silentFrom3);
    GisKind silent{"NeverAnswers"};
    silent.silent = true;
    kinds.push_back(silent);
    return kinds;
}

std::string KindName(const ::testing::TestParamInfo<GisKind> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Gis, StepsTest, ::testing::ValuesIn(Kinds()), KindName);

// ---------------------------------------------------------------- two sends at once

class TwoSendsTest : public GisFixture, public ::testing::Test {
protected:
    void SetUp() override
    {
        gis.objects = {kOutline};
        Start();
    }
    void TearDown() override { Stop(); }

    // A closed outline of three corners and the first again.
    const Pairs kOutline = {{6200000, 7400000}, {6200100, 7400000}, {6200100, 7400100}, {6200000, 7400000}};
    // The outline as the GIS takes it, with `extra` more copies of its first corner.
    Object Sent(int extra) const
    {
        Object o;
        for (auto [x, y] : kOutline)
            o.push_back({x, y, 0});
        for (int i = 0; i < extra; ++i)
            o.push_back({kOutline[0].first, kOutline[0].second, 0});
        o.back()[2] = 1;
        return o;
    }
};

// Both sends are made before the GIS (on the same thread) takes either: the
// second waits in the window as the copy it was.
TEST_F(TwoSendsTest, ADoubleClickOnSendGivesTheObjectTwice)
{
    TBuilder *w = Open(kOutline);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 10000));
    gis.received.clear();
    // A double click as the window system delivers it: the second press
    // comes with the double-click event.
    QToolButton *send = w->SpeedButton1;
    QTest::mousePress(send, Qt::LeftButton);
    QTest::mouseRelease(send, Qt::LeftButton);
    QTest::mousePress(send, Qt::LeftButton);
    QTest::mouseDClick(send, Qt::LeftButton);
    QTest::mouseRelease(send, Qt::LeftButton);
    Settle(w);
    EXPECT_EQ(gis.received.filter(QStringLiteral("ApplayMap")), (QStringList{"ApplayMap24", "ApplayMap24"}));
    EXPECT_EQ(gis.built, (std::vector<Object>{Sent(0), Sent(0)}));
}

TEST_F(TwoSendsTest, TwoZKeysTogetherCloseAndSendTwice)
{
    TBuilder *w = Open(kOutline);
    ASSERT_NE(w, nullptr);
    gis.received.clear();
    QWidget *target = VisibleEditor(w);
    if (!target)
        target = w->DGxy;
    // Both presses arrive in one batch of events.
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return gis.built.size() == 2; }, 20000));
    Settle(w);
    EXPECT_EQ(gis.received.filter(QStringLiteral("ApplayMap")), (QStringList{"ApplayMap25", "ApplayMap26"}));
    EXPECT_EQ(gis.built, (std::vector<Object>{Sent(1), Sent(2)}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
