// Commands a user meets first, reached as the user reaches them: menus of the
// menu bar and of the point table opened and chosen with the mouse, panel
// buttons and dialog fields clicked and typed into, and every message box
// closed with a click on its button. The checks run once the event loop has
// delivered what the command posted.
#include "form_fixture.h"
#include "point_table_menu.h"

#include "mainwindow/plan_canvas.h"
#include "survey/geo_edit.h"
#include "survey/params.h"
#include "survey/ui/circle_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

using namespace geodesy;

namespace {

// Deals with every modal window as it comes up: a message box is recorded
// ("caption|text") and closed with a click on its button; a dialog is
// recorded by its caption and handed to the action kept for that caption, or
// closed with Esc when there is none.
class ModalUser {
public:
    QStringList seen;
    std::map<QString, std::function<void(QDialog &)>> dialogs;

    ModalUser()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

private:
    void Look()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == current_ || !w->isVisible())
            return;
        current_ = w;
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->windowTitle() + '|' + box->text();
            QAbstractButton *b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return;
        }
        seen << w->windowTitle();
        const auto it = dialogs.find(w->windowTitle());
        if (it != dialogs.end() && qobject_cast<QDialog *>(w))
            it->second(*static_cast<QDialog *>(w));
        else
            QTest::keyClick(w, Qt::Key_Escape);
    }

    QTimer timer_;
    QPointer<QWidget> current_;
};

class WindowPathsTest : public DrawingFormTest {
protected:
    QWidget *plan = nullptr;
    std::unique_ptr<ModalUser> user;

    void SetUp() override
    {
        DrawingFormTest::SetUp();
        plat::SetMessagePresenter(nullptr); // the real message boxes
        Open(QString());
        form->resize(800, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
        plan = form->Canvas();
        user = std::make_unique<ModalUser>();
    }
    void TearDown() override
    {
        user.reset();
        DrawingFormTest::TearDown();
        Circle() = CircleParams();
    }

    // A click on a control with the left button.
    static void ClickOn(QWidget *w, QPoint at = {})
    {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // A check box clicked on its box.
    static void Tick(QCheckBox *box) { ClickOn(box, QPoint(6, box->height() / 2)); }
    // Text typed into a field over what it held.
    static void TypeInto(QLineEdit *field, const QString &text)
    {
        ClickOn(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    // The menu opened from the menu bar and the item chosen in it; a window
    // the item opens is dealt with by `user` while this waits.
    void ChooseFromMenu(const char *menu, const char *item)
    {
        auto *bar = FormControl<QMenuBar>(form, "MNGeo");
        auto *popup = form->findChild<QMenu *>(QString::fromLatin1(menu) + QStringLiteral("Menu"));
        ASSERT_TRUE(bar && popup);
        ClickOn(bar, bar->actionGeometry(popup->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popup; }, 10000));
        QAction *action = form->Action(QString::fromLatin1(item));
        ASSERT_TRUE(action && action->isEnabled());
        ClickOn(popup, popup->actionGeometry(action).center());
        Settle();
    }
    // A click on the plan at a ground point, with modifiers.
    void ClickPlan(double X, double Y, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(plan, Qt::LeftButton, mods, At(X, Y));
        Settle();
    }
    void KeyOnPlan(Qt::Key key)
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
        plan->setFocus();
        QTest::keyClick(plan, key);
        Settle();
    }
    // Shift clicks on a point of the object until it is the active one: a
    // Shift click looks only at the objects after the active one in the list,
    // and finds nothing once past the last. The click also activates the
    // window, as it does on a desktop.
    void ChooseObject(double X, double Y, const TGeoObj *obj)
    {
        for (int i = 0; i < 3 && Drawing().ActiveObj != obj; ++i) {
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
            ClickPlan(X, Y, Qt::ShiftModifier);
        }
        ASSERT_EQ(Drawing().ActiveObj, obj);
    }
    static QPoint At(double X, double Y)
    {
        const ScreenPoint s = Drawing().ToScreen(X, Y);
        return {s.x, s.y};
    }
    static TGeoObj *Object(std::initializer_list<std::pair<double, double>> pts)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &[x, y] : pts) {
            TGeoPoint *p = o->AddPoint();
            p->X = x;
            p->Y = y;
        }
        return o;
    }
    // Something other than the black background drawn within 2 pixels of the
    // ground point on the plan as it shows now.
    bool Drawn(double X, double Y) const
    {
        const QImage image = plan->grab().toImage();
        const QPoint p = At(X, Y);
        const QRgb background = qRgb(0, 0, 0);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                if (image.rect().contains(q) && (image.pixel(q) & 0xffffff) != (background & 0xffffff))
                    return true;
            }
        return false;
    }
    static bool Inside(const QWidget *w, QPoint p) { return w->rect().contains(p); }
    struct View {
        double top, left, scale;
        bool operator==(const View &) const = default;
    };
    static View CurrentView()
    {
        const DrawingState &d = Drawing();
        return {d.ViewTop, d.ViewLeft, d.ViewScale};
    }
};

