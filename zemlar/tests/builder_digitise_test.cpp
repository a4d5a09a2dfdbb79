// Digitising in the construction window against a GIS played inside the test
// process: the test serves "MapInfo"/"Zemlar.mbx", passes clicks on the map
// through the exports and takes each object the window sends back.
#include "builder_gis_fixture.h"
#include "survey/angles.h"
#include "survey/ui/circle_form.h"
#include "survey/ui/tests/ui_test_support.h"
#include "zemlar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace construction;

namespace {

using Nodes = std::vector<std::array<double, 2>>;

class DigitiseWindowTest : public BuilderGisTest {
protected:
    Nodes received; // the object the map last received
    TBuilder *w = nullptr;

    DigitiseWindowTest()
    {
        object.clear();
        questionPrefix = QStringLiteral("question: ");
    }
    // The map takes each object the window sends.
    void Answer(const QString &command) override
    {
        if (!command.startsWith(QLatin1String("ApplayMap")))
            return;
        received.clear();
        for (int i = command.mid(10).toInt(); i > 0; --i) {
            double x = 0, y = 0;
            int32_t flag = 0;
            ApplayMap(&x, &y, &flag);
            received.push_back({x, y});
        }
    }
    void Await(qsizetype n) { WaitForCommands(n); }
    void Open()
    {
        w = BuilderGisTest::Open();
        ASSERT_NE(w, nullptr);
        w->show();
        commands.clear();
    }
    // A click on the map while the GIS digitises; the object the window
    // sends back is taken before the next click.
    std::array<double, 2> Click(double x, double y, bool sends = true)
    {
        const qsizetype sent = commands.size();
        ApplayGeo(2, &x, &y, 0, 0);
        if (sends)
            Await(sent + 1);
        return {x, y};
    }
    void Type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Runs `action` in the modal dialog the trigger opens, then checks it closed.
    void InDialog(const std::function<void()> &trigger, std::function<void(QWidget *)> action)
    {
        bool shown = false;
        WhenModal([&shown, action](QWidget *dialog) {
            shown = true;
            action(dialog);
        });
        trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    static void Press(QWidget *dialog, const char *button)
    {
        auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

void ExpectNodes(const Nodes &got, const Nodes &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i][0], expected[i][0], 1e-9) << i;
        EXPECT_NEAR(got[i][1], expected[i][1], 1e-9) << i;
    }
}

TEST_F(DigitiseWindowTest, ClicksBuildTheObjectOnTheMap)
{
    Open();
    // Without "Построение" a click only shows where it is.
    Click(100, 30.25, false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("X=100.000 Y = 30.250"));

    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    Await(1);
    EXPECT_EQ(commands, QStringList{"StartDig"});

    QAction *build = w->MenuItem("MNBuild");
    build->trigger();
    EXPECT_TRUE(build->isChecked());
    Click(0, 0);
    Click(100, 0);
    ExpectNodes(received, {{0, 0}, {100, 0}});

    // The angle and the line typed, the focus left in the line field while
    // the GIS holds activation: the next click is laid off from them.
    Type(w->EDUgol, QStringLiteral("90"));
    Type(w->EDLine, QStringLiteral("50"));
    QTest::mouseClick(w->EDLine, Qt::LeftButton);
    QWidget gisWindow;
    gisWindow.show();
    gisWindow.activateWindow();
    Click(100, 30);
    EXPECT_EQ(commands.last(), QStringLiteral("ApplayMap13"));
    ExpectNodes(received, {{0, 0}, {100, 0}, {100, 50}});
    EXPECT_EQ(w->DGxy->model()->rowCount(), 4);
    EXPECT_EQ(w->DGxy->model()->index(2, 0).data().toString(), QStringLiteral("1-3"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The cursor moved with every node; the cells it left stay unhighlighted.
    QCoreApplication::processEvents();
    EXPECT_LE(w->DGxy->selectionModel()->selectedIndexes().size(), 1);
}

TEST_F(DigitiseWindowTest, DigitisingStepFromItsDialog)
{
    Open();
    InDialog([&] { w->MenuItem("MNStep")->trigger(); }, [&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Смещение = 1/X"));
        EXPECT_TRUE(w->EDDecimal->isVisible());
        EXPECT_EQ(w->EDDecimal->text(), QStringLiteral("4"));
        w->EDDecimal->selectAll();
        QTest::keyClicks(w->EDDecimal, QStringLiteral("37")); // one character only
        Press(dialog, "OkButton");
    });
    Await(1);
    EXPECT_EQ(commands, QStringList{"Step     3"});
    EXPECT_EQ(w->Model().Step, 3);
    EXPECT_TRUE(w->EDDecimal->isHidden());
    EXPECT_EQ(w->EDDecimal->maxLength(), 6);

    for (const char *typed : {"a", "0"}) {
        InDialog([&] { w->MenuItem("MNStep")->trigger(); }, [&](QWidget *dialog) {
            w->EDDecimal->selectAll();
            QTest::keyClicks(w->EDDecimal, QString::fromLatin1(typed));
            Press(dialog, "OkButton");
        });
    }
    InDialog([&] { w->MenuItem("MNStep")->trigger(); }, [&](QWidget *dialog) {
        w->EDDecimal->selectAll();
        QTest::keyClicks(w->EDDecimal, QStringLiteral("5"));
        Press(dialog, "CancelButton");
    });
    plat::dde::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(commands, QStringList{"Step     3"});
    EXPECT_EQ(w->Model().Step, 0);
}

TEST_F(DigitiseWindowTest, ConstructionParametersKeepTheirMarksOnCancel)
{
    object = {{5, 5}};
    Open();
    InDialog([&] { w->MenuItem("MNParam")->trigger(); }, [&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Векторизация"));
        for (QCheckBox *box : {w->CBPeresec, w->CBFix, w->CBChange})
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        Press(dialog, "CancelButton");
    });
    // Only "Добавлять узлы" and "Искать везде" go back.
    EXPECT_FALSE(w->CBPeresec->isChecked());
    EXPECT_FALSE(w->CBFix->isChecked());
    EXPECT_FALSE(w->CBChange->isChecked());

    // A segment that ends short of the perpendicular's foot is found only
    // with "Искать везде".
    double X = 0, Y = 0, NX = 0, NY = 0, AX = 0, AY = 0, BX = 0, BY = 3;
    EXPECT_EQ(Peresec(&X, &Y, &NX, &NY, &AX, &AY, &BX, &BY, 1), 0);
    InDialog([&] { w->MenuItem("MNParam")->trigger(); }, [&](QWidget *dialog) {
        for (QCheckBox *box : {w->CBPeresec, w->CBFix})
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        Press(dialog, "OkButton");
    });
    EXPECT_EQ(Peresec(&X, &Y, &NX, &NY, &AX, &AY, &BX, &BY, 1), 2);
    EXPECT_NEAR(X, 0, 1e-9);
    EXPECT_NEAR(Y, 5, 1e-9);
}

TEST_F(DigitiseWindowTest, AngleDivisionFromADoubleClickInTheAngleField)
{
    object = {{0, 0}, {100, 0}, {100, 100}};
    Open();
    InDialog([&] { QTest::mouseDClick(w->EDUgol, Qt::LeftButton); }, [&](QWidget *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Деление угла"));
        EXPECT_EQ(w->Edit1->text().toStdString(), AngleToStr(90));
        EXPECT_EQ(w->Edit2->text(), QStringLiteral("2"));
        Press(dialog, "OkButton");
    });
    Await(1);
    EXPECT_EQ(w->EDUgol->text().toStdString(), AngleToStr(45));
    // The whole angle shows in the field.
    EXPECT_LE(w->EDUgol->fontMetrics().horizontalAdvance(w->EDUgol->text()), w->EDUgol->contentsRect().width() - 4);
    EXPECT_EQ(commands, QStringList{"ApplayMap12"});
    EXPECT_EQ(w->Model().SlotCount(), 3);

    // The next click lays the dividing direction off from the middle node.
    w->MenuItem("MNBuild")->trigger();
    Type(w->EDLine, QStringLiteral("10"));
    QTest::mouseClick(w->EDUgol, Qt::LeftButton);
    Click(50, 50);
    const double d = 10 * std::sqrt(0.5);
    ExpectNodes(received, {{0, 0}, {100, 0}, {100 - d, d}});

    // Cancel takes the last node back and leaves the focus in the grid.
    commands.clear();
    InDialog([&] { QTest::mouseDClick(w->EDUgol, Qt::LeftButton); },
             [&](QWidget *dialog) { Press(dialog, "CancelButton"); });
    Await(1);
    EXPECT_EQ(commands, QStringList{"ApplayMap13"});
    EXPECT_EQ(w->Model().NodeCount(), 3);
    EXPECT_TRUE(w->focusWidget() == w->DGxy || w->DGxy->isAncestorOf(w->focusWidget()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Two nodes do not make an angle.
    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    Await(2);
    Click(0, 0);
    Click(1, 1);
    QTest::mouseDClick(w->EDUgol, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"error: Недостаточно точек для построения."});
}

TEST_F(DigitiseWindowTest, CircleArmedByItsDialogReplacesTheNextClick)
{
    object = {{1, 1}};
    Open();
    w->MenuItem("MNCyrcle")->trigger();
    EXPECT_EQ(messages, QStringList{"error: Закончите работу с текущим объектом."});

    QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
    Await(1);
    InDialog([&] { w->MenuItem("MNCyrcle")->trigger(); }, [&](QWidget *dialog) {
        auto *circle = qobject_cast<TCyrcle *>(dialog);
        ASSERT_NE(circle, nullptr);
        EXPECT_TRUE(circle->Panel1->isHidden());
        Type(circle->Edit1, QStringLiteral("10"));
        Type(circle->Edit2, QStringLiteral("4"));
        Type(circle->Edit3, QString());
        QTest::mouseClick(circle->ActivCircle, Qt::LeftButton, {}, circle->ActivCircle->rect().center());
        QTest::mouseClick(circle->BitBtn1, Qt::LeftButton);
    });
    w->MenuItem("MNBuild")->trigger();
    commands.clear();
    Click(100, 200);
    Await(2);
    EXPECT_EQ(commands, (QStringList{"NewObject", "ApplayMap25"}));
    ExpectNodes(received, {{110, 200}, {100, 210}, {90, 200}, {100, 190}, {110, 200}});
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
