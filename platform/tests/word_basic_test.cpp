/*
 * Drives OdtWordBasic through table calls and reads back the flat OpenDocument text file it
 * writes. Nothing is written while a command runs: the file appears once the event loop turns, and
 * the opener callback gets the path only the first time. Writes that cannot be made raise GeoError
 * with InOutErrorText, and the target file or link is left as it was. The automation factory hands
 * out a recorder only for the id it accepts.
 */
#include "platform/automation/word_basic.h"
#include "platform/geo_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// The text of every cell of the document's tables, row by row, paragraphs joined by "|".
std::vector<std::vector<QString>> TableCells(const QString &path)
{
    // Uses EXPECT rather than ASSERT, since gtest's ASSERT macros return and only fit functions
    // returning void.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader x(&f);
    const QString tableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    const QString textNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    std::vector<std::vector<QString>> rows;
    QStringList paras;
    // A table-row start opens a row and a cell start clears the paragraphs. Each text paragraph is
    // added, and the cell's end joins them into one entry.
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.namespaceUri() == tableNs && x.name() == QLatin1String("table-row"))
            rows.emplace_back();
        else if (x.isStartElement() && x.namespaceUri() == tableNs && x.name() == QLatin1String("table-cell"))
            paras.clear();
        else if (x.isStartElement() && x.namespaceUri() == textNs && x.name() == QLatin1String("p"))
            paras << x.readElementText();
        else if (x.isEndElement() && x.namespaceUri() == tableNs && x.name() == QLatin1String("table-cell"))
            rows.back().push_back(paras.join('|'));
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return rows;
}

TEST(WordBasic, TableFromTheCallsIsWrittenOnceTheCommandReturns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.fodt");
    QStringList opened;
    {
        // The callback records each path the writer asks to open.
        OdtWordBasic word(path, [&](const QString &p) { opened << p; });
        word.AppShow();
        word.FileNew();
        word.TableInsertTable(2);
        // A carriage return inside inserted text starts a new paragraph, so "\r5.00" reads as an
        // empty paragraph then "5.00".
        for (const char *t : {"N", "X", "1", "\r5.00"}) {
            word.Insert(t);
            word.NextCell();
        }
        word.Insert("\r");
        // The angle brackets and ampersand must come back unchanged through the XML.
        word.Insert("Периметр=<1 & 2>");
        word.NextCell();
        // NextCell past the last cell opens a new row.
        word.NextCell();
        // The file is written only once the event loop runs.
        EXPECT_FALSE(QFile::exists(path)); // nothing written inside the command
        QCoreApplication::processEvents();
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(opened, QStringList{path});

        const auto rows = TableCells(path);
        // The empty row the last NextCell opened is left out.
        ASSERT_EQ(rows.size(), 3u); // the empty row the last NextCell opened is left out
        EXPECT_EQ(rows[0], (std::vector<QString>{"N", "X"}));
        EXPECT_EQ(rows[1], (std::vector<QString>{"1", "|5.00"}));
        EXPECT_EQ(rows[2], (std::vector<QString>{"|Периметр=<1 & 2>", ""}));

        // Text in the open row makes a fourth row, and the file is written again.
        word.Insert("x"); // a later change is written again; the file is not opened twice
        QCoreApplication::processEvents();
        EXPECT_EQ(TableCells(path).size(), 4u);
        EXPECT_EQ(opened.size(), 1);
    }
}

TEST(WordBasic, UnwritableFileRaisesTheInOutError)
{
    OdtWordBasic word("/nonexistent-dir/doc.fodt", [](const QString &) {});
    word.FileNew();
    // Flush writes at once and raises when the folder does not exist.
    EXPECT_THROW(word.Flush(), GeoError);
}

TEST(WordBasic, ReadOnlyDocumentAndLinkLoopAreRefusedAndKept)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath("ro.fodt");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString loop = dir.filePath("loop.fodt");
    // Two links pointing at each other, so opening either never reaches a file.
    QFile::link(dir.filePath("loop2.fodt"), loop);
    QFile::link(loop, dir.filePath("loop2.fodt"));
    for (const QString &target : {readOnly, loop}) {
        OdtWordBasic word(target, [](const QString &) {});
        word.FileNew();
        try {
            word.Flush();
            // Reached only if Flush did not raise.
            ADD_FAILURE() << target.toStdString();
        } catch (const GeoError &e) {
            EXPECT_EQ(std::string(e.what()), InOutErrorText(QFileInfo(target).fileName().toStdString()));
        }
    }
    QFile ro(readOnly);
    ASSERT_TRUE(ro.open(QIODevice::ReadOnly));
    // The refused writes left the read-only file's contents and the link's target unchanged.
    EXPECT_EQ(ro.readAll(), "old");
    EXPECT_EQ(QFileInfo(loop).symLinkTarget(), dir.filePath("loop2.fodt"));
}

TEST(WordBasic, FactoryAndRecording)
{
    auto log = std::make_shared<std::vector<std::string>>();
    // Any id but "Word.Basic" gets no object, which CreateAutomationObject passes on as null.
    SetAutomationFactory([log](const std::string &id) -> std::unique_ptr<WordBasic> {
        if (id != "Word.Basic")
            return nullptr;
        return std::make_unique<RecordingWordBasic>(log);
    });
    EXPECT_EQ(CreateAutomationObject("Excel.Application"), nullptr);
    auto word = CreateAutomationObject("Word.Basic");
    ASSERT_NE(word, nullptr);
    word->TableInsertTable(3);
    word->Insert("a");
    word->NextCell();
    // The recorder logs each call as its name with the argument.
    EXPECT_EQ(*log, (std::vector<std::string>{"TableInsertTable(3)", "Insert(a)", "NextCell"}));
    // Clears the factory so later tests create no recorders.
    SetAutomationFactory({});
}

} // namespace

int main(int argc, char **argv)
{
    // The application object is needed for processEvents to run the deferred writes.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
