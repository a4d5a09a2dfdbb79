/*
 * Tests TParamForm, the dialog that shows and edits the global CalcParams. The tests cover how the
 * controls are filled from Params() when the form is built and how some controls react to each
 * other. They also cover how ApplyParams copies the controls back, including what it keeps when it
 * throws. SetUp and TearDown restore the defaults, so each test starts from known values and
 * leaves them behind. OpenParamForm is driven through WhenModal to show that only the apply button
 * writes the settings.
 */
#include "platform/geo_error.h"
#include "survey/params.h"
#include "survey/ui/param_form.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ParamFormTest : public ::testing::Test {
protected:
    void SetUp() override { SetDefaultParams(); }
    void TearDown() override { SetDefaultParams(); }
};

TEST_F(ParamFormTest, ShowsTheSettings)
{
    // Params() is a reference, so these values are what the form reads when it is constructed
    // below.
    CalcParams &p = Params();
    p.GeoDecimals = 3;
    p.AreaDecimals = 0;
    p.AreaInHectares = true;
    p.StartNumber = 70000; // the up-down holds the low 16 bits
    p.AssemblyTolerance = 0.25f;
    p.NumberMask = "Тч";
    p.LabelField = 11;
    p.ShowSeconds = false;
    p.ShowFractions = true;
    TParamForm f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Параметры расчета");
    EXPECT_EQ(f.Label1->text(), "Геоданные 3");
    EXPECT_EQ(f.Label2->text(), "Площади 0");
    // AreaInHectares true selects item 0 of the area group; ShowFractions true selects item 1 of
    // the angle group.
    EXPECT_EQ(TParamForm::ItemIndex(f.RGAreaItems), 0);
    EXPECT_EQ(TParamForm::ItemIndex(f.RGUgolItems), 1);
    // 70000 does not fit in 16 bits: 70000 - 65536 = 4464 is what the up-down shows.
    EXPECT_EQ(f.UpDown2->value(), 70000 - 65536);
    // Not set above, so 10 comes from the default parameters.
    EXPECT_EQ(f.UpDown1->value(), 10);
    EXPECT_EQ(f.Edit3->text(), "Тч");
    EXPECT_EQ(f.Edit4->text(), "0.250");
    // LabelField 11 selects an item padded with spaces; with 15 items the valid indexes are 0 to
    // 14.
    EXPECT_EQ(f.CBFields->currentText(), "       Y");
    EXPECT_EQ(f.CBFields->count(), 15);
    // With ShowSeconds false the boxes are captioned for minutes.
    EXPECT_EQ(f.CheckBox6->text(), "Минуты");
    EXPECT_EQ(f.CheckBox7->text(), "Доли минут");
    // Moving the slider updates Label2 at once, without applying.
    f.TrackBar2->setValue(4);
    EXPECT_EQ(f.Label2->text(), "Площади 4");
}

TEST_F(ParamFormTest, SecondsAndFractionsKeepOneTicked)
{
    TParamForm f;
    f.show();
    // With CheckBox7 already off, clicking CheckBox6 off ticks CheckBox7; in each click below the
    // other box ends up ticked, and the captions follow CheckBox6.
    f.CheckBox7->setChecked(false);
    f.CheckBox6->click(); // seconds off
    EXPECT_FALSE(f.CheckBox6->isChecked());
    EXPECT_TRUE(f.CheckBox7->isChecked());
    EXPECT_EQ(f.CheckBox6->text(), "Минуты");
    EXPECT_EQ(f.CheckBox7->text(), "Доли минут");
    f.CheckBox7->click(); // both would be off
    EXPECT_TRUE(f.CheckBox6->isChecked());
    EXPECT_FALSE(f.CheckBox7->isChecked());
    EXPECT_EQ(f.CheckBox6->text(), "Секунды");
    EXPECT_EQ(f.CheckBox7->text(), "Доли секунд");
    // CheckBox6 is written to ShowSeconds and CheckBox7 to ShowFractions.
    ApplyParams(f);
    EXPECT_TRUE(Params().ShowSeconds);
    EXPECT_FALSE(Params().ShowFractions);
}

