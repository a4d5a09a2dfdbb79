// The menu "&Импорт" of the main window: each item through the open dialog
// into objects of the drawing, the failures each reports, and the text import
// window reached from the menu.
#include "form_fixture.h"

#include "mainwindow/import_commands.h"
#include "shared_windows/read_txt_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace geodesy;

namespace {

// Fixture names are appended to this directly.
const QString Data = QStringLiteral(IMPORT_TEST_DATA);

// The chooser stub records in `asked` the file-name text each import offers, and returns `chosen`;
// an empty `chosen` acts as a cancelled dialog.
class ImportTest : public FormTest {
protected:
    QString chosen;
    QStringList asked; // file name texts the dialog was shown with
    QTemporaryDir dir;

    void SetUp() override
    {
        FormTest::SetUp();
        Drawing() = DrawingState();
        Open(QString());
        form->resize(600, 400);
        form->show();
        Settle();
        // Every import in these tests goes through this stub instead of the dialog, unless a test
        // removes it; TearDown removes it and the text window's choosers, so the next test starts
        // with real dialogs.
        SetImportFileChooser([this](const QString &name) {
            asked << name;
            return chosen;
        });
    }
    void TearDown() override
    {
        SetImportFileChooser(nullptr);
        TReadTxt::SetChoosers(nullptr, nullptr, nullptr);
        FormTest::TearDown();
        Drawing() = DrawingState();
    }
    void Trigger(const char *item)
    {
        form->Action(QLatin1String(item))->trigger();
        // Lets work queued by the command finish before the drawing is checked.
        Settle();
    }
    QString Copy(const QString &fixture, const QString &as)
    {
        const QString path = dir.filePath(as);
        // QFile::copy does not overwrite, so copying to a name that already exists in the folder
        // leaves the earlier file.
        QFile::copy(Data + fixture, path);
        return path;
    }
};

// Each field-book item must add one okZas object with a non-positive number, make it active, and
// switch the tool to select. The name text offered differs by item: "*.KIN" for Sersel, empty for
// Topcon, "*.*" for the rest.
TEST_F(ImportTest, FieldBooksBecomeTheActivePointSet)
{
    const struct {
        const char *item;
        const char *fixture;
        const char *fileName;
        int records;
    } cases[] = {
        {"MNTC600", "tc600.gsi", "*.*", 6},      {"MNTa3M", "ta3m.txt", "*.*", 3},
        {"MN3Ta5", "3ta5.txt", "*.*", 5},        {"MN2Ta5Old", "2ta5_old.txt", "*.*", 4},
        {"MN2Ta5New", "2ta5_new.txt", "*.*", 4}, {"MN2Ta5", "2ta5.txt", "*.*", 4},
        {"MNSersel", "sersel.kin", "*.KIN", 2},  {"TopconUser", "topcon.txt", "", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // ObjList and ActiveObj are cleared together, so ActiveObj never points at an object that
        // is gone.
        Drawing().ObjList.clear();
        Drawing().ActiveObj = nullptr;
        asked.clear();
        chosen = Data + c.fixture;
        Trigger(c.item);
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.fileName)});
        ASSERT_EQ(Drawing().ObjList.size(), 1u);
        TGeoObj *obj = Drawing().ObjList[0].get();
        EXPECT_EQ(Drawing().ActiveObj, obj);
        EXPECT_EQ(obj->Kind, okZas);
        EXPECT_LE(obj->Number, 0);
        EXPECT_EQ(obj->Count(), c.records);
        EXPECT_EQ(Drawing().ToolMode, tmSelect);
        EXPECT_TRUE(FormControl<QToolButton>(form, "SBSelect")->isChecked());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Blank lines of a Topcon file are no measurements: between, before and
// after the lines they add no record, and a file of nothing else leaves no
// object.
TEST_F(ImportTest, BlankLinesOfATopconFileAreNoRecords)
{
    QFile fixture(Data + "topcon.txt");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray lines = fixture.readAll();
    const struct {
        const char *name;
        QByteArray data;
        int records; // 0: no object
    } cases[] = {
        {"spaced", "\r\n  \r\n" + QByteArray(lines).replace("\r\n", "\r\n\t\r\n\r\n") + " \r\n", 6},
        {"blank", "\r\n\r\n \t\r\n\r\r\n\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing().ObjList.clear();
        Drawing().ActiveObj = nullptr;
        chosen = dir.filePath(QString::fromLatin1(c.name));
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The size is checked so a short write cannot pass for a blank file.
        ASSERT_EQ(file.write(c.data), c.data.size());
        file.close();
        Trigger("TopconUser");
        if (c.records == 0) {
            EXPECT_TRUE(Drawing().ObjList.empty());
            EXPECT_EQ(Drawing().ActiveObj, nullptr);
            continue;
        }
        ASSERT_EQ(Drawing().ObjList.size(), 1u);
        EXPECT_EQ(Drawing().ObjList[0]->Count(), c.records);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A missing file is handled differently per item: TC600 says nothing, Ta3M reports an error, and
// Trimble and Topcon each give the same information line; none of them creates an object.
TEST_F(ImportTest, FilesThatCannotBeOpened)
{
    chosen = dir.filePath("missing.txt");
    Trigger("MNTC600"); // silent
    EXPECT_TRUE(messages.isEmpty());
    Trigger("MNTa3M"); // the input/output error
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("E:"));
    Trigger("TrimbleRec500");
    Trigger("TopconUser");
    EXPECT_EQ(messages.mid(1), (QStringList{"I:Ошибка при открытии файла ", "I:Ошибка при открытии файла "}));
    EXPECT_TRUE(Drawing().ObjList.empty());
    // Cancelling creates nothing either.
    chosen.clear();
    Trigger("MN2Ta5");
    EXPECT_TRUE(Drawing().ObjList.empty());
}

TEST_F(ImportTest, CredoFindsItsOutlineFileInAnyCase)
{
    // Only the .top file is chosen; the import looks for the outline file of the same base name
    // and, without it, adds nothing.
    chosen = Copy("credo.top", "job.top");
    Trigger("MNCredo"); // no outline file: nothing
    EXPECT_TRUE(Drawing().ObjList.empty());
    Copy("credo.abr", "job.abr");
    Trigger("MNCredo");
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    const TGeoObj &obj = *Drawing().ObjList[0];
    EXPECT_TRUE(obj.Closed);
    ASSERT_EQ(obj.Count(), 2);
    EXPECT_EQ(obj.Point(1)->Nomer.bytes(), "2");
    EXPECT_EQ(asked.back(), QStringLiteral("*.TOP"));
    EXPECT_TRUE(messages.isEmpty());

    // An outline file that exists but cannot be read ends with the error.
    chosen = Copy("credo.top", "other.TOP");
    // A folder named other.ABR matches other.TOP despite the different case, yet it cannot be read
    // as a file, so the import ends with an error.
    QDir(dir.path()).mkdir("other.ABR");
    Trigger("MNCredo");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("E:"));
}

TEST_F(ImportTest, TrimbleLeavesTheLastStationActiveAndTheDialogAsItWas)
{
    // Trimble offers "*.DAT" yet must leave the shared open dialog's filters as they were for
    // later commands.
    QFileDialog *dialog = form->OpenDialog1();
    const QStringList filters = dialog->nameFilters();
    chosen = Data + "trimble.dat";
    Trigger("TrimbleRec500");
    EXPECT_EQ(asked, QStringList{"*.DAT"});
    ASSERT_EQ(Drawing().ObjList.size(), 2u);
    // Two stations are created and the last one is active; the first holds three points.
    EXPECT_EQ(Drawing().ActiveObj, Drawing().ObjList[1].get());
    EXPECT_EQ(Drawing().ObjList[0]->Count(), 3);
    EXPECT_EQ(dialog->nameFilters(), filters);
}

TEST_F(ImportTest, TheOpenDialogListsTheFilesOfEachImport)
{
    // The real dialog, in a folder of files from several instruments.
    SetImportFileChooser(nullptr);
    QFileDialog *dialog = form->OpenDialog1();
    dialog->setDirectory(dir.path());
    const QStringList filters = dialog->nameFilters();
    const QString usual = dialog->selectedNameFilter();
    Copy("tc600.gsi", "TC600");
    Copy("credo.top", "job.top");
    Copy("credo.abr", "job.abr");
    Copy("sersel.kin", "route.KIN");
    Copy("topcon.txt", "topcon.txt");
    Copy("trimble.dat", "rec.dat");
    // plan.GEO, an empty file, is listed only where an item shows every file.
    QFile(dir.filePath("plan.GEO")).open(QIODevice::WriteOnly);
    const QStringList every{"TC600", "job.abr", "job.top", "plan.GEO", "rec.dat", "route.KIN", "topcon.txt"};
    const struct {
        const char *item;
        QStringList listed; // what the folder shows
        const char *file;   // the one the user clicks
        size_t objects;
    } cases[] = {
        {"MNTC600", every, "TC600", 1},          {"MNCredo", {"job.top"}, "job.top", 1},
        {"MNSersel", {"route.KIN"}, "route.KIN", 1}, {"TopconUser", every, "topcon.txt", 1},
        {"TrimbleRec500", {"rec.dat"}, "rec.dat", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        Drawing().ObjList.clear();
        Drawing().ActiveObj = nullptr;
        QStringList listed;
        // Any other modal window is closed. The handler waits for the background listing, clicks
        // the wanted file and presses Open, or rejects the dialog when the file is absent so that
        // Trigger still returns.
        WhenModal([&](QWidget *modal) {
            auto *view = modal->findChild<QListView *>(QStringLiteral("listView"));
            auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            if (modal != dialog || !view || !name || !buttons) {
                modal->close();
                return;
            }
            // The folder is read in the background.
            auto files = [&] {
                QStringList out;
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < view->model()->rowCount(root); ++r)
                    out << view->model()->index(r, 0, root).data().toString();
                out.sort();
                return out;
            };
            (void)QTest::qWaitFor([&] { return files() == c.listed; }, 10000);
            listed = files();
            const QModelIndexList hits = view->model()->match(view->model()->index(0, 0, view->rootIndex()),
                                                              Qt::DisplayRole, QString::fromLatin1(c.file), 1,
                                                              Qt::MatchExactly);
            if (hits.isEmpty()) {
                dialog->reject();
                return;
            }
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(hits[0]).center());
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        Trigger(c.item);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(Drawing().ObjList.size(), c.objects);
        // The next "&Чтение" offers the usual filters.
        EXPECT_EQ(dialog->nameFilters(), filters);
        EXPECT_EQ(dialog->selectedNameFilter(), usual);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ImportTest, TextImportWindowAddsObjectsToTheDrawing)
{
    Trigger("MNText");
    TReadTxt *w = ReadTxtForm();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Импорт из текстового файла"));
    // The choosers are set once the window exists, so the button clicks below get the two fixture
    // files without dialogs.
    TReadTxt::SetChoosers([] { return QStringList{Data + "two_masks.txt"}; }, [] { return Data + "two_masks.tpl"; },
                          nullptr);
    QTest::mouseClick(w->BitBtn6, Qt::LeftButton);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(w->BitBtn4, Qt::LeftButton);
    // Two objects split by the separator line: P1 and Q2, then P3.
    ASSERT_EQ(Drawing().ObjList.size(), 2u);
    EXPECT_EQ(Drawing().ObjList[0]->Count(), 2);
    EXPECT_EQ(Drawing().ObjList[1]->Count(), 1);
    // The objects added from the text window get non-positive numbers, as field-book imports do.
    EXPECT_LE(Drawing().ObjList[1]->Number, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // A second use replaces the window.
    Trigger("MNText");
    EXPECT_NE(ReadTxtForm(), nullptr);
    // The replaced window is removed only once queued events run, so the count is taken after
    // Settle.
    Settle();
    EXPECT_EQ(form->findChildren<TReadTxt *>().size(), 1);
}

} // namespace
