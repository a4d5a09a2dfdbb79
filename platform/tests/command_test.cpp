#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace plat;

namespace {
struct Recorder : MessagePresenter {
    QStringList *log;
    explicit Recorder(QStringList *l) : log(l) {}
    void critical(QWidget *, const QString &title, const QString &text) override { *log << "E:" + title + ":" + text; }
    void information(QWidget *, const QString &title, const QString &text) override { *log << "I:" + title + ":" + text; }
    bool confirm(QWidget *, const QString &, const QString &text) override
    {
        *log << "Q:" + text;
        return true;
    }
};

class CommandTest : public ::testing::Test {
protected:
    QStringList log;
    void SetUp() override
    {
        SetAppTitle("Zurazudu");
        SetMessagePresenter(std::make_unique<Recorder>(&log));
    }
    void TearDown() override { SetMessagePresenter(nullptr); }
};
} // namespace

TEST_F(CommandTest, ErrorEndsCommandWithTitledBoxAndFullStop)
{
    bool after = false;
    EXPECT_FALSE(RunCommand([&] {
        throw GeoError("Нет активного объекта");
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_TRUE(RunCommand([] { throw GeoError("Печать прервана."); }) == false);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "E:Zurazudu:Нет активного объекта.");
    EXPECT_EQ(log[1], "E:Zurazudu:Печать прервана.");
    EXPECT_TRUE(RunCommand([] {}));
    EXPECT_FALSE(RunSilently([] { throw GeoError("x"); }));
    EXPECT_EQ(log.size(), 2);
}

TEST_F(CommandTest, CloseDuringCommandWaitsForTheOutermostCommand)
{
    QPointer<QWidget> w = new QWidget;
    w->show();
    RunCommand([&] {
        RunCommand([&] {
            CloseWhenIdle(w);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w); // still inside a command
        });
        EXPECT_EQ(CommandDepth(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w);
    });
    EXPECT_EQ(CommandDepth(), 0);
    QTRY_VERIFY(w.isNull());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
