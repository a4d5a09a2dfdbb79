// The recalculation commands of the main window's menu, through the menu
// items and the recalculation window they open.
#include "form_fixture.h"
#include "survey/ui/tests/ui_test_support.h"

#include "shared_windows/recalc_form.h"
#include "survey/angles.h"
#include "survey/gauss_kruger.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace geodesy;

namespace {

using construction::KeyRow;

// Each test starts from `Open(QString())` with the main window shown, so the visibility and focus
// checks inside the recalculation window can hold.
class RecalcCommandsTest : public DrawingFormTest {
protected:
    void SetUp() override
    {
        DrawingFormTest::SetUp();
        Open(QString());
        form->show();
    }
    // An object of ObjList with points (X, Y).
    static TGeoObj *Object(std::initializer_list<std::pair<double, double>> points, uint8_t state = stPassive)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (auto [x, y] : points) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        // The state picks what the attach command moves: that test expects an object created with
        // 12 to move and one left at stPassive to stay.
        o->State = state;
        return o;
    }
    // Runs the menu item; `inWindow` acts in the recalculation window once it is up.
    void Run(const char *item, std::function<void(TRecalc *)> inWindow = nullptr)
    {
        // Set only by the hook, so a menu item that never shows the window fails here instead of
        // passing silently.
        bool opened = false;
        // Without `inWindow` no hook is set; such runs are for commands refused with a message,
        // which the caller then reads from `messages`.
        if (inWindow)
            WhenModal([&](QWidget *w) {
                auto *window = qobject_cast<TRecalc *>(w);
                if (!window) {
                    ADD_FAILURE() << "not the recalculation window";
                    return;
                }
                opened = true;
                inWindow(window);
                // The window is rejected if the hook's clicks left it open, so the modal loop ends
                // and `trigger()` returns.
                if (window->isVisible())
                    window->reject();
            });
        form->Action(item)->trigger();
        Settle();
        if (inWindow) {
            EXPECT_TRUE(opened) << item;
        }
    }
    static void Click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(RecalcCommandsTest, ZoneRecalculationPresetsTheZoneOfTheFirstPoint)
{
    // An empty drawing: nothing to recalculate.
    Run("MNZone");
    EXPECT_EQ(messages, QStringList{"E:Нет объектов для перевычисления."});

    messages.clear();
    TGeoObj *empty = Drawing().NewObject(true);
    empty->DimGeo.emplace_back(); // an empty row first: the first record is used
    TGeoObj *a = Object({{6210000.0, 7512345.6}, {6210500.0, 7513000.0}});
    // A copy, since the command changes the point in place and the expected value needs the old
    // coordinates.
    const TGeoPoint before = *a->Point(1);
    Run("MNZone", [](TRecalc *w) {
        EXPECT_FALSE(w->PNUslovno->isVisible());
        // The zone 7 matches the leading digit of Y 7512345.6; its central meridian is 6·7−3 =
        // 39°.
        EXPECT_EQ(w->EDZone->text(), "7");
        EXPECT_EQ(w->SrcZone(), 7);
        EXPECT_EQ(w->EDLantitude->text(), "39");
        EXPECT_EQ(w->EDZone_->text(), "1");
        EXPECT_EQ(w->windowTitle(), "1");
        Click(w->BitBtn1);
    });
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    double NX = 0, NY = 0;
    // The expected value comes from the same library call, with 39° and 3° as the central
    // meridians of zones 7 and 1, so exact equality is required.
    survey::RecalcZoneToZone(7, 1, before.X, before.Y, 0, 500000, 0, 500000, 39 * DegToRad, 3 * DegToRad, NX, NY);
    EXPECT_EQ(a->Point(1)->X, NX);
    EXPECT_EQ(a->Point(1)->Y, NY);

    // Cancel changes nothing.
    const double y = a->Point(0)->Y;
    Run("MNZone", [](TRecalc *w) { Click(w->BitBtn2); });
    EXPECT_EQ(a->Point(0)->Y, y);
}

TEST_F(RecalcCommandsTest, KeyRecalculationMovesEveryPoint)
{
    TGeoObj *a = Object({{100, 0}, {0, 0}});
    TGeoObj *b = Object({{100, 100}});
    Run("MNKey", [](TRecalc *w) {
        EXPECT_TRUE(w->PNUslovno->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == w->SGUslovno || w->SGUslovno->isAncestorOf(focus)) << "the key grid or its cell editor";
        // Old (0,0) goes to (1000,2000) and old (100,100) to (1000,2141.421356): the same 141.421
        // length, direction turned from 45° to 90°. So (100,0) turns by 45° to (70.711,70.711) and
        // shifts to (1070.711,2070.711).
        w->SetKeyRows({{"1", "0", "0", "1000", "2000"}, {"2", "100", "100", "1000", "2141.421356"}});
        // Button3 computes the key from the rows before BitBtn1 applies it.
        Click(w->Button3);
        Click(w->BitBtn1);
    });
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_NEAR(a->Point(0)->X, 1070.711, 1e-3);
    EXPECT_NEAR(a->Point(0)->Y, 2070.711, 1e-3);
    EXPECT_NEAR(a->Point(1)->X, 1000.0, 1e-3);
    EXPECT_NEAR(b->Point(0)->Y, 2141.421, 1e-3);

    // A key without key points (every row excluded) is refused before
    // anything moves.
    Run("MNKey", [](TRecalc *w) {
        w->SetKeyRows({{"1*", "0", "0", "1000", "2000"}, {"2*", "100", "100", "1000", "2141.421356"}});
        Click(w->Button3);
        Click(w->BitBtn1);
    });
    EXPECT_EQ(messages, QStringList{"E:Недостаточно ключевых значений координат."});
    // The point keeps the value from the first run, showing nothing moved.
    EXPECT_NEAR(a->Point(0)->X, 1070.711, 1e-3);
}

TEST_F(RecalcCommandsTest, AttachFillsTheKeyFromPointPairsAndMovesTheFixedObjects)
{
    Run("MNReset");
    EXPECT_EQ(messages, QStringList{"E:Должены быть выделенные объекты."});
    messages.clear();

    TGeoObj *fixed = Object({{10, 10}, {20, 30}}, 12);
    TGeoObj *other = Object({{10, 10}});
    // Pairs old -> new: a shift by (5, -5); the fifth point has no partner.
    struct Case {
        int points;
        int rows;
    } const cases[] = {{4, 2}, {5, 2}, {1, 1}};
    for (const Case &c : cases) {
        std::initializer_list<std::pair<double, double>> five = {{1, 1}, {6, -4}, {100, 50}, {105, 45}, {7, 7}};
        TGeoObj *pairs = Object({});
        for (int i = 0; i < c.points; ++i) {
            TGeoPoint *p = pairs->AddPoint();
            p->X = (five.begin() + i)->first;
            p->Y = (five.begin() + i)->second;
        }
        // The active object is where the command reads the point pairs from.
        Drawing().ActiveObj = pairs;
        std::vector<KeyRow> shown;
        Run("MNReset", [&](TRecalc *w) {
            shown = w->KeyRows();
            Click(w->BitBtn2);
        });
        ASSERT_EQ(int(shown.size()), c.rows) << c.points;
        // Points 1 and 2 pair as (1,1)→(6,−4); with one point the new coordinates repeat the old.
        EXPECT_EQ(shown[0], (KeyRow{"1", "1.000", "1.000", c.points > 1 ? "6.000" : "1.000",
                                    c.points > 1 ? "-4.000" : "1.000"}));
        if (c.rows > 1) {
            EXPECT_EQ(shown[1], (KeyRow{"2", "100.000", "50.000", "105.000", "45.000"}));
        }
        // Cleared before the object is deleted so the drawing keeps no pointer to it.
        Drawing().ActiveObj = nullptr;
        Drawing().DeleteObject(pairs);
    }

    // With a computed key the fixed object moves, the others stay.
    Drawing().ActiveObj = Object({{1, 1}, {6, -4}, {100, 50}, {105, 45}});
    Run("MNReset", [](TRecalc *w) {
        Click(w->Button3);
        Click(w->BitBtn1);
    });
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The shift of (5,−5) takes (10,10) to (15,5) and (20,30) to (25,25).
    EXPECT_NEAR(fixed->Point(0)->X, 15.0, 1e-9);
    EXPECT_NEAR(fixed->Point(1)->Y, 25.0, 1e-9);
    // The passive object, outside the selection, keeps its X of 10 exactly.
    EXPECT_EQ(other->Point(0)->X, 10.0);
}

} // namespace
