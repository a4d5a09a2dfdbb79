// The text import window driven as a user drives it: select text in the
// sample, right-click, pick the menu item; the buttons; the formula panel.
#include "shared_windows/read_txt_form.h"

#include "survey/tests/import_test_support.h"

#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"

#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const QString Data = QStringLiteral(IMPORT_TEST_DATA);

// Keeps the objects the window imports.
struct RecordingHost : CollectObjects<TextImportHost> {
    int files = 0;
    bool angles = false;
    bool BeginFile() override
    {
        ++files;
        return angles;
    }
};

class ReadTxtTest : public ::testing::Test {
protected:
    QStringList messages;
    RecordingHost host;
    TReadTxt *form = nullptr;
    QTemporaryDir dir;
    QStringList files;
    QString tplIn, tplOut;

    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages));
        TReadTxt::SetChoosers([this] { return files; }, [this] { return tplIn; }, [this] { return tplOut; });
        form = new TReadTxt(host, nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    void TearDown() override
    {
        delete form;
        TReadTxt::SetChoosers(nullptr, nullptr, nullptr);
        plat::SetMessagePresenter(nullptr);
    }
    QLineEdit *Sample() const { return form->ComboBox1->Edit; }
    void Click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Selects `length` characters from position `start` with the keyboard.
    void Select(int start, int length)
    {
        Sample()->setFocus();
        QTest::keyClick(Sample(), Qt::Key_Home);
        for (int i = 0; i < start; ++i)
            QTest::keyClick(Sample(), Qt::Key_Right);
        for (int i = 0; i < length; ++i)
            QTest::keyClick(Sample(), Qt::Key_Right, Qt::ShiftModifier);
    }
    // A right click on the sample and a click on the named item of its menu.
    void Menu(const char *item) { PickFrom(Sample(), form->PopupMenu1, item); }
    void PickFrom(QWidget *target, QMenu *menu, const char *item)
    {
        // Through the window, which turns a right click into the context menu event.
        QWidget *top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, target->mapTo(top, QPoint(5, 5)));
        EXPECT_TRUE(menu->isVisible());
        QAction *a = menu->findChild<QAction *>(QLatin1String(item));
        ASSERT_TRUE(a);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QApplication::processEvents();
    }
    QString Cell(int r, int c) const
    {
        const QTableWidgetItem *it = form->SG->item(r, c);
        return it ? it->text() : QString();
    }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// Made wider and then narrow again, the window goes back to the width it
// opened with; the samples keep to their panel's width all along.
TEST_F(ReadTxtTest, WidenedItNarrowsAgain)
{
    const QSize opened = form->size();
    for (const int width : {opened.width() + 400, opened.width()}) {
        form->resize(width, opened.height());
        // The layout's requests run, as they do between the steps of a drag.
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return form->width() == width && form->ComboBox1->width() == form->Panel1->width() - 2; }, 10000))
            << form->width() << " wide for " << width;
    }
}

