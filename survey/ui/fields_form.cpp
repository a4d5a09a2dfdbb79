/*
 * A dialog that moves catalogue column indexes between an available list and a chosen list, sorts
 * the chosen ones, edits a column's width, and confirms or cancels. Each button runs a row of the
 * Commands table, which changes model_ and then calls RefreshLists. RefreshLists rebuilds both
 * lists from model_->Available and model_->Chosen and tags each item with its column index.
 * SelectedIndexes reads those tags back, so the model always receives column indexes and never
 * list rows. Width editing borrows the hidden PNWidth panel through ShowPanelModal, and Cancel,
 * Escape and the close box all pass through reject, which calls model_->Cancel.
 */
#include "fields_form.h"

#include "panel_modal.h"
#include "platform/action_table.h"
#include "platform/numbers.h"
#include "survey/fields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Each list item carries its column index under this role, so a selection maps back to the model
// however the list happens to be ordered.
constexpr int kIndexRole = Qt::UserRole;
}

// The window's buttons: each changes the model and shows the lists again.
std::span<const FieldsCommand> TFieldsForm::Commands()
{
    // The first field of each row is the object name the constructor gives the matching button.
    static const FieldsCommand rows[] = {
        {"SBFields1", ">", "", nullptr,
         [](TFieldsForm &w) {
             // The selection is read before the move because RefreshLists clears both lists and
             // drops every selection.
             w.model_->MoveToChosen(w.SelectedIndexes(w.LBFields1));
             w.RefreshLists();
         }},
        {"SBFields2", "<", "", nullptr,
         [](TFieldsForm &w) {
             w.model_->MoveToAvailable(w.SelectedIndexes(w.LBFields2));
             w.RefreshLists();
         }},
        {"Button1", "Упорядочить", "", nullptr,
         [](TFieldsForm &w) {
             w.model_->SortChosen();
             w.RefreshLists();
         }},
        {"BitBtn1", "&OK", "", nullptr,
         [](TFieldsForm &w) {
             // The model is told first, then the lists are redrawn, and only then does the dialog
             // close with Accepted.
             w.model_->Ok();
             w.RefreshLists();
             w.accept();
         }},
        {"BitBtn2", "&All", "", nullptr,
         [](TFieldsForm &w) {
             w.model_->ChooseAll();
             w.RefreshLists();
             w.accept();
         }},
        {"BitBtn3", "&Cancel", "", nullptr, plat::Call<&TFieldsForm::reject>},
    };
    return rows;
}

// A null model falls back to the program's shared Columns().
TFieldsForm::TFieldsForm(QWidget *parent, CatalogueColumns *model)
    : QDialog(parent), model_(model ? model : &Columns())
{
    setWindowTitle(QStringLiteral("Поля каталога"));
    setObjectName(QStringLiteral("FieldsForm"));

    LBFields1 = new QListWidget(this);
    LBFields2 = new QListWidget(this);
    for (QListWidget *lb : {LBFields1, LBFields2}) {
        lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // A double click on either list edits the width of that list's current item.
        connect(lb, &QListWidget::itemDoubleClicked, this, [this, lb] { EditWidth(lb); });
    }
    SBFields1 = new QToolButton(this);
    SBFields2 = new QToolButton(this);
    Button1 = new QPushButton(this);
    BitBtn1 = new QPushButton(this);
    BitBtn2 = new QPushButton(this);
    BitBtn3 = new QPushButton(this);
    const std::pair<QAbstractButton *, const char *> names[] = {
        {SBFields1, "SBFields1"}, {SBFields2, "SBFields2"}, {Button1, "Button1"},
        {BitBtn1, "BitBtn1"},     {BitBtn2, "BitBtn2"},     {BitBtn3, "BitBtn3"}};
    // These names must be set before WireTable runs below, because they are the names the Commands
    // rows carry.
    for (const auto &[button, name] : names)
        button->setObjectName(QLatin1String(name));
    plat::WireTable<TFieldsForm>(*this, Commands());

    PNWidth = new QWidget(this);
    PNWidth->setObjectName(QStringLiteral("PNWidth"));
    LBWidht = new QLabel(QStringLiteral("Новая ширина"), PNWidth);
    MEWidth = new QLineEdit(PNWidth);
    MEWidth->setObjectName(QStringLiteral("MEWidth"));
    MEWidth->setMaxLength(2);
    // The width is at most two digits, 0 to 99, and the validator also accepts empty text.
    MEWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), MEWidth));
    auto *pw = new QHBoxLayout(PNWidth);
    pw->addWidget(LBWidht);
    pw->addWidget(MEWidth);
    // ShowPanelModal keeps a larger size it was given, so the panel opens at no less than 160 by
    // 40.
    PNWidth->resize(PNWidth->sizeHint().expandedTo(QSize(160, 40)));
    PNWidth->hide();

    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(SBFields1);
    arrows->addWidget(SBFields2);
    arrows->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(LBFields1);
    lists->addLayout(arrows);
    lists->addWidget(LBFields2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *top = new QVBoxLayout(this);
    top->addLayout(lists);
    top->addLayout(buttons);

    RefreshLists();
}

void TFieldsForm::showEvent(QShowEvent *event)
{
    RefreshLists();
    QDialog::showEvent(event);
}

void TFieldsForm::RefreshLists()
{
    auto fill = [](QListWidget *lb, const std::vector<int> &indexes) {
        lb->clear();
        for (int idx : indexes) {
            // Precondition: every index in Available and Chosen must be a valid position in
            // FieldCaptions.
            auto *item = new QListWidgetItem(QString::fromUtf8(FieldCaptions[size_t(idx)]), lb);
            item->setData(kIndexRole, idx);
        }
    };
    fill(LBFields1, model_->Available);
    fill(LBFields2, model_->Chosen);
}

// The indexes come back in row order, top to bottom.
std::vector<int> TFieldsForm::SelectedIndexes(const QListWidget *list) const
{
    std::vector<int> out;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            out.push_back(list->item(row)->data(kIndexRole).toInt());
    return out;
}

void TFieldsForm::EditWidth(QListWidget *list)
{
    QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    GField &field = model_->Field(item->data(kIndexRole).toInt());
    MEWidth->setText(QString::number(field.Width));
    // Passing true gives the glyph OK and Cancel buttons. Without OK the width stays as it was.
    if (ShowPanelModal(PNWidth, this, QStringLiteral("Ширина поля"), true)) {
        const double v = plat::ReadNumber(MEWidth->text().trimmed().toStdString()).value;
        // Anything outside 0..99 is stored as 0; for example, the text "42" reads as 42.0 and is
        // stored as 42.
        field.Width = (v >= 0.0 && v <= 99.0) ? uint8_t(v) : 0;
    }
}

void TFieldsForm::reject()
{
    // The model is cancelled before the lists are rebuilt, so they show the model as Cancel leaves
    // it.
    model_->Cancel();
    RefreshLists();
    QDialog::reject();
}
