// The point table button and the traverse, print and shift items reached
// through the main window.
#include "form_fixture.h"

#include "mainwindow/browser.h"
#include "platform/command.h"
#include "survey/fields.h"
#include "survey/params.h"
#include "survey/ui/tests/modal_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

using namespace geodesy;

namespace {

using TraverseFormTest = DrawingFormTest;

TEST_F(TraverseFormTest, ItemsComputeAndReportThroughTheWindow)
{
    Open(QString());
    EXPECT_TRUE(form->Action("MNPoligon")->isEnabled());
    EXPECT_TRUE(form->Action("MNHod")->isEnabled());
    for (const char *item : {"MNIns", "MNKoor", "MNVis", "MNAzimut", "MNOgz", "MNZas", "N1", "N2", "MNPotenot",
                             "MNPolyTriangle", "MNProject", "MNRectangle", "MNBuild"})
        EXPECT_TRUE(form->Action(item)->isEnabled()) << item;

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

// The solvers of the active object and the constructions, from their items.
TEST_F(TraverseFormTest, ConstructionItemsWorkOnTheDrawing)
{
    Open(QString());
    Drawing().ActiveObj = nullptr;
    for (const char *item : {"N1", "N2", "MNPotenot", "MNPolyTriangle", "MNProject", "MNRectangle"})
        form->Action(item)->trigger();
    form->Action("MNBuild")->trigger();
    QStringList refused(6, QStringLiteral("E:Нет активного объекта."));
    refused << QStringLiteral("E:Недостаточно объектов для сборки.");
    EXPECT_EQ(messages, refused);

    // Sides 3, 4, 5: the triangle is laid out and the select tool shows it.
    messages.clear();
    TGeoObj *o = Drawing().NewObject(true);
    for (double line : {3, 4, 5})
        o->AddPoint()->Line = line;
    form->Button("SBDigit")->click();
    ASSERT_TRUE(form->Button("SBDigit")->isChecked());
    o->SetActive();
    Drawing().ActiveObj = o;
    form->Action("MNPolyTriangle")->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_NEAR(o->Point(2)->Y, 4, 1e-9);
    EXPECT_TRUE(o->Closed);
    EXPECT_EQ(Drawing().ToolMode, tmSelect);
    EXPECT_TRUE(form->Button("SBSelect")->isChecked());
    EXPECT_FALSE(form->Button("SBDigit")->isChecked());

    // Left angles are refused by the inaccessible distance.
    form->Action("N1")->trigger();
    EXPECT_EQ(messages, QStringList{"E:Расчета производится по правым углам."});
}

TEST_F(TraverseFormTest, TableButtonOpensTheActiveObjectsTable)
{
    Open(QString());
    form->Button("SBBrowser")->click();
    ASSERT_TRUE(form->BrowserForm());
    TGeoObj *o = Drawing().ActiveObj;
    ASSERT_NE(o, nullptr); // the input tool made a new object
    EXPECT_EQ(o->Browser, form->BrowserForm());
    EXPECT_EQ(o->Count(), 1);
    EXPECT_FALSE(Columns().Chosen.empty());

    // A second click brings up the same table.
    TBrowser *first = form->BrowserForm();
    form->Button("SBBrowser")->click();
    EXPECT_EQ(form->BrowserForm(), first);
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
    ASSERT_TRUE(form->BrowserForm());
    form->Action("MNPoligon")->trigger();
    const QString caption = form->BrowserForm()->windowTitle();
    ASSERT_TRUE(caption.contains("Oтн=")) << caption.toStdString();
    EXPECT_GT(form->BrowserForm()->width(), QFontMetrics(QApplication::font()).horizontalAdvance(caption));
}

TEST_F(TraverseFormTest, ShiftOfCoordinatesAsTheQuestionOnAllObjectsIsAnswered)
{
    plat::SetMessagePresenter(nullptr); // the real boxes: an error would show among them
    const QString question = QStringLiteral("Изменить все объекты?");
    // The shift typed into its dialog, X 100, and OK.
    const ModalScript::Step shiftBy100 = [](QWidget *w) {
        auto *x = w->findChild<QLineEdit *>(QStringLiteral("EDChangeX"));
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("OkButton"));
        if (!x || !ok) {
            ADD_FAILURE() << "not the shift dialog: " << w->windowTitle().toStdString();
            Dismiss(w);
            return;
        }
        x->setText(QStringLiteral("100"));
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    // Esc goes where the keys go: the box's focused button, which passes it on.
    const auto escape = [](QWidget *box) {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    };
    // The close box: what the window manager asks of the box's window.
    const auto closeBox = [](QWidget *box) { box->windowHandle()->close(); };
    struct Case {
        const char *what;
        ModalScript::Step answer;
        double activeX, otherX; // the first point of each object afterwards
    };
    const Case cases[] = {
        {"Esc", escape, 0, 0},
        {"the close box", closeBox, 0, 0},
        {"Нет", Press(QMessageBox::No), 100, 0},
        {"Да", Press(QMessageBox::Yes), 100, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Drawing() = DrawingState{};
        Open(QString());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        TGeoObj *active = Drawing().NewObject(true);
        TGeoObj *other = Drawing().NewObject(true);
        for (TGeoObj *o : {active, other})
            o->AddPoint();
        Drawing().ActiveObj = active;
        // The answer, and the box gone after it: a box that stayed up is
        // closed here so that the command returns.
        bool stayedUp = false;
        const ModalScript::Step answer = [&](QWidget *box) {
            c.answer(box);
            QTimer::singleShot(0, box, [&, box] {
                if ((stayedUp = box->isVisible()))
                    Dismiss(box);
            });
        };
        ModalScript script({shiftBy100, answer});
        form->Action("MNChangeXY")->trigger();
        EXPECT_EQ(script.Seen(), (QStringList{QStringLiteral("Изменить"), question}));
        EXPECT_FALSE(stayedUp);
        EXPECT_EQ(active->Point(0)->X, c.activeX);
        EXPECT_EQ(other->Point(0)->X, c.otherX);
        EXPECT_EQ(active->Point(0)->Y, 0);
        EXPECT_EQ(other->Point(0)->Y, 0);
        delete form.data();
    }
}

} // namespace
