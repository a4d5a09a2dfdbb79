// Closing the main window offers unsaved changes for saving, and the caption
// follows the active object after every command.
#include "form_fixture.h"

#include "mainwindow/plan_canvas.h"
#include "mainwindow/plan_geometry.h"
#include "survey/geo_file.h"
#include "survey/ui/geo_file_dialogs.h"
#include "survey/ui/tests/modal_script.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace geodesy;

namespace {

const QString kQuestion = QStringLiteral("Сохранить изменения?");

class SaveOnCloseTest : public DrawingFormTest {
protected:
    QTemporaryDir dir;
    QString file; // the drawing the user works on

    void SetUp() override
    {
        DrawingFormTest::SetUp();
        file = dir.filePath(QStringLiteral("участок.geo"));
        WriteSampleGeoFile(file);
    }
    void TearDown() override
    {
        SetGeoFileChoosers(nullptr, nullptr);
        DrawingFormTest::TearDown();
    }
    // Questions answered with `answer` by the recording presenter.
    void Answer(bool answer)
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "E:", "I:", "Q:", answer));
    }
    // The main window as the user has it, with the file read through "Чтение".
    void OpenAndRead()
    {
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        SetGeoFileChoosers([this] { return QStringList{file}; }, nullptr);
        form->Action("MNReadGeo")->trigger();
        SetGeoFileChoosers(nullptr, nullptr);
        ASSERT_EQ(Drawing().ObjList.size(), 2u);
    }
    // "Чтение" as the user does it: the file's name typed into the real open
    // dialog, in the folder of the test's files.
    void ReadThroughTheDialog(const QString &name)
    {
        QFileDialog *open = form->OpenDialog1();
        open->setOption(QFileDialog::DontUseNativeDialog);
        open->setDirectory(dir.path());
        ModalScript script({ChooseFile(name)});
        form->Action("MNReadGeo")->trigger();
        EXPECT_EQ(script.Seen(), QStringList{"Открыть файл"});
    }
    QPoint At(double X, double Y) const
    {
        const ScreenPoint s = Drawing().ToScreen(X, Y);
        return {s.x, s.y};
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QWidget *plan = form->Canvas();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(p), QPointF(plan->mapToGlobal(p)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mods);
            QApplication::sendEvent(plan, &e);
        }
    }
    void Key(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.data();
        QTest::keyClick(target, key);
    }
    // Shift and a click on the outline's first point: the whole object selected and active.
    void SelectOutline() { Click(At(6000000.0, 7400000.0), Qt::ShiftModifier); }
    // The input tool: a new object with one point where the user clicked.
    void AddPoint()
    {
        FormControl<QToolButton>(form, "SBDigit")->click();
        Click(At(6000020.0, 7400150.0));
        FormControl<QToolButton>(form, "SBSelect")->click();
    }
    // The user closes the main window, one way or the other.
    void CloseByUser(bool closeBox)
    {
        // The close box sends what the window manager sends; the window
        // closes a moment later, once it has asked.
        if (closeBox)
            form->windowHandle()->close();
        else
            form->Action("MNQuitGeo")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
    }
    QStringList FilesWritten() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("участок.geo"));
        return names;
    }
};

