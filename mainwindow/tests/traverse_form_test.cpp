// The point table button and the traverse, print items reached through the main window.
#include "form_fixture.h"

#include "mainwindow/browser.h"
#include "platform/command.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>

namespace {

class TraverseFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Drawing() = DrawingState{};
        SetDefaultParams();
        Columns() = CatalogueColumns{};
    }
    void TearDown() override
    {
        if (form)
            delete form->BrowserForm.data();
        FormTest::TearDown();
        Drawing() = DrawingState{};
        Settle();
    }
};

TEST_F(TraverseFormTest, ItemsComputeAndReportThroughTheWindow)
{
    Open(QString());
    EXPECT_TRUE(form->Action("MNPoligon")->isEnabled());
    EXPECT_TRUE(form->Action("MNHod")->isEnabled());
    EXPECT_FALSE(form->Action("MNIns")->isEnabled()); // its computation is not there yet

    form->Action("MNPoligon")->trigger();
    form->Action("MNPrint")->trigger();
    EXPECT_EQ(messages, (QStringList{"E:Нет объектов для вычисления.", "E:Нет активного объекта."}));

    Params().RightAngles = true;
    TGeoObj *o = Drawing().NewObject(true);
    for (int i = 0; i < 4; ++i) {
        TGeoPoint *p = o->AddPoint();
        p->Ugol = 90;
        p->Line = 100;
    }
    o->Alfan = 270;
    o->State = stObject;
    messages.clear();
    form->Action("MNPoligon")->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(o->Kind, okPoligon);
    EXPECT_NEAR(o->Point(2)->X, 100, 1e-9);
    EXPECT_NEAR(o->Point(2)->Y, 100, 1e-9);
}

TEST_F(TraverseFormTest, TableButtonOpensTheActiveObjectsTable)
{
    Open(QString());
    form->Button("SBBrowser")->click();
    ASSERT_TRUE(form->BrowserForm);
    TGeoObj *o = Drawing().ActiveObj;
    ASSERT_NE(o, nullptr); // the input tool made a new object
    EXPECT_EQ(o->Browser, form->BrowserForm.data());
    EXPECT_EQ(o->Count(), 1);
    EXPECT_FALSE(Columns().Chosen.empty());

    // A second click brings up the same table.
    TBrowser *first = form->BrowserForm;
    form->Button("SBBrowser")->click();
    EXPECT_EQ(form->BrowserForm.data(), first);
    EXPECT_EQ(o->Browser, first);
}

TEST_F(TraverseFormTest, ThePointTableIsAsWideAsItsClosureCaption)
{
    Open(QString());
    Params().RightAngles = true;
    TGeoObj *o = Drawing().NewObject(true);
    const double angles[] = {90.01, 89.99, 90.02, 89.97};
    for (double a : angles) {
        TGeoPoint *p = o->AddPoint();
        p->Ugol = a;
        p->Line = 100.013;
    }
    o->Alfan = 270;
    o->State = stObject;
    Drawing().ActiveObj = o;
    form->Button("SBBrowser")->click();
    ASSERT_TRUE(form->BrowserForm);
    form->Action("MNPoligon")->trigger();
    const QString caption = form->BrowserForm->windowTitle();
    ASSERT_TRUE(caption.contains("Oтн=")) << caption.toStdString();
    EXPECT_GT(form->BrowserForm->width(), QFontMetrics(QApplication::font()).horizontalAdvance(caption));
}

} // namespace
