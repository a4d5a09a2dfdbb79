#include "import_commands.h"

#include "geo_form.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "shared_windows/read_txt_form.h"
#include "shared_windows/wait_cursor.h"
#include "shared_windows/whole_file.h"
#include "survey/geo_edit.h"
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string_view>

namespace geodesy {

namespace {

ImportFileChooser g_chooser;

const char *const OpenErrorText = "Ошибка при открытии файла ";

std::string LocalPath(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

// The file of that name in the same folder, its case aside: files made on
// Windows meet their companions in any case. Empty when there is none.
QString FindIgnoringCase(const QString &path)
{
    const QFileInfo wanted(path);
    if (wanted.exists())
        return path;
    const QDir dir = wanted.dir();
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// What an import does with a file it cannot open.
enum class OpenFailure {
    Silent,   // nothing
    InOut,    // the input/output error ends the command
    Message,  // "Ошибка при открытии файла " in a plain message box
};

void ReportOpenFailure(QFileDialog &dialog, const QString &name, OpenFailure failure)
{
    if (failure == OpenFailure::InOut)
        plat::ThrowInOut(LocalPath(name));
    if (failure == OpenFailure::Message)
        plat::ShowMessage(QString::fromUtf8(OpenErrorText), dialog.parentWidget());
}

// The chosen file (its name in `chosen`), opened to be read a piece at a
// time by `read`, then `finish`; false when cancelled or it cannot be
// opened or read to its end. Every import reads its file so: none holds a
// file whole.
bool ChooseAndStream(QFileDialog &dialog, const QString &fileName, OpenFailure failure,
                     const std::function<void(const ByteSource &)> &read, const std::function<void()> &finish = {},
                     QString *chosen = nullptr)
{
    const QString name = ChooseImportFile(dialog, fileName);
    if (name.isEmpty())
        return false;
    if (chosen)
        *chosen = name;
    plat::RegularFile file(LocalPath(name));
    bool failed = !file.IsOpen();
    if (!failed)
        read(FileSource(file, failed));
    if (finish)
        finish();
    if (!failed)
        return true;
    ReportOpenFailure(dialog, name, failure);
    return false;
}

// The frame of the field-book imports: one point set from one file.
// `read` enters the records into the new point set as the file is read.
void ImportPointSetBy(TGeoForm &form, const QString &fileName, OpenFailure failure,
                      const std::function<void(const ByteSource &, TGeoObj &)> &read)
{
    TGeoObj *obj = nullptr;
    std::optional<WaitCursor> wait;
    ChooseAndStream(
        *form.OpenDialog1(), fileName, failure,
        [&](const ByteSource &source) {
            wait.emplace();
            obj = BeginImportObj(Drawing());
            form.ToolButton(tmSelect)->setChecked(true);
            read(source, *obj);
        },
        [&obj] {
            if (obj)
                EndImportObj(Drawing());
        });
}

void ImportPointSet(TGeoForm &form, const QString &fileName, OpenFailure failure,
                    const std::function<std::vector<TGeoPoint>(const ByteSource &)> &parse)
{
    ImportPointSetBy(form, fileName, failure,
                     [&parse](const ByteSource &source, TGeoObj &obj) { AppendRecords(obj, parse(source)); });
}

// The 2Ta5 forms: each record goes into the point set as it is read.
void Import2Ta5(TGeoForm &form, Ta5Form ta5)
{
    ImportPointSetBy(form, QStringLiteral("*.*"), OpenFailure::Silent, [ta5](const ByteSource &source, TGeoObj &obj) {
        Parse2Ta5(source, ta5, [&obj](const TGeoPoint &p) { obj.DimGeo.push_back(std::make_unique<TGeoPoint>(p)); });
    });
}

// Where the text import window puts its objects: new objects of the drawing,
// numbered as read from a file.
class DrawingTextImport : public TextImportHost {
public:
    QPointer<TGeoForm> form;

    bool BeginFile() override
    {
        if (form)
            form->SBSelectButtonClick();
        current_ = nullptr;
        return false;
    }
    TGeoPoint &AddPoint() override
    {
        if (!current_)
            current_ = Drawing().NewObject(false);
        return *current_->AddPoint();
    }
    void EndObject() override { current_ = nullptr; }
    void EndFile() override
    {
        current_ = nullptr;
        Drawing().view().InvalidatePoint(nullptr);
    }

private:
    TGeoObj *current_ = nullptr;
};

DrawingTextImport &TextImport()
{
    static DrawingTextImport host;
    return host;
}

QPointer<TReadTxt> g_readTxt;

} // namespace

QString ChooseImportFile(QFileDialog &dialog, const QString &fileName)
{
    if (g_chooser)
        return g_chooser(fileName);
    const QFileDialog::FileMode mode = dialog.fileMode();
    const QStringList filters = dialog.nameFilters();
    const QString selected = dialog.selectedNameFilter();
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A wildcard in the name box is what the folder shows: "*.*" means every
    // file, with or without an extension, as it does on Windows.
    const bool everyFile = fileName.isEmpty() || fileName == QLatin1String("*.*");
    dialog.setNameFilter(everyFile ? QStringLiteral("*") : fileName);
    dialog.selectFile(fileName);
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    dialog.setFileMode(mode);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(selected);
    return ok ? dialog.selectedFiles().constFirst() : QString();
}

void SetImportFileChooser(ImportFileChooser chooser)
{
    g_chooser = std::move(chooser);
}

void MNTC600Click(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), OpenFailure::Silent, [](const ByteSource &source) { return ParseTC600(source); });
}

void MNTa3MClick(TGeoForm &form)
{
    // The one field-book import that reports a file it cannot open.
    ImportPointSet(form, QStringLiteral("*.*"), OpenFailure::InOut, [](const ByteSource &source) { return ParseTa3M(source); });
}

void MN3Ta5Click(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), OpenFailure::Silent, [](const ByteSource &source) { return Parse3Ta5(source); });
}

