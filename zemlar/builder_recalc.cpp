// The construction window's recalculation of whole GIS tables: the shift and
// conversion dialog, the recalculation and transformation by key, the raster
// handling setting, and the raster tables the GIS hands back while it walks
// its tables.
#include "zemlar/builder_window.h"

#include "construction/coord_systems.h"
#include "construction/node_key_rows.h"
#include "construction/recalc_key.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "shared_windows/recalc_form.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/panel_modal.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace zemlar {

// The window shows and drives the construction core's model.
using namespace construction;
namespace {

// The number typed into a field of the dialog (an empty field is 0).
double FieldNumber(const QLineEdit *edit)
{
    const std::string text = edit->text().toStdString();
    const plat::NumberReading r = plat::ReadNumber(text);
    if (!r.ok())
        plat::ThrowConvert(text);
    return r.value;
}

} // namespace

void TBuilder::SendRecalcTables(int mode)
{
    std::string clause;
    try {
        clause = model_.DestinationClause();
    } catch (const plat::GeoError &) {
        plat::ShowMessage(QStringLiteral("Система координат не определена"), this);
        return;
    }
    std::string command = "RecalcTables" + std::to_string(mode) + (CBChange->isChecked() ? "1" : "0") +
                          (CBBounds->isChecked() ? "1" : "0") + clause;
    if (model_.Dest == csQXD)
        command += "QXD";
    // The GIS walks its tables whenever it gets to it: the points go as the
    // command was given, whatever the window's settings are by then.
    model_.Exchange().Execute(command, false, model_.RecalcState(RecalcTag));
}

void TBuilder::MNChangeClick()
{
    RecalcTag = 1;
    QWidget *const controls[] = {LBX, LBY, EDX, EDY, CBChangeXY, CBBounds};
    for (QWidget *c : controls)
        c->show();
    // The six controls are hidden again however the dialog ends.
    struct Hide {
        QWidget *const (&controls)[6];
        ~Hide()
        {
            for (QWidget *c : controls)
                c->hide();
        }
    } hide{controls};
    EDX->clear();
    EDY->clear();
    CBChangeXY->setChecked(false);
    const bool ok = ShowPanelModal(PNDecimal, this, QStringLiteral("Изменить"), PanelButtons::Glyph);
    model_.ChangeXY = CBChangeXY->isChecked();
    if (!ok)
        return;
    model_.ShiftX = FieldNumber(EDX);
    model_.ShiftY = FieldNumber(EDY);
    SendRecalcTables(model_.Source == model_.Dest ? 0 : 3);
}

bool TBuilder::AskKey()
{
    RecalcTag = 2;
    TRecalc dialog(this);
    dialog.PNUslovno->move(dialog.PNUslovno->x(), 8);
    dialog.PNUslovno->show();
    dialog.SetKeyRows(NodeKeyRows(model_.Obj()));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A key of no key points would carry every point nowhere.
    RequireKeyPoints(Drawing().KeyObj.get());
    return true;
}

void TBuilder::MNRecalcClick()
{
    if (AskKey())
        SendRecalcTables(4);
}

void TBuilder::MNTransfoClick()
{
    if (AskKey())
        model_.Exchange().Execute("ResetObject", false, model_.RecalcState(RecalcTag));
}

void TBuilder::MNPapamRecalcClick()
{
    TCyrcle dialog(this);
    dialog.SetRasterMode();
    if (QAbstractButton *b = dialog.RadioGroup1Items->button(model_.RasterMode))
        b->setChecked(true);
    if (dialog.exec() == QDialog::Accepted && dialog.Conversion() >= 0)
        model_.RasterMode = dialog.Conversion();
}

int TBuilder::Raster(const std::string &fileName, int mode)
{
    // The last recalculation handed over says how the rasters go; before
    // any, the window as it stands.
    std::shared_ptr<const RecalcCopy> now;
    if (!model_.Exchange().Recalc())
        now = model_.RecalcState(RecalcTag);
    int result = 0;
    model_.Settling([&](PairSystems &s) { model_.Exchange().Raster(fileName, mode, &s, now, result); });
    return result;
}

void TBuilder::CheckRaster(const std::string &dir)
{
    Raster(dir, 0);
}

} // namespace zemlar