// OK on the offset panel while no object has been picked for the offset.
TEST_F(WindowPathsTest, OffsetOkBeforeAnObjectIsPickedIsRefused)
{
    DrawingState &d = Drawing();
    ClickOn(form->Button("SBDigit"));
    ClickPlan(300, 100);
    ClickPlan(300, 150);
    TGeoObj *drawn = d.ActiveObj;
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->Count(), 2);
    ClickOn(form->Button("SBClone"));
    ASSERT_EQ(d.ToolMode, tmOffset);
    ASSERT_TRUE(FormControl<QWidget>(form, "PNClone")->isVisible());
    EXPECT_EQ(FormControl<QLineEdit>(form, "EDPosition")->text(), "10");

    ClickOn(FormControl<QPushButton>(form, "PNCloneOk"));
    EXPECT_EQ(user->seen, QStringList{"Zurazudu|Нет объектов для огибания."});
    EXPECT_EQ(d.ToolMode, tmOffset) << "the offset tool stays";
    EXPECT_EQ(d.HeldObj, drawn);
    EXPECT_EQ(d.ActiveObj, nullptr);
    EXPECT_EQ(drawn->Count(), 2);
    EXPECT_TRUE(FormControl<QWidget>(form, "PNClone")->isVisible());
}

// "Найти точку по номеру" outside the select tool: a notice, and no search.
TEST_F(WindowPathsTest, SearchOutsideTheSelectToolOnlyShowsTheNotice)
{
    TGeoObj *o = Object({{300, 100}});
    o->Point(0)->Nomer.setUtf8("7");
    ClickOn(form->Button("SBDigit"));
    ASSERT_EQ(Drawing().ToolMode, tmInput);
    ChooseFromMenu("MNParam", "MNFind");
    EXPECT_EQ(user->seen, QStringList{"Zurazudu|Поиск может происходить только в режиме редактирования"})
        << "the notice alone, without the dialog \"Поиск\"";
    EXPECT_EQ(o->State, stPassive);
    EXPECT_EQ(o->Point(0)->Selected, 0);
    EXPECT_EQ(o->Browser, nullptr);
    EXPECT_EQ(Drawing().ToolMode, tmInput);
}

// "&Слои": Cancel gives the six boxes back the states they had; OK keeps
// what was ticked.
TEST_F(WindowPathsTest, LayersCancelPutsTheBoxesBack)
{
    const char *names[] = {"CBPoint", "CBLine", "CBArea", "CBPoint_", "CBLine_", "CBArea_"};
    const auto states = [&] {
        QList<bool> s;
        for (const char *n : names)
            s << FormControl<QCheckBox>(form, n)->isChecked();
        return s;
    };
    const QList<bool> before = states();
    const auto toggleAll = [&](const char *button) {
        return [&names, button](QDialog &dialog) {
            for (const char *n : names)
                Tick(dialog.findChild<QCheckBox *>(QString::fromLatin1(n)));
            ClickOn(dialog.findChild<QPushButton *>(QString::fromLatin1(button)));
        };
    };

    user->dialogs[QStringLiteral("Скрыть объекты")] = toggleAll("CancelButton");
    ChooseFromMenu("MNParam", "MNLayers");
    EXPECT_EQ(user->seen, QStringList{"Скрыть объекты"});
    EXPECT_EQ(states(), before);

    user->dialogs[QStringLiteral("Скрыть объекты")] = toggleAll("OkButton");
    ChooseFromMenu("MNParam", "MNLayers");
    QList<bool> toggled;
    for (bool b : before)
        toggled << !b;
    EXPECT_EQ(states(), toggled);
}

