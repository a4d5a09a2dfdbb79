/*
 * Drives the main form's file menu actions on real .geo files written into a temporary directory.
 * The fixture opens an unlinked form and shows it as a normal 600×400 window. Plan coordinates
 * passed through Drawing().ToScreen can then be checked against pixels grabbed from the canvas.
 * SetGeoFileChoosers replaces the open and save choosers with lambdas, and TearDown clears them.
 * The tests cover reading, writing, and how edits affect rebuilds of the cached plan image. The
 * last test checks where keyboard focus lands after a name is typed into the open dialog.
 */
#include "form_fixture.h"

#include "mainwindow/plan_canvas.h"
#include "survey/geo_edit.h"
#include "survey/geo_file.h"
#include "survey/ui/geo_file_dialogs.h"

#include "survey/ui/tests/ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QTemporaryDir>

using namespace geodesy;

namespace {

class GeoFilesTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // An empty topic leaves the form unlinked, so no GIS requests take part in these tests.
        Open(QString());
        // The form starts maximized; it is put back to a normal window so that the resize takes
        // effect.
        form->setWindowState(Qt::WindowNoState);
        form->show();
        form->resize(600, 400);
        // Lets the show and resize events finish before anything is measured or grabbed.
        Settle();
    }
    void TearDown() override
    {
        SetGeoFileChoosers(nullptr, nullptr);
        FormTest::TearDown();
    }
    // A file with two objects far from the origin.
    QString SampleFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        WriteSampleGeoFile(path);
        return path;
    }
    QColor PixelAt(double X, double Y)
    {
        const ScreenPoint s = Drawing().ToScreen(X, Y);
        // The screen point must lie inside the canvas, or the pixel read is out of range.
        return form->Canvas()->grab().toImage().pixelColor(s.x, s.y);
    }
    QTemporaryDir dir;
};

TEST_F(GeoFilesTest, ReadingFitsTheViewAndDrawsTheObjects)
{
    const QString file = SampleFile(QStringLiteral("участок.geo"));
    // The open chooser returns the one file; the save chooser is unset because nothing is written
    // here.
    SetGeoFileChoosers([&] { return QStringList{file}; }, nullptr);
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    Settle();
    const DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 2u);
    // Objects read from a file get a number no greater than 0 and the passive state, so none of
    // them is selected.
    EXPECT_LE(d.ObjList[0]->Number, 0);
    EXPECT_EQ(d.ObjList[0]->State, stPassive);
    // Fitted: every point inside the plan and below the tool bar.
    for (const auto &o : d.ObjList)
        for (const TGeoPoint *p : o->Records()) {
            const ScreenPoint s = d.ToScreen(p->X, p->Y);
            EXPECT_GE(s.x, 0);
            EXPECT_LE(s.x, form->ClientWidth());
            // The fitted view keeps points below the info panel, so none is hidden by the tool
            // bar.
            EXPECT_GE(s.y, form->InfoPanelHeight());
            EXPECT_LE(s.y, form->ClientHeight());
        }
    // Cyan is the colour of the plan's objects at this point of the sample file.
    EXPECT_EQ(PixelAt(6000050.0, 7400100.0), QColor(0, 255, 255)) << "the point set's marker";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Cancelling reads nothing and leaves the view.
    const double top = d.ViewTop;
    // An empty list stands for a cancelled chooser.
    SetGeoFileChoosers([] { return QStringList{}; }, nullptr);
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    EXPECT_EQ(d.ObjList.size(), 2u);
    // ViewTop is unchanged, showing that the view was not fitted again.
    EXPECT_EQ(d.ViewTop, top);
}

TEST_F(GeoFilesTest, AFileThatFailsShowsWhatWasReadAndItsMessage)
{
    const QString good = SampleFile(QStringLiteral("a.GEO"));
    const QString missing = dir.filePath(QStringLiteral("нет.GEO"));
    // The good file is read first, so its objects stay even though the second, missing file fails.
    SetGeoFileChoosers([&] { return QStringList{good, missing}; }, nullptr);
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    Settle();
    EXPECT_EQ(Drawing().ObjList.size(), 2u);
    ASSERT_EQ(messages.size(), 1);
    // The recorder prefixes errors with "E:"; the message must also name the file that failed.
    EXPECT_TRUE(messages[0].startsWith("E:Ошибка ввода-вывода")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(missing));
    EXPECT_EQ(PixelAt(6000050.0, 7400100.0), QColor(0, 255, 255)) << "what was read is shown";
}

