#pragma once
// The window "Поля каталога": which catalogue columns the point tables and
// catalogues show, in which order and with what width. A thin view over the
// program's CatalogueColumns (Columns()); the lists are rebuilt from it after
// every change.
#include "platform/action_table.h"

#include <QDialog>
#include <vector>

struct CatalogueColumns;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFieldsForm;
using FieldsCommand = plat::ActionRow<TFieldsForm>;

class TFieldsForm : public QDialog {
    Q_OBJECT
public:
    explicit TFieldsForm(QWidget *parent = nullptr, CatalogueColumns *model = nullptr);

    QListWidget *LBFields1; // available columns, in Index order
    QListWidget *LBFields2; // chosen columns, in display order
    QToolButton *SBFields1; // ">"
    QToolButton *SBFields2; // "<"
    QPushButton *Button1;   // "Упорядочить"
    QPushButton *BitBtn1;   // "&OK"
    QPushButton *BitBtn2;   // "&All"
    QPushButton *BitBtn3;   // "&Cancel"
    QWidget *PNWidth;       // hidden panel of the dialog "Ширина поля"
    QLabel *LBWidht;
    QLineEdit *MEWidth;     // one or two digits

    // The window's buttons, one row each.
    static std::span<const FieldsCommand> Commands();

    CatalogueColumns &model() const { return *model_; }
    // Rebuilds both lists from the model (keeps nothing selected).
    void RefreshLists();

    // Double click on a list: edits the width of its current column through
    // the dialog "Ширина поля"; an unreadable entry gives 0.
    void EditWidth(QListWidget *list);

public slots:
    void reject() override; // "&Cancel", Escape and the close box

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<int> SelectedIndexes(const QListWidget *list) const;
    CatalogueColumns *model_;
};
