#pragma once
// A GIS played inside the test process over the real link: the link's server
// end spoken by hand, the GIS's program answering each execute through the
// library's exports, one at a time and in order, in time or late in every way
// a GIS on the window's own thread can be. It records the stream of executes
// it received and builds its map from it: each "ApplayMap" replaces the
// object it is building, "NewObject" starts the next.
#include "zemlar/builder_window.h"
#include "zemlar/gis_conversation.h"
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
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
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
enum class Acks {
    Prompt, // once its handler has run
    Late,   // 1.5 limits after that
    Never,  // dropped without one
    First,  // before its handler runs: the calls come after the acknowledgement
    NoCall, // at once, and a send or fetch gets none of its calls
    // On receipt; the calls come in a later handler, `times` limits on, once
    // the window has read the acknowledgement.
    FirstThenCalls,
};

struct GisKind {
    const char *name;
    // Which executes are late, by their text and their ordinal among the
    // executes of the same kind (the first 9 characters) from Become on;
    // without it, `step` says.
    std::function<bool(const QString &command, int ordinal)> lateWhen = {};
    Step step = Step::Plot1;
    Delay delay = Delay::None;
    double times = 0; // the delay in time limits
    Acks acks = Acks::Prompt;
    int silentFromPlot = 0; // from this plot on nothing is handled or acknowledged
    bool silent = false;    // nothing is handled or acknowledged once the window is open
    int pullDelta = 0;      // pulls more (or fewer) nodes than a send announces
    bool namesBetween = false; // asks the name of each node between the pulls
    double tableGap = 0;       // limits between two table points (its loop running)
    // While a deferred execute waits, the GIS asks a node's name this often
    // (in limits): calls that belong to no execute of the window.
    double namesEvery = 0;
    // A late "nest" lets events run part-way: after the first pull or node.
    bool midway = false;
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
    std::vector<Object> map;             // what it builds from them
    bool building = false;               // an "ApplayMap" since the last "NewObject"
    QStringList names;                   // the names asked between pulls
    std::vector<std::pair<double, double>> tablePoints; // what its table points came back as
    Pairs table{{1000, 2000}};           // the points of its tables
    // Runs while a "nest" lets events run (the user's input, the GIS's own calls).
    std::function<void()> duringNest;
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
    // Forgets what it received, built and answered (the behaviour stays).
    void Forget()
    {
        received.clear();
        built.clear();
        map.clear();
        building = false;
        names.clear();
        tablePoints.clear();
        dropped = false;
    }
    // A new behaviour, counted from the next command on.
    void Become(const GisKind &k)
    {
        kind = k;
        dropped = dropped || k.Drops();
        getCoordSys_ = applayGeo_ = newObjects_ = plots_ = 0;
        ordinals_.clear();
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
        if (kind.acks == Acks::First || kind.acks == Acks::NoCall || kind.acks == Acks::FirstThenCalls)
            Acknowledge(f.id);
        if (kind.acks == Acks::FirstThenCalls) {
            ++timers_;
            QTimer::singleShot(ms, this, [this, f, command] {
                // A send or fetch the window has not yet seen acknowledged
                // waits for that: its calls come after the Ack.
                if (command.startsWith(QLatin1String("ApplayMap")) || command == QLatin1String("ApplayGeo")) {
                    EXPECT_TRUE(QTest::qWaitFor([] { return AcknowledgedFirst() > 0; }, 60000)) << "no Ack read";
                }
                --timers_;
                Finish(f, command);
            });
            return;
        }
        if (delay == Delay::Defer) {
            ++timers_;
            QTimer *asking = nullptr;
            if (kind.namesEvery > 0) {
                asking = new QTimer(this);
                connect(asking, &QTimer::timeout, this, [] {
                    char name[13] = {};
                    GetNomer(0, name);
                });
                asking->start(int(kind.namesEvery * plat::dde::TimeoutMs()));
            }
            QTimer::singleShot(ms, this, [this, f, command, asking] {
                delete asking;
                --timers_;
                Finish(f, command);
            });
            return;
        }
        nestMs_ = 0;
        if (delay == Delay::Sleep) {
            QThread::msleep(static_cast<unsigned long>(ms));
        } else if (delay == Delay::Nest && kind.midway) {
            nestMs_ = ms; // part-way through its answer
        } else if (delay == Delay::Nest) {
            Nest(ms);
        }
        Finish(f, command);
    }
    // Later executes are handled meanwhile, as a handler that waits lets
    // them be, and whatever else is waiting runs.
    void Nest(int ms)
    {
        busy_ = false;
        Schedule();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (duringNest)
            QTimer::singleShot(0, &loop, [this] { duringNest(); });
        loop.exec();
        busy_ = true;
    }
    void Midway()
    {
        if (nestMs_ > 0) {
            const int ms = nestMs_;
            nestMs_ = 0;
            Nest(ms);
        }
    }
    void Finish(const Frame &f, const QString &command)
    {
        if (kind.acks != Acks::NoCall ||
            !(command.startsWith(QLatin1String("ApplayMap")) || command == QLatin1String("ApplayGeo")))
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
    // Sends and fetches the window has read an acknowledgement of, their
    // calls still to come.
    static std::size_t AcknowledgedFirst();
    // Counts the command's steps; true for the one (or two) handled late.
    bool Late(const QString &command)
    {
        if (kind.lateWhen)
            return kind.lateWhen(command, ++ordinals_[command.left(9)]);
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
            for (auto [x, y] : nodes) {
                ApplayGeo(1, &x, &y, 1, ++point);
                if (point == 1)
                    Midway();
            }
            double zx = 0, zy = 0;
            ApplayGeo(0, &zx, &zy, 0, 0);
        } else if (command.startsWith(QLatin1String("ApplayMap"))) {
            Object object;
            for (int i = command.mid(10).toInt() + kind.pullDelta; i > 0; --i) {
                double x = 0, y = 0;
                int32_t flag = 0;
                ApplayMap(&x, &y, &flag);
                object.push_back({x, y, double(flag)});
                if (kind.namesBetween) {
                    char name[13] = {};
                    GetNomer(int32_t(object.size() - 1), name);
                    names << QString::fromLatin1(name);
                }
                if (object.size() == 1)
                    Midway();
            }
            // The map takes what was announced.
            object.resize(std::size_t(std::max(0, command.mid(10).toInt())), Node{0, 0, 1});
            built.push_back(object);
            if (building && !map.empty())
                map.back() = object;
            else
                map.push_back(object);
            building = true;
            if (terminates)
                TerminateObj(); // the object built, a new one for the next
        } else if (command == QLatin1String("NewObject")) {
            building = false;
        } else if (command.startsWith(QLatin1String("RecalcTables"))) {
            const int mode = command.mid(12, 1).toInt();
            bool first = true;
            for (auto [x, y] : table) {
                if (kind.tableGap > 0 && !first)
                    Nest(int(kind.tableGap * plat::dde::TimeoutMs()));
                first = false;
                ApplayGeo(mode == 4 ? 4 : 3, &x, &y, 0, 0);
                tablePoints.emplace_back(x, y);
            }
        }
    }
public:
    // The GIS's program starts a new object after each one it built.
    bool terminates = true;
private:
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
    int nestMs_ = 0;
    std::map<QString, int> ordinals_;
};

