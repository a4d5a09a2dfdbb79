/*
 * Tests the main window's exchange commands against a scripted GIS link: export of the chosen
 * objects as item requests, import from a binary transfer file whose path comes back as a reply,
 * and the layer and filter dialog. ExchangeTest builds on FormTest. OpenLinked opens a window
 * whose link is accepted. Object adds a numbered object to the shared drawing, Trigger fires a
 * window action by name, and AnswerDialog queues the answer to the next modal dialog. Each test
 * fills gis.replies before triggering a command, then compares gis.log and the recorded messages.
 */
#include "form_fixture.h"
#include "mainwindow/gis_exchange.h"
#include "mainwindow/plan_canvas.h"
#include "survey/ui/radio_group.h"
#include "survey/params.h"

#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

using namespace geodesy;

namespace {

class ExchangeTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Resets the calculation settings, so the ShowSeconds, ShowFractions and FillEmpty values
        // the export tests check afterwards start the same in every test.
        Params() = CalcParams{};
    }
    void OpenLinked()
    {
        // The replies must be in place before Open, because the assertion just below expects the
        // window to be linked right after it is built.
        LinkReplies();
        Open("ZEM1");
        ASSERT_TRUE(form->Linked());
        // Clearing the log makes each expected list start with the command's own requests,
        // beginning with its "SetLink".
        gis.log.clear();
    }
    // Named points get X = x and Y = x + 0.5, with x starting at 100 and rising by 10. So
    // {"1","2","3"} gives (100,100.5), (110,110.5) and (120,120.5). A nullptr name adds an empty
    // row without advancing x, so {"A,1", nullptr, "B"} puts B at 110. Unlike the browser tests,
    // the object is not made active.
    static TGeoObj *Object(int number, uint8_t state, std::initializer_list<const char *> names, bool closed = false)
    {
        TGeoObj *o = Drawing().NewObject(true);
        o->Number = number;
        o->State = state;
        o->Closed = closed;
        double x = 100;
        for (const char *n : names) {
            if (!n) {
                o->DimGeo.emplace_back(); // an empty row
                continue;
            }
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = x + 0.5;
            p->Nomer.setUtf8(n);
            x += 10;
        }
        return o;
    }
    void Trigger(const char *action) { form->Action(action)->trigger(); }
    // Answers the next modal dialog with OK (or Cancel), first running `before`.
    static void AnswerDialog(bool ok, std::function<void()> before = {})
    {
        // A zero-delay timer fires only once an event loop runs, that is, inside the modal loop
        // the triggered command opens. It must therefore be queued before Trigger. A failed ASSERT
        // here leaves only the lambda.
        QTimer::singleShot(0, [ok, before] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (before)
                before();
            ok ? dialog->accept() : dialog->reject();
        });
    }
};

// Builds the expected request line for a one-point object. The trimmed name goes into the fixed
// header, then X and Y are each written by FixedItemNumber with arguments 9 and 8, then the fixed
// tail follows.
QString ZeroItem(const char *name, double x, double y)
{
    TGeoPoint p = ZeroPoint();
    p.X = x;
    p.Y = y;
    p.Nomer.setUtf8(name);
    return QStringLiteral("ApplayObj;0%1:000.00.00000.00.00000.00.00000.00.00000000000.00000"
                          "000000000.00000000000000.00000000000000.00000000000000.00000")
               .arg(QString::fromUtf8(name).trimmed()) +
           QString::fromStdString(FixedItemNumber(x, 9, 8) + FixedItemNumber(y, 9, 8)) +
           "000000000.00000000000000.00000";
}

} // namespace

