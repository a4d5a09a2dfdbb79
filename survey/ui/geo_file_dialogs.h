#pragma once
// The commands "&Чтение" and "&Запись" of GEO files with their file dialogs.
// They raise GeoError like every command; the main window runs them through
// RunCommand and passes its own open and save dialogs.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QFileDialog;
class QWidget;
struct DrawingState;
struct PointExtent;

// Runs the open dialog for GEO files (several may be chosen) with the GEO
// filter selected; the chosen files in the dialog's order, empty when cancelled.
QStringList ChooseGeoFilesToRead(QFileDialog &dialog);
// Runs the save dialog with the filter "*.GEO" and the default extension "GEO";
// empty when cancelled. The dialog asks before overwriting.
QString ChooseGeoFileToWrite(QFileDialog &dialog);

// Tests replace the dialogs; nullptr puts the real ones back.
using ReadChooser = std::function<QStringList()>;
using WriteChooser = std::function<QString()>;
void SetGeoFileChoosers(ReadChooser read, WriteChooser write);

// Whether the drawing holds work that no GEO file holds: its content differs
// from what was last read or written, or objects were read into a drawing
// that held such work already, or kept from a read that failed.
bool HasUnsavedChanges(const DrawingState &drawing);
// The drawing whose GeoContentDigest is `digest` is what a file holds (or
// the empty drawing): unchanged from now on until its content changes.
void MarkDrawingSaved(uint64_t digest);

// "&Чтение": asks for files and reads them in the dialog's order; nothing
// when cancelled. A read without failure into an unchanged or empty drawing
// leaves it unchanged; a drawing that held unsaved work keeps it, whatever is
// read into it, and so does one that keeps objects from a read that failed.
// `afterRead` (fit the view when no object is active, repaint) runs whenever
// something may have been read, also when a file fails and the command ends
// with its message; it is given the extent of the points of all objects,
// taken while reading. Returns false when cancelled.
using AfterGeoRead = std::function<void(const PointExtent &all)>;
bool ReadGeoFilesCommand(QFileDialog &dialog, const AfterGeoRead &afterRead);

// "&Запись": asks for the file and writes every object with points, which
// makes the drawing count as saved; nothing when cancelled. Returns false
// when cancelled.
bool WriteGeoFileCommand(QFileDialog &dialog);
