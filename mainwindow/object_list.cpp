/*
 * Builds the object-list dialog's lines from the drawing's object list and applies the dialog's
 * buttons back to the shared drawing state returned by Drawing(). Line i of the list widget is
 * ObjList[i]: FormShow fills the lines in list order, and Selection hands back one flag per line
 * in the same order. The free ObjectList functions then walk ObjList by that index. Each button
 * runs its action through Run, which executes it as a command and then closes the dialog with that
 * button's result code.
 */
#include "object_list.h"

#include "geo_form.h"
#include "survey/geo_object.h"

#include "platform/command.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace geodesy {

namespace {

// Maps an object kind to the word shown in its list line; any kind not listed here gets the
// default word.
const char *KindWord(uint8_t kind)
{
    switch (kind) {
    case okPoligon: return "Полигон";
    case okHod: return "Линия";
    case okIns: return "Вставка хода";
    case okZas: return "Засечка";
    case okVis: return "Висячий ход";
    case okOgz: return "Обратная задача";
    case okKoor: return "Координатная привязка";
    default: return "Задача не решена";
    }
}

bool Edited(const TGeoObj &obj)
{
    return obj.State == stEdited;
}

// Leaves the object selected as a whole (fixed form) or not at all.
void Mark(TGeoObj &obj, bool selected)
{
    // ActiveObj is cleared when it is this object, so the drawing never keeps an active object
    // whose state is overwritten just below.
    DrawingState &d = Drawing();
    if (d.ActiveObj == &obj)
        d.ActiveObj = nullptr;
    // A selected object gets state 12 and selection flag 1 on all its points; an unselected one
    // gets stPassive and flag 0.
    obj.State = selected ? 12 : stPassive;
    obj.SelectAll(selected ? 1 : 0);
}

} // namespace

QString ObjectListLine(const TGeoObj &obj)
{
    // The sign of Number is dropped, so -17 and 17 both show as "   17", right-aligned in a field
    // five wide.
    const long long number = std::llabs(static_cast<long long>(obj.Number));
    return QStringLiteral("%1 %2, точек %3")
        .arg(number, 5)
        .arg(QString::fromUtf8(KindWord(obj.Kind)))
        .arg(obj.Count());
}

void ObjectListSelectAll()
{
    // Goes through Mark, so an object that is currently active is also released from ActiveObj.
    for (auto &o : Drawing().ObjList)
        if (!Edited(*o))
            Mark(*o, true);
}

void ObjectListDeselectAll()
{
    // Sets state and point flags directly rather than through Mark, so ActiveObj is not changed
    // here.
    for (auto &o : Drawing().ObjList)
        if (!Edited(*o)) {
            o->State = stPassive;
            o->SelectAll(0);
        }
}

void ObjectListActivate(int line)
{
    DrawingState &d = Drawing();
    // A line out of range, including -1 for no current row, does nothing.
    if (line < 0 || line >= int(d.ObjList.size()))
        return;
    // The previous active object is made passive before the new one takes its place.
    if (d.ActiveObj)
        d.ActiveObj->SetPassive();
    d.ActiveObj = d.ObjList[size_t(line)].get();
    d.ActiveObj->SetActive();
}

void ObjectListDelete(const std::vector<bool> &selected)
{
    DrawingState &d = Drawing();
    // From the last line to the first, so the lines still to come keep their objects.
    for (size_t i = std::min(selected.size(), d.ObjList.size()); i-- > 0;) {
        TGeoObj *o = d.ObjList[i].get();
        // Unselected lines and edited objects are left alone; a vector shorter than ObjList just
        // limits the loop to its length.
        if (!selected[i] || Edited(*o))
            continue;
        d.DeleteObject(o); // clears ActiveObj when it is this object
    }
}

void ObjectListApply(const std::vector<bool> &selected)
{
    DrawingState &d = Drawing();
    // Every non-edited object is set from its line's flag; objects past the end of `selected`
    // become unselected.
    for (size_t i = 0; i < d.ObjList.size(); ++i) {
        TGeoObj &o = *d.ObjList[i];
        if (!Edited(o))
            Mark(o, i < selected.size() && selected[i]);
    }
}

// ---------------------------------------------------------------- window

// The window's buttons; each closes the list with a result of its own.
std::span<const ListObjCommand> TFListObj::Commands()
{
    // A static table, so the rows outlive every dialog; each lambda runs one Click method through
    // Run with its integer result, and the last one closes with done(2) without any action.
    static const ListObjCommand rows[] = {
        {"BitBtn1", "&Выделить все", "", nullptr, [](TFListObj &w) { w.Run(&TFListObj::BitBtn1Click, 8); }},
        {"BitBtn2", "&Снять выделение", "", nullptr, [](TFListObj &w) { w.Run(&TFListObj::BitBtn2Click, 7); }},
        {"BitBtn3", "&Активизировать", "", nullptr, [](TFListObj &w) { w.Run(&TFListObj::BitBtn3Click, 5); }},
        {"BitBtn4", "&Удалить", "", nullptr, [](TFListObj &w) { w.Run(&TFListObj::BitBtn4Click, 3); }},
        {"BitBtn5", "&Применить", "", nullptr, [](TFListObj &w) { w.Run(&TFListObj::BitBtn5Click, 1); }},
        {"BitBtn6", "&Закрыть", "", nullptr, [](TFListObj &w) { w.done(2); }},
    };
    return rows;
}

