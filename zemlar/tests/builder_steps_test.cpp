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
#include "zemlar/builder_window.h"
#include "zemlar/zemlar_exports.h"
#include "platform/dde/frame.h"
#include "platform/dde/socket_dir.h"
#include "platform/dde/wait.h"
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace zemlar;
using plat::dde::Frame;
using plat::dde::FrameType;

namespace {

using Pairs = std::vector<std::pair<double, double>>;
using Node = std::array<double, 3>; // X, Y and the section flag, as the GIS took them
using Object = std::vector<Node>;

// The five size rows (width along the base line, depth; 0 repeats the row
// above) and the base line, running north from (0, 0).
const Pairs kSizes = {{10, 20}, {0, 30}, {15, 25}, {5, 5}, {20, 10}};
const Pairs kFilledSizes = {{10, 20}, {10, 30}, {15, 25}, {5, 5}, {20, 10}};
const Pairs kBaseLine = {{0, 0}, {100, 0}};

// Each plot starts where the one before ended along the base line; the
// plots lie to the right of it (east, +Y), close on their first corner and
// are one section, ended by the last node.
std::vector<Object> ExpectedPlots()
{
    std::vector<Object> plots;
    double a = 0;
    for (auto [w, h] : kFilledSizes) {
        plots.push_back({{a, 0, 0}, {a + w, 0, 0}, {a + w, h, 0}, {a, h, 0}, {a, 0, 1}});
        a += w;
    }
    return plots;
}

// ---------------------------------------------------------------- the GIS

enum class Delay { None, Sleep, Nest, Defer };
// The steps of "Построить участки" as the GIS sees them.
enum class Step {
    GetCoordSys,     // the fetch of the base line: its system...
    ApplayGeo,       // ... and its nodes
    FirstNewObject,  // the new object before the plots
    SecondNewObject, // the one the window sends when the GIS ends plot 1 (TerminateObj)
    Plot1,
    Plot3,
    Plots2And4,
    Plot3After,      // plot 3, handled only once the command has ended
};
enum class Acks { Prompt, Late, Never };

struct GisKind {
    const char *name;
    Step step = Step::Plot1;
    Delay delay = Delay::None;
    double times = 0; // the delay in time limits
    Acks acks = Acks::Prompt;
    int silentFromPlot = 0; // from this plot on nothing is handled or acknowledged
    bool silent = false;    // nothing is handled or acknowledged once the window is open
    // The GIS drops an execute without its acknowledgement: the window gets
    // no later request of that kind.
    bool Drops() const { return acks == Acks::Never || silentFromPlot > 0 || silent; }
};

// The GIS: the link's server end, spoken by hand, and the GIS's program.
class TestGis : public QObject {
public:
    GisKind kind{"InTime"};
    QStringList received;                // every execute, in order of arrival
    std::vector<Object> built;           // the objects sent to it
    std::vector<Pairs> objects{kSizes, kBaseLine}; // its current object, fetch by fetch
    bool dropped = false; // it has dropped executes without acknowledging them

    bool Listen()
    {
        const std::string dir = plat::dde::SocketDir();
        if (!plat::dde::PrepareSocketDir(dir))
            return false;
        const QString path = QString::fromStdString(plat::dde::SocketPath(dir, "MapInfo"));
        QLocalServer::removeServer(path);
        connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = server_.nextPendingConnection()) {
                socket_ = s;
                connect(s, &QLocalSocket::readyRead, this, [this] { Read(); });
            }
        });
        return server_.listen(path);
    }
    // A new behaviour, counted from the next command on.
    void Become(const GisKind &k)
    {
        kind = k;
        dropped = dropped || k.Drops();
        getCoordSys_ = applayGeo_ = newObjects_ = plots_ = 0;
        dropping_ = false;
    }
    // Nothing left to handle, to answer or to acknowledge.
    bool Idle() const { return queue_.empty() && !busy_ && timers_ == 0; }