TEST_F(ExchangeTest, ExportSendsSelectedObjectsInTheirForms)
{
    OpenLinked();
    gis.replies.insert("CheckGeoPointsOk", "");
    gis.replies.insert("CheckGeoPoints", "CheckGeoPointsOk");
    // Only object 1's header is answered; "ApplayObj5;1" has no entry, so its empty reply stops
    // that object after the header.
    gis.replies.insert("ApplayObj1;2", "ApplayObjOk");
    Params().ShowSeconds = false;
    Params().ShowFractions = true;
    Params().FillEmpty = false;

    Object(1, stObject, {"1", "2", "3"}, true);    // closed: ";2", each point once
    Object(2, stPassive, {"x", "y"});              // not selected
    // A lone point is sent as "CheckGeoPoints" plus one item, even though its kind is set to
    // polygon.
    TGeoObj *single = Object(3, stPoints, {"7"}); // one point of any kind is a point object
    single->Kind = okPoligon;
    // State 12 is neither stObject nor stPoints, yet the object is still sent.
    Object(4, 12, {"A,1", nullptr, "B"})->Kind = okZas; // a fixed selection counts too
    Object(5, stObject, {"p", "q"});                     // its header is not answered: skipped

    Trigger("MNToMapInfo");
    const QStringList expected = {
        "SetLink",
        "ApplayObj1;2",
        "ApplayPoint 100.00000000:100.50000000>1",
        "ApplayPoint 110.00000000:110.50000000>2",
        "ApplayPoint 120.00000000:120.50000000>3",
        "CloseObj",
        "CheckGeoPoints",
        ZeroItem("7", 100, 100.5),
        "CheckGeoPoints",
        ZeroItem("A,1", 100, 100.5),
        ZeroItem("B", 110, 110.5),
        "ApplayObj5;1",
    };
    EXPECT_EQ(gis.log, expected);
    EXPECT_TRUE(messages.isEmpty());
    // The export changes these display settings while it runs and puts back the values set above.
    EXPECT_FALSE(Params().ShowSeconds) << "settings restored";
    EXPECT_TRUE(Params().ShowFractions);
    EXPECT_FALSE(Params().FillEmpty);
}

TEST_F(ExchangeTest, ExportFilterByNumberAndNotices)
{
    OpenLinked();
    gis.replies.insert("ApplayObj1;1", "ApplayObjOk");
    Object(-1, stPassive, {"a", "b"});
    Object(0, stPassive, {"a", "b"});
    Object(1, stPassive, {"a", "b"});
    // An object without rows never produces a header, whatever the filter.
    Object(2, stPassive, {}); // no rows: never sent
    const struct {
        int filter;
        QStringList headers;
    } cases[] = {
        {0, {"ApplayObj0;1", "ApplayObj1;1"}}, // new objects
        {1, {"ApplayObj1;1", "ApplayObj0;1"}}, // old objects
        {2, {"ApplayObj1;1", "ApplayObj0;1", "ApplayObj1;1"}},
    };
    for (const auto &c : cases) {
        gis.log.clear();
        FormControl<TRadioGroup>(form, "RGExport")->SetItemIndex(c.filter);
        Trigger("MNToMapInfo");
        // Only the headers are compared, because "ApplayObj0;1" gets no reply and so sends no
        // points.
        const QStringList headers = gis.log.filter("ApplayObj");
        EXPECT_EQ(headers, c.headers) << c.filter;
    }
    EXPECT_TRUE(messages.isEmpty());

    // Filter 3 with no active object sends nothing after "SetLink" and only shows a notice.
    FormControl<TRadioGroup>(form, "RGExport")->SetItemIndex(3); // "активный объект", nothing selected
    gis.log.clear();
    Trigger("MNToMapInfo");
    EXPECT_EQ(gis.log, QStringList{"SetLink"});
    EXPECT_EQ(messages, QStringList{"I:Нет объектов для импорта"});
}

TEST_F(ExchangeTest, ExportStopsOnRefusedPointsAndNeedsTheLink)
{
    OpenLinked();
    // A "CheckGeoPointsNo" answer to the first point object ends the whole export, so object 2 is
    // never asked for.
    gis.replies.insert("CheckGeoPoints", "CheckGeoPointsNo");
    gis.replies.insert("ApplayObj2;1", "ApplayObjOk");
    Object(1, stObject, {"1"});
    Object(2, stObject, {"1", "2"});
    Trigger("MNToMapInfo");
    EXPECT_EQ(gis.log, (QStringList{"SetLink", "CheckGeoPoints"}));
    EXPECT_TRUE(messages.isEmpty()) << "stops without a notice";
    EXPECT_TRUE(Params().ShowSeconds);

    // Any reply other than "SetLinkOk" counts as a dead link, and the command stops after its
    // first request.
    gis.replies.insert("SetLink", "SetLin"); // the link died
    gis.log.clear();
    Trigger("MNToMapInfo");
    EXPECT_EQ(gis.log, QStringList{"SetLink"});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ExchangeTest, UnlinkedCommands)
{
    // Without a "GetWnd" reply the window stays unlinked, so none of the three commands sends a
    // request. Across the three, just one notice is recorded.
    gis.replies.insert("SetLink", "SetLinkOk"); // alive, but "GetWnd" says nothing
    Open("ZEM1");
    gis.log.clear();
    Object(1, stObject, {"1", "2"});
    Trigger("MNToMapInfo");
    Trigger("MNFromMapInfo");
    Trigger("MNChange");
    EXPECT_TRUE(gis.log.isEmpty());
    EXPECT_EQ(messages, QStringList{"I:Нет объектов для импорта"});
}

