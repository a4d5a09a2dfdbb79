#pragma once
// The commands "&Чтение" and "&Запись" of GEO files with their file dialogs.
// They raise GeoError like every command; the main window runs them through
// RunCommand.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The open dialog: title "Открыть файл", several files, GEO files first.
QStringList ChooseGeoFilesToRead(QWidget *parent);
// The save dialog: title "Сохранить файл", default extension "GEO", asks before overwriting.
QString ChooseGeoFileToWrite(QWidget *parent);

// Tests replace the dialogs; nullptr puts the real ones back.
using ReadChooser = std::function<QStringList(QWidget *)>;
using WriteChooser = std::function<QString(QWidget *)>;
void SetGeoFileChoosers(ReadChooser read, WriteChooser write);

// "&Чтение": asks for files and reads them in the dialog's order; nothing
// when cancelled. `afterRead` (fit the view when no object is active, repaint)
// runs whenever something may have been read, also when a file fails and the
// command ends with its message. Returns false when cancelled.
bool ReadGeoFilesCommand(QWidget *parent, const std::function<void()> &afterRead);

// "&Запись": asks for the file and writes every object with points; nothing
// when cancelled. Returns false when cancelled.
bool WriteGeoFileCommand(QWidget *parent);
