/*
 * Progress dialog for printing: a sunken box holding a status line and a page line, a progress
 * bar, and a centred Cancel button wired through the command table. DialogProgress builds the
 * dialog on its first Update, moves the bar one step per call, and deletes it in Finish or its
 * destructor; Cancel closes the dialog and calls CancelPrinting on prn_.
 */
#include "print_progress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {

std::span<const ProgressCommand> TPPPrnPrgDlg::Commands()
{
    static const ProgressCommand rows[] = {
        {"btnCancel", "&Cancel", "", nullptr, plat::Call<&TPPPrnPrgDlg::btnCancelClick>},
    };
    return rows;
}

TPPPrnPrgDlg::TPPPrnPrgDlg(QWidget *parent, std::function<void()> cancelJob)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), cancelJob_(std::move(cancelJob))
{
    setWindowTitle(QStringLiteral("Print Progress"));
    auto *layout = new QVBoxLayout(this);
    Bevel = new QFrame(this);
    Bevel->setFrameShape(QFrame::Box);
    Bevel->setFrameShadow(QFrame::Sunken);
    auto *inner = new QVBoxLayout(Bevel);
    lblStatus = new QLabel(Bevel);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblPageNumber = new QLabel(Bevel);
    lblPageNumber->setAlignment(Qt::AlignCenter);
    inner->addWidget(lblStatus);
    inner->addWidget(lblPageNumber);
    layout->addWidget(Bevel);
    ProgBar = new QProgressBar(this);
    // A one-step range keeps the bar valid until the first Update sets the real maximum.
    ProgBar->setRange(0, 1);
    ProgBar->setValue(0);
    layout->addWidget(ProgBar);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    plat::WireTable<TPPPrnPrgDlg>(*this, Commands());
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancel);
    row->addStretch();
    layout->addLayout(row);
}

void TPPPrnPrgDlg::btnCancelClick()
{
    reject();
    if (cancelJob_)
        cancelJob_();
}

DialogProgress::~DialogProgress() { Finish(); }

void DialogProgress::Update(const QString &caption, const QString &status, const QString &pageLine, int maximum,
                            bool showCancel)
{
    if (!dialog_) {
        dialog_ = new TPPPrnPrgDlg(nullptr, [this] { prn_.CancelPrinting(); });
        // Closing only hides the dialog, so Update can show it again and Finish alone deletes it.
        dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!showCancel) {
            dialog_->btnCancel->setEnabled(false);
            dialog_->btnCancel->hide();
            // Without Cancel the height is 98 pixels at 96 dpi, scaled to the screen; 144 dpi
            // gives 147.
            dialog_->setFixedHeight(dialog_->logicalDpiY() * 98 / 96);
        }
        dialog_->ProgBar->setValue(0);
    }
    dialog_->show();
    dialog_->setWindowTitle(caption);
    dialog_->lblStatus->setText(status);
    // At least 1, so a zero or negative maximum still gives a usable range.
    dialog_->ProgBar->setMaximum(std::max(1, maximum));
    // Each call adds one step, held at the maximum: with maximum 3, calls give 1, 2, 3, 3.
    dialog_->ProgBar->setValue(std::min(dialog_->ProgBar->value() + 1, dialog_->ProgBar->maximum()));
    dialog_->lblPageNumber->setText(pageLine);
    dialog_->repaint();
}

void DialogProgress::Finish()
{
    if (dialog_) {
        // Never called from the dialog's own handlers: the Cancel button only sets a flag.
        delete dialog_.data();
        // Cleared so a later Update builds a fresh dialog and a second Finish does nothing.
        dialog_ = nullptr;
    }
}

} // namespace printing