private:
    void Read()
    {
        const QByteArray bytes = socket_->readAll();
        decoder_.Feed(bytes.constData(), std::size_t(bytes.size()));
        Frame f;
        while (decoder_.Next(f) == plat::dde::FrameDecoder::Status::Ready) {
            if (f.type == FrameType::Hello) {
                Write({FrameType::Accept, 0, {}});
                continue;
            }
            received << QString::fromStdString(f.fields[0]);
            queue_.push_back(std::move(f));
        }
        Schedule();
    }
    // One execute per turn of the event loop, in order.
    void Schedule()
    {
        if (busy_ || queue_.empty() || scheduled_)
            return;
        scheduled_ = true;
        QMetaObject::invokeMethod(this, [this] {
            scheduled_ = false;
            HandleNext();
        }, Qt::QueuedConnection);
    }
    void HandleNext()
    {
        if (busy_ || queue_.empty())
            return;
        const Frame f = std::move(queue_.front());
        queue_.pop_front();
        const QString command = QString::fromStdString(f.fields[0]);
        const bool late = Late(command);
        if (kind.silent || dropping_) {
            Schedule();
            return;
        }
        const int ms = int(kind.times * plat::dde::TimeoutMs());
        const Delay delay = late ? kind.delay : Delay::None;
        busy_ = true;
        if (delay == Delay::Defer) {
            ++timers_;
            QTimer::singleShot(ms, this, [this, f, command] {
                --timers_;
                Finish(f, command);
            });
            return;
        }
        if (delay == Delay::Sleep) {
            QThread::msleep(static_cast<unsigned long>(ms));
        } else if (delay == Delay::Nest) {
            // Later executes are handled meanwhile, as a handler that waits
            // lets them be.
            busy_ = false;
            Schedule();
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
            busy_ = true;
        }
        Finish(f, command);
    }
    void Finish(const Frame &f, const QString &command)
    {
        Answer(command);
        if (kind.acks == Acks::Prompt) {
            Acknowledge(f.id);
        } else if (kind.acks == Acks::Late) {
            ++timers_;
            QTimer::singleShot(int(1.5 * plat::dde::TimeoutMs()), this, [this, id = f.id] {
                --timers_;
                Acknowledge(id);
            });
        }
        busy_ = false;
        Schedule();
    }
    // Counts the command's steps; true for the one (or two) handled late.
    bool Late(const QString &command)
    {
        if (command == QLatin1String("GetCoordSys"))
            return ++getCoordSys_ == 1 && kind.step == Step::GetCoordSys;
        if (command == QLatin1String("ApplayGeo"))
            return ++applayGeo_ == 1 && kind.step == Step::ApplayGeo;
        if (command == QLatin1String("NewObject")) {
            ++newObjects_;
            return (newObjects_ == 1 && kind.step == Step::FirstNewObject) ||
                   (newObjects_ == 2 && kind.step == Step::SecondNewObject);
        }
        if (!command.startsWith(QLatin1String("ApplayMap")))
            return false;
        ++plots_;
        if (kind.silentFromPlot > 0 && plots_ >= kind.silentFromPlot)
            dropping_ = true;
        switch (kind.step) {
        case Step::Plot1: return plots_ == 1;
        case Step::Plot3:
        case Step::Plot3After: return plots_ == 3;
        case Step::Plots2And4: return plots_ == 2 || plots_ == 4;
        default: return false;
        }
    }
    // The GIS's program.
    void Answer(const QString &command)
    {
        if (command == QLatin1String("GetCoordSys")) {
            SetCoordSys("NonEarth Units \"m\"");
        } else if (command == QLatin1String("ApplayGeo")) {
            const Pairs nodes = objects.front();
            if (objects.size() > 1)
                objects.erase(objects.begin());
            int point = 0;
            for (auto [x, y] : nodes)
                ApplayGeo(1, &x, &y, 1, ++point);
            double zx = 0, zy = 0;
            ApplayGeo(0, &zx, &zy, 0, 0);
        } else if (command.startsWith(QLatin1String("ApplayMap"))) {
            Object object;
            for (int i = command.mid(10).toInt(); i > 0; --i) {
                double x = 0, y = 0;
                int32_t flag = 0;
                ApplayMap(&x, &y, &flag);
                object.push_back({x, y, double(flag)});
            }
            built.push_back(object);
            TerminateObj(); // the object built, a new one for the next
        }
    }
    void Acknowledge(std::uint32_t id) { Write({FrameType::Ack, id, {std::string(1, '\1')}}); }
    void Write(const Frame &f)
    {
        std::string out;
        plat::dde::EncodeFrame(f, out);
        if (socket_ && socket_->state() == QLocalSocket::ConnectedState) {
            socket_->write(out.data(), qint64(out.size()));
            socket_->flush();
        }
    }

    QLocalServer server_;
    QLocalSocket *socket_ = nullptr;
    plat::dde::FrameDecoder decoder_;
    std::deque<Frame> queue_;
    bool busy_ = false, scheduled_ = false, dropping_ = false;
    int timers_ = 0;
    int getCoordSys_ = 0, applayGeo_ = 0, newObjects_ = 0, plots_ = 0;
};

