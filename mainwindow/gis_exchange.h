#pragma once
// Exchange of survey objects with the GIS: taking objects from its transfer
// file ("Взять из MapInfo"), sending objects to it ("Переслать в MapInfo")
// and the exchange dialog with the layer list ("Обмен").
#include "survey/geo_object.h"
#include "transfer_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace geodesy {

class TGeoForm;

// Reads the file whole: a file that cannot be opened or read, or that is no
// regular file, raises the input/output error.
QByteArray ReadTransferFile(const QString &path);

// New objects as objects taken from outside (negated numbers), in order. A
// last point within 0.000001 of the first in X and Y is dropped and the
// object closed; an object that receives no point is not kept.
void AddTransferObjects(DrawingState &d, const std::vector<TransferObject> &objects);

// ---- texts sent to the GIS
// "ApplayObj;0" item of one point of a point object. Angles use the current
// angle settings (the export sets them for its duration).
QString PointItem(const TGeoPoint &p);
// "ApplayObj<n>;1" for an open object, ";2" for a closed one.
QString ObjectHeaderItem(const TGeoObj &obj);
// "ApplayPoint <X>:<Y>><name>" with every "," made ".".
QString ApplayPointItem(const TGeoPoint &p);
// "SetInfoLayers" with the index right-aligned in three characters.
QString SetInfoLayersItem(int index);

// Fixed-point text of the GIS items: five decimals, a tie going away from
// zero; the integer part zero-padded to `intDigits`, or for a negative value
// "-" and `negDigits` (-1: the same). A value that rounds to 0 is not negative.
std::string FixedItemNumber(double v, int intDigits, int negDigits = -1);

// The layer list of "GetInfoLayers": tokens each ended by one blank; a token
// starting with "T" marks the layer to preselect (the last such wins; -1
// none); the rest of a token is the name. Text after the last blank is no token.
struct LayerList {
    QStringList names;
    int preselected = -1;
};
LayerList ParseLayerList(const QString &reply);

// ---- commands
void MNFromMapInfoClick(TGeoForm &form);
void MNToMapInfoClick(TGeoForm &form);
void MNChangeClick(TGeoForm &form);

} // namespace geodesy
