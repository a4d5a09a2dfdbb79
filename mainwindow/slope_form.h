#pragma once
// The dialog "Построение откосов" (TOtkos): hatching of a slope along the
// active object, and the main window's command "Построить откосы".
#include "platform/action_table.h"

#include <QDialog>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class TRadioGroup;

namespace geodesy {

class TGeoForm;
class TOtkos;

using OtkosCommand = plat::ActionRow<TOtkos>;

class TOtkos : public QDialog {
    Q_OBJECT
public:
    explicit TOtkos(QWidget *parent = nullptr);

    TRadioGroup *RGPlace; // "положение": "справа" (0), "слева" (1)
    QLabel *Label2;
    QLineEdit *Edit2; // "Расстояние": spacing of the strokes, metres
    QLabel *Label3;
    QLineEdit *Edit3; // "Длинная": long stroke, metres
    QLabel *Label4;
    QLineEdit *Edit4; // "Короткая": short stroke, metres
    QPushButton *BitBtn1; // OK
    QPushButton *BitBtn2; // Cancel

    // OK: builds the hatching and closes the dialog; a refusal raises
    // GeoError and keeps it open.
    void BitBtn1Click();

private:
    static std::span<const OtkosCommand> Commands();
};

// "Построить откосы": the dialog, modally, without an owner; then the plan
// and the caption are repainted.
void MNOtkosClick(TGeoForm &form);

} // namespace geodesy