std::size_t TestGis::AcknowledgedFirst()
{
    GisConversation *c = GisConversation::Existing();
    return c ? c->Exchange().OpenAfterAcknowledgement() : 0;
}

// ---------------------------------------------------------------- the window

class GisFixture {
public:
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
    TBuilder *Open(const Pairs &rows, const char *mapInfoDir = "/nonexistent/")
    {
        if (OpenZemlar(0, mapInfoDir, "/opt/zemlar/") != 1)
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
        // Behind an execute the GIS dropped nothing more goes: there is only
        // the GIS to wait for.
        if (gis.dropped) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gis.Idle(); }, 60000));
            return;
        }
        const qsizetype marks = gis.received.count(QStringLiteral("CheckBounds")) + 1;
        w->Send("CheckBounds");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return gis.received.count(QStringLiteral("CheckBounds")) >= marks && gis.Idle() &&
                       w->Model().Exchange().Outstanding() == 0;
            },
            60000));
    }

    TestGis gis;
    QStringList messages;

private:
    QByteArray timeout_;
};

// Whether the objects are the first plots, each exact, in order.
// The objects as text, for a failure to show.
[[maybe_unused]] std::string Text(const std::vector<Object> &map)
{
    std::string out;
    for (const Object &o : map) {
        out += "[";
        for (const Node &n : o)
            out += " (" + std::to_string(n[0]) + ' ' + std::to_string(n[1]) + ' ' + std::to_string(int(n[2])) + ')';
        out += " ] ";
    }
    return out;
}

[[maybe_unused]] ::testing::AssertionResult FirstPlots(const std::vector<Object> &built)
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


} // namespace