TEST_F(ExchangeTest, HangUpMidExportEndsTheCommandThenCloses)
{
    plat::SetMessagePresenter(std::make_unique<Recorder>(&messages, "E:", "I:", "Q:", false));
    OpenLinked();
    form->show();
    gis.replies.insert("ApplayObj1;1", "ApplayObjOk");
    gis.replies.insert("ApplayObj2;1", "ApplayObjOk");
    gis.replies.insert("CheckGeoPoints", "CheckGeoPointsOk");
    // Hangs up while the second point of object 1 is being sent. The command still finishes its
    // loop, and the window closes only when Settle runs the queued events.
    gis.onRequest = [](FakeGisLink &l, const QString &item) {
        if (item.startsWith("ApplayPoint 110"))
            l.HangUp();
    };
    Object(1, stObject, {"1", "2", "3"});
    Object(2, stObject, {"1", "2"});
    Object(3, stObject, {"1"});
    Params().FillEmpty = false;
    Trigger("MNToMapInfo");
    EXPECT_FALSE(form.isNull()) << "still there when the command returns";
    EXPECT_TRUE(gis.log.contains("CloseObj")) << "the command ran to its end";
    EXPECT_FALSE(Params().FillEmpty);
    EXPECT_TRUE(messages.isEmpty()) << "nothing asked while the command runs";
    Settle();
    EXPECT_TRUE(form.isNull());
    EXPECT_FALSE(gis.log.contains("CloseGeo"));
    EXPECT_EQ(messages, QStringList{"Q:Сохранить изменения?"}) << "the objects made are offered for saving";
}

TEST_F(ExchangeTest, ImportFromTransferFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("geo.tmp");
    // Writes raw 8-byte doubles in the machine's byte order, matching what the importer reads.
    auto write = [&](std::initializer_list<double> values) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (double v : values)
            f.write(reinterpret_cast<const char *>(&v), 8);
    };
    OpenLinked();
    // A normal, shown and resized window is needed so the import can fit the view to the new
    // objects; Settle applies the resize first.
    form->setWindowState(Qt::WindowNoState);
    form->show();
    form->resize(800, 600);
    Settle();
    gis.replies.insert("ApplayGeo", path);

    // The count 4 is followed by four coordinate pairs, the second number of each becoming X. The
    // last pair lies 0.0000005 from the first, so the object is closed with three points, and the
    // final 0 adds nothing.
    write({4, 1000, 5000, 1100, 5000, 1100, 5100, 1000, 5000.0000005, 0});
    Trigger("MNFromMapInfo");
    EXPECT_TRUE(messages.isEmpty());
    const DrawingState &d = Drawing();
    ASSERT_EQ(d.ObjList.size(), 1u);
    EXPECT_TRUE(d.ObjList[0]->Closed);
    EXPECT_EQ(d.ObjList[0]->Count(), 3);
    EXPECT_FALSE(QFile::exists(path)) << "deleted once imported";
    EXPECT_NE(d.ViewScale, 1.0) << "the view fits the new objects";
    // The top of the view, less the info panel converted into drawing units, lands on the largest
    // X, 5100.
    EXPECT_DOUBLE_EQ(d.ViewTop - form->InfoPanelHeight() * d.ViewScale, 5100.0);

    // A whole point object, then a count the file cannot hold: the point
    // stays, the rest is an input/output error and the file is kept.
    write({1, 2000, 6000, 2, 1, 2, 3});
    // The pair (2000, 6000) makes one point. The next count of 2 needs four numbers but only three
    // remain, so the read fails.
    Trigger("MNFromMapInfo");
    EXPECT_EQ(messages, QStringList{"E:Ошибка ввода-вывода: файл \"" + path + "\"."});
    ASSERT_EQ(d.ObjList.size(), 2u);
    EXPECT_EQ(d.ObjList[1]->Count(), 1);
    EXPECT_EQ(d.ObjList[1]->Point(0)->X, 6000.0);
    EXPECT_TRUE(QFile::exists(path)) << "a damaged file is kept";

    messages.clear();
    // A missing file gives the same input/output error.
    QFile::remove(path);
    Trigger("MNFromMapInfo");
    EXPECT_EQ(messages, QStringList{"E:Ошибка ввода-вывода: файл \"" + path + "\"."});

    messages.clear();
    // With no "ApplayGeo" reply, the empty path is reported as no selected objects.
    gis.replies.remove("ApplayGeo");
    Trigger("MNFromMapInfo");
    EXPECT_EQ(messages, QStringList{"E:Нет выбранных объектов."});
}

