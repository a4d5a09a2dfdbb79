#pragma once

namespace geodesy {

// The main window's recalculation commands of "Пе&ревычисление" and
// "Привязать объект": every point of the drawing from one Gauss-Krueger zone
// into another, every point through a key, and the fixed objects through a
// key computed from the point pairs of the active object. Each opens the
// recalculation window (shared_windows/recalc_form.h) for its settings.
class TGeoForm;

void MNZoneClick(TGeoForm &form);
void MNKeyClick(TGeoForm &form);
void MNResetClick(TGeoForm &form);

} // namespace geodesy
