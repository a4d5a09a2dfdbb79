/*
 * Tests the base-values dialog through EditBaseValues and ApplyBaseValues. A modal handler fills
 * the dialog and then confirms or cancels it, and the object is checked afterwards.
 */
#include "survey/geo_object.h"
#include "survey/params.h"
#include "mainwindow/base_form.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

class BaseFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultParams();
        // Every test starts with default settings and an empty drawing; TearDown clears the
        // drawing so no objects carry over to the next test.
        Drawing() = DrawingState{};
    }
    void TearDown() override { Drawing() = DrawingState{}; }
};

TEST_F(BaseFormTest, FillsEditsAndReadsBack)
{
    TGeoObj *obj = Drawing().NewObject(true);
    obj->Alfan = 45.5;
    obj->Alfak = 0;
    obj->Stativ = 7;
    WhenModal([](QWidget *w) {
        auto *f = static_cast<TBaseForm *>(w);
        EXPECT_EQ(f->windowTitle(), "Базовые значения");
        EXPECT_EQ(f->LBAlfan->text(), "Alfa начальное");
        EXPECT_EQ(f->EDAlfan->text(), "045.30.00.00");
        EXPECT_EQ(f->EDAlfak->text(), "") << "a zero angle shows empty";
        EXPECT_EQ(f->EDStativ->text(), "7");
        // angles typed with commas: leaving the field turns them into points
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->EDAlfak->setFocus();
        // The commas become points when the field loses focus, and the angle reads back as 120 +
        // 15/60 + 30/3600 degrees.
        TypeText(f->EDAlfak, "120,15,30");
        f->EDStativ->setFocus();
        EXPECT_EQ(f->EDAlfak->text(), "120.15.30");
        f->EDStativ->setText("12");
        f->BitBtn1->click();
    });
    EXPECT_TRUE(EditBaseValues(*obj, nullptr));
    EXPECT_DOUBLE_EQ(obj->Alfan, 45.5);
    EXPECT_DOUBLE_EQ(obj->Alfak, 120.0 + 15.0 / 60 + 30.0 / 3600);
    EXPECT_EQ(obj->Stativ, 12);

    // The dialog is cancelled after its fields are changed, so the object must keep the values
    // from the first run.
    WhenModal([](QWidget *w) {
        auto *f = static_cast<TBaseForm *>(w);
        f->EDAlfan->setText("1.00.00");
        f->EDStativ->setText("3");
        f->BitBtn2->click();
    });
    EXPECT_FALSE(EditBaseValues(*obj, nullptr));
    EXPECT_DOUBLE_EQ(obj->Alfan, 45.5);
    EXPECT_EQ(obj->Stativ, 12);
}

TEST_F(BaseFormTest, StativFieldKeepsItsComma)
{
    TBaseForm f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.EDStativ->setFocus();
    // This is not an angle field, so leaving it keeps the comma, and ApplyBaseValues is expected
    // to give 3 from "3,5".
    TypeText(f.EDStativ, "3,5");
    f.EDAlfan->setFocus();
    EXPECT_EQ(f.EDStativ->text(), "3,5");
    TGeoObj *obj = Drawing().NewObject(true);
    ApplyBaseValues(f, *obj);
    EXPECT_EQ(obj->Stativ, 3);
}

} // namespace
