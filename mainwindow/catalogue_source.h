#pragma once
// The print preview's view of the survey: the selected objects of the
// drawing, the chosen catalogue columns and each object's closure summary.
#include "printing/catalogue.h"
#include "survey/geo_object.h"

#include <vector>

class QWidget;

namespace geodesy {

class SelectedCatalogue : public printing::CatalogueSource {
public:
    // Takes the objects selected now (State not 0), in list order.
    SelectedCatalogue();
    std::vector<printing::CatalogueColumn> Columns() override;
    int ObjectCount() override;
    int RowCount(int object) override;
    QString PointName(int object, int row) override;
    QString Cell(int object, int row, const printing::CatalogueColumn &column) override;
    QString Summary(int object) override;
    std::optional<printing::GroundPoint> Point(int object, int row) override;
    bool Closed(int object) override;
    int Kind(int object) override;

private:
    TGeoObj *Object(int object) const;
    std::vector<TGeoObj *> objects_;
};

// The print preview of the selected objects' catalogue, modal over `parent`.
void ShowCataloguePreview(QWidget *parent);

} // namespace geodesy