TEST_F(SaveOnCloseTest, ClosingAsksOnlyAfterTheDrawingChanged)
{
    struct Case {
        const char *what;
        std::function<void()> act;
        bool asks;
    };
    const QString out = dir.filePath(QStringLiteral("записано.geo"));
    const Case cases[] = {
        {"nothing done since \"Чтение\"", [] {}, false},
        {"an object selected", [&] { SelectOutline(); }, false},
        {"a ruler measurement", [&] {
             FormControl<QToolButton>(form, "SBLine")->click();
             Click(At(6000000.0, 7400000.0));
             Click(At(6000100.0, 7400000.0));
         }, false},
        {"a point added with the input tool", [&] { AddPoint(); }, true},
        {"the selected object deleted by Delete", [&] {
             SelectOutline();
             Key(Qt::Key_Delete);
         }, true},
        {"a point added, then \"Запись\"", [&] {
             AddPoint();
             SetGeoFileChoosers(nullptr, [&] { return out; });
             form->Action("MNWriteGeo")->trigger();
         }, false},
        {"\"Запись\", then the object deleted", [&] {
             SetGeoFileChoosers(nullptr, [&] { return out; });
             form->Action("MNWriteGeo")->trigger();
             SelectOutline();
             Key(Qt::Key_Delete);
         }, true},
    };
    bool closeBox = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer(false);
        messages.clear();
        OpenAndRead();
        c.act();
        SetGeoFileChoosers(nullptr, nullptr);
        closeBox = !closeBox;
        CloseByUser(closeBox);
        EXPECT_EQ(messages.contains("Q:" + kQuestion), c.asks) << messages.join('|').toStdString();
        EXPECT_EQ(messages.count(), c.asks ? 1 : 0) << messages.join('|').toStdString();
        QFile::remove(out);
        Drawing() = DrawingState{};
    }
    EXPECT_TRUE(FilesWritten().isEmpty()) << "\"Нет\" writes nothing";
}

TEST_F(SaveOnCloseTest, ReadingIntoAChangedDrawingLeavesItChanged)
{
    // The sample file cut short in its second object (the first is kept
    // when the read fails) and in its first (nothing is kept).
    const auto cutCopy = [&](const char *name, qint64 size) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile::copy(file, path);
        QFile f(path);
        EXPECT_TRUE(f.resize(size));
        return QFileInfo(path).fileName();
    };
    const QString whole = QFileInfo(file).fileName();
    const QString cutLate = cutCopy("обрыв2.geo", QFileInfo(file).size() - 50);
    const QString cutEarly = cutCopy("обрыв1.geo", 2 * 112);
    const QString out = dir.filePath(QStringLiteral("записано.geo"));
    // A line of two points with the input tool, then "выбор", as the user draws.
    const auto drawLine = [&] {
        FormControl<QToolButton>(form, "SBDigit")->click();
        Click(At(6000020.0, 7400150.0));
        Click(At(6000060.0, 7400150.0));
        FormControl<QToolButton>(form, "SBSelect")->click();
        ASSERT_EQ(Drawing().ObjList.back()->Count(), 2);
    };
    const auto write = [&] {
        SetGeoFileChoosers(nullptr, [&] { return out; });
        form->Action("MNWriteGeo")->trigger();
        SetGeoFileChoosers(nullptr, nullptr);
    };
    struct Case {
        const char *what;
        std::function<void()> before; // what the user did before "Чтение"
        QString read;                 // the file chosen in the open dialog
        size_t objects;               // objects afterwards
        bool fails;
        bool asks;
    };
    const Case cases[] = {
        {"the empty drawing", [] {}, whole, 2, false, false},
        {"a line drawn", drawLine, whole, 3, false, true},
        {"a line drawn and written", [&] { drawLine(); write(); }, whole, 3, false, false},
        {"a file read, a line drawn", [&] { ReadThroughTheDialog(whole); drawLine(); }, whole, 5, false, true},
        {"a file read, nothing changed", [&] { ReadThroughTheDialog(whole); }, whole, 4, false, false},
        {"the empty drawing, a read that fails after an object", [] {}, cutLate, 1, true, true},
        {"a file read, a read that fails after an object", [&] { ReadThroughTheDialog(whole); }, cutLate, 3, true,
         true},
        {"a file read, a read that fails before any object", [&] { ReadThroughTheDialog(whole); }, cutEarly, 2, true,
         false},
        {"a line drawn, a read that fails before any object", drawLine, cutEarly, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer(false);
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        c.before();
        messages.clear();
        ReadThroughTheDialog(c.read);
        EXPECT_EQ(Drawing().ObjList.size(), c.objects);
        EXPECT_EQ(messages.filter("E:").size(), c.fails ? 1 : 0) << messages.join('|').toStdString();
        messages.clear();
        CloseByUser(false);
        EXPECT_EQ(messages, c.asks ? QStringList{"Q:" + kQuestion} : QStringList{}) << messages.join('|').toStdString();
        QFile::remove(out);
        Drawing() = DrawingState{};
    }
}

