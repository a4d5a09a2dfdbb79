#pragma once

namespace geodesy {

// The main window's handlers of the inaccessible-distance items ("Неприступка"),
// the resection and the construction commands: triangles by their sides,
// rectangular plots, the rectangle by its sides, assembling an object and
// the right-of-way strip.
class TGeoForm;

void N1Click(TGeoForm &form);
void N2Click(TGeoForm &form);
void MNPotenotClick(TGeoForm &form);
void MNPolyTriangleClick(TGeoForm &form);
void MNProjectClick(TGeoForm &form);
void MNRectangleClick(TGeoForm &form);
void MNBuildClick(TGeoForm &form);
// "Полоса отвода": the strip window over the active object, modal and
// without an owner; the plan is repainted when it closed with OK.
void MNOtvodClick(TGeoForm &form);

} // namespace geodesy
