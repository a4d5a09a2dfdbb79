/*
 * Tests the GEO file write and read commands with chooser hooks in place of the file dialogs. A
 * Recorder is installed as message presenter, so error texts can be checked. Each test starts from
 * an empty DrawingState and default parameters, and TearDown resets the choosers, presenter and
 * drawing. That keeps hooks and objects from leaking between tests. The read command takes a
 * callback that receives a PointExtent, and the tests count its calls.
 */
#include "platform/command.h"
#include "platform/messages.h"
#include "survey/geo_edit.h"
#include "survey/geo_file.h"
#include "survey/params.h"
#include "survey/ui/geo_file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Message presenter that appends each critical text to the fixture's vector, drops information
// texts and answers yes to every confirmation, so no box blocks a test.
struct Recorder : plat::MessagePresenter {
    // Points at the fixture's errors vector; TearDown removes the presenter before the vector is
    // destroyed.
    std::vector<std::string> *errors;
    explicit Recorder(std::vector<std::string> *e) : errors(e) {}
    void critical(QWidget *, const QString &, const QString &text) override { errors->push_back(text.toStdString()); }
    void information(QWidget *, const QString &, const QString &) override {}
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
};

class GeoFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        plat::SetMessagePresenter(std::make_unique<Recorder>(&errors));
    }
    void TearDown() override
    {
        // The choosers are cleared because the test lambdas capture the test's locals by reference
        // and would outlive them otherwise.
        SetGeoFileChoosers(nullptr, nullptr);
        plat::SetMessagePresenter(nullptr);
        Drawing() = DrawingState{};
    }
    std::vector<std::string> errors;
    QTemporaryDir dir;
    QFileDialog dialog;
};

TEST_F(GeoFileCommandsTest, WriteThenReadThroughTheDialogs)
{
    // A name with Cyrillic letters and a lower-case extension.
    const QString name = dir.filePath(QStringLiteral("участок.geo"));
    TGeoObj *o = Drawing().NewObject(true);
    o->AddPoint()->X = 5;
    // The read chooser returns the same name twice; the write chooser returns it once.
    SetGeoFileChoosers([&] { return QStringList{name, name}; }, [&] { return name; });
    EXPECT_TRUE(WriteGeoFileCommand(dialog));
    // Clearing the drawing between write and read means every object afterwards came from the
    // file.
    Drawing() = DrawingState{};
    int fits = 0;
    EXPECT_TRUE(ReadGeoFilesCommand(dialog, [&](const PointExtent &) { ++fits; }));
    // The fit callback runs once for the whole batch, although two files were read.
    EXPECT_EQ(fits, 1);
    ASSERT_EQ(Drawing().ObjList.size(), 2u); // the same file chosen twice is read twice
    EXPECT_EQ(Drawing().ObjList[1]->Point(0)->X, 5);

    // Cancelled dialogs do nothing.
    SetGeoFileChoosers([] { return QStringList{}; }, [] { return QString(); });
    // An empty list and an empty name make both commands return false without calling the fit
    // callback, so fits stays at 1.
    EXPECT_FALSE(ReadGeoFilesCommand(dialog, [&](const PointExtent &) { ++fits; }));
    EXPECT_FALSE(WriteGeoFileCommand(dialog));
    EXPECT_EQ(fits, 1);
}

TEST_F(GeoFileCommandsTest, AFailingFileStillShowsWhatWasReadAndReportsTheFile)
{
    const QString good = dir.filePath(QStringLiteral("a.GEO"));
    TGeoObj *o = Drawing().NewObject(true);
    o->AddPoint()->X = 5;
    // Written directly, so only the read goes through a chooser.
    WriteGeoFile(good.toStdString());
    Drawing() = DrawingState{};
    const QString missing = dir.filePath(QStringLiteral("нет.GEO"));
    // The write chooser is null here, and the second name is never created in the temporary
    // directory.
    SetGeoFileChoosers([&] { return QStringList{good, missing}; }, nullptr);
    int fits = 0;
    // RunCommand reports failure, yet the fit still runs once and the good file's object stays in
    // the drawing.
    EXPECT_FALSE(plat::RunCommand([&] { ReadGeoFilesCommand(dialog, [&](const PointExtent &) { ++fits; }); }));
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    // The single error text names the file that could not be read.
    EXPECT_NE(errors[0].find("нет.GEO"), std::string::npos) << errors[0];
}

} // namespace

int main(int argc, char **argv)
{
    // The QApplication must exist before the fixture builds its QFileDialog.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