TEST_F(ReadTxtTest, TemplateBuiltOnTheSampleImportsTheFile)
{
    files = {Data + "two_masks.txt"};
    Click(form->BitBtn6);
    EXPECT_EQ(form->ComboBox1->Count(), 4);
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_EQ(Sample()->text(), QStringLiteral("P1  1.234 "));

    Select(0, 10);
    Menu("N10"); // новый шаблон
    EXPECT_EQ(Cell(0, 0), QString(10, QChar(1)));
    Select(0, 1);
    Menu("N0"); // маска строки: "P" must match
    EXPECT_EQ(Cell(0, 0), QStringLiteral("P") + QString(9, QChar(1)));
    Select(0, 2);
    Menu("N1");
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1 2"));
    Select(4, 5);
    Menu("N4");
    EXPECT_EQ(Cell(0, 4), QStringLiteral("5 5"));

    // A formula for "линия" through the formula panel.
    Menu("N200");
    ASSERT_TRUE(form->Panel2->isVisible());
    QListWidgetItem *line = form->ListBox1->item(3);
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                      form->ListBox1->visualItemRect(line).center());
    EXPECT_TRUE(form->Edit1->isEnabled());
    form->Edit1->setFocus();
    QTest::keyClicks(form->Edit1, "*1000");
    Click(form->BitBtn5);
    EXPECT_FALSE(form->Panel2->isVisible());
    EXPECT_EQ(Cell(0, 4), QStringLiteral("5 5~*1000"));

    Click(form->BitBtn4); // Импорт
    ASSERT_EQ(host.files, 1);
    ASSERT_EQ(host.objects.size(), 1u);
    ASSERT_EQ(host.objects[0].size(), 2u); // P1 and P3; the Q line has no row
    EXPECT_EQ(host.objects[0][0].Nomer.bytes(), "P1");
    EXPECT_DOUBLE_EQ(host.objects[0][0].Line, 1234.0);
    EXPECT_EQ(form->ListBox2->count(), 0); // the import list is emptied
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ReadTxtTest, TemplateFilesReadAndWriteByteForByte)
{
    QFile fixture(Data + "two_masks.tpl");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    tplIn = Data + "two_masks.tpl";
    // "Чтение" is enabled by two samples.
    files = {Write("samples.txt", "a\r\nb\r\n")};
    Click(form->BitBtn6);
    Click(form->BitBtn1);
    EXPECT_EQ(form->SG->rowCount(), 2);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("ОБЪЕКТ"));
    EXPECT_EQ(form->RGUgolItems->checkedId(), 1);
    tplOut = dir.filePath("copy.tpl");
    Click(form->BitBtn2);
    QFile copy(tplOut);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original);
    EXPECT_TRUE(messages.isEmpty());

    // Reading disables "Чтение" until samples are loaded again.
    EXPECT_FALSE(form->BitBtn1->isEnabled());
    Click(form->BitBtn6);
    // An angle format out of range is refused and the grid is kept.
    tplIn = Write("bad.tpl", "\r\n7\r\nmask\r\n");
    Click(form->BitBtn1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(form->SG->rowCount(), 2);
}

// "Запись" replaces a file as every other writer does: a read-only file and a
// loop of links are refused with the input/output error and left as they
// were; a dangling link gets the file it names and stays a link.
TEST_F(ReadTxtTest, TemplateWriteRefusesWhatItMayNotReplace)
{
    tplIn = Data + "two_masks.tpl";
    files = {Write("samples.txt", "a\r\nb\r\n")};
    Click(form->BitBtn6);
    Click(form->BitBtn1);
    ASSERT_EQ(form->SG->rowCount(), 2);

    const QString readOnly = Write("ro.tpl", "kept");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString loop = dir.filePath("loop.tpl");
    QFile::link(dir.filePath("loop2.tpl"), loop);
    QFile::link(loop, dir.filePath("loop2.tpl"));
    for (const QString &target : {readOnly, loop}) {
        messages.clear();
        tplOut = target;
        Click(form->BitBtn2);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(plat::InOutErrorText(target.toStdString()))))
            << messages[0].toStdString();
    }
    QFile ro(readOnly);
    ASSERT_TRUE(ro.open(QIODevice::ReadOnly));
    EXPECT_EQ(ro.readAll(), "kept");
    EXPECT_EQ(QFileInfo(loop).symLinkTarget(), dir.filePath("loop2.tpl"));

    messages.clear();
    tplOut = dir.filePath("dangling.tpl");
    QFile::link(dir.filePath("named.tpl"), tplOut);
    Click(form->BitBtn2);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QFileInfo(tplOut).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("named.tpl")).isFile());
}

TEST_F(ReadTxtTest, CommandsThatCannotGoOnSaySo)
{
    const struct {
        std::function<void()> act;
        QString message;
    } cases[] = {
        {[&] { Menu("N10"); }, "Нет выделенного текста"},
        {[&] { Menu("N300"); }, "Нет выделенного текста"},
        {[&] { Click(form->BitBtn2); }, "Нет шаблона для записей"},
        {[&] { Click(form->BitBtn4); }, "Список файлов пуст"},
        {[&] {
             files = {Write("two.txt", "a\nb\n")};
             Click(form->BitBtn6);
             tplIn = dir.filePath("missing.tpl");
             Click(form->BitBtn1);
         },
         "Ошибка открытия файла"},
        // The samples loaded before are counted.
        {[&] { files = {dir.filePath("missing.txt")}; Click(form->BitBtn6); }, "Загружено 2 строк"},
    };
    for (const auto &c : cases) {
        messages.clear();
        c.act();
        ASSERT_EQ(messages.size(), 1) << c.message.toStdString();
        EXPECT_TRUE(messages[0].contains(c.message)) << messages[0].toStdString();
    }
}

