// The main window against gis-standin over the real link: start-up requests,
// the exchange commands, hang-ups and time-outs.
#include "platform/testing/recording_presenter.h"
#include "platform/testing/standin_process.h"
#include "mainwindow/geo_form.h"
#include "form_controls.h"
#include "mainwindow/gis_exchange.h"
#include "mainwindow/plan_canvas.h"
#include "sample_geo_file.h"
#include "survey/geo_file.h"
#include "survey/ui/geo_file_dialogs.h"
#include "survey/ui/radio_group.h"
#include "survey/ui/tests/modal_script.h"
#include "survey/params.h"

#include "platform/dde/socket_dir.h"
#include "platform/messages.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {


class EndToEnd : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QProcess standin;
    QStringList messages;
    // A QPointer turns null once the window deletes itself through WA_DeleteOnClose, so tests can
    // wait for that. If the window is already gone, TearDown's delete receives null and does
    // nothing.
    QPointer<TGeoForm> form;

    void SetUp() override
    {
        // The presenter is installed before any window exists, so start-up messages are recorded
        // too. Params is reset so a setting changed by one test does not carry into the next.
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "E:", "I:", QString()));
        Params() = CalcParams{};
    }
    void TearDown() override
    {
        // The window goes first and the presenter is removed last, so anything the window reports
        // while it is torn down still lands in `messages` and not in a real message box.
        delete form.data();
        plat::testing::StopStandinProcess(standin);
        plat::SetMessagePresenter(nullptr);
    }

    QString LogPath() const { return dir.filePath("gis.log"); }

    // Starts the stand-in on topic ZEM1 with a scenario and extra options,
    // and waits until it listens.
    void StartStandin(const QString &scenario, QStringList extra = {})
    {
        const QString scenarioPath = dir.filePath("scenario.txt");
        QFile f(scenarioPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scenario.toUtf8());
        f.close();
        // Test-specific options such as --transfer or --hangup-on are appended after the fixed
        // ones.
        QStringList args{"ZEM1", "--scenario", scenarioPath, "--log", LogPath(), "--idle-exit", "30000"};
        args += extra;
        ASSERT_TRUE(plat::testing::StartStandinProcess(standin, QStringLiteral(GIS_STANDIN), args))
            << "the stand-in does not listen";
    }
    // The commands the stand-in received, "request\t" taken off.
    QStringList Requests() const
    {
        // A missing log counts as an empty list rather than an error: nothing was received yet, or
        // a loop removed the file between cases.
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // mid(8) drops the eight characters of "request\t"; any other line is kept whole.
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            out << (line.startsWith("request\t") ? line.mid(8) : line);
        return out;
    }
    void Open()
    {
        // The start-up exchange happens inside construction. Tests read Linked() right after Open,
        // and NoStandinNoHang times the whole of Open.
        form = new TGeoForm("ZEM1");
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
    void OpenLinked(const QString &scenario, QStringList extra = {})
    {
        // These default replies come first so the window links: GetWnd gets a non-zero whole
        // number and GetAppDir gets a folder. Each test's own scenario lines follow them.
        StartStandin("GetWnd => 4711\nGetAppDir => /opt/gis\n" + scenario, extra);
        Open();
        ASSERT_TRUE(form->Linked());
    }
    // Serves events until `done` holds, for at most `ms` (a loaded machine is slow).
    static bool SettleUntil(const std::function<bool()> &done, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            // Pending deleteLater deletions are delivered explicitly, because processEvents alone
            // may leave them queued here. Without this, a window that closed itself would never
            // turn the QPointer null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    // A fixed wait, for when there is nothing observable to wait on, such as a close that must not
    // happen.
    static void Settle(int ms = 300)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // The name must match an action the window has; the command has returned, modal waits
    // included, by the time trigger() does.
    void Trigger(const char *action) { form->Action(action)->trigger(); }
    // Adds an object to the shared drawing, with points 10 apart along X on one line Y=7400200.5.
    // For example, {"1","2","3"} gives X 6000100.25, 6000110.25 and 6000120.25, the values
    // ExportTexts expects.
    TGeoObj *Object(int number, uint8_t state, std::initializer_list<const char *> names, bool closed = false)
    {
        TGeoObj *o = Drawing().NewObject(true);
        o->Number = number;
        o->State = state;
        o->Closed = closed;
        double x = 6000100.25;
        for (const char *n : names) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = 7400200.5;
            p->Nomer.setUtf8(n);
            x += 10;
        }
        return o;
    }
    // Writes each value as 8 raw bytes in machine order, then chops dropBytes off the end to fake
    // a cut-short file: 8 values make 64 bytes, and dropping 3 leaves 61.
    QString WriteReals(const char *name, std::initializer_list<double> values, int dropBytes = 0)
    {
        QByteArray bytes;
        for (double v : values)
            bytes.append(reinterpret_cast<const char *>(&v), 8);
        bytes.chop(dropBytes);
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

} // namespace

// The exact list proves both the order of the three start-up questions and that quitting sends
// CloseGeo once.
TEST_F(EndToEnd, StartupAsksInOrderAndQuitSendsCloseGeoOnce)
{
    OpenLinked("");
    EXPECT_FALSE(form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form->Action("MNFromMapInfo")->isVisible());
    Trigger("MNQuitGeo");
    EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }));
    EXPECT_EQ(Requests(), (QStringList{"SetLink", "GetAppDir", "GetWnd", "CloseGeo"}));
}

