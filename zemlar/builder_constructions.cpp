// The construction window's constructions: each asks what it needs in the
// window's small dialogs and leaves the figure to construction/builder_constructions.
#include "construction/builder_constructions.h"
#include "zemlar/builder_window.h"

#include "survey/ui/radio_group.h"
#include "platform/command.h"
#include "shared_windows/otvod_form.h"
#include "survey/map_sheet.h"
#include "survey/ui/panel_modal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace construction {

void TBuilder::MNCloneClick()
{
    PrepareOffsetLine(model_);
    GridChanged();
    if (!ShowPanelModal(PNClone, this, QStringLiteral("Огибание"), PanelButtons::Glyph))
        return;
    const double distance = FieldNumber(EDPosition->text().toStdString());
    CheckOffsetDistance(distance);
    const bool left = RGPlacement->ItemIndex() == 1;
    const bool backwards = RGOrientation->ItemIndex() == 1;
    plat::RunSilently([&] { BuildOffsetObject(model_, distance, left, backwards); });
}

void TBuilder::MNCloneToClick()
{
    const double distance = FieldNumber(EDLine->text().toStdString());
    PrepareAxisStrip(model_, distance);
    GridChanged();
    plat::RunSilently([&] { BuildAxisStrip(model_, distance); });
}

void TBuilder::MNOtvodClick()
{
    PrepareStrip(model_);
    GridChanged();
    TOtvod strip(OtvodRecordSizeLibrary, this);
    if (strip.exec() == QDialog::Accepted)
        TakeStrip(model_, strip.RBObject->isChecked(), strip.RBPiket->isChecked());
    else
        model_.Fetch();
}

void TBuilder::MNRectangleClick()
{
    BuildRectangle(model_);
}

void TBuilder::MNProjectClick()
{
    BuildPlots(model_, CBPlace->isChecked());
}

void TBuilder::MNTrapClick()
{
    PlanePoint node;
    if (!SheetNode(model_, node))
        return;
    const int maxLength = EDDecimal->maxLength();
    while (ShowPanelModal(PNMashtab, this, QStringLiteral("Масштаб"), PanelButtons::Glyph)) {
        const int line = LBoxMashtab->currentRow();
        // Without a chosen scale there is no sheet to name: the scales again.
        if (line < 0 || line >= int(survey::kSheetScales.size()))
            continue;
        const std::string name = SheetNameOfNode(node, survey::kSheetScales[size_t(line)], model_.SZone, model_.SL0);
        // The name is longer than a typed step may be.
        EDDecimal->setMaxLength(32767);
        EDDecimal->setText(QString::fromStdString(name));
        EDDecimal->show();
        ShowPanelModal(PNDecimal, this, QStringLiteral("Трапеция"), PanelButtons::Glyph);
        EDDecimal->hide();
        EDDecimal->setMaxLength(maxLength);
    }
}

void TBuilder::MNSetkaClick()
{
    LBX->setText(QStringLiteral("Шаг"));
    EDDecimal->setText(QStringLiteral("1000"));
    LBX->show();
    EDDecimal->show();
    // On OK and on Cancel, and when the step does not read, the panel is put back.
    struct PutBack {
        TBuilder &w;
        ~PutBack()
        {
            w.EDDecimal->hide();
            w.LBX->hide();
            w.LBX->setText(QStringLiteral("X"));
        }
    } putBack{*this};
    if (ShowPanelModal(PNDecimal, this, QStringLiteral("Сетка"), PanelButtons::Glyph))
        SendGrid(model_, FieldInteger(EDDecimal->text().toStdString()));
}

} // namespace construction
