/*
 * Drives the share and slope dialogs through the main window's commands MNDoli and MNOtkos. A
 * handler registered with WhenModal before each trigger types into the dialog's fields and presses
 * its buttons. Each test first uses Parcel to put one object into the shared DrawingState and make
 * it active. It then checks the parts or strokes added to ObjList, the messages recorded, and that
 * the parcel is left as it was. SetUp resets the drawing and parameters before the form opens, and
 * TearDown clears the drawing again so no object reaches the next test.
 */
#include "form_fixture.h"
#include "survey/ui/radio_group.h"
#include "mainwindow/share_form.h"
#include "mainwindow/slope_form.h"
#include "survey/params.h"
#include "survey/ui/tests/ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

class ShareSlopeFormsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Drawing() = DrawingState{};
        SetDefaultParams();
        // Every test starts with area reduction off; the expected areas below, such as 2500 for a
        // quarter of the square, are plain CalcArea values.
        Params().AreaReduction = false;
        // The form opens only after the drawing and parameters are reset, so it starts from them.
        Open(QString());
    }
    void TearDown() override
    {
        FormTest::TearDown();
        // The drawing is cleared after the base teardown as well, so objects made here never
        // outlive the test.
        Drawing() = DrawingState{};
    }

    // The active object through `outline` (a 100 m square by default), a
    // side selected.
    static TGeoObj *Parcel(bool closed = true,
                           std::vector<std::pair<double, double>> outline = {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
                           int side = 0)
    {
        DrawingState &d = Drawing();
        TGeoObj *obj = d.NewObject(true);
        for (auto [x, y] : outline) {
            TGeoPoint *p = obj->AddPoint();
            p->X = x;
            p->Y = y;
        }
        obj->Closed = closed;
        obj->State = stSegments;
        d.ActiveObj = obj;
        // The side to work from is held as HitIndex of the drawing.
        d.HitIndex = side;
        return obj;
    }

    void Trigger(const char *action) { form->Action(QString::fromLatin1(action))->trigger(); }

    // Ctrl+A then Delete empties the field first, so the typed text replaces what the dialog had
    // put there instead of being added to it.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void Click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(ShareSlopeFormsTest, BothCommandsAreEnabledAndShowTheirDialogs)
{
    for (const char *name : {"MNDoli", "MNOtkos"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(name))->isEnabled()) << name;

    QStringList seen;
    for (const char *name : {"MNDoli", "MNOtkos"}) {
        WhenModal([&seen](QWidget *w) {
            seen << w->windowTitle();
            // Each dialog opens as a top-level window with no parent.
            EXPECT_EQ(w->parentWidget(), nullptr);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        Trigger(name);
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Разбивка"), QStringLiteral("Построение откосов")}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ShareSlopeFormsTest, FourPartsFromTheDialog)
{
    TGeoObj *parcel = Parcel();
    QStringList shown; // Edit2 during the run
    WhenModal([&shown](QWidget *w) {
        auto *f = qobject_cast<TDoli *>(w);
        ASSERT_NE(f, nullptr);
        Type(f->Edit2, QStringLiteral("4"));
        // Connected only after the typing, so every value recorded is one the dialog writes itself
        // while it runs; four parts give the three values checked below.
        QObject::connect(f->Edit2, &QLineEdit::textChanged, [&shown](const QString &t) { shown << t; });
        Click(f->BitBtn1);
    });
    Trigger("MNDoli");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
    EXPECT_EQ(shown, (QStringList{"1", "2", "3"}));
    const auto &list = Drawing().ObjList;
    // The 10000 square in four equal parts gives 2500 each, and the sum is checked more tightly
    // than each part.
    ASSERT_EQ(list.size(), 4u);
    double sum = 0.0;
    for (const auto &o : list) {
        EXPECT_TRUE(o->Closed);
        EXPECT_NEAR(o->CalcArea(), 2500.0, 0.01);
        sum += o->CalcArea();
    }
    EXPECT_NEAR(sum, 10000.0, 1e-6);
    // The parcel stays the active object after the run.
    EXPECT_EQ(Drawing().ActiveObj, parcel);
}

TEST_F(ShareSlopeFormsTest, RefusalKeepsTheDialogOpenAndShowsTheDecimalPoint)
{
    Parcel();
    Params().AreaInHectares = true;
    QString fieldAfter;
    bool openAfter = false;
    WhenModal([&](QWidget *w) {
        auto *f = qobject_cast<TDoli *>(w);
        ASSERT_NE(f, nullptr);
        // A zero area is typed with a comma; after the refusal the field shows it with a point.
        Type(f->Edit1, QStringLiteral("0,0"));
        Click(f->BitBtn1);
        fieldAfter = f->Edit1->text();
        openAfter = f->isVisible();
        Click(f->BitBtn2); // Abort outside a run closes the dialog
    });
    Trigger("MNDoli");
    EXPECT_EQ(fieldAfter, QStringLiteral("0.0"));
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(messages, QStringList{QStringLiteral("E:Ошибка в задании площади.")});
    // A refused input adds no object.
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_TRUE(Params().AreaInHectares);
}

TEST_F(ShareSlopeFormsTest, AbortDuringTheRunRestoresTheParcel)
{
    TGeoObj *parcel = Parcel();
    Params().AreaInHectares = true;
    WhenModal([](QWidget *w) {
        auto *f = qobject_cast<TDoli *>(w);
        ASSERT_NE(f, nullptr);
        // With hectares on, 0.1 means 1000, a tenth of the 10000 square.
        Type(f->Edit1, QStringLiteral("0.1"));
        // Pressed while the first part is shown, between the parts.
        QObject::connect(f->Edit2, &QLineEdit::textChanged, f, [f] {
            EXPECT_TRUE(f->Running());
            EXPECT_FALSE(f->BitBtn1->isEnabled());
            // The Abort click is queued on a zero timer, so it lands after this slot returns,
            // while the run waits between parts.
            QTimer::singleShot(0, f, [f] { Click(f->BitBtn2); });
        });
        Click(f->BitBtn1);
    });
    Trigger("MNDoli");
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(Drawing().ActiveObj, parcel);
    EXPECT_EQ(parcel->Count(), 4);
    // Corner 2 of the default outline is (100, 100), so X is back at 100.
    EXPECT_DOUBLE_EQ(parcel->DimGeo[2]->X, 100.0);
    EXPECT_TRUE(Params().AreaInHectares);
    // Hectares are turned off only so that CalcArea compares with 10000.
    Params().AreaInHectares = false;
    EXPECT_DOUBLE_EQ(parcel->CalcArea(), 10000.0);
}

TEST_F(ShareSlopeFormsTest, ShareThatCannotBeFittedIsNoticedAndUndone)
{
    // Concave: after some parts a cut would cross the remainder.
    TGeoObj *parcel = Parcel(true,
                             {{77, 0}, {81, 47}, {18, 31}, {0, 27}, {-11, 19}, {-84, 48}, {-60, 0}, {-75, -43},
                              {-17, -30}, {0, -10}, {24, -42}, {21, -12}},
                             2);
    // The area is kept to check that the undo gives back exactly this value.
    const double area = parcel->CalcArea();
    WhenModal([](QWidget *w) {
        auto *f = qobject_cast<TDoli *>(w);
        ASSERT_NE(f, nullptr);
        Type(f->Edit2, QStringLiteral("10"));
        Click(f->BitBtn1);
    });
    Trigger("MNDoli");
    EXPECT_EQ(messages, QStringList{QStringLiteral("I:Невозможно уменьшить долю")});
    EXPECT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(parcel->Count(), 12);
    EXPECT_DOUBLE_EQ(parcel->CalcArea(), area);
    // No modal dialog is left open after the notice.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ShareSlopeFormsTest, SlopesAreBuiltOnTheLeftAndRefusalsKeepTheDialog)
{
    // The square's outline left open, without its closing side.
    TGeoObj *line = Parcel(false);
    QStringList afterRefusal;
    WhenModal([&](QWidget *w) {
        auto *f = qobject_cast<TOtkos *>(w);
        ASSERT_NE(f, nullptr);
        Type(f->Edit3, QStringLiteral("2"));
        Type(f->Edit4, QStringLiteral("1"));
        Click(f->BitBtn1); // no spacing
        afterRefusal << (f->isVisible() ? "open" : "closed");
        Type(f->Edit2, QStringLiteral("0,5"));
        // The second radio button of RGPlace is chosen before OK is pressed again.
        Click(f->RGPlace->findChildren<QRadioButton *>().at(1));
        Click(f->BitBtn1);
    });
    Trigger("MNOtkos");
    EXPECT_EQ(afterRefusal, QStringList{"open"});
    EXPECT_EQ(messages, QStringList{QStringLiteral("E:Не задан шаг между штрихами.")});
    // The strokes are one new object, placed after the line.
    ASSERT_EQ(Drawing().ObjList.size(), 2u);
    const TGeoObj &h = *Drawing().ObjList.back();
    EXPECT_EQ(h.Kind, okPlain);
    // The first stroke: 0.5 m along the first side (east), long, on its left (north).
    ASSERT_GE(h.Count(), 3);
    EXPECT_DOUBLE_EQ(h.DimGeo[0]->Y, 0.5);
    EXPECT_NEAR(h.DimGeo[1]->X, 2.0, 1e-9);
    EXPECT_EQ(Drawing().ActiveObj, line);
    EXPECT_FALSE(line->Closed);
}

} // namespace