TEST_F(SaveOnCloseTest, TheQuestionComesBackUntilTheDrawingIsSavedOrTheAnswerIsNo)
{
    plat::SetMessagePresenter(nullptr); // the real message boxes
    // A file the user made read-only: the save dialog asks before replacing
    // it, and writing it fails.
    const QString locked = dir.filePath(QStringLiteral("закрыт.GEO"));
    WriteSampleGeoFile(locked);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    const QString saved = QStringLiteral("сохранено.GEO");
    struct Case {
        const char *what;
        std::vector<ModalScript::Step> steps;
        int questions; // how often "Сохранить изменения?" was asked
        int dialogs;   // how often the save dialog was shown
        int errors;    // write errors shown
        bool written;
    };
    const Case cases[] = {
        {"Да, a file name", {Press(QMessageBox::Yes), ChooseFile(QStringLiteral("сохранено"))}, 1, 1, 0, true},
        {"Да, the dialog cancelled, Нет", {Press(QMessageBox::Yes), Escape(), Press(QMessageBox::No)}, 2, 1, 0, false},
        {"Да, the dialog cancelled twice, Да, a file name",
         {Press(QMessageBox::Yes), Escape(), Press(QMessageBox::Yes), Escape(), Press(QMessageBox::Yes),
          ChooseFile(QStringLiteral("сохранено"))},
         3, 3, 0, true},
        {"Да, a read-only file replaced: the write fails, Нет",
         {Press(QMessageBox::Yes), ChooseFile(QStringLiteral("закрыт")), Press(QMessageBox::Yes), Press(QMessageBox::Ok),
          Press(QMessageBox::No)},
         2, 1, 1, false},
        {"Нет", {Press(QMessageBox::No)}, 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenAndRead();
        AddPoint();
        QFileDialog *save = form->SaveDialog1();
        save->setOption(QFileDialog::DontUseNativeDialog);
        save->setDirectory(dir.path());

        ModalScript script(c.steps);
        CloseByUser(false);
        EXPECT_TRUE(script.Done()) << script.Seen().join('|').toStdString();
        const QStringList seen = script.Seen();
        EXPECT_EQ(seen.count(kQuestion), c.questions) << seen.join('|').toStdString();
        EXPECT_EQ(seen.count(QStringLiteral("Сохранить файл")), c.dialogs) << seen.join('|').toStdString();
        EXPECT_EQ(seen.filter("unexpected").size(), 0) << seen.join('|').toStdString();
        EXPECT_EQ(seen.filter(QStringLiteral("Ошибка ввода-вывода")).size(), c.errors) << seen.join('|').toStdString();
        EXPECT_EQ(seen.last(), c.written ? QStringLiteral("Сохранить файл") : kQuestion) << "the last word is the user's";
        QStringList written = FilesWritten();
        written.removeAll(QStringLiteral("закрыт.GEO"));
        if (c.written) {
            EXPECT_EQ(written, QStringList{saved});
            DrawingState back;
            ReadGeoFiles(back, {dir.filePath(saved).toStdString()});
            ASSERT_EQ(back.ObjList.size(), 3u) << "the two objects read and the new point";
            EXPECT_EQ(back.ObjList[2]->Count(), 1);
            QFile::remove(dir.filePath(saved));
        } else {
            EXPECT_TRUE(written.isEmpty()) << written.join('|').toStdString();
        }
        DrawingState still;
        ReadGeoFiles(still, {locked.toStdString()});
        EXPECT_EQ(still.ObjList.size(), 2u) << "the read-only file is left as it was";
        Drawing() = DrawingState{};
    }
}

TEST_F(SaveOnCloseTest, ARulerLineWrittenAndReadBackIsPartOfTheDrawing)
{
    // "Запись" while the ruler measures writes its line with the drawing; the
    // line being drawn is no change to save.
    const QString measured = dir.filePath(QStringLiteral("с линейкой.geo"));
    Answer(false);
    OpenAndRead();
    FormControl<QToolButton>(form, "SBLine")->click();
    Click(At(6000020.0, 7400150.0));
    Click(At(6000060.0, 7400150.0));
    SetGeoFileChoosers(nullptr, [&] { return measured; });
    form->Action("MNWriteGeo")->trigger();
    SetGeoFileChoosers(nullptr, nullptr);
    CloseByUser(false);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    Drawing() = DrawingState{};
    {
        DrawingState written;
        ReadGeoFiles(written, {measured.toStdString()});
        ASSERT_EQ(written.ObjList.size(), 3u);
        ASSERT_EQ(written.ObjList[2]->Kind, okRuler);
        ASSERT_EQ(written.ObjList[2]->Count(), 2);
    }

    // Read back, the line is an object like any other: its points moved or
    // added are changes.
    TGeoObj *line = nullptr;
    // Alt and a click on the line's second point: that point selected.
    const auto selectLastPoint = [&] {
        Click(At(line->Point(1)->X, line->Point(1)->Y), Qt::AltModifier);
        ASSERT_EQ(Drawing().ActiveObj, line);
    };
    struct Case {
        const char *what;
        std::function<void()> act;
        int points; // of the line afterwards
        bool asks;
    };
    const Case cases[] = {
        {"nothing done since \"Чтение\"", [] {}, 2, false},
        {"its second point moved with the move tool", [&] {
             selectLastPoint();
             const double y = line->Point(1)->Y;
             FormControl<QToolButton>(form, "SBMove")->click();
             Click(At(6000080.0, 7400170.0));
             EXPECT_NE(line->Point(1)->Y, y) << "the point moved";
         }, 2, true},
        {"a point added with the input tool", [&] {
             selectLastPoint();
             FormControl<QToolButton>(form, "SBDigit")->click();
             Click(At(6000080.0, 7400170.0));
             FormControl<QToolButton>(form, "SBSelect")->click();
         }, 3, true},
    };
    bool closeBox = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer(false);
        messages.clear();
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        SetGeoFileChoosers([&] { return QStringList{measured}; }, nullptr);
        form->Action("MNReadGeo")->trigger();
        SetGeoFileChoosers(nullptr, nullptr);
        ASSERT_EQ(Drawing().ObjList.size(), 3u);
        line = Drawing().ObjList[2].get();
        c.act();
        ASSERT_EQ(Drawing().ObjList.size(), 3u);
        EXPECT_EQ(Drawing().ObjList[2]->Count(), c.points);
        closeBox = !closeBox;
        CloseByUser(closeBox);
        EXPECT_EQ(messages, c.asks ? QStringList{"Q:" + kQuestion} : QStringList{})
            << messages.join('|').toStdString();
        Drawing() = DrawingState{};
    }
}