TEST_F(EndToEnd, LinkedOnlyForANonZeroWholeWindowNumber)
{
    // A zero, a number with trailing junk, and an empty reply each leave the window unlinked.
    for (const char *wnd : {"0", "12x", ""}) {
        StartStandin(QStringLiteral("GetWnd => %1\n").arg(wnd));
        Open();
        EXPECT_FALSE(form->Linked()) << wnd;
        // The export action stays visible whenever the link itself answered;
        // SetLinkNeedsEightCharacters shows that "MNFromMapInfo" is the one that hides.
        EXPECT_TRUE(form->Action("MNToMapInfo")->isVisible()) << "the link itself is alive";
        form->close();
        EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }));
        EXPECT_EQ(Requests(), (QStringList{"SetLink", "GetAppDir", "GetWnd"})) << "no CloseGeo unlinked";
        standin.terminate();
        standin.waitForFinished(3000);
        QFile::remove(LogPath());
    }
}

TEST_F(EndToEnd, SetLinkNeedsEightCharacters)
{
    // A seven-character SetLink reply makes the window ask nothing further; an eight-character one
    // is accepted, and with GetWnd 1 the window links.
    StartStandin("SetLink => SetLin7\n");
    Open();
    EXPECT_FALSE(form->Linked());
    EXPECT_FALSE(form->Action("MNFromMapInfo")->isVisible());
    EXPECT_EQ(Requests(), QStringList{"SetLink"});
    // Deleting directly instead of closing also nulls the QPointer, so the next Open can reuse it.
    delete form.data();
    standin.terminate();
    standin.waitForFinished(3000);

    StartStandin("SetLink => SetLin78\nGetWnd => 1\n");
    Open();
    EXPECT_TRUE(form->Linked());
}

TEST_F(EndToEnd, GisHangingUpClosesTheWindowWithoutCloseGeo)
{
    OpenLinked("");
    // Terminating the process closes its end of the link; the window must notice this by itself
    // and delete itself, without sending CloseGeo.
    standin.terminate(); // the GIS goes away: its end of the conversation closes
    ASSERT_TRUE(standin.waitForFinished(15000));
    EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }));
    EXPECT_FALSE(Requests().contains("CloseGeo"));
}

