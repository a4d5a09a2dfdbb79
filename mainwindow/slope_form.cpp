/*
 * Builds the slope-hatching dialog and runs it. OK reads the side and three lengths from the
 * fields and passes them to BuildSlopeHatching. The command shows the dialog modally, then
 * repaints the plan and the caption.
 */
#include "slope_form.h"

#include "entry_bar.h"
#include "geo_form.h"
#include "survey/ui/radio_group.h"

#include "survey/slope_hatching.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace geodesy {

// The window's buttons: OK closes the dialog once the hatching is built (an
// error it showed keeps it open), Cancel closes it.
std::span<const OtkosCommand> TOtkos::Commands()
{
    static const OtkosCommand rows[] = {
        {"BitBtn1", "OK", "", nullptr,
         [](TOtkos &w) {
             // If BitBtn1Click throws, accept is never reached, so a refused build keeps the
             // dialog open.
             w.BitBtn1Click();
             w.accept();
         }},
        {"BitBtn2", "Cancel", "", nullptr, plat::Call<&TOtkos::reject>},
    };
    return rows;
}

TOtkos::TOtkos(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Построение откосов"));
    setObjectName(QStringLiteral("Otkos"));

    // Item 0, "справа", is selected at start.
    RGPlace = new TRadioGroup(QStringLiteral("положение"), {QStringLiteral("справа"), QStringLiteral("слева")}, 0,
                              this);
    Label2 = new QLabel(QStringLiteral("Расстояние"), this);
    Edit2 = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("Длинная"), this);
    Edit3 = new QLineEdit(this);
    Label4 = new QLabel(QStringLiteral("Короткая"), this);
    Edit4 = new QLineEdit(this);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the default button so Enter runs the build. Cancel is not auto-default, so focusing it
    // does not take over Enter.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    plat::WireTable<TOtkos>(*this, Commands());

    auto *grid = new QGridLayout;
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Edit4, 2, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(RGPlace);
    middle->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(middle);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TOtkos::BitBtn1Click()
{
    SlopeStrokes strokes;
    // Only item 1 gives the left side; any other index, including no selection, gives the right
    // side.
    strokes.side = RGPlace->ItemIndex() == 1 ? SlopeSide::Left : SlopeSide::Right;
    // Decimal commas are fixed in all three fields before any number is read from them.
    for (QLineEdit *edit : {Edit2, Edit3, Edit4})
        TEntryBar::FixDecimalComma(edit);
    strokes.spacing = TEntryBar::Number(Edit2);
    strokes.longLength = TEntryBar::Number(Edit3);
    strokes.shortLength = TEntryBar::Number(Edit4);
    BuildSlopeHatching(strokes);
}

void MNOtkosClick(TGeoForm &form)
{
    {
        // The dialog lives in an inner scope, so it is destroyed before the plan and caption are
        // repainted.
        TOtkos dialog;
        dialog.exec();
    }
    form.InvalidatePoint(nullptr);
    form.UpdateCaption(); // the active object's area and perimeter may have changed
}

} // namespace geodesy
