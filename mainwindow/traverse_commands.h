#pragma once
// The main window's handlers of the point table button, the traverse items of
// "&Расчитать как ...", "&Изменить значения" and "&Печать".
class TGeoForm;

void SBBrowserClick(TGeoForm &form);
void MNPoligonClick(TGeoForm &form);
void MNHodClick(TGeoForm &form);
void MNChangeXYClick(TGeoForm &form);
void MNPrintClick(TGeoForm &form);