// A sample file larger than the samples take gives its first lines and says
// how many; a template file larger than a template takes is refused as one
// that cannot be opened, and the template shown stays.
TEST_F(ReadTxtTest, LargeFilesAreReadInProportion)
{
    auto sparse = [this](const QString &name, const QByteArray &head, qint64 size) {
        const QString path = Write(name, head);
        EXPECT_TRUE(QFile::resize(path, size));
        return path;
    };
    // Far more lines than the samples take, then a long run without a line end.
    QByteArray lines;
    for (int i = 0; i < 30000; ++i)
        lines += QByteArray::number(i) + "\r\n";
    files = {sparse("large.txt", lines, qint64(64) << 20)};
    Click(form->BitBtn6);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Загружено 10000 строк"))) << messages[0].toStdString();
    ASSERT_EQ(form->ComboBox1->Count(), 10000);
    EXPECT_EQ(form->ComboBox1->List->item(9999)->text(), QStringLiteral("9999"));

    messages.clear();
    files = {sparse("head.txt", "a\r\nb\r\n", qint64(64) << 20)};
    Click(form->BitBtn6);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Загружено 10002 строк"))) << messages[0].toStdString();

    tplIn = Data + "two_masks.tpl";
    messages.clear();
    Click(form->BitBtn1);
    ASSERT_EQ(form->SG->rowCount(), 2);
    tplIn = sparse("large.tpl", "\r\n0\r\nmask\r\n", qint64(MaxTemplateBytes) + 1);
    Click(form->BitBtn6);
    messages.clear();
    Click(form->BitBtn1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Ошибка открытия файла"))) << messages[0].toStdString();
    EXPECT_EQ(form->SG->rowCount(), 2);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("ОБЪЕКТ"));
}

TEST_F(ReadTxtTest, FormulaMustBeANumber)
{
    files = {Write("s.txt", "12.5 abc\n")};
    Click(form->BitBtn6);
    Select(0, 8);
    Menu("N10");
    Select(0, 4);
    Menu("N9");
    Menu("N200");
    QListWidgetItem *height = form->ListBox1->item(8);
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {},
                      form->ListBox1->visualItemRect(height).center());
    form->Edit1->setFocus();
    QTest::keyClicks(form->Edit1, "x2");
    Click(form->BitBtn5); // leaving the field checks it
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Ошибка в формуле")));
    EXPECT_EQ(Cell(0, 9), QStringLiteral("1 4"));
    // A formula without an operator adds.
    form->Edit1->selectAll();
    QTest::keyClicks(form->Edit1, "100");
    Click(form->BitBtn5);
    EXPECT_EQ(Cell(0, 9), QStringLiteral("1 4~+100"));
}

TEST_F(ReadTxtTest, LongLinesArePiecesAndRowsAreDeleted)
{
    files = {Write("long.txt", QByteArray(2500, 'x') + "\r\nshort\r\n")};
    Click(form->BitBtn6);
    ASSERT_EQ(form->ComboBox1->Count(), 4);
    EXPECT_EQ(form->ComboBox1->List->item(2)->text().size(), 500);
    Select(0, 3);
    Menu("N10");
    Select(0, 5);
    Menu("N10");
    EXPECT_EQ(form->SG->rowCount(), 2);
    // "Удалить шаблон" on the current (second) row; then the last row is emptied.
    PickFrom(form->SG->viewport(), form->PopupMenu2, "N101");
    EXPECT_EQ(form->SG->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0).size(), 3);
    PickFrom(form->SG->viewport(), form->PopupMenu2, "N101");
    EXPECT_EQ(form->SG->rowCount(), 1);
    EXPECT_TRUE(Cell(0, 0).isEmpty());
}

} // namespace
