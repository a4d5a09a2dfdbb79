// The construction window's digitising commands: starting to digitise, the
// circle settings, the construction parameters, the digitising step and the
// angle division; the steps themselves live in construction/digitise.h.
#include "construction/digitise.h"
#include "zemlar/builder_window.h"

#include "platform/command.h"
#include "platform/numbers.h"
#include "survey/angles.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/panel_modal.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

namespace construction {
namespace {

// A double click in the angle field opens the angle division.
class AngleFieldDoubleClick : public QObject {
public:
    // The filter is a child of the window, so Qt deletes it along with the window; it keeps a
    // reference to the window for the command it runs.
    explicit AngleFieldDoubleClick(TBuilder &window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            plat::RunCommand([this] { window_.EDUgolDblClick(); }, &window_);
        // Returning false passes every event on, the double click included, so the angle field
        // still handles it as usual.
        return false;
    }

private:
    TBuilder &window_;
};

} // namespace

void TBuilder::ConnectDigitise()
{
    EDUgol->installEventFilter(new AngleFieldDoubleClick(*this));
}

bool TBuilder::Marked(Mark mark) const
{
    switch (mark) {
    case Mark::Build: return MenuItem("MNBuild")->isChecked();
    case Mark::AddNodes: return CBPeresec->isChecked();
    case Mark::SearchEverywhere: return CBFix->isChecked();
    }
    // Reached only for a value outside the three listed marks; such a value reads as unmarked.
    return false;
}

void TBuilder::SpeedButton5Click()
{
    StartDigitising(model_);
}

void TBuilder::MNCyrcleClick()
{
    CheckCircleStart(model_);
    // The dialog keeps its raster choice hidden; OK arms the circle.
    TCyrcle dialog(this);
    dialog.exec();
}

void TBuilder::MNParamClick()
{
    // Both check states are saved before the panel opens, so Cancel can put back whatever the user
    // toggled in it.
    const bool addNodes = CBPeresec->isChecked();
    const bool searchEverywhere = CBFix->isChecked();
    if (!ShowPanelModal(PNParam, this, QStringLiteral("Векторизация"), PanelButtons::Glyph)) {
        CBPeresec->setChecked(addNodes);
        CBFix->setChecked(searchEverywhere);
    }
}

void TBuilder::MNStepClick()
{
    const int maxLength = EDDecimal->maxLength();
    EDDecimal->setText(QString::number(model_.Step));
    // The step field takes one character while this panel is open; its usual limit is saved first
    // and restored on exit.
    EDDecimal->setMaxLength(1);
    EDDecimal->show();
    struct Restore {
        QLineEdit *edit;
        int maxLength;
        // The destructor runs on OK, on Cancel and when SetDigitisingStep throws, so the field
        // never stays shown or limited to one character.
        ~Restore()
        {
            edit->hide();
            edit->setMaxLength(maxLength);
        }
    } restore{EDDecimal, maxLength};
    if (ShowPanelModal(PNDecimal, this, QStringLiteral("Смещение = 1/X"), PanelButtons::Glyph))
        SetDigitisingStep(model_, EDDecimal->text().toStdString());
}

void TBuilder::EDUgolDblClick()
{
    const double w = BeginAngleDivision(model_);
    Edit1->setText(QString::fromStdString(AngleToStr(w)));
    if (ShowPanelModal(PNBissectrisa, this, QStringLiteral("Деление угла"), PanelButtons::Glyph)) {
        EndAngleDivision(model_, w, plat::ReadNumber(Edit2->text().toStdString()).value);
    } else {
        model_.Undo();
        DGxy->setFocus();
    }
}

} // namespace construction
