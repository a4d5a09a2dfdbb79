#pragma once

namespace geodesy {

// The main window's handlers of the point table button, the traverse items of
// "&Расчитать как ...", "&Изменить значения" and "&Печать".
class TGeoForm;

void SBBrowserClick(TGeoForm &form);
void MNPoligonClick(TGeoForm &form);
void MNHodClick(TGeoForm &form);
void MNInsClick(TGeoForm &form);
void MNZasClick(TGeoForm &form);
void MNVisClick(TGeoForm &form);
void MNKoorClick(TGeoForm &form);
void MNOgzClick(TGeoForm &form);
void MNAzimutClick(TGeoForm &form);
void MNChangeXYClick(TGeoForm &form);
void MNPrintClick(TGeoForm &form);

} // namespace geodesy
