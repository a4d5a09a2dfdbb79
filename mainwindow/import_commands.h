#pragma once
// The menu "&Импорт" of the main window: instrument field books, Кредо,
// Trimble Rec500 and Topcon user files through the window's open dialog, and
// the text import window. Each handler is a command of the command table.
#include <QString>

#include <functional>

class QFileDialog;
class TReadTxt;

namespace geodesy {

class TGeoForm;

// Runs the open dialog for one file with the given file name text ("*.*",
// "*.KIN"); the chosen file, empty when cancelled. For this choice the
// dialog lists the files the text matches ("*.*" and no text: every file);
// afterwards it offers its usual filters again, the one chosen before selected.
QString ChooseImportFile(QFileDialog &dialog, const QString &fileName);
// Tests replace the dialog: the chooser gets the file name text the dialog
// would show. nullptr puts the dialog back.
using ImportFileChooser = std::function<QString(const QString &fileName)>;
void SetImportFileChooser(ImportFileChooser chooser);

void MNTC600Click(TGeoForm &form);
void MNTa3MClick(TGeoForm &form);
void MN3Ta5Click(TGeoForm &form);
void MN2Ta5OldClick(TGeoForm &form);
void MN2Ta5NewClick(TGeoForm &form);
void MN2Ta5Click(TGeoForm &form);
void MNSerselClick(TGeoForm &form);
void MNCredoClick(TGeoForm &form);
void TrimbleRec500Click(TGeoForm &form);
void TopconUserClick(TGeoForm &form);
// "Из текстового &файла": a new text import window each time (the previous
// one is closed), shown without blocking over the main window.
void MNTextClick(TGeoForm &form);
// The text import window of the last "Из текстового &файла", or nullptr.
TReadTxt *ReadTxtForm();

} // namespace geodesy
