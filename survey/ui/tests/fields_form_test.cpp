/*
 * Tests the catalogue fields dialog TFieldsForm over a CatalogueColumns model reset to its default
 * fields. LBFields1 lists the available columns, LBFields2 the chosen ones, and the buttons move,
 * sort, confirm or cancel. Captions reads a list's texts in order and Select selects items by
 * exact caption, so the tests can compare both lists and the column indexes in model.Chosen and
 * model.Available after each button. The width test arms WhenModal with a callback for the width
 * dialog and then calls EditWidth.
 */
#include "survey/fields.h"
#include "survey/ui/fields_form.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QStringList Captions(const QListWidget *lb)
{
    QStringList out;
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

void Select(QListWidget *lb, std::initializer_list<const char *> captions)
{
    lb->clearSelection();
    // A caption that matches nothing selects nothing.
    for (const char *c : captions)
        for (QListWidgetItem *item : lb->findItems(QString::fromUtf8(c), Qt::MatchExactly))
            item->setSelected(true);
}

class FieldsFormTest : public ::testing::Test {
protected:
    CatalogueColumns model;
    void SetUp() override { model.SetDefaultFields(); }
};

TEST_F(FieldsFormTest, ButtonsChangeTheModelAndCancelRestoresTheLastOk)
{
    TFieldsForm f(nullptr, &model);
    f.show();
    EXPECT_EQ(f.windowTitle(), "Поля каталога");
    // The defaults are six chosen columns and nine available ones, fifteen in all.
    EXPECT_EQ(Captions(f.LBFields2), (QStringList{"N точек", "измер. углы", "дир.углы", "линии", "       X", "       Y"}));
    EXPECT_EQ(f.LBFields1->count(), 9);

    Select(f.LBFields1, {"отметки", "испр.углы"});
    f.SBFields1->click(); // ">" keeps the available list's order
    // Indexes 2 and 14 are appended in the available list's order, 2 before 14.
    EXPECT_EQ(model.Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11, 2, 14}));
    EXPECT_EQ(Captions(f.LBFields2).mid(6), (QStringList{"испр.углы", "отметки"}));
    EXPECT_EQ(f.LBFields1->count(), 7);

    Select(f.LBFields2, {"N точек", "линии"});
    f.SBFields2->click(); // "<" back at their Index place
    EXPECT_EQ(Captions(f.LBFields1).first(), "N точек");
    // Index 0 heads the available list again and 5 returns between 4 and 6.
    EXPECT_EQ(model.Available, (std::vector<int>{0, 4, 5, 6, 7, 8, 9, 12, 13}));

    f.Button1->click(); // "Упорядочить"
    // Sorting turns {0, 1, 3, 5, 10, 11, 2, 14} minus the two removed into ascending order: {1, 2,
    // 3, 10, 11, 14}.
    EXPECT_EQ(model.Chosen, (std::vector<int>{1, 2, 3, 10, 11, 14}));

    f.BitBtn3->click(); // "&Cancel": back to the lists of the last OK, restored ones last
    EXPECT_FALSE(f.isVisible());
    // The last OK had the defaults {0, 1, 3, 5, 10, 11}. Cancel keeps 1, 3, 10 and 11 in place and
    // appends the removed 0 and 5.
    EXPECT_EQ(model.Chosen, (std::vector<int>{1, 3, 10, 11, 0, 5}));
    EXPECT_EQ(Captions(f.LBFields2).size(), 6);
}

TEST_F(FieldsFormTest, OkRecordsAndAllChoosesEverything)
{
    TFieldsForm f(nullptr, &model);
    f.show();
    Select(f.LBFields1, {"румбы"});
    f.SBFields1->click();
    f.BitBtn1->click(); // "&OK"
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Field 4 was moved across before OK, so it is recorded as chosen.
    EXPECT_EQ(model.Field(4).State, fsChosen);
    f.show();
    Select(f.LBFields2, {"румбы"});
    f.SBFields2->click();
    QTest::keyClick(&f, Qt::Key_Escape); // like "&Cancel"
    // Escape undoes the removal, and 4 comes back at the end.
    EXPECT_EQ(model.Chosen.back(), 4);

    // Emptying the chosen list and pressing OK leaves the defaults chosen.
    f.show();
    f.LBFields2->selectAll();
    f.SBFields2->click();
    EXPECT_EQ(f.LBFields2->count(), 0);
    f.BitBtn1->click();
    // An empty chosen list on OK falls back to the six defaults.
    EXPECT_EQ(model.Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11}));

    f.show();
    f.BitBtn2->click(); // "&All"
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(model.Chosen.size(), 15u);
    // All chooses every column in ascending index order and empties the available list.
    EXPECT_TRUE(std::is_sorted(model.Chosen.begin(), model.Chosen.end()));
    EXPECT_EQ(f.LBFields1->count(), 0);
}

TEST_F(FieldsFormTest, WidthDialog)
{
    TFieldsForm f(nullptr, &model);
    f.show();
    // WhenModal must be armed before EditWidth, because EditWidth blocks while the dialog is open.
    auto editWidth = [&](QListWidget *lb, const char *caption, std::function<void(QWidget *)> inDialog) {
        lb->setCurrentItem(lb->findItems(caption, Qt::MatchExactly).first());
        WhenModal(inDialog);
        f.EditWidth(lb);
    };
    QString shown, title;
    editWidth(f.LBFields2, "       X", [&](QWidget *dlg) {
        title = dlg->windowTitle();
        auto *me = dlg->findChild<QLineEdit *>("MEWidth");
        shown = me->text();
        EXPECT_EQ(dlg->focusWidget(), me);
        me->selectAll();
        // The field takes two digits at most, so typing 7, 1, 5 leaves 71; 13 was field 10's width
        // before.
        QTest::keyClicks(me, "715"); // two digits at most
        dlg->findChild<QPushButton *>("OkButton")->click();
    });
    EXPECT_EQ(title, "Ширина поля");
    EXPECT_EQ(shown, "13");
    EXPECT_EQ(model.Field(10).Width, 71);

    editWidth(f.LBFields1, "отметки", [&](QWidget *dlg) {
        dlg->findChild<QLineEdit *>("MEWidth")->setText("3");
        dlg->findChild<QPushButton *>("CancelButton")->click();
    });
    // Cancel leaves field 14 at its previous width of 10.
    EXPECT_EQ(model.Field(14).Width, 10);

    editWidth(f.LBFields1, "отметки", [&](QWidget *dlg) {
        dlg->findChild<QLineEdit *>("MEWidth")->clear(); // nothing readable: 0
        dlg->findChild<QPushButton *>("OkButton")->click();
    });
    // An empty entry is read as 0.
    EXPECT_EQ(model.Field(14).Width, 0);
    EXPECT_FALSE(f.PNWidth->isVisible());
    // Once the dialog is gone, the width panel is hidden and has the form as its parent.
    EXPECT_EQ(f.PNWidth->parentWidget(), &f);
}

} // namespace
