#include "survey_hooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace hooks {
namespace {

void Fit(DrawingState &d, const std::vector<const TGeoObj *> &objs, int width, int height, int margin)
{
    double xMax = -999999999.0, yMax = -999999999.0, xMin = 999999999.0, yMin = 999999999.0;
    bool any = false;
    for (const TGeoObj *o : objs)
        for (const TGeoPoint *p : o->Records()) {
            any = true;
            xMax = std::max(xMax, p->X);
            xMin = std::min(xMin, p->X);
            yMax = std::max(yMax, p->Y);
            yMin = std::min(yMin, p->Y);
        }
    if (!any)
        xMax = yMax = xMin = yMin = 0.0;
    // A window not taller than the margin has no plan to fit into: one row.
    const double rows = std::max(1, height - margin);
    const double cols = std::max(1, width);
    const double h = std::fabs(xMax - xMin) / rows;
    const double w = std::fabs(yMax - yMin) / cols;
    if (h >= w) {
        d.ViewScale = h;
        d.ViewTop = xMax;
        d.ViewLeft = yMin - (h * cols - (yMax - yMin)) / 2.0;
    } else {
        d.ViewScale = w;
        d.ViewLeft = yMin;
        d.ViewTop = xMax + (w * rows - (xMax - xMin)) / 2.0;
    }
    if (d.ViewScale == 0.0 || !std::isfinite(d.ViewScale))
        d.ViewScale = 1.0;
    d.ViewTop += margin * d.ViewScale;
}

} // namespace

void ZoomToAll(DrawingState &d, int width, int height, int margin)
{
    std::vector<const TGeoObj *> all;
    for (const auto &o : d.ObjList)
        all.push_back(o.get());
    Fit(d, all, width, height, margin);
}

void ZoomToActive(DrawingState &d, int width, int height, int margin)
{
    if (d.ActiveObj && !d.ActiveObj->Records().empty())
        Fit(d, {d.ActiveObj}, width, height, margin);
    else
        ZoomToAll(d, width, height, margin);
}

void FinishActiveObj(DrawingState &d)
{
    if (d.ActiveObj && d.ActiveObj->State == stEdited)
        d.ActiveObj->State = stPassive;
    d.ActiveObj = nullptr;
    d.UndoObj.reset();
}

void DeleteActiveRuler(DrawingState &d)
{
    d.DeleteObject(d.ActiveObj);
}

void DrawObject(QPainter &, TGeoObj &) {}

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