TEST_F(EndToEnd, NoStandinNoHang)
{
    // Nothing listens and no program named like the service can be started.
    const QByteArray path = qgetenv("PATH");
    // PATH points at the empty temporary folder, so no program can be started for the service. The
    // environment is restored right after Open, so the rest of the test runs as usual.
    qputenv("PATH", dir.path().toUtf8());
    const QByteArray saved = qgetenv("DDE_TIMEOUT_MS");
    qputenv("DDE_TIMEOUT_MS", "30000"); // waiting for a program that never comes would show
    QElapsedTimer t;
    t.start();
    Open();
    qputenv("PATH", path);
    qputenv("DDE_TIMEOUT_MS", saved);
    // With the 30 s timeout, any wait for a service to appear would push Open past this 15 s
    // bound.
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_FALSE(form->Linked());
    EXPECT_FALSE(form->Action("MNFromMapInfo")->isVisible());
    Trigger("MNToMapInfo");
    // Unlinked, the export sends nothing and reports there is nothing to import; this happens here
    // even with an empty drawing.
    EXPECT_EQ(messages, QStringList{"I:Нет объектов для импорта"});
    Trigger("MNQuitGeo");
    EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }));
}

TEST_F(EndToEnd, TakeObjectsFromTheTransferFile)
{
    const QString fixture = QStringLiteral(TEST_DATA "/transfer_closed_open.txt");
    OpenLinked("", {"--transfer", fixture, "--transfer-dir", dir.filePath("transfer")});
    Trigger("MNFromMapInfo");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 2u);
    EXPECT_TRUE(d.ObjList[0]->Closed);
    EXPECT_EQ(d.ObjList[0]->Count(), 2);
    EXPECT_EQ(d.ObjList[0]->Point(1)->X, 6000000.0);
    EXPECT_EQ(d.ObjList[0]->Point(1)->Y, 7400100.0);
    EXPECT_FALSE(d.ObjList[1]->Closed);
    EXPECT_EQ(d.ObjList[1]->Count(), 2);
    // Taking objects sends no command after ApplayGeo.
    EXPECT_EQ(Requests().last(), "ApplayGeo");
    // The stand-in wrote a fresh copy and told its path; that copy is gone.
    EXPECT_TRUE(QFile::exists(fixture));
    EXPECT_TRUE(QDir(dir.filePath("transfer")).entryList(QDir::Files).isEmpty());
}

TEST_F(EndToEnd, DamagedTransferFileKeepsTheObjectsBeforeTheDamage)
{
    // A two-point line, then an object whose last value is cut short.
    const QString fixture = WriteReals("broken.bin", {2, 10, 20, 30, 40, 1, 50, 60}, 3);
    OpenLinked("", {"--transfer", fixture, "--transfer-dir", dir.filePath("transfer")});
    Trigger("MNFromMapInfo");
    const QStringList left = QDir(dir.filePath("transfer")).entryList(QDir::Files);
    // On damage the transfer copy is not removed, and the error message names its path.
    ASSERT_EQ(left.size(), 1) << "the damaged file is kept";
    const QString kept = QDir(dir.filePath("transfer")).filePath(left[0]);
    EXPECT_EQ(messages, QStringList{"E:Ошибка ввода-вывода: файл \"" + kept + "\"."});
    const DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 1u);
    EXPECT_EQ(d.ObjList[0]->Count(), 2);
    EXPECT_EQ(d.ObjList[0]->Point(1)->X, 40.0);
}

TEST_F(EndToEnd, NothingSelectedInTheGis)
{
    // The scenario has no line for ApplayGeo; that is reported as nothing selected, and no object
    // is added.
    OpenLinked("");
    Trigger("MNFromMapInfo");
    EXPECT_EQ(messages, QStringList{"E:Нет выбранных объектов."});
}

