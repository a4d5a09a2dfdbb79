#include "panel_modal.h"

#include "platform/action_table.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

namespace {

constexpr int kGlyphStrip = 25; // height added below the panel for the glyph buttons
constexpr int kPlainStrip = 32; // height of the plain buttons' row

// The dialog's two buttons; their captions or glyphs follow the kind of buttons.
const plat::ActionRow<QDialog> kPanelButtons[] = {
    {"OkButton", "", "", nullptr, plat::Call<&QDialog::accept>},
    {"CancelButton", "", "", nullptr, plat::Call<&QDialog::reject>},
};

bool IsEditField(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
        || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

QWidget *FirstVisibleEditField(QWidget *panel)
{
    for (QWidget *w : panel->findChildren<QWidget *>())
        if (IsEditField(w) && w->isVisibleTo(panel))
            return w;
    return nullptr;
}

} // namespace

bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption, PanelButtons buttons)
{
    if (!panel)
        return false;
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowStaysOnTopHint;
    if (buttons != PanelButtons::Plain)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint; // no close box, no system menu
    QDialog dialog(owner, flags);
    dialog.setWindowTitle(caption);
    dialog.setSizeGripEnabled(false);
    // The panel keeps the font it has in its window; it is measured in it.
    dialog.setFont(panel->font());

    // The panel is sized to its contents: a panel laid out but never shown
    // may still be smaller than they are. A larger size it was given stays.
    const QSize ps = panel->size().expandedTo(panel->sizeHint()).expandedTo(panel->minimumSizeHint());
    const int strip = buttons == PanelButtons::Glyph ? kGlyphStrip : buttons == PanelButtons::Plain ? kPlainStrip : 0;
    // The dialog is at least as wide as its caption; the panel stays centred.
    const int cw = std::max(ps.width(), CaptionWidth(caption));
    const int ch = ps.height() + strip;
    dialog.setFixedSize(cw, ch);

    QPushButton *ok = new QPushButton(&dialog);
    QPushButton *cancel = new QPushButton(&dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    plat::WireTable<QDialog>(dialog, kPanelButtons);
    if (buttons == PanelButtons::Plain) {
        ok->setText(QStringLiteral("Ok"));
        cancel->setText(QStringLiteral("Cancel"));
        const int bw = 75, bh = 25;
        const int y = ps.height() + (kPlainStrip - bh) / 2;
        ok->setGeometry(cw / 4 - bw / 2, y, bw, bh);
        cancel->setGeometry(3 * cw / 4 - bw / 2, y, bw, bh);
    } else {
        ok->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogOkButton));
        cancel->setIcon(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton));
        const int bw = 30, bh = 22;
        ok->setGeometry(cw / 4 - bw / 2, ch - bh, bw, bh);
        cancel->setGeometry(3 * cw / 4 - bw / 2, ch - bh, bw, bh);
    }

    QWidget *const home = panel->parentWidget();
    panel->setParent(&dialog);
    panel->setGeometry(buttons == PanelButtons::None ? QRect(0, 0, cw, ch)
                                                     : QRect(QPoint((cw - ps.width()) / 2, 0), ps));
    panel->show();
    panel->raise();

    if (owner) {
        const QPoint corner(owner->width() / 2 - cw / 2, owner->height() / 2 - ps.height() / 2);
        dialog.move(owner->mapToGlobal(corner));
    }
    if (QWidget *edit = FirstVisibleEditField(panel))
        edit->setFocus();
    const bool accepted = dialog.exec() == QDialog::Accepted;

    panel->hide();
    panel->setParent(home ? home : owner);
    panel->resize(ps);
    return accepted;
}

int CaptionWidth(const QString &caption)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(caption) + 5 * (fm.height() + 8);
}
