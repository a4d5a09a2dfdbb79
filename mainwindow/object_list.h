#pragma once
// The object list "Управление объектами": one line per object of the drawing
// (number, kind, point count); selects objects for the commands that work on
// selected objects, makes one object the current one, or deletes objects.
// The object being edited (State 255) is never selected, deselected or deleted
// through the list.
#include "platform/action_table.h"

#include <QDialog>
#include <span>
#include <QString>
#include <vector>

class QListWidget;
class QPushButton;
class TGeoObj;

namespace geodesy {

class TGeoForm;
class TFListObj;

using ListObjCommand = plat::ActionRow<TFListObj>;

// The line of an object: "%5d <kind>, точек %d" with |Number| and the number
// of DimGeo entries (empty rows of a point table included).
QString ObjectListLine(const TGeoObj &obj);

// The actions of the list on the drawing state; `selected[i]` is line i.
void ObjectListSelectAll();
void ObjectListDeselectAll();
void ObjectListActivate(int line);
void ObjectListDelete(const std::vector<bool> &selected);
void ObjectListApply(const std::vector<bool> &selected);

class TFListObj : public QDialog {
    Q_OBJECT
public:
    explicit TFListObj(QWidget *parent = nullptr);

    QListWidget *LBListObj;
    QPushButton *BitBtn1; // "&Выделить все"
    QPushButton *BitBtn2; // "&Снять выделение" (Esc)
    QPushButton *BitBtn3; // "&Активизировать"
    QPushButton *BitBtn4; // "&Удалить"
    QPushButton *BitBtn5; // "&Применить" (Enter)
    QPushButton *BitBtn6; // "&Закрыть"

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

protected:
    void showEvent(QShowEvent *event) override;
    // Esc presses "&Снять выделение". The title bar's close box only closes,
    // like "&Закрыть" (QDialog would take it for Esc and reject).
    void keyPressEvent(QKeyEvent *event) override;

private:
    static std::span<const ListObjCommand> Commands();
    std::vector<bool> Selection() const;
    // Runs the button's action (an error it raises shows its box) and closes
    // the list with the button's result.
    void Run(void (TFListObj::*action)(), int result);
};

// "Список объектов": select tool, the list shown modally, then ActiveObj
// cleared when the drawing has become empty and the whole plan repainted.
void MNObjectsClick(TGeoForm &form);

} // namespace geodesy
