#pragma once
// Qt's standard dialogs in Russian beyond what Qt's own translation gives:
// the few texts qtbase_ru lacks, and the file dialog's sizes, file types and
// dates, which Qt takes from the process locale (English under C.UTF-8)
// rather than from the translation.
#include <QDateTime>
#include <QString>

class QFileDialog;

namespace plat {

// Installs, once per application, a translator with the Russian texts Qt's
// translation lacks, and has every file dialog of the application show its
// sizes, types and dates in Russian whatever the locale. Needs the
// application object.
void InstallRussianDialogs();

// What the file dialog's columns show: "784 байта", "2,9 КБ"; the type of a
// file from its content and name ("Текстовый документ"); "01.12.2026 10:00".
QString RussianFileSize(qint64 bytes);
QString RussianFileType(const QString &path);
QString RussianFileTime(const QDateTime &time);

} // namespace plat
