// The text block editor: reading and writing text block files through its buttons.
#include "platform/testing/recording_presenter.h"
#include "printing/text_editor.h"

#include "platform/messages.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace printing;

namespace {

// A file that cannot be opened reads as "<missing>", which differs from every expected content,
// the empty one too.
QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // ASSERT_TRUE in a void helper returns only from the helper; the test itself goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Editor : public ::testing::Test {
protected:
    QStringList log;
    QTemporaryDir dir;
    TMEditor editor;
    // The pattern the last file dialog was given.
    QString offered;
    void SetUp() override
    {
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&log));
        // Both file dialogs answer with `file`, read at call time: nullopt acts as Cancel, and so
        // does any click before a test sets it.
        editor.AskOpenFile = editor.AskSaveFile = [this](const QString &pattern) -> std::optional<QString> {
            offered = pattern;
            return file;
        };
    }
    // Removes the presenter that writes into `log` before the fixture, and `log` with it, is
    // destroyed.
    void TearDown() override { plat::SetMessagePresenter(nullptr); }
    std::optional<QString> file;
};

} // namespace

TEST_F(Editor, ReadingAppendsAndWritingGivesWindows1251WithCrLf)
{
    EXPECT_EQ(editor.windowTitle(), "Редактор");
    EXPECT_EQ(editor.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    file = dir.filePath("block.txt");
    // "Участок" in Windows-1251, a long line, lines ended by CR LF and LF.
    const QByteArray cp1251 = "\xD3\xF7\xE0\xF1\xF2\xEE\xEA 5\r\n" + QByteArray(300, 'x') + "\nlast";
    WriteAll(*file, cp1251);
    editor.Memo1->setPlainText("before");
    QTest::mouseClick(editor.BitBtn4, Qt::LeftButton);
    // A second read appends the file again instead of replacing the memo.
    QTest::mouseClick(editor.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(offered, "*.TXT");
    const QStringList once = {"Участок 5", QString(300, 'x'), "last"};
    // The CR before LF is dropped, the LF-only line and the unterminated last line are kept, and
    // the 300-character line stays whole.
    EXPECT_EQ(editor.Lines(), QStringList{"before"} + once + once);

    file = dir.filePath("saved.txt");
    QTest::mouseClick(editor.BitBtn5, Qt::LeftButton);
    // Every line, the last included, is written with CR LF.
    EXPECT_EQ(ReadAll(*file), "before\r\n\xD3\xF7\xE0\xF1\xF2\xEE\xEA 5\r\n" + QByteArray(300, 'x') + "\r\nlast\r\n" +
                                  "\xD3\xF7\xE0\xF1\xF2\xEE\xEA 5\r\n" + QByteArray(300, 'x') + "\r\nlast\r\n");
    EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();

    // An empty memo writes an empty file.
    editor.Memo1->clear();
    QTest::mouseClick(editor.BitBtn5, Qt::LeftButton);
    EXPECT_EQ(ReadAll(*file), QByteArray());
}

TEST_F(Editor, FailuresAndCancelsLeaveMemoAndFilesAlone)
{
    // Cancel in the dialogs.
    editor.Memo1->setPlainText("text");
    QTest::mouseClick(editor.BitBtn4, Qt::LeftButton);
    QTest::mouseClick(editor.BitBtn5, Qt::LeftButton);
    // With `file` unset, both buttons act as Cancel.
    EXPECT_EQ(editor.Lines(), QStringList{"text"});

    // A file that cannot be read: the input/output error.
    file = dir.filePath("missing.txt");
    QTest::mouseClick(editor.BitBtn4, Qt::LeftButton);
    ASSERT_EQ(log.size(), 1);
    // A read failure gives one message that starts with "E:" and names the file.
    EXPECT_TRUE(log[0].startsWith("E:")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("missing.txt")) << log[0].toStdString();
    EXPECT_EQ(editor.Lines(), QStringList{"text"});

    // More lines or bytes than a page's block could hold: refused before a
    // line goes into the memo; the most lines still read.
    for (const auto &[bytes, refused] : {std::pair{QByteArray("a\n").repeated(10001), true},
                                          {QByteArray(1048577, 'x'), true},
                                          {QByteArray("a\n").repeated(10000), false}}) {
        log.clear();
        editor.Memo1->setPlainText("text");
        file = dir.filePath("large.txt");
        WriteAll(*file, bytes);
        QTest::mouseClick(editor.BitBtn4, Qt::LeftButton);
        EXPECT_EQ(log.size(), refused ? 1 : 0) << bytes.size();
        // 10001 breaks or 1048577 bytes are refused and leave only "text"; 10000 breaks are read,
        // giving "text" plus 10000 lines.
        EXPECT_EQ(editor.Lines().size(), refused ? 1 : 10001) << bytes.size();
    }

    // A character Windows-1251 lacks is refused; the old file stays whole.
    log.clear();
    file = dir.filePath("old.txt");
    WriteAll(*file, "old\r\n");
    // This text holds characters the code page lacks.
    editor.Memo1->setPlainText("угол 90° ≈ π/2");
    QTest::mouseClick(editor.BitBtn5, Qt::LeftButton);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("Windows-1251")) << log[0].toStdString();
    EXPECT_EQ(ReadAll(*file), "old\r\n");
}

TEST_F(Editor, FontDialogOffersFixedPitchFontsForCallouts)
{
    std::optional<bool> fixed;
    // Records the flag it was called with and answers with a bold 14-point font.
    editor.AskFont = [&](const QFont &start, bool fixedPitchOnly) -> std::optional<QFont> {
        fixed = fixedPitchOnly;
        EXPECT_EQ(start.family(), "Courier");
        QFont f("Liberation Mono");
        f.setPointSize(14);
        f.setBold(true);
        return f;
    };
    PageFont start{"Courier", 10, false};
    start.color = Qt::darkGreen;
    editor.SetFont(start);
    // Passed to AskFont as its second argument.
    editor.SetFixedPitchOnly(true);
    QTest::mouseClick(editor.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(fixed, true);
    const PageFont chosen = editor.Font();
    EXPECT_EQ(chosen.name, "Liberation Mono");
    EXPECT_EQ(chosen.size, 14);
    EXPECT_TRUE(chosen.bold);
    EXPECT_EQ(chosen.color, QColor(Qt::darkGreen)); // the dialog has no colour: it stays
}

int main(int argc, char **argv)
{
    // Created before the fixtures, whose widgets need it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
