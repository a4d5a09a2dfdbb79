// "Построить участки" against GISes that answer in time, late, without ever
// acknowledging, or not at all. The GIS plays inside the test process, on its
// thread, over the real link, and answers each command by calling the
// library's exports, as the GIS's program does: it builds each object sent to
// it and then starts a new object. The plots it receives and the size rows
// left in the grid must not depend on how the GIS answers, and a GIS that
// does not answer holds a command up for a bounded number of time limits.
#include "zemlar/builder_window.h"
#include "zemlar/zemlar_exports.h"
#include "platform/dde/server.h"
#include "platform/dde/tests/scripted_peer.h"
#include "platform/dde/wait.h"
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace zemlar;

namespace {

using Nodes = std::vector<std::pair<double, double>>;

// The five size rows (width along the base line, depth; 0 repeats the row
// above) and the base line, running north from (0, 0).
const Nodes kSizes = {{10, 20}, {0, 30}, {15, 25}, {5, 5}, {20, 10}};
const Nodes kFilledSizes = {{10, 20}, {10, 30}, {15, 25}, {5, 5}, {20, 10}};
const Nodes kBaseLine = {{0, 0}, {100, 0}};

// Each plot starts where the one before ended along the base line; the
// plots lie to the right of it (east, +Y) and close on their first corner.
std::vector<Nodes> ExpectedPlots()
{
    std::vector<Nodes> plots;
    double a = 0;
    for (auto [w, h] : kFilledSizes) {
        plots.push_back({{a, 0}, {a + w, 0}, {a + w, h}, {a, h}, {a, 0}});
        a += w;
    }
    return plots;
}

enum class Gis {
    InTime,          // answers and acknowledges every command at once
    SlowOnce,        // holds the first plot until the window's wait for it has run out
    NoAcks,          // answers every command by its calls, acknowledges none
    StopsAfterFetch, // gives its object, then neither calls nor acknowledges
    Silent,          // answers nothing once the window is open
};

// The GIS's program.
struct GisProgram {
    explicit GisProgram(Gis k) : kind(k) {}
    Gis kind;
    bool open = false; // the window is open (the silent GIS stops here)
    std::vector<Nodes> objects{kSizes, kBaseLine}; // its current object, fetch by fetch
    std::vector<Nodes> built;                      // the objects sent to it
    QStringList commands;

    void Answer(const QString &command)
    {
        commands << command;
        if (kind == Gis::Silent && open)
            return;
        if (command == QLatin1String("GetCoordSys")) {
            SetCoordSys("NonEarth Units \"m\"");
        } else if (command == QLatin1String("ApplayGeo")) {
            const Nodes nodes = objects.front();
            if (objects.size() > 1)
                objects.erase(objects.begin());
            int point = 0;
            for (auto [x, y] : nodes)
                ApplayGeo(1, &x, &y, 1, ++point);
            double zx = 0, zy = 0;
            ApplayGeo(0, &zx, &zy, 0, 0);
        } else if (command.startsWith(QLatin1String("ApplayMap")) && kind != Gis::StopsAfterFetch) {
            if (kind == Gis::SlowOnce && built.empty()) {
                // Busy until the window has waited the link's whole time limit.
                const int before = plat::dde::WaitsTimedOut();
                plat::dde::WaitUntil([&] { return plat::dde::WaitsTimedOut() > before; },
                                     20 * plat::dde::TimeoutMs());
            }
            Nodes object;
            for (int i = command.mid(10).toInt(); i > 0; --i) {
                double x = 0, y = 0;
                int32_t flag = 0;
                ApplayMap(&x, &y, &flag);
                object.emplace_back(x, y);
            }
            built.push_back(object);
            TerminateObj(); // the plot built, a new object for the next
        }
    }
};

class StepsTest : public ::testing::TestWithParam<Gis> {
protected:
    void SetUp() override
    {
        timeout_ = qgetenv("DDE_TIMEOUT_MS");
        qputenv("DDE_TIMEOUT_MS", "300");
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "error: ", "notice: "));
        // A GIS that acknowledges runs on the link's own server; the others
        // speak the wire format without acknowledging.
        if (GetParam() == Gis::InTime || GetParam() == Gis::SlowOnce) {
            server_ = std::make_unique<plat::dde::DdeServer>(QStringLiteral("MapInfo"));
            server_->AddTopic(QStringLiteral("Zemlar.mbx"));
            server_->OnExecute([this](const QString &, const QString &command) {
                gis.Answer(command);
                return true;
            });
            ASSERT_TRUE(server_->Register()) << server_->ErrorText().toStdString();
        } else {
            peer_ = std::make_unique<plat::dde::testing::ScriptedPeer>();
            peer_->acknowledges = false;
            peer_->onItem = [this](const QByteArray &item) { gis.Answer(QString::fromLatin1(item)); };
            ASSERT_TRUE(peer_->Listen(QStringLiteral("MapInfo")));
        }
    }
    void TearDown() override
    {
        if (TBuilder *w = BuilderWindow()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        plat::SetMessagePresenter(nullptr);
        qputenv("DDE_TIMEOUT_MS", timeout_);
    }

    // Right click on the grid's cell, then a click on the item in the menu.
    static void Pick(TBuilder *w, const char *item)
    {
        QWidget *cell = w->DGxy->viewport()->findChild<QLineEdit *>();
        if (!cell || !cell->isVisible())
            cell = w->DGxy->viewport();
        const QPoint at = cell->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, cell->mapToGlobal(at));
        QApplication::sendEvent(cell, &click);
        ASSERT_TRUE(w->PopupMenu1->isVisible());
        QAction *action = w->MenuItem(item);
        ASSERT_TRUE(action->isEnabled()) << item << " is disabled";
        QTest::mouseClick(w->PopupMenu1, Qt::LeftButton, {}, w->PopupMenu1->actionGeometry(action).center());
    }

    static Nodes Rows(TBuilder *w)
    {
        Nodes rows;
        for (const TGeoPoint *p : w->Model().Obj().Records())
            rows.emplace_back(p->X, p->Y);
        return rows;
    }

    GisProgram gis{GetParam()};
    QStringList messages;

