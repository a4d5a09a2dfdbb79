/*
 * Tests the circle dialog TCyrcle against the shared circle parameters from Circle() and the
 * drawing from Drawing(). The fixture resets both before and after each test and sends platform
 * messages into log, so each refusal appears there as one line. The tests check that the fields
 * show the stored parameters, that OK either stores them or refuses with a message and keeps the
 * window open, that unticking ActivCircle only changes the last parameter, that Escape and Cancel
 * store nothing, and that raster mode only reports a conversion choice. The last test checks that
 * OpenCircleForm throws while the active object holds points.
 */
#include "platform/geo_error.h"
#include "survey/geo_object.h"
#include "survey/params.h"
#include "survey/ui/circle_form.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CircleFormTest : public ::testing::Test {
protected:
    QStringList log;
    void SetUp() override
    {
        SetDefaultParams();
        Drawing() = DrawingState{};
        plat::SetMessagePresenter(std::make_unique<RecordingPresenter>(&log));
    }
    void TearDown() override
    {
        // The presenter is removed and the defaults are restored, so no test leaves state behind
        // for the next one.
        plat::SetMessagePresenter(nullptr);
        SetDefaultParams();
        Drawing() = DrawingState{};
    }
};

TEST_F(CircleFormTest, ShowsTheParameters)
{
    // The fields shown are radius, point count, area, shape and the last flag. The radius shows
    // two decimals, the count as a whole number, the area three decimals, and shape 1 checks the
    // second shape button.
    Circle() = CircleParams{12.5, 8, 1000, 1, true};
    TCyrcle f;
    EXPECT_EQ(f.windowTitle(), "Построение окружности");
    EXPECT_EQ(f.Edit1->text(), "12.50");
    EXPECT_EQ(f.Edit2->text(), "8");
    EXPECT_EQ(f.Edit3->text(), "1000.000");
    EXPECT_TRUE(f.ActivCircle->isChecked());
    EXPECT_EQ(f.RadioGroup2Items->checkedId(), 1);
    // The conversion panel stays hidden outside raster mode.
    EXPECT_FALSE(f.Panel1->isVisibleTo(&f));
    EXPECT_GE(f.height(), 180);
}

TEST_F(CircleFormTest, OkAppliesOrRefuses)
{
    struct Case {
        const char *name;
        const char *radius, *count, *area;
        bool square;
        const char *refusal; // nullptr: accepted
        CircleParams want;
    };
    // A negative area is taken as its absolute value and a comma works as the decimal point.
    // Choosing the square by area sets 4 points and shape 1 even with an empty count. With no
    // area, a count of 2 or a missing radius is refused. With an area, a negative radius or count
    // is still refused.
    const Case cases[] = {
        {"area only", "", "", "1000", false, nullptr, {0, 0, 1000, 0, true}},
        {"negative area is taken as positive", "", "", "-50", false, nullptr, {0, 0, 50, 0, true}},
        {"area with a comma", "", "", "12,5", false, nullptr, {0, 0, 12.5, 0, true}},
        {"square by area", "", "", "100", true, nullptr, {0, 4, 100, 1, true}},
        {"radius and count", "10", "6", "0", false, nullptr, {10, 6, 0, 0, true}},
        {"no area, count 2", "10", "2", "0", false, "Ошибка при задании количества точек", {}},
        {"no area, no radius", "", "12", "", false, "Ошибка при задании радиуса", {}},
        {"area, negative radius", "-3", "", "100", false, "Ошибка при задании радиуса", {}},
        {"area, negative count", "", "-12", "100", false, "Ошибка при задании количества точек", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so an accepted case cannot leak its parameters into the next.
        SetDefaultParams();
        log.clear();
        TCyrcle f;
        f.show();
        f.Edit1->setText(c.radius);
        f.Edit2->setText(c.count);
        f.Edit3->setText(c.area);
        f.ActivCircle->setChecked(true);
        if (c.square)
            f.RadioGroup2Items->button(1)->click();
        f.BitBtn1->click();
        if (c.refusal) {
            // The log must hold exactly one line: the refusal text followed by a period.
            EXPECT_EQ(log, QStringList{QString(c.refusal) + "."});
            EXPECT_TRUE(f.isVisible()) << "the window stays open";
            // This comparison assumes the defaults equal a default-built CircleParams.
            EXPECT_TRUE(Circle() == CircleParams{});
            // close() returning false shows that the dialog rejects a plain close after a refusal.
            EXPECT_FALSE(f.close()) << "and cannot be closed but by Cancel";
            f.BitBtn2->click();
            EXPECT_FALSE(f.isVisible());
        } else {
            EXPECT_TRUE(log.isEmpty()) << log.join("|").toStdString();
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_TRUE(Circle() == c.want) << Circle().CircleRadius << " " << Circle().CirclePoints << " "
                                            << Circle().CircleArea << " " << Circle().CircleShape;
        }
    }
}

TEST_F(CircleFormTest, UntickingSwitchesPlacingOffAndCancelAppliesNothing)
{
    Circle() = CircleParams{5, 6, 0, 0, true};
    {
        TCyrcle f;
        f.show();
        f.Edit1->setText("77");
        f.ActivCircle->setChecked(false);
        f.BitBtn1->click();
    }
    // With the box unticked, OK stores only the cleared last flag; the 77 typed as radius is
    // dropped.
    EXPECT_TRUE((Circle() == CircleParams{5, 6, 0, 0, false}));
    {
        TCyrcle f;
        f.show();
        f.Edit1->setText("77");
        f.ActivCircle->setChecked(true);
        // Escape stores nothing: the flag stays false even though the box was ticked.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_TRUE((Circle() == CircleParams{5, 6, 0, 0, false}));
}

TEST_F(CircleFormTest, RasterModeAppliesNothing)
{
    TCyrcle f;
    // In raster mode OK is accepted with an empty radius. Conversion returns the id of the checked
    // button, 2 here, and the circle parameters and log stay untouched.
    f.SetRasterMode();
    f.show();
    EXPECT_EQ(f.windowTitle(), "Работа с растрами");
    EXPECT_TRUE(f.Panel1->isVisible());
    f.ActivCircle->setChecked(true);
    f.Edit1->setText("");
    f.RadioGroup1Items->button(2)->setChecked(true);
    f.BitBtn1->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Conversion(), 2);
    EXPECT_TRUE(Circle() == CircleParams{});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CircleFormTest, OpenerRefusesWhileTheActiveObjectHasPoints)
{
    // A new object, made active and given one point, makes the opener throw.
    TGeoObj *obj = Drawing().NewObject(true);
    Drawing().ActiveObj = obj;
    obj->AddPoint();
    try {
        OpenCircleForm(nullptr);
        ADD_FAILURE() << "not refused";
    } catch (const plat::GeoError &e) {
        EXPECT_STREQ(e.what(), "Закончите работу с текущим объектом");
    }
    obj->DimGeo.clear();
    bool shown = false;
    // The callback runs on the modal dialog, checks its title and presses Cancel, so
    // OpenCircleForm can return.
    WhenModal([&](QWidget *w) {
        shown = w->windowTitle() == "Построение окружности";
        static_cast<TCyrcle *>(w)->BitBtn2->click();
    });
    OpenCircleForm(nullptr);
    EXPECT_TRUE(shown);
}

} // namespace
