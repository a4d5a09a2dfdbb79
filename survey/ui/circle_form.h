#pragma once
// The dialog "Построение окружности": the circle tool's parameters. The
// construction library also shows it as "Работа с растрами" for its raster
// conversion, with the conversion choice visible.
#include "platform/action_table.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr const char *RasterCaption = "Работа с растрами";

class TCyrcle;
using CircleCommand = plat::ActionRow<TCyrcle>;

class TCyrcle : public QDialog {
    Q_OBJECT
public:
    explicit TCyrcle(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1; // radius, two decimals
    QLabel *Label2;
    QLineEdit *Edit2; // vertex count
    QGroupBox *RadioGroup2; // "Вид": "Круг", "Квадрат"
    QButtonGroup *RadioGroup2Items;
    QLabel *Label3;
    QLineEdit *Edit3; // area, three decimals
    QCheckBox *ActivCircle;
    QPushButton *BitBtn1; // OK
    QPushButton *BitBtn2; // "Cancel", Escape
    QWidget *Panel1;      // the raster mode's conversion choice, hidden otherwise
    QGroupBox *RadioGroup1; // "Преобразование"
    QButtonGroup *RadioGroup1Items;

    // The window's buttons, one row each.
    static std::span<const CircleCommand> Commands();

    // Switches to the raster mode: caption "Работа с растрами", Panel1 shown.
    void SetRasterMode();
    // The choice of RadioGroup1 (raster mode).
    int Conversion() const;

    // OK: applies the parameters unless the entry is refused; a refusal raises
    // GeoError with its message and leaves the window unable to close until
    // OK succeeds or Cancel is pressed.
    void BitBtn1Click();
    bool MayClose() const { return mayClose_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool mayClose_ = true;
};

// The main program's "Построение окружностей": refuses with "Закончите работу
// с текущим объектом" while the active object has points; otherwise shows the
// dialog modally (it applies the parameters itself).
void OpenCircleForm(QWidget *parent);
