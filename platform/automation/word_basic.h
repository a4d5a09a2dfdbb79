#pragma once
// The word processor's automation object ("Word.Basic"): the few calls the
// print command makes, each acting on the insertion point of the document.
//
// The desktop stand-in keeps the document in memory and writes it as a flat
// OpenDocument text (.fodt) that the desktop's default application opens;
// when no application is registered for that type, creating the object fails
// and the caller takes its other path. Tests install a factory that hands out
// a recording object.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class WordBasic {
public:
    virtual ~WordBasic() = default;
    virtual void AppShow() = 0;                       // bring the application up
    virtual void FileNew() = 0;                       // a new empty document
    virtual void TableInsertTable(int NumColumns) = 0; // a table at the insertion point, into its first cell
    virtual void Insert(const std::string &text) = 0; // UTF-8 text at the insertion point; CR starts a paragraph
    virtual void NextCell() = 0;                      // next cell; after the last one a new row
};

// A document as the calls build it: paragraphs and tables in order. The
// insertion point is the end of the last block; inside a table it is the
// current cell.
struct WordDocument {
    struct Table {
        int columns = 1;
        std::vector<std::string> cells; // row by row
        size_t current = 0;
    };
    struct Block {
        bool isTable = false;
        std::string text; // paragraph text (CR separates paragraphs)
        Table table;
    };
    std::vector<Block> blocks;

    void Clear() { blocks.clear(); }
    void InsertTable(int columns);
    void Insert(const std::string &text);
    void NextCell();
    // The flat OpenDocument text of the document (UTF-8 XML).
    std::string ToFlatOdt() const;
};

// Writes the document to `path` after the command that changed it has
// returned (from the event loop) and when it is destroyed; the first write
// after AppShow opens the file with `open` (the desktop's default application
// unless given).
class OdtWordBasic : public WordBasic {
public:
    explicit OdtWordBasic(QString path, std::function<void(const QString &)> open = {});
    ~OdtWordBasic() override;

    void AppShow() override;
    void FileNew() override;
    void TableInsertTable(int NumColumns) override;
    void Insert(const std::string &text) override;
    void NextCell() override;

    // Writes the document now; raises the input/output error when it cannot.
    void Flush();
    const QString &path() const { return path_; }
    const WordDocument &document() const { return doc_; }

private:
    void Changed();

    QString path_;
    std::function<void(const QString &)> open_;
    WordDocument doc_;
    bool shown_ = false;
    bool opened_ = false;
    bool dirty_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Records every call as text: "AppShow", "FileNew", "TableInsertTable(3)",
// "Insert(text)", "NextCell".
class RecordingWordBasic : public WordBasic {
public:
    explicit RecordingWordBasic(std::shared_ptr<std::vector<std::string>> log);
    void AppShow() override;
    void FileNew() override;
    void TableInsertTable(int NumColumns) override;
    void Insert(const std::string &text) override;
    void NextCell() override;

private:
    std::shared_ptr<std::vector<std::string>> log_;
};

// Whether the desktop has a default application for flat OpenDocument texts.
bool WordProcessorAvailable();

// Creates the automation object named `progId`; nullptr when it cannot be
// created (an unknown name, or no application to open the document).
std::unique_ptr<WordBasic> CreateAutomationObject(const std::string &progId);

// Replaces the creation (tests); an empty function restores the desktop's.
void SetAutomationFactory(std::function<std::unique_ptr<WordBasic>(const std::string &progId)> factory);

} // namespace plat
