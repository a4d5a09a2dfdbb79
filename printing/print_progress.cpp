#include "print_progress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {

TPPPrnPrgDlg::TPPPrnPrgDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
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
    ProgBar->setRange(0, 1);
    ProgBar->setValue(0);
    layout->addWidget(ProgBar);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancel);
    row->addStretch();
    layout->addLayout(row);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

DialogProgress::~DialogProgress() { Finish(); }

void DialogProgress::Update(const QString &caption, const QString &status, const QString &pageLine, int maximum,
                            bool showCancel)
{
    if (!dialog_) {
        dialog_ = new TPPPrnPrgDlg(nullptr);
        dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(dialog_->btnCancel, &QPushButton::clicked, dialog_, [this] { prn_.CancelPrinting(); });
        if (!showCancel) {
            dialog_->btnCancel->setEnabled(false);
            dialog_->btnCancel->hide();
            dialog_->setFixedHeight(dialog_->logicalDpiY() * 98 / 96);
        }
        dialog_->ProgBar->setValue(0);
    }
    dialog_->show();
    dialog_->setWindowTitle(caption);
    dialog_->lblStatus->setText(status);
    dialog_->ProgBar->setMaximum(std::max(1, maximum));
    dialog_->ProgBar->setValue(std::min(dialog_->ProgBar->value() + 1, dialog_->ProgBar->maximum()));
    dialog_->lblPageNumber->setText(pageLine);
    dialog_->repaint();
}

void DialogProgress::Finish()
{
    if (dialog_) {
        // Never called from the dialog's own handlers: the Cancel button only sets a flag.
        delete dialog_.data();
        dialog_ = nullptr;
    }
}

} // namespace printing
