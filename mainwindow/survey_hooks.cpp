#include "survey_hooks.h"

#include "survey/geo_edit.h"
#include "survey/ui/plan_painter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace hooks {

void ZoomToAll(DrawingState &, int width, int height, int margin)
{
    ::ZoomToAll(width, height, margin);
}

void ZoomToActive(DrawingState &, int width, int height, int margin)
{
    ::ZoomToActive(width, height, margin);
}

void FinishActiveObj(DrawingState &)
{
    ::FinishActiveObj();
}

void DeleteActiveRuler(DrawingState &d)
{
    d.DeleteObject(d.ActiveObj);
}

void DrawObject(QPainter &painter, TGeoObj &obj)
{
    QtPlanPainter canvas(painter);
    obj.Draw(&canvas);
}

bool ShowPanelModal(QWidget *panel, QWidget *owner, const QString &caption)
{
    QPointer<QWidget> home = panel->parentWidget();
    const QPoint pos = panel->pos();
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PanelDialog"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    panel->setParent(&dialog);
    layout->addWidget(panel);
    panel->show();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (owner)
        dialog.move(owner->mapToGlobal(owner->rect().center()) - dialog.rect().center());
    if (auto *edit = panel->findChild<QLineEdit *>())
        edit->setFocus();
    const bool ok = dialog.exec() == QDialog::Accepted;
    layout->removeWidget(panel);
    panel->hide();
    panel->setParent(home);
    panel->move(pos);
    return ok;
}

} // namespace hooks