TEST_F(EndToEnd, ExportTexts)
{
    OpenLinked("");
    // Three objects: a closed outline 3, a single-point object in state stPoints, and an open
    // object 5 whose point names contain a comma.
    Object(3, stObject, {"1", "2", "3"}, true);
    TGeoObj *single = Object(4, stPoints, {"Т,1"});
    single->Point(0)->DeltaH = 150.1f;
    Object(5, stObject, {"a,b", "c"});
    Trigger("MNToMapInfo");
    // After start-up the export sends SetLink again. Each stObject object then goes as a header
    // ("ApplayObjN;1" open, ";2" closed), one ApplayPoint per point with 8 decimals, and CloseObj.
    // The stPoints object instead goes as CheckGeoPoints and a single fixed-width item. Its name
    // keeps the comma, while ApplayPoint turns "a,b" into "a.b", and DeltaH 150.1f shows as
    // 150.10001.
    const QStringList expected = {
        "SetLink", "GetAppDir", "GetWnd", "SetLink",
        "ApplayObj3;2",
        "ApplayPoint 6000100.25000000:7400200.50000000>1",
        "ApplayPoint 6000110.25000000:7400200.50000000>2",
        "ApplayPoint 6000120.25000000:7400200.50000000>3",
        "CloseObj",
        "CheckGeoPoints",
        "ApplayObj;0Т,1:000.00.00000.00.00000.00.00000.00.00000000000.00000"
        "000000000.00000000000000.00000000000000.00000000000000.00000"
        "006000100.25000007400200.50000000000150.10001000000000.00000",
        "ApplayObj5;1",
        "ApplayPoint 6000100.25000000:7400200.50000000>a.b",
        "ApplayPoint 6000110.25000000:7400200.50000000>c",
        "CloseObj",
    };
    EXPECT_EQ(Requests(), expected);
    EXPECT_TRUE(messages.isEmpty());

    // With the filter "активный объект" and nothing selected there is nothing to send.
    for (auto &o : Drawing().ObjList)
        o->State = stPassive;
    Trigger("MNToMapInfo");
    EXPECT_EQ(messages, QStringList{"I:Нет объектов для импорта"});
}

TEST_F(EndToEnd, LayerListPreselectsTheLastFlaggedLayer)
{
    // The reply flags each layer with its first letter and ends with a word that is no layer. Here
    // two layers result, and the last one flagged "T" is index 1.
    OpenLinked("GetInfoLayers => Tдома Tдороги хвост\n");
    int shown = -2;
    QString title;
    // The requests before the dialog wait in event loops of their own: look
    // for the dialog until it is there.
    QTimer poll;
    // Trigger blocks inside the dialog's own event loop, so only a timer firing within that loop
    // can inspect and accept it.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        title = dialog->windowTitle();
        // The combo is read while the dialog is still open, before accept() applies the choice.
        shown = FormControl<QComboBox>(form, "CBLayers")->currentIndex();
        dialog->accept();
    });
    poll.start();
    Trigger("MNChange");
    EXPECT_EQ(title, "Обмен с MapInfo");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(FormControl<QComboBox>(form, "CBLayers")->count(), 2);
    // mid(3) skips the three start-up commands.
    EXPECT_EQ(Requests().mid(3), (QStringList{"SetLink", "GetInfoLayers", "SetInfoLayers  0"}));
}

TEST_F(EndToEnd, AReplyThatNeverComesEndsTheCommand)
{
    const QByteArray saved = qgetenv("DDE_TIMEOUT_MS");
    qputenv("DDE_TIMEOUT_MS", "300");
    OpenLinked("[delay=20000] ApplayGeo => /nowhere\n");
    QElapsedTimer t;
    t.start();
    Trigger("MNFromMapInfo");
    qputenv("DDE_TIMEOUT_MS", saved);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(messages, QStringList{"E:Нет выбранных объектов."});
    EXPECT_TRUE(Drawing().ObjList.empty());
}

