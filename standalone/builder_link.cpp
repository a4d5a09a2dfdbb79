// The window's exchanges with the GIS and the construction step that the
// GIS's cursor pokes drive. Every exchange opens a conversation of its own.
#include "standalone/builder_form.h"

#include "platform/command.h"
#include "platform/cp1251.h"
#include "platform/geo_error.h"
#include "standalone/core/link/program_link.h"
#include "standalone/core/program_numbers.h"
#include "survey/angles.h"
#include "survey/geometry.h"
#include "survey/old_formats.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>

namespace zemlar_program {

namespace {

QString Text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Where a point goes next in the segment constructions: `dist` metres from
// (X, Y) in the direction `degrees`.
GroundXY Polar(const GroundXY &from, double degrees, double dist)
{
    const double a = degrees * DegToRad;
    return {from.X + dist * std::cos(a), from.Y + dist * std::sin(a)};
}

} // namespace

void TBuilder::FormActivate()
{
    // Dialogs of the program's own commands re-activate the window while the
    // link is still being made: one start-up link at a time.
    if (activating_)
        return;
    activating_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{activating_};
    std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic);
    standalone::StartLink link;
    if (!exchange || !standalone::StartMapInfoLink(*exchange, systems_, link)) {
        PNInput->setEnabled(false);
        return;
    }
    MapInfoWnd = link.MapInfoWnd;
    MapInfoDir = link.MapInfoDir;
    exchange->Close();
    SystemsChanged();
}

void TBuilder::SystemsChanged()
{
    for (int i = 0; i < standalone::kProgramSystemCount; ++i) {
        SBSource->setItemText(i, Text(systems_.SourceCaptions[std::size_t(i)]));
        SBDest->setItemText(i, Text(systems_.DestCaptions[std::size_t(i)]));
    }
    SBSource->setCurrentIndex(systems_.Source);
    SBDest->setCurrentIndex(systems_.Dest);
    MNTrap->setEnabled(systems_.TrapEnabled);
}

bool TBuilder::BuildChecked() const
{
    return MNBuild->isChecked();
}

void TBuilder::SetCaption(const std::string &utf8)
{
    setWindowTitle(Text(utf8));
}

void TBuilder::SetRowCount(int rows)
{
    SGxy->CloseEditor();
    const int before = grid_.RowCount();
    grid_.SetRowCount(rows);
    // Rows the GIS's node count adds are empty rows, never exported as points.
    for (int r = before; r < grid_.RowCount(); ++r)
        grid_.SetCell(0, r, PointGrid::kEmptyLabel);
    RefreshGrid();
}

void TBuilder::SelectLastRow()
{
    grid_.Row = grid_.RowCount() - 1;
    SGxy->Sync();
}

void TBuilder::SBSourceChange()
{
    systems_.Source = SBSource->currentIndex();
    ImportFromMapInfo();
}

void TBuilder::SBDestChange()
{
    if (standalone::SBDestChange(systems_, SBDest->currentIndex()) == standalone::DestChangeStep::Import) {
        ImportFromMapInfo();
        return;
    }
    standalone::LoadZoneList(systems_, MapInfoDir);
    SBGauss->clear();
    for (const std::string &name : systems_.ZoneNames)
        SBGauss->addItem(Text(name));
    SBGauss->setCurrentIndex(systems_.ZoneIndex);
    SBGauss->setGeometry(SBDest->geometry());
    SBGauss->setProperty("tag", systems_.Dest);
    SBGauss->show();
    SBGauss->raise();
    SBGauss->setFocus();
    SBGauss->showPopup();
}

void TBuilder::SBGaussChange()
{
    SBGauss->hide();
    standalone::SBGaussChange(systems_, SBGauss->currentIndex());
    SystemsChanged();
    ImportFromMapInfo();
}

void TBuilder::SBGaussExit()
{
    SBGauss->hide();
}

void TBuilder::SBGaussDismissed()
{
    // The destination list is back in its place, with the focus when the
    // zone list had it; otherwise the focus stays where the user put it. The
    // window's own focus child is asked: the window need not be the active
    // one while its drop-down closes.
    if (focusWidget() == SBGauss)
        SBDest->setFocus();
    SBGaussExit();
}

void TBuilder::ImportFromMapInfo()
{
    std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic);
    if (!exchange)
        return;
    SGxy->CloseEditor();
    grid_.Row = 1;
    NextRow = 1;
    const standalone::GeoReply reply = standalone::ParseApplayGeoReply(exchange->Request(standalone::kRequestApplayGeo));
    standalone::ApplyGeoReplySystem(systems_, reply);
    SystemsChanged();
    if (reply.Count == 0) {
        RefreshGrid();
        return;
    }
    grid_.SetRowCount(reply.Count + 1);
    struct Refresh {
        TBuilder &w;
        ~Refresh() { w.RefreshGrid(); }
    } refresh{*this};
    standalone::ImportRows(systems_, reply, [this](int, const standalone::ImportRow &row) {
        grid_.SetCell(0, NextRow, row.Label);
        grid_.SetCell(1, NextRow, row.X);
        grid_.SetCell(2, NextRow, row.Y);
        ++NextRow;
    });
    grid_.Row = grid_.RowCount() - 1;
}

