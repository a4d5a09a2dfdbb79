#include "geo_file_dialogs.h"

#include "survey/geo_edit.h"
#include "survey/geo_file.h"

#include <QFileDialog>

namespace {

ReadChooser g_read;
WriteChooser g_write;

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

bool ReadGeoFilesCommand(QFileDialog &dialog, const AfterGeoRead &afterRead)
{
    const QStringList names = ChooseGeoFilesToRead(dialog);
    if (names.isEmpty())
        return false;
    std::vector<std::string> paths;
    paths.reserve(size_t(names.size()));
    for (const QString &n : names)
        paths.push_back(LocalPath(n));
    PointExtent all;
    try {
        // What was read is what the drawing holds unchanged from now on.
        SavedGeoContent() = ReadGeoFiles(paths, &all);
    } catch (...) {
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
    SavedGeoContent() = WriteGeoFile(LocalPath(name));
    return true;
}
