#pragma once

namespace geodesy {

// The menu items "&Чтение" and "&Запись": GEO files through the window's
// open and save dialogs.
class TGeoForm;

// Reads the chosen GEO files; then, when no object is active, fits the view
// to all objects and repaints the whole plan.
void MNReadGeoClick(TGeoForm &form);
// Writes every object with points into the chosen GEO file.
void MNWriteGeoClick(TGeoForm &form);

} // namespace geodesy