// The point table's "Показать объект" fits the plan to the table's object
// for the moment, as Home does for the active object, and "Обновить графику"
// draws the whole plan anew.
TEST_F(WindowPathsTest, PointTableShowsItsObjectAndRepaintsThePlan)
{
    DrawingState &d = Drawing();
    // The last point of a and b lies inside: never on the edge of a fitted view.
    TGeoObj *a = Object({{1000, 1000}, {1000, 1100}, {1100, 1100}, {1050, 1060}});
    TGeoObj *b = Object({{5000, 5000}, {5000, 5300}, {5200, 5300}, {5100, 5100}});
    TGeoObj *c = Object({{5220, 5100}}); // a point beside b, outside its bounds
    KeyOnPlan(Qt::Key_Home); // everything in view
    ChooseObject(5100, 5100, b);
    ClickOn(form->Button("SBBrowser"));
    auto *table = dynamic_cast<TBrowser *>(b->Browser);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(table));
    Settle();

    // Back on the plan: a chosen and fitted into view, b out of it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    ChooseObject(1050, 1060, a);
    KeyOnPlan(Qt::Key_Home);
    const View aView = CurrentView();
    ASSERT_FALSE(Inside(plan, At(5000, 5000)));

    ChooseInTable(*table, table->MNShowObj);
    Settle();
    EXPECT_EQ(d.ActiveObj, a) << "the active object is given back";
    const View bView = CurrentView();
    EXPECT_FALSE(bView == aView);
    ASSERT_TRUE(Inside(plan, At(5100, 5100)));
    EXPECT_TRUE(Drawn(5100, 5100)) << "b is shown";
    EXPECT_TRUE(Drawn(5220, 5100));
    EXPECT_FALSE(Inside(plan, At(1050, 1060)));

    // A point moved without the plan being told: only a repaint shows it.
    c->Point(0)->Y = 5200;
    form->activateWindow();
    Settle();
    ASSERT_TRUE(Drawn(5220, 5100)) << "the plan still shows the old place";
    ASSERT_FALSE(Drawn(5220, 5200));
    ChooseInTable(*table, table->MNRefresh);
    Settle();
    EXPECT_TRUE(Drawn(5220, 5200));
    EXPECT_FALSE(Drawn(5220, 5100));
    EXPECT_TRUE(CurrentView() == bView) << "the view stays";

    // The same view as Home gives with b active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    ChooseObject(5100, 5100, b);
    KeyOnPlan(Qt::Key_Home);
    EXPECT_TRUE(CurrentView() == bView);
    EXPECT_TRUE(user->seen.isEmpty()) << user->seen.join(';').toStdString();
}

// The circle dialog accepts an area with 1 or 2 vertices without a check;
// the click that would place such a figure is refused and adds nothing.
TEST_F(WindowPathsTest, CircleByAreaWithTooFewVerticesIsRefusedOnTheClick)
{
    DrawingState &d = Drawing();
    for (const char *vertices : {"1", "2"}) {
        SCOPED_TRACE(vertices);
        user->seen.clear();
        user->dialogs[QStringLiteral("Построение окружности")] = [vertices](QDialog &dialog) {
            auto &f = static_cast<TCyrcle &>(dialog);
            TypeInto(f.Edit3, QStringLiteral("1000"));
            TypeInto(f.Edit2, QString::fromLatin1(vertices));
            if (!f.ActivCircle->isChecked())
                Tick(f.ActivCircle);
            ClickOn(f.BitBtn1);
        };
        ClickOn(form->Button("SBSelect"));
        ChooseFromMenu("MNCalc", "MNCyrcle");
        ASSERT_EQ(user->seen, QStringList{"Построение окружности"});
        ASSERT_TRUE(Circle().CircleActive);
        ASSERT_EQ(Circle().CirclePoints, QString::fromLatin1(vertices).toInt());
        ASSERT_EQ(Circle().CircleArea, 1000);

        ClickOn(form->Button("SBDigit"));
        ASSERT_EQ(d.ToolMode, tmInput);
        const size_t objects = d.ObjList.size();
        const int counter = d.ObjCounter;
        ClickPlan(300, 100);
        EXPECT_EQ(user->seen, (QStringList{"Построение окружности", "Zurazudu|Недопустимая операция с плавающей точкой."}));
        EXPECT_EQ(d.ObjList.size(), objects);
        EXPECT_EQ(d.ObjCounter, counter);
        ASSERT_TRUE(d.ActiveObj);
        EXPECT_EQ(d.ActiveObj->Count(), 0);
    }
}

} // namespace
