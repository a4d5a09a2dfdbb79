/*
 * Builds a word-processor document in memory from the automation calls and writes it out as flat
 * OpenDocument XML. WordDocument keeps the blocks and the insertion point, and ToFlatOdt turns
 * them into one XML string. OdtWordBasic passes each call to its document, then marks it changed
 * so that a single write through WriteFileAtomically follows from the event loop; the first write
 * after AppShow also opens the file. CreateAutomationObject uses an installed factory when there
 * is one, otherwise the desktop object.
 */
#include "word_basic.h"

#include "platform/atomic_file.h"
#include "platform/geo_error.h"
#include "platform/messages.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamWriter>

namespace plat {

// ---------------------------------------------------------------- document

void WordDocument::InsertTable(int columns)
{
    // A new table is one row of empty cells with the insertion point in its first; the count is
    // kept at least 1, so ToFlatOdt can divide the cell count by it.
    Block b;
    b.isTable = true;
    b.table.columns = columns < 1 ? 1 : columns;
    b.table.cells.assign(size_t(b.table.columns), std::string());
    blocks.push_back(std::move(b));
}

void WordDocument::Insert(const std::string &text)
{
    // Text before any block starts a paragraph block; once a table is the last block, all later
    // text goes into its current cell.
    if (blocks.empty())
        blocks.emplace_back();
    Block &b = blocks.back();
    if (b.isTable)
        b.table.cells[b.table.current] += text;
    else
        b.text += text;
}

void WordDocument::NextCell()
{
    // Outside a table the word processor refuses the call; nothing to do here.
    if (blocks.empty() || !blocks.back().isTable)
        return;
    Table &t = blocks.back().table;
    // Stepping past the last cell appends a full row, so current always indexes a cell: with 3
    // columns and current 2 it becomes 3, the size, and the cells grow to 6.
    if (++t.current == t.cells.size())
        t.cells.resize(t.cells.size() + size_t(t.columns));
}

namespace {

const char *const OfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char *const TextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char *const TableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char *const StyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const char *const FoNs = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";

// One paragraph per CR-separated piece of the text.
void WriteParagraphs(QXmlStreamWriter &w, const std::string &text)
{
    // LF is dropped and only CR splits, so a, CR, LF, b gives two paragraphs; an empty text still
    // gives one empty paragraph, and a trailing CR gives an empty last one.
    const QString s = QString::fromStdString(text).remove(QLatin1Char('\n'));
    for (const QString &para : s.split(QLatin1Char('\r'))) {
        w.writeStartElement(TextNs, "p");
        w.writeCharacters(para);
        w.writeEndElement();
    }
}

} // namespace

std::string WordDocument::ToFlatOdt() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeNamespace(OfficeNs, "office");
    w.writeNamespace(TextNs, "text");
    w.writeNamespace(TableNs, "table");
    w.writeNamespace(StyleNs, "style");
    w.writeNamespace(FoNs, "fo");
    w.writeStartElement(OfficeNs, "document");
    w.writeAttribute(OfficeNs, "version", "1.2");
    w.writeAttribute(OfficeNs, "mimetype", "application/vnd.oasis.opendocument.text");

    w.writeStartElement(OfficeNs, "automatic-styles");
    w.writeStartElement(StyleNs, "style");
    w.writeAttribute(StyleNs, "name", "Cell");
    w.writeAttribute(StyleNs, "family", "table-cell");
    w.writeEmptyElement(StyleNs, "table-cell-properties");
    w.writeAttribute(FoNs, "border", "0.5pt solid #000000");
    w.writeAttribute(FoNs, "padding", "0.05cm");
    w.writeEndElement(); // style
    w.writeEndElement(); // automatic-styles

