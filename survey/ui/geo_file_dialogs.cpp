#include "geo_file_dialogs.h"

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

QStringList ChooseGeoFilesToRead(QWidget *parent)
{
    if (g_read)
        return g_read(parent);
    QFileDialog dialog(parent, QStringLiteral("Открыть файл"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("geo"));
    // File names on Linux are case-sensitive: each filter takes both cases.
    dialog.setNameFilters({
        QStringLiteral("геоданные  (*.GEO *.geo)"),
        QStringLiteral("текст (*.TXT *.txt)"),
        QStringLiteral("все файлы (*)"),
        QStringLiteral("Кинематика из Sersel (*.KIN *.kin)"),
        QStringLiteral("Траектография из Sersel (*.TRA *.tra)"),
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString ChooseGeoFileToWrite(QWidget *parent)
{
    if (g_write)
        return g_write(parent);
    QFileDialog dialog(parent, QStringLiteral("Сохранить файл"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("GEO"));
    dialog.setNameFilters({QStringLiteral("*.GEO (*.GEO *.geo)")});
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SetGeoFileChoosers(ReadChooser read, WriteChooser write)
{
    g_read = std::move(read);
    g_write = std::move(write);
}

bool ReadGeoFilesCommand(QWidget *parent, const std::function<void()> &afterRead)
{
    const QStringList names = ChooseGeoFilesToRead(parent);
    if (names.isEmpty())
        return false;
    std::vector<std::string> paths;
    paths.reserve(size_t(names.size()));
    for (const QString &n : names)
        paths.push_back(LocalPath(n));
    try {
        ReadGeoFiles(paths);
    } catch (...) {
        // Objects read before the failure stay: show them, then report.
        if (afterRead)
            afterRead();
        throw;
    }
    if (afterRead)
        afterRead();
    return true;
}

bool WriteGeoFileCommand(QWidget *parent)
{
    const QString name = ChooseGeoFileToWrite(parent);
    if (name.isEmpty())
        return false;
    WriteGeoFile(LocalPath(name));
    return true;
}
