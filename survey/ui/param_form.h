#pragma once
// The dialog "Параметры расчета": the calculation and display settings.
#include "platform/action_table.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

class TParamForm;
using ParamCommand = plat::ActionRow<TParamForm>;

class TParamForm : public QDialog {
    Q_OBJECT
public:
    explicit TParamForm(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QSlider *TrackBar1; // GeoDecimals 0..5
    QLabel *Label2;
    QSlider *TrackBar2; // AreaDecimals 0..5
    QGroupBox *RGArea;  // "гектары", "кв.метры"
    QButtonGroup *RGAreaItems;
    QGroupBox *RGUgol;  // "правые", "левые"
    QButtonGroup *RGUgolItems;
    QCheckBox *CheckBox1; // AutoNumber
    QSpinBox *UpDown2;    // StartNumber -10000..10000
    QLabel *Label4;
    QLineEdit *Edit3;     // NumberMask, at most 3 characters
    QCheckBox *CheckBox5; // ReplaceNumbers
    QComboBox *CBFields;  // LabelField
    QCheckBox *CheckBox8; // ConnectPoints
    QCheckBox *CheckBox3; // ShiftFields
    QCheckBox *CheckBox2; // FillEmpty
    QCheckBox *CheckBox9; // AreaReduction
    QCheckBox *CheckBox4; // UseWord
    QLabel *Label5;
    QLineEdit *Edit4;     // AssemblyTolerance
    QGroupBox *GroupBox2;
    QCheckBox *CheckBox6; // ShowSeconds: "Секунды" / "Минуты"
    QCheckBox *CheckBox7; // ShowFractions: "Доли секунд" / "Доли минут"
    QLabel *Label3;
    QSpinBox *UpDown1;    // TheodoliteAccuracy 1..60
    QPushButton *BitBtn1; // "Применить"
    QPushButton *BitBtn2; // "Отменить"

    // The window's buttons, one row each.
    static std::span<const ParamCommand> Commands();

    // Item index of a two-item radio group.
    static int ItemIndex(const QButtonGroup *group);
    static void SetItemIndex(QButtonGroup *group, int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CheckBox6Click();
    void CheckBox7Click();
    void SetAngleCaptions();
    void SetTrackLabels();
};

// Copies the settings into the dialog's controls (the dialog does it when shown).
void ShowParams(TParamForm &form);
// Copies the controls into the settings (the opener does it after OK). Takes
// every setting; only a tolerance beyond the range of its 4-byte real raises
// the overflow error, after the settings before it were taken.
void ApplyParams(const TParamForm &form);

// The opener of "&Параметры рассчета": shows the dialog modally and applies it
// on OK. Returns true when the settings were applied, so that the caller
// repaints what shows them.
bool OpenParamForm(QWidget *parent);