    w.writeStartElement(OfficeNs, "body");
    w.writeStartElement(OfficeNs, "text");
    int tableNo = 0;
    for (const Block &b : blocks) {
        if (!b.isTable) {
            WriteParagraphs(w, b.text);
            continue;
        }
        const Table &t = b.table;
        const size_t cols = size_t(t.columns);
        // The row the last NextCell opened stays out while it is empty.
        size_t rows = t.cells.size() / cols;
        // Every trailing row whose cells are all empty is dropped, but one row always stays: 2
        // columns with cells "x", "", "", "" give rows 2, then 1.
        while (rows > 1) {
            bool empty = true;
            for (size_t c = 0; c < cols; ++c)
                empty = empty && t.cells[(rows - 1) * cols + c].empty();
            if (!empty)
                break;
            --rows;
        }
        w.writeStartElement(TableNs, "table");
        // Tables are named Table1, Table2 and so on in document order.
        w.writeAttribute(TableNs, "name", QStringLiteral("Table%1").arg(++tableNo));
        w.writeEmptyElement(TableNs, "table-column");
        w.writeAttribute(TableNs, "number-columns-repeated", QString::number(t.columns));
        for (size_t r = 0; r < rows; ++r) {
            w.writeStartElement(TableNs, "table-row");
            for (size_t c = 0; c < cols; ++c) {
                w.writeStartElement(TableNs, "table-cell");
                w.writeAttribute(TableNs, "style-name", "Cell");
                w.writeAttribute(OfficeNs, "value-type", "string");
                WriteParagraphs(w, t.cells[r * cols + c]);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement(); // table
    }
    w.writeEndElement(); // text
    w.writeEndElement(); // body
    w.writeEndElement(); // document
    w.writeEndDocument();
    return out.toStdString();
}

// ---------------------------------------------------------------- OpenDocument stand-in

OdtWordBasic::OdtWordBasic(QString path, std::function<void(const QString &)> open)
    : path_(std::move(path)), open_(std::move(open))
{
    if (!open_)
        open_ = [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
}

OdtWordBasic::~OdtWordBasic()
{
    *alive_ = false;
    // Once this object is gone, any pending callback's weak pointer has expired, so only this last
    // write runs; its failure is dropped.
    if (dirty_) {
        try {
            Flush();
        } catch (const GeoError &) {
            // The document is being dropped; there is no one left to tell.
        }
    }
}

void OdtWordBasic::Changed()
{
    // dirty_ also marks that a write is already scheduled, so later changes in the same command
    // ride on it.
    if (dirty_)
        return;
    dirty_ = true;
    // Written once the command has returned, not after every call.
    std::weak_ptr<bool> alive = alive_;
    // The timer has no context object, so the weak pointer keeps the callback off a destroyed
    // object; dirty_ is false when Flush already ran in between.
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired() || !*alive.lock() || !dirty_)
            return;
        try {
            // No command surrounds this callback, so a failure is shown here.
            Flush();
        } catch (const GeoError &e) {
            ShowError(QString::fromStdString(e.what()));
        }
    });
}

void OdtWordBasic::Flush()
{
    // Cleared before writing, so a failed write leaves nothing pending; the next change schedules
    // a new one.
    dirty_ = false;
    try {
        WriteFileAtomically(QFile::encodeName(path_).toStdString(), doc_.ToFlatOdt());
    } catch (const GeoError &) {
        // Raised again naming only the file's own name, not its folder.
        ThrowInOut(QFileInfo(path_).fileName().toStdString());
    }
    // The file opens once, after the first successful write following AppShow; later writes only
    // replace it.
    if (shown_ && !opened_) {
        opened_ = true;
        open_(path_);
    }
}

void OdtWordBasic::AppShow()
{
    // AppShow changes no content; Changed still schedules the write that opens the file.
    shown_ = true;
    Changed();
}

void OdtWordBasic::FileNew()
{
    doc_.Clear();
    Changed();
}

void OdtWordBasic::TableInsertTable(int NumColumns)
{
    doc_.InsertTable(NumColumns);
    Changed();
}

void OdtWordBasic::Insert(const std::string &text)
{
    doc_.Insert(text);
    Changed();
}

void OdtWordBasic::NextCell()
{
    doc_.NextCell();
    Changed();
}

// ---------------------------------------------------------------- recording

RecordingWordBasic::RecordingWordBasic(std::shared_ptr<std::vector<std::string>> log) : log_(std::move(log)) {}
void RecordingWordBasic::AppShow() { log_->push_back("AppShow"); }
void RecordingWordBasic::FileNew() { log_->push_back("FileNew"); }
void RecordingWordBasic::TableInsertTable(int NumColumns)
{
    log_->push_back("TableInsertTable(" + std::to_string(NumColumns) + ")");
}
void RecordingWordBasic::Insert(const std::string &text) { log_->push_back("Insert(" + text + ")"); }
void RecordingWordBasic::NextCell() { log_->push_back("NextCell"); }

// ---------------------------------------------------------------- creation

bool WordProcessorAvailable()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                   QStringLiteral("application/vnd.oasis.opendocument.text-flat-xml")});
    // Five seconds at most; a hung query is killed, reaped for up to a second, and counts as no
    // application.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           !p.readAllStandardOutput().trimmed().isEmpty();
}

namespace {

std::function<std::unique_ptr<WordBasic>(const std::string &)> &Factory()
{
    static std::function<std::unique_ptr<WordBasic>(const std::string &)> factory;
    return factory;
}

std::unique_ptr<WordBasic> CreateOnDesktop(const std::string &progId)
{
    if (progId != "Word.Basic" || !WordProcessorAvailable())
        return nullptr;
    // A fresh file name per document, kept after the program ends so that
    // the user's application can go on editing it.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QString path;
    // The first of the numbered names 1 to 9999 that does not exist yet is taken; when all exist
    // the loop ends on the last one.
    for (int i = 1; i < 10000; ++i) {
        path = QStringLiteral("%1/geodesy-catalogue-%2.fodt").arg(dir).arg(i);
        if (!QFileInfo::exists(path))
            break;
    }
    return std::make_unique<OdtWordBasic>(path);
}

} // namespace

std::unique_ptr<WordBasic> CreateAutomationObject(const std::string &progId)
{
    // An installed factory decides alone, nullptr included; the desktop object is not tried after
    // it.
    if (Factory())
        return Factory()(progId);
    return CreateOnDesktop(progId);
}

void SetAutomationFactory(std::function<std::unique_ptr<WordBasic>(const std::string &progId)> factory)
{
    Factory() = std::move(factory);
}

} // namespace plat
