#pragma once
// The dialog "Разбивка" (TDoli): cuts the active closed parcel into parts of
// a given area along its selected side, and the main window's command
// "Разбить на участки" that shows it.
#include "platform/action_table.h"

#include <QDialog>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;

namespace geodesy {

class TGeoForm;
class TDoli;

using DoliCommand = plat::ActionRow<TDoli>;

class TDoli : public QDialog {
    Q_OBJECT
public:
    // `host` is the main window, which takes the focus for the notice of a
    // share that cannot be fitted.
    explicit TDoli(TGeoForm &host, QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1; // "Площадь": area of every part
    QLabel *Label2;
    QLineEdit *Edit2; // "Число участков": number of equal parts; the part being made during a run
    QLabel *Label3;
    QLineEdit *Edit3; // "Отрезать часть": area of a single part
    QPushButton *BitBtn1; // "OK", default
    QPushButton *BitBtn2; // "Abort"

    // OK: checks, reads the area and runs the division; the dialog closes
    // once a run has ended. A refusal raises GeoError and keeps it open.
    void BitBtn1Click();
    // Abort: stops a running division (it is undone), else closes the dialog.
    void BitBtn2Click();
    bool Running() const { return running_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static std::span<const DoliCommand> Commands();

    TGeoForm &host_;
    bool running_ = false;
};

// "Разбить на участки": the dialog, modally, without an owner; then the plan
// and the caption are repainted.
void MNDoliClick(TGeoForm &form);

} // namespace geodesy