// ---------------------------------------------------------------- the window

class GisFixture {
protected:
    // The link's time limit from now on, in milliseconds.
    static void Limit(const char *ms) { qputenv("DDE_TIMEOUT_MS", ms); }
    void Start()
    {
        timeout_ = qgetenv("DDE_TIMEOUT_MS");
        Limit("300");
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "error: ", "notice: "));
        ASSERT_TRUE(gis.Listen());
    }
    void Stop()
    {
        if (TBuilder *w = BuilderWindow()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        plat::SetMessagePresenter(nullptr);
        qputenv("DDE_TIMEOUT_MS", timeout_);
    }
    // Opens the window; the GIS's first object arrives as its rows.
    TBuilder *Open(const Pairs &rows)
    {
        if (OpenZemlar(0, "/nonexistent/", "/opt/zemlar/") != 1)
            return nullptr;
        TBuilder *w = BuilderWindow();
        if (!QTest::qWaitFor([&] { return Rows(w) == rows; }, 20000))
            return nullptr;
        w->show();
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    // Right click on the grid's cell, then a click on the item in the menu.
    static void Pick(TBuilder *w, const char *item)
    {
        QWidget *cell = VisibleEditor(w);
        if (!cell)
            cell = w->DGxy->viewport();
        const QPoint at = cell->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, cell->mapToGlobal(at));
        QApplication::sendEvent(cell, &click);
        ASSERT_TRUE(w->PopupMenu1->isVisible());
        QAction *action = w->MenuItem(item);
        ASSERT_TRUE(action->isEnabled()) << item << " is disabled";
        QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {}, w->PopupMenu1->actionGeometry(action).center());
    }

    // The grid's open cell editor (one closed a moment ago may linger, hidden).
    static QLineEdit *VisibleEditor(TBuilder *w)
    {
        for (QLineEdit *e : w->DGxy->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    static Pairs Rows(TBuilder *w)
    {
        Pairs rows;
        for (const TGeoPoint *p : w->Model().Obj().Records())
            rows.emplace_back(p->X, p->Y);
        return rows;
    }

    // Waits until every late answer has come: the GIS has read all the window
    // sent up to now and has nothing left to do, and the window has nothing
    // more for it (unless the GIS dropped a request, which then stays).
    void Settle(TBuilder *w)
    {
        const qsizetype marks = gis.received.count(QStringLiteral("CheckBounds")) + 1;
        w->Send("CheckBounds");
        const bool drops = gis.dropped;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return gis.received.count(QStringLiteral("CheckBounds")) >= marks && gis.Idle() &&
                       (drops || w->Model().Exchange().Outstanding() == 0);
            },
            60000));
        // What a last acknowledgement handed over is in the GIS's hands too.
        if (!drops) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gis.Idle() && w->Model().Exchange().Outstanding() == 0; }, 60000));
        }
    }

    TestGis gis;
    QStringList messages;

private:
    QByteArray timeout_;
};

// Whether the objects are the first plots, each exact, in order.
::testing::AssertionResult FirstPlots(const std::vector<Object> &built)
{
    const std::vector<Object> plots = ExpectedPlots();
    if (built.size() > plots.size())
        return ::testing::AssertionFailure() << built.size() << " objects";
    for (std::size_t i = 0; i < built.size(); ++i)
        if (built[i] != plots[i]) {
            auto failure = ::testing::AssertionFailure() << "object " << i << ":";
            for (const Node &n : built[i])
                failure << " (" << n[0] << ' ' << n[1] << ' ' << n[2] << ')';
            return failure;
        }
    return ::testing::AssertionSuccess();
}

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
        QLineEdit *editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = VisibleEditor(w)); }, 5000));
        const int row = w->Model().Row, col = w->Model().Col;
        EXPECT_EQ(editor->text(), w->DGxy->model()->index(row - 1, col).data().toString()) << row << ':' << col;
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
