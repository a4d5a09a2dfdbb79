#include "share_form.h"

#include "entry_bar.h"
#include "geo_form.h"

#include "platform/messages.h"
#include "survey/share_division.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace geodesy {

// The window's buttons: OK runs the division, Abort stops it or closes.
std::span<const DoliCommand> TDoli::Commands()
{
    static const DoliCommand rows[] = {
        {"BitBtn1", "OK", "", nullptr, plat::Call<&TDoli::BitBtn1Click>},
        {"BitBtn2", "Abort", "", nullptr, plat::Call<&TDoli::BitBtn2Click>},
    };
    return rows;
}

TDoli::TDoli(TGeoForm &host, QWidget *parent) : QDialog(parent), host_(host)
{
    setWindowTitle(QStringLiteral("Разбивка"));
    setObjectName(QStringLiteral("Doli"));

    Label1 = new QLabel(QStringLiteral("Площадь"), this);
    Edit1 = new QLineEdit(this);
    Label2 = new QLabel(QStringLiteral("Число участков"), this);
    Edit2 = new QLineEdit(this);
    Label3 = new QLabel(QStringLiteral("Отрезать часть"), this);
    Edit3 = new QLineEdit(this);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    plat::WireTable<TDoli>(*this, Commands());

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TDoli::BitBtn1Click()
{
    if (running_)
        return;
    TGeoObj &parcel = DivisionParcel();
    for (QLineEdit *edit : {Edit1, Edit3})
        TEntryBar::FixDecimalComma(edit);
    const double area = TEntryBar::Number(Edit1);
    const double count = TEntryBar::Number(Edit2);
    const double cutOff = TEntryBar::Number(Edit3);
    const ShareTarget target = DivisionTarget(parcel, area, count, cutOff);

    running_ = true;
    BitBtn1->setEnabled(false);
    // However the run ends, the dialog closes after it.
    struct Stop {
        TDoli *dialog;
        ~Stop()
        {
            dialog->running_ = false;
            dialog->BitBtn1->setEnabled(true);
            dialog->accept();
        }
    } stop{this};
    const DivisionEnd end = DivideParcel(target, [this](int part) {
        Edit2->setText(QString::number(part));
        // Abort (or a close) can act now; the dialog is modal, so nothing
        // else reaches the drawing.
        QCoreApplication::processEvents();
        return running_;
    });
    if (end == DivisionEnd::Failed) {
        host_.activateWindow();
        plat::ShowMessage(QStringLiteral("Невозможно уменьшить долю"), &host_);
    }
}

void TDoli::BitBtn2Click()
{
    if (running_)
        running_ = false;
    else
        QDialog::reject();
}

void TDoli::reject()
{
    // Escape and the window's close stop a run like Abort; the dialog closes
    // when the run has been undone.
    BitBtn2Click();
}

void TDoli::closeEvent(QCloseEvent *event)
{
    if (running_) {
        running_ = false;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MNDoliClick(TGeoForm &form)
{
    {
        TDoli dialog(form);
        dialog.exec();
    }
    form.InvalidatePoint(nullptr);
    form.UpdateCaption(); // the active object's area and perimeter may have changed
}

} // namespace geodesy