TEST_F(ParamFormTest, MaskTakesAtMostThreeCharactersOfTheCodePage)
{
    TParamForm f;
    f.show();
    f.Edit3->clear();
    // Typed key by key, only the first three characters are kept.
    TypeText(f.Edit3, "Уч-12");
    EXPECT_EQ(f.Edit3->text(), "Уч-");
    f.Edit3->clear();
    // A character outside the code page is dropped and does not count toward the three.
    TypeText(f.Edit3, "a中b");
    EXPECT_EQ(f.Edit3->text(), "ab");
    f.Edit3->clear();
    ApplyParams(f);
    EXPECT_EQ(Params().NumberMask, "");
}

TEST_F(ParamFormTest, ApplyTakesEveryControl)
{
    TParamForm f;
    f.show();
    f.CheckBox1->setChecked(false);
    f.TrackBar1->setValue(5);
    f.TrackBar2->setValue(1);
    f.UpDown1->setValue(60);
    TParamForm::SetItemIndex(f.RGUgolItems, 0);
    TParamForm::SetItemIndex(f.RGAreaItems, 0);
    f.UpDown2->setValue(-10000);
    f.CheckBox2->setChecked(true);
    f.Edit3->setText("A");
    f.CheckBox3->setChecked(false);
    f.CheckBox4->setChecked(true);
    f.CheckBox5->setChecked(true);
    f.CheckBox8->setChecked(false);
    f.Edit4->setText("0.5x"); // read up to the bad character
    f.CheckBox9->setChecked(false);
    f.CBFields->setCurrentIndex(14);
    ApplyParams(f);
    // A default CalcParams with each changed control's value set; fields not listed must keep
    // their defaults for the comparison to hold.
    CalcParams want;
    want.AutoNumber = false;
    want.GeoDecimals = 5;
    want.AreaDecimals = 1;
    want.TheodoliteAccuracy = 60;
    want.RightAngles = true;
    want.AreaInHectares = true;
    want.StartNumber = -10000;
    want.FillEmpty = true;
    want.NumberMask = "A";
    want.ShiftFields = false;
    want.UseWord = true;
    want.ReplaceNumbers = true;
    want.ConnectPoints = false;
    want.AssemblyTolerance = 0.5f;
    want.AreaReduction = false;
    want.LabelField = 14;
    EXPECT_TRUE(Params() == want);

    // A tolerance beyond a 4-byte real ends the command; what came before is taken.
    SetDefaultParams();
    f.Edit4->setText("1e39");
    // 1e39 exceeds the float range of about 3.4e38, so ApplyParams throws.
    EXPECT_THROW(ApplyParams(f), plat::GeoError);
    // TrackBar1 still holds 5 and was applied before the throw, while AssemblyTolerance keeps its
    // default of 0.
    EXPECT_EQ(Params().GeoDecimals, 5);
    EXPECT_EQ(Params().AssemblyTolerance, 0.0f);
}

TEST_F(ParamFormTest, OpenerAppliesOnOkOnly)
{
    Params().GeoDecimals = 4;
    // Snapshot used to show that cancelling changes nothing.
    const CalcParams before = Params();
    WhenModal([](QWidget *w) {
        auto *f = static_cast<TParamForm *>(w);
        f->TrackBar1->setValue(0);
        f->CheckBox2->setChecked(true);
        f->Edit4->setText("3");
        f->BitBtn2->click(); // "Отменить"
    });
    EXPECT_FALSE(OpenParamForm(nullptr));
    EXPECT_TRUE(Params() == before);

    WhenModal([](QWidget *w) {
        auto *f = static_cast<TParamForm *>(w);
        EXPECT_EQ(f->TrackBar1->value(), 4) << "the dialog shows the settings again";
        f->TrackBar1->setValue(1);
        f->BitBtn1->click(); // "Применить"
    });
    // Apply returns true and writes TrackBar1's value to GeoDecimals.
    EXPECT_TRUE(OpenParamForm(nullptr));
    EXPECT_EQ(Params().GeoDecimals, 1);
}

} // namespace