private:
    QByteArray timeout_;
    std::unique_ptr<plat::dde::DdeServer> server_;
    std::unique_ptr<plat::dde::testing::ScriptedPeer> peer_;
};

TEST_P(StepsTest, PlotsReachTheGisWholeAndTheRowsStay)
{
    const Gis kind = GetParam();
    ASSERT_EQ(OpenZemlar(0, "/nonexistent/", "/opt/zemlar/"), 1);
    TBuilder *w = BuilderWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(w) == kSizes; }, 20000));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    gis.open = true;

    // The same command three times: the first leaves the window as ready
    // for the next as it found it.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const int timedOut = plat::dde::WaitsTimedOut();
        const size_t builtBefore = gis.built.size();
        const qsizetype sentBefore = gis.commands.size();
        Pick(w, "MNProject");
        if (HasFatalFailure())
            return;
        const int waitsRunOut = plat::dde::WaitsTimedOut() - timedOut;
        // Once the GIS has handled all that the command sent (the link keeps
        // the order, and a command sent behind them arrives last), nothing
        // the command left for later can change the grid any more.
        w->Send("CheckBounds");
        ASSERT_TRUE(QTest::qWaitFor([&] { return gis.commands.mid(sentBefore).contains("CheckBounds"); }, 20000));
        const std::vector<Nodes> built(gis.built.begin() + builtBefore, gis.built.end());
        // The cell editor over the rows shows its cell's value: leaving the
        // cell stores nothing else into the row. (A fetch never answered
        // leaves the grid without its editor.)
        if (w->Model().Editing) {
            QLineEdit *editor = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = w->DGxy->viewport()->findChild<QLineEdit *>()); },
                                        5000));
            const int row = w->Model().Row, col = w->Model().Col;
            EXPECT_EQ(editor->text(), w->DGxy->model()->index(row - 1, col).data().toString()) << row << ':' << col;
        } else {
            EXPECT_EQ(kind, Gis::Silent);
        }
        switch (kind) {
        case Gis::InTime:
        case Gis::SlowOnce:
        case Gis::NoAcks:
            EXPECT_EQ(built, ExpectedPlots());
            EXPECT_EQ(Rows(w), kFilledSizes);
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
            break;
        case Gis::StopsAfterFetch:
            EXPECT_TRUE(built.empty());
            EXPECT_EQ(Rows(w), kFilledSizes);
            break;
        case Gis::Silent:
            EXPECT_TRUE(built.empty());
            EXPECT_EQ(Rows(w), kSizes);
            EXPECT_EQ(messages.takeFirst(), QStringLiteral("error: Нет выбранных объектов."));
            break;
        }
        switch (kind) {
        case Gis::InTime: EXPECT_EQ(waitsRunOut, 0); break;
        // Only the held-up plot ran the wait out; it still counts as answered.
        case Gis::SlowOnce: EXPECT_EQ(waitsRunOut, run == 1 ? 1 : 0); break;
        // The one step answered by nothing but its acknowledgement ("NewObject").
        case Gis::NoAcks: EXPECT_EQ(waitsRunOut, 1); break;
        // "NewObject", then the first plot: the GIS has fallen silent, and the
        // other plots go without waiting.
        case Gis::StopsAfterFetch:
            EXPECT_EQ(waitsRunOut, 2);
            EXPECT_EQ(gis.commands.mid(sentBefore).filter(QStringLiteral("ApplayMap")).size(), 5)
                << gis.commands.mid(sentBefore).join('|').toStdString();
            break;
        // The base line never comes: one wait, and the command ends.
        case Gis::Silent: EXPECT_EQ(waitsRunOut, 1); break;
        }
    }
}

std::string GisName(const ::testing::TestParamInfo<Gis> &info)
{
    static const char *const names[] = {"InTime", "SlowOnce", "NoAcks", "StopsAfterFetch", "Silent"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, StepsTest,
                         ::testing::Values(Gis::InTime, Gis::SlowOnce, Gis::NoAcks, Gis::StopsAfterFetch, Gis::Silent),
                         GisName);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
