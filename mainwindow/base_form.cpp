/*
 * Builds the dialog for a TGeoObj's initial and final angles and number of set-ups, and moves
 * those three values between the dialog and the object. EditBaseValues fills the fields with
 * ShowBaseValues, runs the dialog modally, and calls ApplyBaseValues only when it is accepted, so
 * Cancel leaves the object untouched. The OK and Cancel roles come from the Commands table through
 * WireTable. Leaving an angle field only swaps its commas for points; the values themselves are
 * parsed on OK.
 */
#include "base_form.h"

#include "platform/numbers.h"
#include "survey/angles.h"
#include "survey/geo_object.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace geodesy {

std::span<const BaseFormCommand> TBaseForm::Commands()
{
    // The table is static, so the returned span stays valid after the call returns.
    static const BaseFormCommand rows[] = {
        {"BitBtn1", "OK", "", nullptr, plat::Call<&TBaseForm::accept>},
        {"BitBtn2", "Cancel", "", nullptr, plat::Call<&TBaseForm::reject>},
    };
    return rows;
}

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Базовые значения"));
    setObjectName(QStringLiteral("BaseForm"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    LBAlfan = new QLabel(QStringLiteral("Alfa начальное"), this);
    EDAlfan = new QLineEdit(this);
    LBAlfak = new QLabel(QStringLiteral("Alfa конечное"), this);
    EDAlfak = new QLineEdit(this);
    LBStativ = new QLabel(QStringLiteral("Кол-во штативов"), this);
    EDStativ = new QLineEdit(this);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // This call comes after both buttons exist and carry the names "BitBtn1" and "BitBtn2" that
    // the table's rows use.
    plat::WireTable<TBaseForm>(*this, Commands());

    auto *grid = new QGridLayout;
    grid->addWidget(LBAlfan, 0, 0);
    grid->addWidget(EDAlfan, 0, 1);
    grid->addWidget(LBAlfak, 1, 0);
    grid->addWidget(EDAlfak, 1, 1);
    grid->addWidget(LBStativ, 2, 0);
    grid->addWidget(EDStativ, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    // Keeps the dialog fixed at its layout's size.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Leaving an angle field tidies its text; the values are read on OK.
    connect(EDAlfan, &QLineEdit::editingFinished, this, &TBaseForm::EDAlfanExit);
    connect(EDAlfak, &QLineEdit::editingFinished, this, &TBaseForm::EDAlfakExit);
}

namespace {
void FixCommas(QLineEdit *edit)
{
    QString text = edit->text();
    // The text is rewritten only when it holds a comma, so "12,30" becomes "12.30" and a field
    // without commas is left alone.
    if (text.contains(QLatin1Char(',')))
        edit->setText(text.replace(QLatin1Char(','), QLatin1Char('.')));
}
} // namespace

void TBaseForm::EDAlfanExit()
{
    FixCommas(EDAlfan);
}

void TBaseForm::EDAlfakExit()
{
    FixCommas(EDAlfak);
}

void ShowBaseValues(TBaseForm &form, const TGeoObj &obj)
{
    form.EDAlfan->setText(QString::fromStdString(AngleToStr(obj.Alfan)));
    form.EDAlfak->setText(QString::fromStdString(AngleToStr(obj.Alfak)));
    form.EDStativ->setText(QString::number(obj.Stativ));
}

void ApplyBaseValues(const TBaseForm &form, TGeoObj &obj, StativReading reading)
{
    const double alfan = StrToAngle(form.EDAlfan->text().toStdString());
    const double alfak = StrToAngle(form.EDAlfak->text().toStdString());
    // Starts from the object's current count, which the WholeOnly branch keeps when the text is
    // not a whole number.
    int32_t stativ = obj.Stativ;
    if (reading == StativReading::Truncated) {
        // The number read is truncated to 32 bits, so "3.7" gives 3.
        stativ = plat::TruncInt32(plat::ReadNumber(form.EDStativ->text().trimmed().toStdString()).value);
    } else {
        bool whole = false;
        // toInt accepts only integer text, so "3.7" fails here and the set-ups are left as they
        // were.
        const int value = form.EDStativ->text().trimmed().toInt(&whole);
        if (whole)
            stativ = value;
    }
    // All three fields are assigned only after every text has been read.
    obj.Alfan = alfan;
    obj.Alfak = alfak;
    obj.Stativ = stativ;
}

bool EditBaseValues(TGeoObj &obj, QWidget *parent)
{
    TBaseForm form(parent);
    ShowBaseValues(form, obj);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Uses the default, truncating reading of the set-ups.
    ApplyBaseValues(form, obj);
    return true;
}

} // namespace geodesy