TEST_F(EndToEnd, HangUpMidExport)
{
    // Commands 1-3 are the start-up, 4 "SetLink", 5 the header, 6 the first point.
    plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages, "E:", "I:", "Q:", false));
    OpenLinked("", {"--hangup-on", "6"});
    Object(1, stObject, {"1", "2", "3"});
    Object(2, stObject, {"1"});
    Trigger("MNToMapInfo");
    // The objects added by Object() change the drawing, so the window closes only after the
    // command has returned, and first asks whether to save.
    EXPECT_FALSE(form.isNull()) << "the window outlives the command";
    EXPECT_TRUE(Params().ShowSeconds);
    EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }));
    EXPECT_EQ(messages, QStringList{"Q:Сохранить изменения?"});
    const QStringList got = Requests();
    EXPECT_EQ(got.size(), 6);
    EXPECT_FALSE(got.contains("CloseGeo"));
}

TEST_F(EndToEnd, HangUpMidCommandOffersAChangedDrawingForSaving)
{
    // The dialogs below are real, so ModalScript answers them.
    plat::SetMessagePresenter(nullptr); // the real message boxes
    // The user's drawing: an outline of three points and a single point.
    const QString read = dir.filePath("участок.geo");
    WriteSampleGeoFile(read);
    const QString fixture = QStringLiteral(TEST_DATA "/transfer_closed_open.txt");
    const QString saved = dir.filePath("сохранено.GEO");
    // The question is asked once the interrupted command has returned, and
    // comes back until the drawing is saved or the answer is "Нет".
    bool returned = false; // the interrupted command has returned
    // Starts true and is ANDed with `returned` at every question, so it stays true only if no
    // question came while Trigger was still running.
    bool askedAfterReturn = true;
    const auto question = [&](QMessageBox::StandardButton answer) -> ModalScript::Step {
        // `answer` is captured by value because each step outlives the call to question(); the
        // test locals captured by reference live for the whole loop.
        return [&, answer](QWidget *w) {
            askedAfterReturn = askedAfterReturn && returned;
            auto *box = qobject_cast<QMessageBox *>(w);
            // The question must offer exactly Yes and No.
            EXPECT_EQ(box ? box->standardButtons() : QMessageBox::StandardButtons{}, QMessageBox::Yes | QMessageBox::No);
            Press(answer)(w);
        };
    };
    const QString q = QStringLiteral("Сохранить изменения?");
    const QString dialog = QStringLiteral("Сохранить файл");
    struct Case {
        const char *what;
        bool take;   // "Взять из MapInfo" after "Чтение": the drawing has changed
        int hangUp;  // the command the GIS hangs up on: the first point of the outline
        std::vector<ModalScript::Step> steps;
        QStringList asked;
    };
    // A drawing only read from file gets no question. Taking adds an ApplayGeo command, so the
    // outline's first point moves from command 6 to 7. Escape in the save dialog brings the
    // question back, until a file is chosen or the answer is No.
    const Case cases[] = {
        {"the drawing as read", false, 6, {}, {}},
        {"objects taken from the GIS, \"Да\"", true, 7,
         {question(QMessageBox::Yes), ChooseFile(QStringLiteral("сохранено"))}, {q, dialog}},
        {"objects taken from the GIS, \"Да\", the dialog cancelled, \"Нет\"", true, 7,
         {question(QMessageBox::Yes), Escape(), question(QMessageBox::No)}, {q, dialog, q}},
        {"objects taken from the GIS, \"Да\", the dialog cancelled, \"Да\"", true, 7,
         {question(QMessageBox::Yes), Escape(), question(QMessageBox::Yes), ChooseFile(QStringLiteral("сохранено"))},
         {q, dialog, q, dialog}},
        {"objects taken from the GIS, \"Нет\"", true, 7, {question(QMessageBox::No)}, {q}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both the saved file and the log are cleared, so the existence check and the request
        // count reflect this case only.
        QFile::remove(saved);
        QFile::remove(LogPath());
        Drawing() = DrawingState{};
        // Commands 1-3 are the start-up, then "ApplayGeo" when taking,
        // "SetLink" and the outline's header.
        OpenLinked("", {"--hangup-on", QString::number(c.hangUp), "--transfer", fixture, "--transfer-dir",
                        dir.filePath("transfer")});
        // The chooser hands MNReadGeo the sample file without a dialog, and is removed afterwards
        // so the save dialog below is the real one.
        SetGeoFileChoosers([&] { return QStringList{read}; }, nullptr);
        Trigger("MNReadGeo");
        SetGeoFileChoosers(nullptr, nullptr);
        if (c.take)
            Trigger("MNFromMapInfo");
        // The sample gives two objects and taking adds two more.
        ASSERT_EQ(Drawing().ObjList.size(), c.take ? 4u : 2u) << messages.join('|').toStdString();
        for (const auto &o : Drawing().ObjList)
            o->State = stObject;
        QFileDialog *save = form->SaveDialog1();
        // The non-native dialog has widgets that ModalScript can find and fill in; its folder is
        // the test's.
        save->setOption(QFileDialog::DontUseNativeDialog);
        save->setDirectory(dir.path());

        // Every dialog that comes up is answered as the user would.
        returned = false;
        askedAfterReturn = true;
        // Answers each modal dialog with the next step in order and records what each showed,
        // which Seen returns.
        ModalScript script(c.steps);
        Trigger("MNToMapInfo");
        // Set only after the command returns, so any question asked before this point clears
        // askedAfterReturn.
        returned = true;
        // 60 s, since the scripted dialogs run before the window goes.
        EXPECT_TRUE(SettleUntil([&] { return form.isNull(); }, 60000));

        const QStringList got = Requests();
        // The log ends at the hang-up command: nothing is sent after the link breaks.
        EXPECT_EQ(got.size(), c.hangUp) << got.join('|').toStdString();
        EXPECT_FALSE(got.contains("CloseGeo"));
        EXPECT_EQ(script.Seen(), c.asked);
        EXPECT_TRUE(askedAfterReturn) << "asked inside the interrupted command";
        // A file exists only if the last thing shown was the save dialog, meaning a name was
        // chosen there.
        const bool written = !c.asked.isEmpty() && c.asked.last() == dialog;
        ASSERT_EQ(QFile::exists(saved), written);
        if (written) {
            DrawingState back;
            // Read back, the saved file holds the read objects first; the third object is the
            // closed one taken from the GIS, with the same Y as in TakeObjectsFromTheTransferFile.
            ReadGeoFiles(back, {saved.toStdString()});
            ASSERT_EQ(back.ObjList.size(), 4u) << "the two objects read and the two taken";
            EXPECT_EQ(back.ObjList[0]->Count(), 3);
            EXPECT_TRUE(back.ObjList[2]->Closed);
            EXPECT_EQ(back.ObjList[2]->Point(1)->Y, 7400100.0);
        }
        plat::testing::StopStandinProcess(standin);
    }
}

TEST_F(EndToEnd, InputAndCloseRequestsDuringAnExportWaitAreDropped)
{
    // Each CloseObj reply is held 600 ms; the 200 ms timer below fires during the first of these
    // waits.
    OpenLinked("[delay=600] CloseObj => \n");
    Object(1, stObject, {"1", "2"});
    Object(2, stObject, {"1", "2"});
    bool fired = false;
    QTimer::singleShot(200, [&] {
        fired = true;
        form->close(); // the close box, in the middle of the wait
        QTest::keyClick(form->Canvas(), Qt::Key_Escape);
    });
    Trigger("MNToMapInfo");
    EXPECT_TRUE(fired);
    // Gives a close that was only queued a chance to run before the window is checked.
    Settle(200);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // Both objects' CloseObj arrived, so neither the close nor the Escape cut the export short.
    EXPECT_EQ(Requests().filter("CloseObj").size(), 2) << "the export went on to its end";
}
