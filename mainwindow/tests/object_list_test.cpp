/*
 * Checks the one-line text the object list gives each drawing object, the select-all, apply and
 * delete helpers, and the TFListObj window that shows the same selection. Every test works on the
 * global drawing, which the fixture clears before and after each test. Make builds objects with
 * points at (i, i) and a chosen state. The window tests read the selection back from the list,
 * then press a key or button and check both the objects' states and the dialog's result code.
 */
#include "mainwindow/object_list.h"
#include "survey/geo_object.h"
#include "survey/params.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {

class ObjectListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultParams();
        Drawing() = DrawingState{};
    }
    void TearDown() override { Drawing() = DrawingState{}; }

    // The state is set after the points are added, so AddPoint cannot change it.
    static TGeoObj *Make(bool isNew, uint8_t kind, int points, uint8_t state = stPassive)
    {
        TGeoObj *o = Drawing().NewObject(isNew);
        o->Kind = kind;
        for (int i = 0; i < points; ++i) {
            TGeoPoint *p = o->AddPoint();
            p->X = i;
            p->Y = i;
        }
        o->State = state;
        return o;
    }
};

TEST_F(ObjectListTest, LineTexts)
{
    Drawing().ObjCounter = 3;
    TGeoObj *polygon = Make(true, okPoligon, 12);
    // The line starts with the object's number right-aligned in five characters, then the kind and
    // the point count.
    EXPECT_EQ(ObjectListLine(*polygon), "    3 Полигон, точек 12");
    Drawing().ObjCounter = 5;
    TGeoObj *read = Make(false, okHod, 2);
    // An object that is not new gets the negated counter as its number, yet its line shows 5, not
    // -5.
    EXPECT_EQ(read->Number, -5);
    EXPECT_EQ(ObjectListLine(*read), "    5 Линия, точек 2");
    struct Case {
        uint8_t kind;
        const char *word;
    };
    // Kinds that have no word of their own fall back to "Задача не решена".
    const Case cases[] = {{okPlain, "Задача не решена"}, {okIns, "Вставка хода"}, {okZas, "Засечка"},
                          {okVis, "Висячий ход"}, {okOgz, "Обратная задача"}, {okKoor, "Координатная привязка"},
                          {okCircle, "Задача не решена"}, {okHidden, "Задача не решена"}};
    for (const Case &c : cases) {
        TGeoObj *o = Make(true, c.kind, 1);
        EXPECT_TRUE(ObjectListLine(*o).contains(QString::fromUtf8(c.word))) << int(c.kind);
    }
    // an empty row of a point table counts
    TGeoObj *withRow = Make(true, okPlain, 2);
    // Two points plus one null row give a count of 3.
    withRow->DimGeo.push_back(nullptr);
    EXPECT_TRUE(ObjectListLine(*withRow).endsWith("точек 3"));
}

TEST_F(ObjectListTest, ActionsLeaveTheEditedObjectAlone)
{
    DrawingState &d = Drawing();
    TGeoObj *edited = Make(true, okPlain, 2, stEdited);
    TGeoObj *a = Make(true, okPlain, 3);
    TGeoObj *b = Make(true, okPlain, 1, stPoints);
    d.ActiveObj = b;

    // Select-all marks every object but the edited one with state 12 and selects its points; it
    // also clears the active object.
    ObjectListSelectAll();
    EXPECT_EQ(edited->State, stEdited);
    EXPECT_EQ(a->State, 12);
    EXPECT_EQ(a->Point(2)->Selected, 1);
    EXPECT_EQ(d.ActiveObj, nullptr);

    ObjectListApply({false, false, false}); // nothing selected: everything but the edited object deselected
    EXPECT_EQ(a->State, stPassive);
    EXPECT_EQ(a->Point(0)->Selected, 0);
    EXPECT_EQ(edited->State, stEdited);

    d.ActiveObj = a;
    // All three rows are marked for deletion, yet the edited object survives, and the active
    // object is cleared.
    ObjectListDelete({true, true, true});
    ASSERT_EQ(d.ObjList.size(), 1u);
    EXPECT_EQ(d.ObjList[0].get(), edited);
    EXPECT_EQ(d.ActiveObj, nullptr);
}

TEST_F(ObjectListTest, WindowShowsSelectionAndEscDeselects)
{
    // Objects in state 12 or stObject show as selected lines; the passive object does not.
    TGeoObj *a = Make(true, okPlain, 1, 12);
    Make(true, okPlain, 1);
    TGeoObj *c = Make(true, okPlain, 1, stObject);
    TFListObj list;
    list.show();
    EXPECT_EQ(list.windowTitle(), "Управление объектами");
    ASSERT_EQ(list.LBListObj->count(), 3);
    EXPECT_TRUE(list.LBListObj->item(0)->isSelected());
    EXPECT_FALSE(list.LBListObj->item(1)->isSelected());
    EXPECT_TRUE(list.LBListObj->item(2)->isSelected());
    EXPECT_EQ(list.LBListObj->currentRow(), 2); // the last selected line
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_EQ(a->State, stPassive);
    EXPECT_EQ(c->State, stPassive);
    // Escape deselects every object and closes the list with result 7.
    EXPECT_EQ(list.result(), 7);
}

TEST_F(ObjectListTest, CloseBoxClosesAndKeepsTheSelection)
{
    TGeoObj *a = Make(true, okPlain, 1, 12);
    a->SelectAll(1);
    TGeoObj *b = Make(true, okPlain, 2, stPoints);
    b->Point(1)->Selected = 1;
    TFListObj list;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // What the window manager sends for the title bar's close box.
    ASSERT_TRUE(list.windowHandle()->close());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(a->State, 12);
    EXPECT_EQ(a->Point(0)->Selected, 1);
    EXPECT_EQ(b->State, stPoints);
    EXPECT_EQ(b->Point(1)->Selected, 1);
    EXPECT_NE(list.result(), 7) << "not \"&Снять выделение\"";
}

TEST_F(ObjectListTest, ActivateMakesTheCurrentLineTheEditedObject)
{
    TGeoObj *a = Make(true, okPlain, 2);
    TGeoObj *b = Make(true, okPlain, 2);
    Drawing().ActiveObj = a;
    a->State = stEdited;
    TFListObj list;
    list.show();
    list.LBListObj->setCurrentRow(1);
    // "BitBtn3" makes the object on the current line the edited one. The previously edited object
    // goes back to passive, and the list closes with result 5.
    list.BitBtn3->click();
    EXPECT_EQ(Drawing().ActiveObj, b);
    EXPECT_EQ(b->State, stEdited);
    EXPECT_EQ(a->State, stPassive);
    EXPECT_EQ(list.result(), 5);
}

} // namespace