TEST_F(SaveOnCloseTest, EscAndTheCloseBoxLeaveTheQuestionUpUntilNo)
{
    plat::SetMessagePresenter(nullptr); // the real message boxes
    OpenAndRead();
    AddPoint();
    ASSERT_EQ(Drawing().ObjList.size(), 3u);
    // On the question the user presses Esc, then the box's close box, then
    // "Нет"; each from the event loop of the box, after the one before has
    // been taken. What the user sees after each is noted.
    QStringList after;
    const auto note = [&](QWidget *box, const char *what) {
        const bool up = box->isVisible();
        const bool open = !form.isNull() && form->isVisible();
        const bool drawn = Drawing().ObjList.size() == 3u && Drawing().ObjList[2]->Count() == 1;
        after << QString::fromLatin1(what) + (up ? ": the question up" : ": the question gone") +
                     (open ? ", the window open" : ", the window closed") +
                     (drawn ? ", the point there" : ", the point gone");
    };
    const ModalScript::Step answers = [&](QWidget *box) {
        // Esc goes where the keys go: the box's focused button, which passes it on.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        QTimer::singleShot(0, box, [&, box] {
            note(box, "Esc");
            // The close box: what the window manager asks of the box's window.
            const bool closed = box->windowHandle()->close();
            EXPECT_FALSE(closed) << "the close box closed the question";
            QTimer::singleShot(0, box, [&, box] {
                note(box, "close box");
                Press(QMessageBox::No)(box);
            });
        });
    };
    ModalScript script({answers});
    CloseByUser(false);
    const QString kept = QStringLiteral(": the question up, the window open, the point there");
    EXPECT_EQ(after, (QStringList{"Esc" + kept, "close box" + kept})) << after.join('|').toStdString();
    EXPECT_EQ(script.Seen(), QStringList{kQuestion}) << "asked once: nothing else came up";
    EXPECT_TRUE(FilesWritten().isEmpty()) << "\"Нет\" writes nothing";
}

