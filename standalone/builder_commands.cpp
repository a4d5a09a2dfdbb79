// The pop-up menu's constructions on the grid (the parallel line, the linear
// intersection, the map sheet of a point, the shift of the GIS object) and
// the test batch that draws test objects in the GIS.
#include "standalone/builder_form.h"

#include "survey/ui/radio_group.h"
#include "construction/linear_intersection.h"
#include "platform/geo_error.h"
#include "shared_windows/lzas_form.h"
#include "standalone/core/link/program_link.h"
#include "standalone/core/program_numbers.h"
#include "survey/gauss_kruger.h"
#include "survey/geo_object.h"
#include "survey/map_sheet.h"
#include "survey/offset_line.h"
#include "survey/old_formats.h"
#include "survey/ui/panel_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <numbers>

namespace zemlar_program {

namespace {

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

double Number(const QLineEdit *edit)
{
    return standalone::ReadProgramNumber(edit->text().toStdString());
}

// The point a pair of coordinate texts reads as, in 6-byte reals.
GroundXY ReadPoint(const std::string &x, const std::string &y)
{
    return {RoundToReal48(standalone::ReadProgramNumber(x)), RoundToReal48(standalone::ReadProgramNumber(y))};
}

} // namespace

void TBuilder::MNCloneClick()
{
    if (!ShowPanelModal(PNClone, this, QStringLiteral("Огибание"), PanelButtons::Plain))
        return;
    const double distance = Number(EDPosition);
    if (distance == 0)
        throw plat::GeoError("Расстояние переноса задано неверно");
    const double placement = RGPlacement->ItemIndex() == 1 ? 180.0 : 0.0;
    const int direction = RGOrientation->ItemIndex() == 1 ? -1 : 1;
    // Without a link the line is still built; a GIS that refuses a new object stops it.
    if (std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic)) {
        if (exchange->Request(standalone::kRequestNewGeoObj) != standalone::kReplyNewGeoObjOk)
            return;
    }
    SGxy->CloseEditor();

    DrawingState &d = Drawing();
    d.Clear();
    struct Free {
        DrawingState &d;
        ~Free() { d.Clear(); }
    } free{d};
    // The grid's points as a wholly selected open object; empty rows are no points.
    TGeoObj *line = d.NewObject(true);
    for (int r = 1; r < grid_.RowCount(); ++r) {
        if (grid_.Label(r) == PointGrid::kEmptyLabel)
            continue;
        const GroundXY p = ReadPoint(grid_.Cell(1, r), grid_.Cell(2, r));
        TGeoPoint *record = line->AddPoint();
        record->X = p.X;
        record->Y = p.Y;
        record->Selected = 1;
    }
    line->State = stObject;
    line->Closed = false;
    d.ActiveObj = line;
    d.HeldObj = d.NewObject(true);
    BuildOffsetLine(direction, placement, distance);

    // The result from row 1 on; the grid grows to take every point of it.
    const std::vector<TGeoPoint *> result = d.HeldObj->Records();
    for (int i = 0; i < int(result.size()); ++i) {
        const int r = i + 1;
        if (r >= grid_.RowCount())
            grid_.SetRowCount(r + 1);
        PointToRow({result[size_t(i)]->X, result[size_t(i)]->Y}, r);
    }
    RefreshGrid();
}