TFListObj::TFListObj(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Управление объектами"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    LBListObj = new QListWidget(this);
    // Extended selection lets Shift and Ctrl pick several lines, which Delete and Apply read
    // through Selection().
    LBListObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LBListObj->setFont(QFont(QStringLiteral("Courier New"), 9)); // keeps the numbers aligned
    LBListObj->setMinimumWidth(320);

    // The names given here are the same strings as the first field of the Commands() rows handed
    // to WireTable below.
    const auto button = [this](const char *name) { return plat::Named(new QPushButton(this), name); };
    BitBtn1 = button("BitBtn1");
    BitBtn2 = button("BitBtn2");
    BitBtn3 = button("BitBtn3");
    BitBtn4 = button("BitBtn4");
    BitBtn5 = button("BitBtn5");
    BitBtn6 = button("BitBtn6");
    // Making it the default means Enter in the dialog presses the apply button.
    BitBtn5->setDefault(true);
    plat::WireTable<TFListObj>(*this, Commands());

    auto *column = new QVBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        column->addWidget(b);
    column->addStretch();
    auto *layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the list all the extra width, while the button column keeps its size.
    layout->addWidget(LBListObj, 1);
    layout->addLayout(column);
}

void TFListObj::Run(void (TFListObj::*action)(), int result)
{
    // The action runs inside RunCommand with the dialog as parent; after it returns, the dialog
    // closes with the button's result.
    plat::RunCommand([this, action] { (this->*action)(); }, this);
    done(result);
}

void TFListObj::showEvent(QShowEvent *event)
{
    // The lines are rebuilt from ObjList each time the dialog is shown, before QDialog's own show
    // handling.
    FormShow();
    QDialog::showEvent(event);
}

void TFListObj::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the deselect button instead of QDialog's reject; other keys, such as Enter for
    // the default button, still go to QDialog.
    if (event->matches(QKeySequence::Cancel)) {
        BitBtn2->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFListObj::FormShow()
{
    LBListObj->clear();
    // remembered ends as the index of the last non-passive object, or -1; it sets the current line
    // with NoUpdate, so the selection made in the loop is kept.
    int remembered = -1;
    const DrawingState &d = Drawing();
    for (size_t i = 0; i < d.ObjList.size(); ++i) {
        const TGeoObj &o = *d.ObjList[i];
        auto *item = new QListWidgetItem(ObjectListLine(o), LBListObj);
        // Any state other than stPassive marks the line selected, edited objects included.
        if (o.State != stPassive) {
            item->setSelected(true);
            remembered = int(i);
        }
    }
    // The current line is the last selected one; none when nothing is selected.
    if (remembered >= 0)
        LBListObj->setCurrentRow(remembered, QItemSelectionModel::NoUpdate);
    else
        LBListObj->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

std::vector<bool> TFListObj::Selection() const
{
    // One flag per widget line; flag i refers to ObjList[i] as long as ObjList has not changed
    // since FormShow filled the list.
    std::vector<bool> sel(size_t(LBListObj->count()), false);
    for (int i = 0; i < LBListObj->count(); ++i)
        sel[size_t(i)] = LBListObj->item(i)->isSelected();
    return sel;
}

void TFListObj::BitBtn1Click() { ObjectListSelectAll(); }
void TFListObj::BitBtn2Click() { ObjectListDeselectAll(); }

void TFListObj::BitBtn3Click()
{
    // Activates the current line, not the selected ones; with no current item nothing happens.
    if (LBListObj->currentItem())
        ObjectListActivate(LBListObj->currentRow());
}

void TFListObj::BitBtn4Click() { ObjectListDelete(Selection()); }
void TFListObj::BitBtn5Click() { ObjectListApply(Selection()); }

void MNObjectsClick(TGeoForm &form)
{
    // Switches to the select tool before the list opens.
    form.SBSelectButtonClick();
    {
        // The dialog lives in its own scope, so it is destroyed before the drawing is checked and
        // repainted.
        TFListObj list(&form);
        list.exec();
    }
    DrawingState &d = Drawing();
    // When the list has deleted every object, ActiveObj is cleared here as well.
    if (d.ObjList.empty())
        d.ActiveObj = nullptr;
    // A null point repaints the whole plan, since any object may have changed state in the list.
    d.view().InvalidatePoint(nullptr);
}

} // namespace geodesy