TEST_F(ExchangeTest, ExchangeDialogLayers)
{
    OpenLinked();
    gis.replies.insert("GetInfoLayers", "Tдома Tдороги Fреки хвост");
    int shownIndex = -2;
    AnswerDialog(true, [&] {
        shownIndex = FormControl<QComboBox>(form, "CBLayers")->currentIndex();
        EXPECT_TRUE(FormControl<QFrame>(form, "PNExportImport")->isVisible());
    });
    Trigger("MNChange");
    // Of the three layers, the last one flagged "T" is preselected; the text after the layers does
    // not add an entry.
    EXPECT_EQ(shownIndex, 1) << "the last flagged layer is preselected";
    EXPECT_EQ(FormControl<QComboBox>(form, "CBLayers")->count(), 3);
    EXPECT_EQ(form->MapInfoLayer, 0) << "preselection is not a change by the user";
    EXPECT_EQ(gis.log, (QStringList{"SetLink", "GetInfoLayers", "SetInfoLayers  0"}));
    // After the dialog closes, the panel is hidden and belongs to the canvas again.
    EXPECT_FALSE(FormControl<QFrame>(form, "PNExportImport")->isVisible());
    EXPECT_EQ(FormControl<QFrame>(form, "PNExportImport")->parentWidget(), static_cast<QWidget *>(form->Canvas()));

    gis.log.clear();
    AnswerDialog(true, [&] {
        FormControl<QComboBox>(form, "CBLayers")->setCurrentIndex(2);
        // Emitted by hand because setCurrentIndex alone does not emit activated, and only
        // activated counts as the user's choice.
        emit FormControl<QComboBox>(form, "CBLayers")->activated(2);
        FormControl<TRadioGroup>(form, "RGExport")->SetItemIndex(2);
    });
    Trigger("MNChange");
    EXPECT_EQ(gis.log.last(), "SetInfoLayers  2");
    EXPECT_EQ(FormControl<TRadioGroup>(form, "RGExport")->ItemIndex(), 2) << "the filter stays for the export";

    gis.log.clear();
    // After Cancel no "SetInfoLayers" request is sent.
    AnswerDialog(false);
    Trigger("MNChange");
    EXPECT_EQ(gis.log, (QStringList{"SetLink", "GetInfoLayers"}));
}

TEST_F(ExchangeTest, ExchangeDialogShowsItsTextsWhole)
{
    OpenLinked();
    gis.replies.insert("GetInfoLayers", "Tдома");
    int checked = 0;
    AnswerDialog(false, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        for (QWidget *w : FormControl<QFrame>(form, "PNExportImport")->findChildren<QWidget *>()) {
            if (!qobject_cast<QRadioButton *>(w) && !qobject_cast<QComboBox *>(w) && w != FormControl<TRadioGroup>(form, "RGExport"))
                continue;
            ++checked;
            // Each radio button, combo box and the group itself must be at least as wide as its
            // size hint and lie wholly inside the dialog.
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->metaObject()->className();
            const QRect inDialog(w->mapTo(dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(dialog->rect().contains(inDialog)) << w->metaObject()->className();
        }
    });
    Trigger("MNChange");
    EXPECT_EQ(checked, 6) << "the group, its four items and the layers";
}

TEST_F(ExchangeTest, OnlyARegularFileIsReadAndDeleted)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("geo.bin");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (double v : {1.0, 10.0, 20.0})
            f.write(reinterpret_cast<const char *>(&v), 8);
    }
    const QString link = dir.filePath("link.tmp");
    // The import is pointed at a symbolic link to the real file.
    ASSERT_TRUE(QFile::link(target, link));
    OpenLinked();

    // Through a symbolic link the file is read, but neither is deleted.
    gis.replies.insert("ApplayGeo", link);
    Trigger("MNFromMapInfo");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(target));

    // A pipe would block the reader: refused at once; a folder likewise.
    const QString fifo = dir.filePath("pipe");
    // mkfifo makes a named pipe with owner read and write rights; a failure stops the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, dir.path()}) {
        messages.clear();
        gis.replies.insert("ApplayGeo", path);
        Trigger("MNFromMapInfo");
        EXPECT_EQ(messages, QStringList{"E:Ошибка ввода-вывода: файл \"" + path + "\"."});
    }
    // Neither refused path added an object.
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
}