TEST_F(GeoFilesTest, WritingTheDrawing)
{
    const QString in = SampleFile(QStringLiteral("in.geo"));
    const QString out = dir.filePath(QStringLiteral("out.GEO"));
    SetGeoFileChoosers([&] { return QStringList{in}; }, [&] { return out; });
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    // An object without points is skipped when writing, so it adds no bytes to the output.
    Drawing().NewObject(true); // no points: not written
    form->Action(QStringLiteral("MNWriteGeo"))->trigger();
    // The output must be six times 112 bytes and equal the input byte for byte, so a read followed
    // by a write loses nothing.
    EXPECT_EQ(QFileInfo(out).size(), 6 * 112);
    QFile a(in), b(out);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(GeoFilesTest, EditingTheActiveObjectLeavesThePlanImageAlone)
{
    const QString file = SampleFile(QStringLiteral("plan.geo"));
    SetGeoFileChoosers([&] { return QStringList{file}; }, nullptr);
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    TPlanCanvas *canvas = form->Canvas();
    canvas->repaint();
    DrawingState &d = Drawing();
    d.ToolMode = tmInput;
    // From here on, the new edited object is drawn over the plan image instead of inside it.
    NewActiveObj(); // a new edited object: left out of the plan image from now on
    TGeoObj *a = d.ActiveObj;
    a->AppendPoint(6000020.0, 7400020.0);
    canvas->repaint();
    // This is the baseline build count; later checks show which steps forced a rebuild.
    const int built = form->PlanBuilds();

    // Points added to the edited object and rubber-line moves are overlays.
    for (int i = 1; i <= 5; ++i) {
        a->AppendPoint(6000020.0 + i * 10, 7400020.0 + i * 5);
        form->DrawRubberLine();
        form->CursorPos = {100 + i, 200};
        form->DrawRubberLine();
        canvas->repaint();
    }
    // Five appended points and the rubber-line moves must add no plan rebuild.
    EXPECT_EQ(form->PlanBuilds(), built);
    EXPECT_EQ(PixelAt(6000070.0, 7400045.0), QColor(255, 255, 0)) << "the edited object is drawn on top";

    // Ending the edit puts the object into the plan: one rebuild.
    FinishActiveObj();
    canvas->repaint();
    EXPECT_EQ(form->PlanBuilds(), built + 1);
    EXPECT_EQ(PixelAt(6000070.0, 7400045.0), QColor(0, 255, 255));
}

// A key as the window system delivers it: to the window that has the
// keyboard, then to the popup or focus widget that window gives it to.
void KeyFromTheWindowSystem(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *target = QGuiApplication::focusWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    // Keys are sent to the QWindow, not to a widget, so Qt routes them as it routes real keys, to
    // an open popup or to the focus widget.
    QTest::keyClick(target, key, modifiers);
}

TEST_F(GeoFilesTest, ThePlanHasTheKeyboardAfterTheOpenDialogClosesOnATypedName)
{
    SampleFile(QStringLiteral("plan.geo"));
    // Both names start with "plan", so typing "plan" opens a completion list.
    SampleFile(QStringLiteral("plan2.geo")); // the completion list offers both
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    form->OpenDialog1()->setDirectory(dir.path());
    // The non-native dialog is used so its widgets exist and can be found by object name.
    form->OpenDialog1()->setOption(QFileDialog::DontUseNativeDialog);
    // The lambda runs once the dialog is modal, inside the dialog's event loop.
    WhenModal([](QWidget *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Waits up to 100 × 10 ms for the dialog to get the keyboard before typing.
        for (int i = 0; i < 100 && QGuiApplication::focusWindow() != dialog->windowHandle(); ++i)
            QTest::qWait(10);
        name->setFocus();
        for (QChar c : QStringLiteral("plan"))
            KeyFromTheWindowSystem(Qt::Key(c.toUpper().unicode()));
        for (int i = 0; i < 100 && !QApplication::activePopupWidget(); ++i)
            QTest::qWait(10); // the completion list opens
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "the completion list is open";
        for (QChar c : QStringLiteral(".geo"))
            KeyFromTheWindowSystem(c == '.' ? Qt::Key_Period : Qt::Key(c.toUpper().unicode()));
        KeyFromTheWindowSystem(Qt::Key_Return);
        // If the first Return only closed the completion list, a second one accepts the dialog.
        if (QApplication::activeModalWidget() == dialog) // Enter closed only the list
            KeyFromTheWindowSystem(Qt::Key_Return);
        if (QApplication::activeModalWidget() == dialog) {
            ADD_FAILURE() << "the dialog did not take " << name->text().toStdString();
            // The dialog is rejected on failure so the modal loop ends and the test does not hang.
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    form->Action(QStringLiteral("MNReadGeo"))->trigger();
    Settle();
    DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 2u) << messages.join('\n').toStdString();
    // After the dialog is gone, no completion list may still hold the keyboard.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no completion list left open";

    // The arrows move the view, keypad + zooms in.
    const double top = d.ViewTop, scale = d.ViewScale;
    KeyFromTheWindowSystem(Qt::Key_Up);
    // The up arrow moves the view, which raises ViewTop.
    EXPECT_GT(d.ViewTop, top);
    KeyFromTheWindowSystem(Qt::Key_Plus, Qt::KeypadModifier);
    // Keypad plus zooms in by halving ViewScale.
    EXPECT_EQ(d.ViewScale, scale / 2);
}

} // namespace