void TBuilder::ExportToMapInfo()
{
    SGxy->CloseEditor();
    std::vector<standalone::GridRow> rows;
    for (int r = 1; r < grid_.RowCount(); ++r)
        rows.push_back({grid_.Label(r), grid_.Cell(1, r), grid_.Cell(2, r)});
    const standalone::ExportObject object = standalone::GatherExport(systems_, rows);
    if (object.Records.empty()) {
        if (isActiveWindow())
            throw plat::GeoError("Нет точек");
        return;
    }
    // Every request is written before the GIS is asked for anything: a value
    // that does not fit its field stops the export with nothing sent.
    const std::vector<std::string> requests = standalone::ExportRequests(object);
    bool delivered = false;
    if (std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic)) {
        delivered = true;
        for (const std::string &request : requests)
            delivered = exchange->Deliver(request) && delivered;
    }
    // A closed polygon built with "Построение" gives way to a new object only
    // once the GIS holds it: every request answered on the one conversation.
    // Without a link, or when the GIS hung up or stayed silent, the polygon
    // stays in the grid for "&Экспорт" to send again. (Starting the new object
    // regardless, as the export once did, lost a polygon the GIS never got.)
    if (object.Kind == standalone::ekPolygon && MNBuild->isChecked() && delivered)
        Button2Click();
}

void TBuilder::Button1Click()
{
    ExportToMapInfo();
}

void TBuilder::Button4Click()
{
    ImportFromMapInfo();
    UpdateAreaCaption();
}

void TBuilder::Button2Click()
{
    if (std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic)) {
        if (exchange->Request(standalone::kRequestNewGeoObj) != standalone::kReplyNewGeoObjOk)
            return;
    }
    SGxy->CloseEditor();
    grid_.Clear();
    RefreshGrid();
}

void TBuilder::Button3Click()
{
    if (std::unique_ptr<standalone::GisExchange> exchange = standalone::GisExchange::Open(MapInfoTopic))
        exchange->Request(standalone::kRequestCloseGeo);
    closing_ = true;
    plat::CloseWhenIdle(this);
}

// ---------------------------------------------------------------- construction step

bool TBuilder::RowPoint(int r, GroundXY &point) const
{
    std::string part;
    return r >= 0 && RowToPoint(r, point, part);
}

void TBuilder::PointToRow(const GroundXY &point, int r)
{
    if (r >= grid_.RowCount())
        return;
    grid_.SetCell(1, r, standalone::FormatNumber(point.X, systems_.CoordDecimals));
    grid_.SetCell(2, r, standalone::FormatNumber(point.Y, systems_.CoordDecimals));
    grid_.SetCell(0, r, grid_.Label(r - 1));
    grid_.RenumberRows();
}

void TBuilder::AdvanceRow()
{
    if (grid_.Row == grid_.RowCount() - 1)
        grid_.InsertRow(grid_.Row + 1);
    else
        ++grid_.Row;
}

void TBuilder::BuildNextPoint(const std::string &X, const std::string &Y, const std::string &data)
{
    SGxy->CloseEditor();
    
    GroundXY C{RoundToReal48(standalone::ReadProgramNumber(X)), RoundToReal48(standalone::ReadProgramNumber(Y))};
    if (!data.empty() && data[0] != '0') {
        // A segment of the map: an error here ends the step without a word.
        bool met = false;
        plat::RunSilently([&] {
            GroundXY Q = C, P;
            if (!RowPoint(grid_.Row, P))
                return;
            if (data[0] == '2') {
                if (!RowPoint(grid_.Row - 1, C))
                    return;
                Q = Polar(P, DirAngle(P.X - C.X, P.Y - C.Y, GeometryForm::Program), 100.0);
            }
            auto field = [&](std::size_t at) {
                return RoundToReal48(standalone::ReadProgramNumber(at < data.size() ? data.substr(at, 15) : std::string()));
            };
            const double y1 = field(1), x1 = field(16), y2 = field(31), x2 = field(46);
            double x = 0, y = 0;
            if (!IntersectLines(x, y, data[0] == '1', P.X, P.Y, Q.X, Q.Y, x1, y1, x2, y2, false, 0.000001L))
                return;
            C = {plat::CheckedFinite(x), plat::CheckedFinite(y)};
            met = true;
        });
        if (!met)
            return;
    }
    QWidget *focus = QApplication::focusWidget();
    if (focus == EDUgol || focus == EDLine) {
        GroundXY Q;
        if (!RowPoint(grid_.Row, Q))
            return;
        const double angle = DmsToDegrees(StrToDmsAngle(EDUgol->text().toStdString()));
        double line = standalone::ReadProgramNumber(EDLine->text().toStdString());
        if (line == 0)
            line = std::hypot(C.X - Q.X, C.Y - Q.Y);
        if (line == 0)
            return;
        double direction = 0;
        if (angle == 0) {
            direction = DirAngle(C.X - Q.X, C.Y - Q.Y, GeometryForm::Program);
        } else {
            GroundXY P;
            if (!RowPoint(grid_.Row - 1, P))
                return;
            const double a1 = DirAngle(Q.X - P.X, Q.Y - P.Y, GeometryForm::Program);
            const double a2 = DirAngle(C.X - Q.X, C.Y - Q.Y, GeometryForm::Program);
            double t = a1 + 540 - a2;
            while (t >= 360)
                t -= 360;
            direction = t < 180 ? a1 + 180 - angle : a1 - 180 + angle;
        }
        AdvanceRow();
        C = Polar(Q, direction, line);
    } else {
        AdvanceRow();
    }
    PointToRow(C, grid_.Row);
    RefreshGrid();
    ExportToMapInfo();
}

} // namespace zemlar_program
