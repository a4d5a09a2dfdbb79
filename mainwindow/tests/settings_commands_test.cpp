/*
 * Triggers the main window's settings actions and checks their effect on the shared parameters,
 * the column choice and the circle settings. Each modal dialog is driven by the callback given to
 * WhenModal before the action fires. CountingTable implements PointTableView with empty bodies and
 * counts only RefreshBrowser calls, which shows which open point tables an OK rebuilt.
 */
#include "form_fixture.h"
#include "mainwindow/settings_commands.h"
#include "survey/fields.h"
#include "survey/params.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/fields_form.h"
#include "survey/ui/param_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

struct CountingTable : PointTableView {
    int refreshes = 0;
    void EditorOff() override {}
    void RefreshBrowser() override { ++refreshes; }
    void ShowClosure() override {}
    void CloseTable() override {}
};

class SettingsCommandsTest : public FormTest {
protected:
    CountingTable tableA, tableB;
    void TearDown() override
    {
        // The tables are fixture members that the objects point to, so the objects' Browser
        // pointers are cleared before the base teardown runs.
        for (const auto &o : Drawing().ObjList)
            o->Browser = nullptr;
        FormTest::TearDown();
    }
    // Two objects with open point tables; the first is active.
    void TwoTables()
    {
        DrawingState &d = Drawing();
        TGeoObj *a = d.NewObject(true);
        TGeoObj *b = d.NewObject(true);
        a->Browser = &tableA;
        b->Browser = &tableB;
        d.ActiveObj = a;
    }
    void Trigger(const char *action) { form->Action(action)->trigger(); }
};

TEST_F(SettingsCommandsTest, FieldsFormIsCreatedHiddenWithTheDefaultColumns)
{
    // Chosen is altered before Open, yet after Open it holds the six default columns again. The
    // fields form's second list shows those six.
    Columns().MoveToChosen({2, 4});
    Open(QString());
    const QPointer<TFieldsForm> fields = form->FieldsForm();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->parentWidget(), form.data());
    EXPECT_FALSE(fields->isVisible());
    EXPECT_EQ(Columns().Chosen, (std::vector<int>{0, 1, 3, 5, 10, 11}));
    EXPECT_EQ(fields->LBFields2->count(), 6);
    // The fields form is a child of the main window, so deleting the window nulls the QPointer.
    delete form.data();
    EXPECT_EQ(fields, nullptr);
}

TEST_F(SettingsCommandsTest, ParamsAppliedOnOkAndShownAgain)
{
    Open(QString());
    TwoTables();
    WhenModal([](QWidget *w) {
        auto *f = qobject_cast<TParamForm *>(w);
        ASSERT_NE(f, nullptr);
        f->TrackBar1->setValue(4);
        // BitBtn2 closes without applying: GeoDecimals stays 2 and no table refreshes.
        f->BitBtn2->click();
    });
    Trigger("MNParamCalc");
    EXPECT_EQ(Params().GeoDecimals, 2);
    EXPECT_EQ(tableA.refreshes, 0);

    WhenModal([](QWidget *w) {
        auto *f = qobject_cast<TParamForm *>(w);
        ASSERT_NE(f, nullptr);
        f->TrackBar1->setValue(4);
        // BitBtn1 applies the slider value 4. Only the active object's table (tableA) is
        // refreshed.
        f->BitBtn1->click();
    });
    Trigger("MNParamCalc");
    EXPECT_EQ(Params().GeoDecimals, 4);
    EXPECT_FALSE(Params().ShowFractions) << "the main program's start-up choice stays";
    EXPECT_EQ(tableA.refreshes, 1) << "the active object's table shows the new form";
    EXPECT_EQ(tableB.refreshes, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsCommandsTest, ColumnsOkRebuildsEveryOpenTable)
{
    Open(QString());
    TwoTables();
    WhenModal([](QWidget *w) {
        auto *f = qobject_cast<TFieldsForm *>(w);
        ASSERT_NE(f, nullptr);
        // The first entry of the first list is moved across by SBFields1 and appended. That makes
        // column 2 the last chosen entry.
        f->LBFields1->item(0)->setSelected(true); // "испр.углы"
        f->SBFields1->click();
        f->BitBtn1->click();
    });
    Trigger("MNParamFields");
    EXPECT_EQ(Columns().Chosen.back(), 2);
    EXPECT_EQ(tableA.refreshes, 1);
    EXPECT_EQ(tableB.refreshes, 1);

    // BitBtn3 cancels, so neither table's refresh count changes.
    WhenModal([](QWidget *w) { qobject_cast<TFieldsForm *>(w)->BitBtn3->click(); });
    Trigger("MNParamFields");
    EXPECT_EQ(tableA.refreshes, 1) << "Cancel rebuilds nothing";
}

TEST_F(SettingsCommandsTest, CircleDialogRefusedWhileTheActiveObjectHasPoints)
{
    Open(QString());
    TGeoObj *o = Drawing().NewObject(true);
    Drawing().ActiveObj = o;
    o->AddPoint();
    // The active object already has a point, so the command shows an error and opens no dialog.
    Trigger("MNCyrcle");
    EXPECT_EQ(messages, QStringList{"E:Закончите работу с текущим объектом."});

    // With the points removed the dialog opens. The value typed into Edit3 (1000) becomes
    // CircleArea, and the check box sets CircleActive.
    o->DimGeo.clear();
    QString title;
    WhenModal([&](QWidget *w) {
        title = w->windowTitle();
        auto *f = qobject_cast<TCyrcle *>(w);
        ASSERT_NE(f, nullptr);
        f->Edit3->setText("1000");
        f->ActivCircle->setChecked(true);
        f->BitBtn1->click();
    });
    Trigger("MNCyrcle");
    EXPECT_EQ(title, "Построение окружности");
    EXPECT_EQ(Circle().CircleArea, 1000.0);
    EXPECT_TRUE(Circle().CircleActive);
}

} // namespace
