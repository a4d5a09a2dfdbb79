#include "geo_file_dialogs.h"

#include "survey/geo_edit.h"
#include "survey/geo_file.h"

#include <QFileDialog>

namespace {

ReadChooser g_read;
WriteChooser g_write;
// Unsaved work that is known for certain, not left to the digest (whose
// difference from SavedGeoContent() a chance match could hide): objects read
// into a drawing that held changes, or kept from a read that failed. Cleared
// when the drawing is saved.
bool g_unsavedKept = false;

std::string LocalPath(const QString &name)
{
    return QFile::encodeName(name).toStdString();
}

} // namespace

QStringList ChooseGeoFilesToRead(QFileDialog &dialog)
{
    if (g_read)
        return g_read();
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The GEO filter comes first; its pattern matches the extension in any case.
    if (!dialog.nameFilters().isEmpty())
        dialog.selectNameFilter(dialog.nameFilters().constFirst());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString ChooseGeoFileToWrite(QFileDialog &dialog)
{
    if (g_write)
        return g_write();
    dialog.setNameFilter(QStringLiteral("*.GEO"));
    dialog.setDefaultSuffix(QStringLiteral("GEO"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SetGeoFileChoosers(ReadChooser read, WriteChooser write)
{
    g_read = std::move(read);
    g_write = std::move(write);
}

bool HasUnsavedChanges(const DrawingState &drawing)
{
    return g_unsavedKept || GeoContentDigest(drawing) != SavedGeoContent();
}

void MarkDrawingSaved(uint64_t digest)
{
    SavedGeoContent() = digest;
    g_unsavedKept = false;
}

bool ReadGeoFilesCommand(QFileDialog &dialog, const AfterGeoRead &afterRead)
{
    const QStringList names = ChooseGeoFilesToRead(dialog);
    if (names.isEmpty())
        return false;
    std::vector<std::string> paths;
    paths.reserve(size_t(names.size()));
    for (const QString &n : names)
        paths.push_back(LocalPath(n));
    // An empty drawing has nothing to lose: what is read into it counts as saved.
    DrawingState &drawing = Drawing();
    const uint64_t before = GeoContentDigest(drawing);
    const bool wasSaved = before == 0 || (!g_unsavedKept && before == SavedGeoContent());
    const size_t objectsBefore = drawing.ObjList.size();
    PointExtent all;
    try {
        const uint64_t digest = ReadGeoFiles(paths, &all);
        // What was read into a saved or empty drawing is what it holds
        // unchanged from now on; changes made before the read stay changes.
        if (wasSaved)
            MarkDrawingSaved(digest);
        else
            g_unsavedKept = true;
    } catch (...) {
        // The objects read are only part of what was chosen: unsaved.
        if (drawing.ObjList.size() != objectsBefore)
            g_unsavedKept = true;
        // Objects read before the failure stay: show them, then report.
        if (afterRead)
            afterRead(all);
        throw;
    }
    if (afterRead)
        afterRead(all);
    return true;
}

bool WriteGeoFileCommand(QFileDialog &dialog)
{
    const QString name = ChooseGeoFileToWrite(dialog);
    if (name.isEmpty())
        return false;
    MarkDrawingSaved(WriteGeoFile(LocalPath(name)));
    return true;
}