void MN2Ta5OldClick(TGeoForm &form)
{
    Import2Ta5(form, Ta5Form::Old);
}

void MN2Ta5NewClick(TGeoForm &form)
{
    Import2Ta5(form, Ta5Form::New);
}

void MN2Ta5Click(TGeoForm &form)
{
    Import2Ta5(form, Ta5Form::Five);
}

void MNSerselClick(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.KIN"), OpenFailure::Silent, [](const ByteSource &source) { return ParseSerselKin(source); });
}

void MNCredoClick(TGeoForm &form)
{
    std::vector<CredoPoint> points;
    QString name;
    std::optional<WaitCursor> wait;
    // A point file that cannot be opened ends the command silently.
    if (!ChooseAndStream(
            *form.OpenDialog1(), QStringLiteral("*.TOP"), OpenFailure::Silent,
            [&](const ByteSource &top) {
                wait.emplace();
                points = ParseCredoPoints(top);
            },
            {}, &name))
        return;
    const QString abrName = FindIgnoringCase(QFile::decodeName(CredoOutlineName(LocalPath(name)).c_str()));
    if (abrName.isEmpty())
        return;
    plat::RegularFile abr(LocalPath(abrName));
    bool failed = !abr.IsOpen();
    std::vector<ImportedObject> outlines;
    if (!failed)
        outlines = ParseCredoOutlines(points, FileSource(abr, failed));
    if (failed)
        plat::ThrowInOut(LocalPath(abrName));
    DrawingState &d = Drawing();
    for (const ImportedObject &o : outlines) {
        TGeoObj *obj = d.NewObject(false);
        obj->Closed = o.Closed;
        AppendRecords(*obj, o.Points);
    }
    ZoomToActive(form.ClientWidth(), form.ClientHeight(), form.InfoPanelHeight());
    form.InvalidatePoint(nullptr, nullptr);
}

void TrimbleRec500Click(TGeoForm &form)
{
    // The recorder's filter is shown for this import only: the next
    // "&Чтение" still offers GEO files.
    DrawingState &d = Drawing();
    // The file read a piece at a time; each station's set goes into the
    // drawing as soon as it is complete.
    bool opened = false;
    ChooseAndStream(*form.OpenDialog1(), QStringLiteral("*.DAT"), OpenFailure::Message, [&](const ByteSource &source) {
        opened = true;
        ParseTrimbleRec500(source, [&d](ImportedObject &&o) { AppendRecords(*BeginImportObj(d), o.Points); });
    });
    if (!opened)
        return;
    form.ToolButton(tmSelect)->setChecked(true);
    form.UpdateCaption();
    form.InvalidatePoint(nullptr, nullptr);
}

void TopconUserClick(TGeoForm &form)
{
    // The dialog offers no Topcon filter: it lists every file.
    ImportPointSet(form, QString(), OpenFailure::Message, [](const ByteSource &source) { return ParseTopconUser(source); });
}

void MNTextClick(TGeoForm &form)
{
    if (g_readTxt)
        plat::CloseWhenIdle(g_readTxt);
    TextImport().form = &form;
    g_readTxt = new TReadTxt(TextImport(), &form);
    g_readTxt->show();
}

TReadTxt *ReadTxtForm()
{
    return g_readTxt;
}

} // namespace geodesy
