#pragma once
// The construction window against a GIS played inside the test process: the
// fixture serves "MapInfo"/"Zemlar.mbx", records every execute and answers
// it with the library's exports, as the GIS's program does.
#include "platform/testing/recording_presenter.h"
#include "zemlar/builder_window.h"
#include "zemlar/zemlar_exports.h"
#include "platform/dde/server.h"
#include "platform/dde/wait.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <array>
#include <gtest/gtest.h>
#include <utility>
#include <vector>


class BuilderGisTest : public ::testing::Test {
protected:
    plat::dde::DdeServer gis{QStringLiteral("MapInfo")};
    QStringList commands;
    QStringList messages;
    // The GIS's current object: X, Y per node, all in section 1.
    std::vector<std::pair<double, double>> object{{100, 200}, {110, 200}, {110, 210}};
    // The prefix questions are recorded with (null: not recorded); set it
    // in the test's constructor.
    QString questionPrefix;

    // The objects the GIS took: X, Y and the section flag per node.
    std::vector<std::vector<std::array<double, 3>>> taken;

    // Answers the executes beyond "GetCoordSys" and "ApplayGeo": an object
    // sent is taken node by node.
    virtual void Answer(const QString &command)
    {
        if (!command.startsWith(QLatin1String("ApplayMap")))
            return;
        std::vector<std::array<double, 3>> nodes;
        for (int i = command.mid(10).toInt(); i > 0; --i) {
            double x = 0, y = 0;
            int32_t flag = 0;
            ApplayMap(&x, &y, &flag);
            nodes.push_back({x, y, double(flag)});
        }
        taken.push_back(nodes);
    }

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "error: ", "notice: ", questionPrefix));
        gis.AddTopic(QStringLiteral("Zemlar.mbx"));
        gis.OnExecute([this](const QString &, const QString &command) {
            commands << command;
            if (command == QLatin1String("GetCoordSys")) {
                SetCoordSys("NonEarth Units \"m\"");
            } else if (command == QLatin1String("ApplayGeo")) {
                int point = 0;
                for (auto [x, y] : object) {
                    double cx = x, cy = y;
                    ApplayGeo(1, &cx, &cy, 1, ++point);
                }
                double zx = 0, zy = 0;
                ApplayGeo(0, &zx, &zy, 0, 0);
            } else {
                Answer(command);
            }
            return true;
        });
        ASSERT_TRUE(gis.Register()) << gis.ErrorText().toStdString();
    }
    void TearDown() override
    {
        if (zemlar::TBuilder *w = zemlar::BuilderWindow()) {
            w->close();
            Settle();
        }
        plat::SetMessagePresenter(nullptr);
    }
    // Lets the link deliver and the answers run.
    static void Settle(int ms = 300)
    {
        plat::dde::WaitUntil([] { return false; }, ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Waits for the GIS to have received `n` commands (a loaded machine may
    // take long), then lets their answers run.
    void WaitForCommands(qsizetype n)
    {
        plat::dde::WaitUntil([&] { return commands.size() >= n; }, 10000);
        Settle(50);
    }

    // Opens the window with the GIS folder `mapInfoDir` (its projection file).
    zemlar::TBuilder *Open(const char *mapInfoDir = "/nonexistent/")
    {
        const int16_t r = OpenZemlar(0, mapInfoDir, "/opt/zemlar/");
        EXPECT_EQ(r, 1);
        WaitForCommands(3); // "GetCoordSys", "ApplayGeo" and the step
        return zemlar::BuilderWindow();
    }
};
