#include "import_commands.h"

#include "geo_form.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "shared_windows/read_txt_form.h"
#include "shared_windows/wait_cursor.h"
#include "survey/geo_edit.h"
#include "survey/instrument_import.h"
#include "survey/survey_file_import.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QToolButton>

#include <string_view>

namespace {

ImportFileChooser g_chooser;

const char *const OpenErrorText = "Ошибка при открытии файла ";

std::string LocalPath(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

bool ReadWholeFile(const QString &name, QByteArray &data)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

std::string_view View(const QByteArray &data)
{
    return std::string_view(data.constData(), size_t(data.size()));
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

// The frame of the field-book imports: one point set from one file.
void ImportPointSet(TGeoForm &form, const QString &fileName, bool openFailureRaises,
                    const std::function<std::vector<TGeoPoint>(std::string_view)> &parse)
{
    const QString name = ChooseImportFile(*form.OpenDialog1(), fileName);
    if (name.isEmpty())
        return;
    QByteArray data;
    if (!ReadWholeFile(name, data)) {
        if (openFailureRaises)
            plat::ThrowInOut(LocalPath(name));
        return;
    }
    WaitCursor wait;
    TGeoObj *obj = BeginImportObj(Drawing());
    form.SBSelect->setChecked(true);
    AppendRecords(*obj, parse(View(data)));
    EndImportObj(Drawing());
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
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(fileName);
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    dialog.setFileMode(mode);
    return ok ? dialog.selectedFiles().constFirst() : QString();
}

void SetImportFileChooser(ImportFileChooser chooser)
{
    g_chooser = std::move(chooser);
}

void MNTC600Click(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), false, ParseTC600);
}

void MNTa3MClick(TGeoForm &form)
{
    // The one field-book import that reports a file it cannot open.
    ImportPointSet(form, QStringLiteral("*.*"), true, ParseTa3M);
}

void MN3Ta5Click(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), false, Parse3Ta5);
}

void MN2Ta5OldClick(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), false, [](std::string_view d) { return Parse2Ta5(d, Ta5Form::Old); });
}

void MN2Ta5NewClick(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), false, [](std::string_view d) { return Parse2Ta5(d, Ta5Form::New); });
}

void MN2Ta5Click(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.*"), false, [](std::string_view d) { return Parse2Ta5(d, Ta5Form::Five); });
}

void MNSerselClick(TGeoForm &form)
{
    ImportPointSet(form, QStringLiteral("*.KIN"), false, ParseSerselKin);
}

void MNCredoClick(TGeoForm &form)
{
    const QString name = ChooseImportFile(*form.OpenDialog1(), QStringLiteral("*.TOP"));
    if (name.isEmpty())
        return;
    QByteArray top;
    if (!ReadWholeFile(name, top))
        return; // a point file that cannot be opened ends the command silently
    WaitCursor wait;
    const std::vector<CredoPoint> points = ParseCredoPoints(View(top));
    const QString abrName = FindIgnoringCase(QFile::decodeName(CredoOutlineName(LocalPath(name)).c_str()));
    if (abrName.isEmpty())
        return;
    QByteArray abr;
    if (!ReadWholeFile(abrName, abr))
        plat::ThrowInOut(LocalPath(abrName));
    DrawingState &d = Drawing();
    for (const ImportedObject &o : ParseCredoOutlines(points, View(abr))) {
        TGeoObj *obj = d.NewObject(false);
        obj->Closed = o.Closed;
        AppendRecords(*obj, o.Points);
    }
    ZoomToActive(form.ClientWidth(), form.ClientHeight(), form.InfoPanelHeight());
    form.InvalidatePoint(nullptr, nullptr);
}

void TrimbleRec500Click(TGeoForm &form)
{
    QFileDialog &dialog = *form.OpenDialog1();
    // The recorder's filter is shown for this import only: the next
    // "&Чтение" still offers GEO files.
    const QStringList filters = dialog.nameFilters();
    const QString selected = dialog.selectedNameFilter();
    dialog.setNameFilter(QStringLiteral("*.DAT"));
    const QString name = ChooseImportFile(dialog, QStringLiteral("*.DAT"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(selected);
    if (name.isEmpty())
        return;
    QByteArray data;
    if (!ReadWholeFile(name, data)) {
        plat::ShowMessage(QString::fromUtf8(OpenErrorText), &form);
        return;
    }
    DrawingState &d = Drawing();
    for (const ImportedObject &o : ParseTrimbleRec500(View(data))) {
        TGeoObj *obj = BeginImportObj(d);
        AppendRecords(*obj, o.Points);
    }
    form.SBSelect->setChecked(true);
    form.UpdateCaption();
    form.InvalidatePoint(nullptr, nullptr);
}

void TopconUserClick(TGeoForm &form)
{
    // The dialog offers no Topcon filter: whatever filter was chosen last stays.
    const QString name = ChooseImportFile(*form.OpenDialog1(), QString());
    if (name.isEmpty())
        return;
    QByteArray data;
    if (!ReadWholeFile(name, data)) {
        plat::ShowMessage(QString::fromUtf8(OpenErrorText), &form);
        return;
    }
    WaitCursor wait;
    TGeoObj *obj = BeginImportObj(Drawing());
    form.SBSelect->setChecked(true);
    AppendRecords(*obj, ParseTopconUser(View(data)));
    EndImportObj(Drawing());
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
