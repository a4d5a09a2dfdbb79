#pragma once
// The "Print Progress" dialog shown while pages go to the printer.
#include "page_printer.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;

namespace printing {

class TPPPrnPrgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPPPrnPrgDlg(QWidget *parent = nullptr);
    QFrame *Bevel;
    QLabel *lblStatus;
    QLabel *lblPageNumber;
    QProgressBar *ProgBar;
    QPushButton *btnCancel;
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