TEST_F(SaveOnCloseTest, TheGisEndingTheProgramAsksOnlyAfterTheDrawingChanged)
{
    // The drawing read, then a point added or not; the GIS hangs up.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a point added" : "as read");
        Answer(false);
        messages.clear();
        gis.log.clear();
        LinkReplies();
        FakeGisLink *link = nullptr;
        gis.onRequest = [&](FakeGisLink &l, const QString &) { link = &l; };
        Open("ZEM1");
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        ASSERT_TRUE(link);
        SetGeoFileChoosers([this] { return QStringList{file}; }, nullptr);
        form->Action("MNReadGeo")->trigger();
        SetGeoFileChoosers(nullptr, nullptr);
        if (changed)
            AddPoint();
        link->HangUp();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
        EXPECT_EQ(messages, changed ? QStringList{"Q:" + kQuestion} : QStringList{})
            << messages.join('|').toStdString();
        EXPECT_EQ(gis.log.count("CloseGeo"), 0);
        EXPECT_TRUE(FilesWritten().isEmpty()) << "\"Нет\" writes nothing";
        Drawing() = DrawingState{};
    }
}

TEST_F(SaveOnCloseTest, CaptionFollowsTheActiveObjectAfterEveryCommand)
{
    Answer(false);
    OpenAndRead();
    DrawingState &d = Drawing();
    SelectOutline();
    ASSERT_EQ(d.ActiveObj, d.ObjList[0].get());
    ASSERT_TRUE(form->windowTitle().contains("Периметр")) << form->windowTitle().toStdString();

    // Deleted: its caption goes with it.
    Key(Qt::Key_Delete);
    ASSERT_EQ(d.ObjList.size(), 1u);
    EXPECT_EQ(form->windowTitle(), "Zurazudu");

    // A polar intersection turns the active object into a point set: the
    // caption drops the perimeter it showed before.
    TGeoObj *o = d.NewObject(true);
    for (auto [x, y] : {std::pair{6000000.0, 7400000.0}, {0.0, 0.0}, {6000100.0, 7400000.0}}) {
        TGeoPoint *p = o->AddPoint();
        p->X = x;
        p->Y = y;
    }
    o->Point(1)->Ugol = 90;
    o->Point(1)->Line = 50;
    o->Alfan = 0;
    o->SetActive();
    d.ActiveObj = o;
    form->UpdateCaption();
    const QString before = form->windowTitle();
    ASSERT_TRUE(before.contains("Периметр")) << before.toStdString();
    form->Action("MNZas")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(o->Kind, okZas);
    EXPECT_EQ(form->windowTitle(), CaptionText(*o, d.HitIndex));
    EXPECT_FALSE(form->windowTitle().contains("Периметр")) << form->windowTitle().toStdString();
}

} // namespace