void TBuilder::MNLZasClick()
{
    TLZas dialog(this, construction::LZasForm::Program);
    // The stations: the rows from the current one to the last, as their texts stand.
    for (int r = grid_.Row, station = 0; r >= 1 && r < grid_.RowCount(); ++r, ++station)
        dialog.SetStation(station, Text(grid_.Cell(1, r)), Text(grid_.Cell(2, r)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    double X = 0, Y = 0;
    if (!dialog.Result(X, Y))
        return;
    // The mean replaces the current row; the rows below it go.
    SGxy->CloseEditor();
    grid_.SetRowCount(grid_.Row + 1);
    PointToRow({RoundToReal48(X), RoundToReal48(Y)}, grid_.Row);
    RefreshGrid();
}

void TBuilder::MNTrapClick()
{
    const int row = grid_.Row;
    if (row < 1 || row >= grid_.RowCount())
        return;
    if (!ShowPanelModal(PNMashtab, this, QStringLiteral("Масштаб"), PanelButtons::Plain))
        return;
    // No scale chosen gives no sheet: the same as Cancel.
    const QModelIndexList chosen = LBoxMashtab->selectionModel()->selectedIndexes();
    if (chosen.isEmpty() || chosen.first().row() >= int(survey::kSheetScales.size()))
        return;
    const int scale = survey::kSheetScales[size_t(chosen.first().row())];
    // The grid shows the destination system; the sheet is the one of the
    // GIS's own Gauss-Krueger point.
    std::string x = grid_.Cell(1, row), y = grid_.Cell(2, row);
    systems_.ToSource(x, y);
    const GroundXY Q = ReadPoint(x, y);
    const standalone::ZoneSettings &zone = systems_.S;
    double B = 0, l = 0;
    survey::GaussXYtoBL(B, l, Q.X, Q.Y - zone.FE - zone.Zone * 1000000.0, survey::GaussPrecision::Double);
    std::string name;
    survey::SheetNomenclature(scale, name, B, zone.L0 * std::numbers::pi / 180.0 + l);

    // The name in the one-character field, for the user to copy.
    EDDecimal->setMaxLength(32767);
    EDDecimal->setText(Text(name));
    EDDecimal->show();
    ShowPanelModal(PNDecimal, this, QStringLiteral("Трапеция"), PanelButtons::Plain);
    EDDecimal->hide();
    EDDecimal->clear();
    EDDecimal->setMaxLength(1);
}

void TBuilder::MNChangeClick()
{
    QWidget *const controls[] = {LBX, LBY, EDX, EDY, CBRecalc};
    for (QWidget *w : controls)
        w->show();
    struct Hide {
        QWidget *const (&controls)[5];
        ~Hide()
        {
            for (QWidget *w : controls)
                w->hide();
        }
    } hide{controls};
    CBRecalc->setChecked(systems_.Source != systems_.Dest);
    if (!ShowPanelModal(PNDecimal, this, QStringLiteral("Изменить"), PanelButtons::Plain))
        return;
    // Shifts that do not fit their fields stop the command before the GIS is asked.
    const double shiftX = Number(EDX), shiftY = Number(EDY);
    const std::string request =
        standalone::RecalcObjRequest(CBRecalc->isChecked(), shiftY, shiftX, standalone::RecalcClause(systems_));
    std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic);
    if (!exchange)
        return;
    exchange->Request(request);
}

void TBuilder::SpeedButton1Click()
{
    SGxy->CloseEditor();
    systems_.Source = standalone::psW;
    systems_.CoordDecimals = 6;
    Button2Click();
    systems_.Dest = standalone::psLatLong;
    SystemsChanged();
    SetRowCount(6);
    // A sheet of 61°06′ to 61°11′ by 74°48′ to 75°03′, closed on its first corner.
    const double north = 61.0 + 11.0 / 60.0;
    const GroundXY corners[] = {{61.1, 74.8}, {north, 74.8}, {north, 75.05}, {61.1, 75.05}, {61.1, 74.8}};
    for (int r = 1; r <= 5; ++r)
        PointToRow(corners[r - 1], r);
    const GroundXY P = corners[0];
    RefreshGrid();
    ExportToMapInfo();

    // The first corner in the source system.
    PointToRow(P, 1);
    std::string x = grid_.Cell(1, 1), y = grid_.Cell(2, 1);
    systems_.ToSource(x, y);
    grid_.SetCell(1, 1, x);
    grid_.SetCell(2, 1, y);
    const GroundXY C = ReadPoint(x, y);
    systems_.Dest = standalone::psPlan;
    systems_.CoordDecimals = 3;
    SystemsChanged();

    // Points 1 km apart north and east of the kilometre corner, one object each.
    for (int i = 0; i < 10; ++i) {
        GroundXY Q{std::trunc(C.X / 1000) * 1000 + 1000.0 * i, std::trunc(C.Y / 1000) * 1000};
        for (int k = 0; k < 14; ++k) {
            Button2Click();
            Q.Y += 1000;
            PointToRow(Q, 1);
            RefreshGrid();
            ExportToMapInfo();
        }
    }
    if (std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic))
        exchange->Request(standalone::kRequestSave);
}

} // namespace zemlar_program
