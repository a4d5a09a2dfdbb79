#pragma once
// The "Print Progress" dialog shown while pages go to the printer.
#include "page_printer.h"

#include "platform/action_table.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <span>

class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;

namespace printing {

class TPPPrnPrgDlg;

using ProgressCommand = plat::ActionRow<TPPPrnPrgDlg>;

class TPPPrnPrgDlg : public QDialog {
    Q_OBJECT
public:
    // `cancelJob`, when given, runs on Cancel after the dialog is dismissed.
    explicit TPPPrnPrgDlg(QWidget *parent = nullptr, std::function<void()> cancelJob = {});
    QFrame *Bevel;
    QLabel *lblStatus;
    QLabel *lblPageNumber;
    QProgressBar *ProgBar;
    QPushButton *btnCancel;

    // Cancel: dismisses the dialog, then cancels the job.
    void btnCancelClick();

private:
    static std::span<const ProgressCommand> Commands();

    std::function<void()> cancelJob_;
};

// Drives the dialog for a page printer: made before the first page, freed
// after the last; its Cancel button cancels the job.
class DialogProgress : public PrintProgress {
public:
    explicit DialogProgress(TPagePrinter &printer) : prn_(printer) {}
    ~DialogProgress() override;
    void Update(const QString &caption, const QString &status, const QString &pageLine, int maximum,
                bool showCancel) override;
    void Finish() override;
    TPPPrnPrgDlg *Dialog() const { return dialog_; }

private:
    TPagePrinter &prn_;
    QPointer<TPPPrnPrgDlg> dialog_;
};

} // namespace printing
