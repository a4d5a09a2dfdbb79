#pragma once
// The dialog "Базовые значения": initial and final directional angles and the
// number of set-ups of an object, edited from its point table.
#include "platform/action_table.h"

#include <QDialog>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class TGeoObj;

namespace geodesy {

class TBaseForm;

using BaseFormCommand = plat::ActionRow<TBaseForm>;

class TBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);

    QLabel *LBAlfan;
    QLineEdit *EDAlfan; // Alfan as angle text
    QLabel *LBAlfak;
    QLineEdit *EDAlfak; // Alfak as angle text
    QLabel *LBStativ;
    QLineEdit *EDStativ; // Stativ
    QPushButton *BitBtn1; // OK
    QPushButton *BitBtn2; // Cancel

    // Leaving an angle field turns every "," of its text into ".".
    void EDAlfanExit();
    void EDAlfakExit();

private:
    static std::span<const BaseFormCommand> Commands();
};

// Fills the dialog from the object: the angles with AngleToStr, the set-ups in decimal.
void ShowBaseValues(TBaseForm &form, const TGeoObj &obj);
// How the set-ups are read back: a fraction cut off (beyond 32 bits the
// invalid-operation error), or only a whole number taken, any other text
// leaving the set-ups as they were (the point table's reading).
enum class StativReading { Truncated, WholeOnly };
// Reads the dialog back: the angles with StrToAngle, the set-ups as `stativ` says.
void ApplyBaseValues(const TBaseForm &form, TGeoObj &obj, StativReading stativ = StativReading::Truncated);
// Shows the dialog for the object modally and reads it back on OK; true then.
bool EditBaseValues(TGeoObj &obj, QWidget *parent);

} // namespace geodesy
