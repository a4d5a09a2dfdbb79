#include "platform/testing/recording_presenter.h"
#include "mainwindow/browser.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "survey/fields.h"
#include "survey/params.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace geodesy;

namespace {


void Idle()
{
    plat::RunPendingIdleActions();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class BrowserTest : public ::testing::Test {
protected:
    QStringList errors;
    void SetUp() override
    {
        Drawing() = DrawingState{};
        SetDefaultParams();
        Columns() = CatalogueColumns{};
        Columns().SetDefaultFields();
        plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&errors, "", "", QString()));
    }
    void TearDown() override
    {
        Drawing() = DrawingState{};
        Idle();
        plat::SetMessagePresenter(nullptr);
    }

    // The chosen columns, in this order.
    static void Choose(std::vector<int> indexes)
    {
        Columns() = CatalogueColumns{};
        Columns().MoveToChosen(indexes);
        Columns().Ok();
    }

    // An active object with these (X, Y) points; nullopt gives an empty row.
    static TGeoObj *Object(std::vector<std::optional<std::pair<double, double>>> pts)
    {
        TGeoObj *o = Drawing().NewObject(true);
        for (const auto &xy : pts) {
            if (!xy) {
                o->DimGeo.emplace_back();
                continue;
            }
            TGeoPoint *p = o->AddPoint();
            p->X = xy->first;
            p->Y = xy->second;
        }
        Drawing().ActiveObj = o;
        return o;
    }

    static int Col(const TBrowser &t, int fieldIndex)
    {
        for (size_t c = 0; c < t.Fields().size(); ++c)
            if (t.Fields()[c]->Index == fieldIndex)
                return int(c);
        return -1;
    }
};

TEST_F(BrowserTest, TypingIntoTheEmptyRowOfANewObject)
{
    // No active object: a new one with one grey row.
    QPointer<TBrowser> t = SBBrowserClick(nullptr);
    ASSERT_TRUE(t);
    TGeoObj *o = t->BrowsedObj();
    ASSERT_EQ(Drawing().ActiveObj, o);
    EXPECT_EQ(o->Browser, t.data());
    ASSERT_EQ(o->Count(), 1);
    EXPECT_EQ(o->Point(0), nullptr);
    EXPECT_EQ(t->windowTitle(), "0 Ведомость координат");
    EXPECT_EQ(t->Fields().size(), 6u); // the default columns

    const int x = Col(*t, 10);
    t->MoveTo(x, 0);
    t->EditorOn();
    QLineEdit *editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_1);
    ASSERT_NE(o->Point(0), nullptr); // the first keystroke makes the record
    EXPECT_EQ(o->Point(0)->Nomer.utf8(), "1");
    EXPECT_EQ(o->Point(0)->Selected, 1);
    QTest::keyClicks(editor, "2,5");
    t->MoveTo(x + 1, 0); // leaving the cell hands the text over once more
    EXPECT_EQ(o->Point(0)->X, 12.5);

    // Editing replaces a closure line in the caption.
    o->Kind = okPoligon;
    t->ShowClosure();
    EXPECT_TRUE(t->windowTitle().startsWith("F="));
    t->MoveTo(x, 0);
    editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "13");
    EXPECT_EQ(t->windowTitle(), "0 Ведомость координат");
}

TEST_F(BrowserTest, VisitingAndEscape)
{
    Object({{{1.23456, 5}}, {{2, 2}}});
    auto *t = new TBrowser(nullptr);
    TGeoObj *o = t->BrowsedObj();
    const int x = Col(*t, 10), y = Col(*t, 11);

    // A visited cell is not written back in its rounded form: the editor
    // loads it and hands it over unchanged when it leaves the cell.
    EXPECT_EQ(t->GetEditText(x, 0), "1.23");
    t->MoveTo(x, 0);
    t->EditorOn();
    QLineEdit *editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "1.23");
    t->MoveTo(y, 0);
    EXPECT_EQ(o->Point(0)->X, 1.23456);

    // Esc puts back the whole record as it was when its cell was loaded.
    t->MoveTo(x, 0);
    editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_7);
    o->Point(0)->Y = 99;
    EXPECT_EQ(o->Point(0)->X, 7);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(o->Point(0)->X, 1.23456);
    EXPECT_EQ(o->Point(0)->Y, 5);

    // Esc on a record just made from an empty row empties the row again
    // instead of copying another record into it.
    t->InsertRow(2);
    t->MoveTo(y, 2);
    editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_4);
    ASSERT_NE(o->Point(2), nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(o->Point(2), nullptr);
    EXPECT_EQ(o->Point(0)->X, 1.23456);
    EXPECT_EQ(o->Point(1)->X, 2);
    EXPECT_TRUE(t->EditorShown());
}

TEST_F(BrowserTest, PasteChecksBeforeStoring)
{
    Choose({10, 11});
    struct Case {
        const char *name;
        QString clip;
        const char *error;   // nullptr: no message
        int rows;            // entries afterwards
        std::vector<std::pair<double, double>> xy;
    } cases[] = {
        {"clipboard without text", QString(), "Буфер пуст", 1, {{0, 0}}},
        {"no TAB", "1 2\r\n", nullptr, 1, {{0, 0}}},
        {"no line break", "1\t2", "Нет строкового разделителя", 1, {{0, 0}}},
        {"too many fields", "1\t2\t3\r\n", "Количество полей в таблице отлично от количества полей в буфере", 1, {{0, 0}}},
        {"second line short", "1\t2\r\n3\r\n", "Количество полей в таблице отлично от количества полей в буфере", 1,
         {{0, 0}}},
        {"one line on the last row", "1\t2\r\n", nullptr, 1, {{1, 2}}},
        {"two lines", "1\t2\r\n3,5\t4\r\n", nullptr, 2, {{1, 2}, {3.5, 4}}},
        {"last line without a break", "1\t2\r\n3\tA4\r\n5\t6", nullptr, 3, {{1, 2}, {3, 0}, {5, 6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Drawing() = DrawingState{};
        Idle();
        errors.clear();
        TGeoObj *o = Object({{{0, 0}}});
        auto *t = new TBrowser(nullptr);
        t->MoveTo(0, 0);
        t->EditorOn();
        QGuiApplication::clipboard()->setText(c.clip);
        if (c.clip.isNull())
            QGuiApplication::clipboard()->clear();
        ASSERT_NE(t->Grid()->Editor(), nullptr);
        QTest::keyClick(t->Grid()->Editor(), Qt::Key_V, Qt::ControlModifier);
        if (c.error)
            EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.error) + "."});
        else
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_TRUE(t->EditorShown());
        ASSERT_EQ(o->Count(), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(o->Point(i)->X, c.xy[size_t(i)].first) << i;
            EXPECT_EQ(o->Point(i)->Y, c.xy[size_t(i)].second) << i;
        }
    }
}

TEST_F(BrowserTest, ActivationParksTheSelection)
{
    TGeoObj *other = Object({{{0, 0}}});
    other->State = stObject;
    TGeoObj *o = Object({{{1, 1}}, {{2, 2}}, {{3, 3}}});
    o->Point(2)->Selected = 1;
    Drawing().HitIndex = 2;
    auto *t = new TBrowser(nullptr);
    Drawing().ActiveObj = other;
    t->FormActivate();
    EXPECT_EQ(other->State, stPassive);
    EXPECT_EQ(o->State, stPoints);
    EXPECT_EQ(o->Point(2)->Mark, 1);
    EXPECT_EQ(o->Point(2)->Selected, 0);
    EXPECT_EQ(o->Point(0)->Selected, 1);

    t->MoveTo(0, 1);
    EXPECT_EQ(Drawing().HitIndex, 1);
    EXPECT_EQ(o->Point(0)->Selected, 0);
    EXPECT_EQ(o->Point(1)->Selected, 1);

    // Two rows deleted meanwhile: the restored hit index stays on a point.
    t->DeleteRow(2);
    t->DeleteRow(1);
    t->FormDeactivate();
    EXPECT_EQ(o->State, stPassive);
    EXPECT_EQ(Drawing().HitIndex, 0);
    EXPECT_EQ(o->Point(0)->Selected, 0);
    EXPECT_EQ(o->Point(0)->Mark, 0);
}

TEST_F(BrowserTest, DeactivationDropsEmptyRows)
{
    // Only an empty row: the table closes, the object keeps no point.
    TGeoObj *empty = Object({});
    QPointer<TBrowser> t = new TBrowser(nullptr);
    t->FormActivate();
    t->FormDeactivate();
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(empty->Browser, nullptr);
    Idle();
    EXPECT_TRUE(t.isNull());

    // A blank unnamed record at the current row goes; one that carries only a
    // height difference stays.
    TGeoObj *o = Object({{{1, 1}}, {{0, 0}}, {{0, 0}}});
    o->Point(2)->DeltaH = 0.5f;
    auto *u = new TBrowser(nullptr);
    u->FormActivate();
    u->MoveTo(0, 2);
    u->FormDeactivate();
    EXPECT_EQ(o->Count(), 3);
    u->FormActivate();
    u->MoveTo(0, 1);
    u->FormDeactivate();
    ASSERT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Point(1)->DeltaH, 0.5f);
    EXPECT_EQ(u->Model()->rowCount(), 2);
}

TEST_F(BrowserTest, MovingAwayFromAnEmptyRow)
{
    TGeoObj *o = Object({{{1, 1}}, std::nullopt, {{3, 3}}});
    auto *t = new TBrowser(nullptr);
    t->MoveTo(0, 1);
    // Down is refused, but the empty row goes and its number shows the next point.
    EXPECT_FALSE(t->MoveTo(0, 2));
    EXPECT_EQ(t->CurrentRow(), 1);
    ASSERT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Point(1)->X, 3);

    t->InsertRow(1);
    t->MoveTo(0, 1);
    EXPECT_TRUE(t->MoveTo(0, 0));
    EXPECT_EQ(o->Count(), 2);
    EXPECT_EQ(t->CurrentRow(), 0);

    // Ctrl+Delete of the only row deletes the point, the object and the table.
    Drawing() = DrawingState{};
    TGeoObj *single = Object({{{5, 5}}});
    QPointer<TBrowser> s = new TBrowser(nullptr);
    s->MoveTo(0, 0);
    QTest::keyClick(s->Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(Drawing().Contains(single));
    EXPECT_EQ(Drawing().ActiveObj, nullptr);
    Idle();
    EXPECT_TRUE(s.isNull());
}

TEST_F(BrowserTest, FreeingTheObjectClosesItsTable)
{
    TGeoObj *o = Object({{{1, 1}}});
    QPointer<TBrowser> t = new TBrowser(nullptr);
    Drawing().DeleteObject(o);
    EXPECT_EQ(t->BrowsedObj(), nullptr);
    t->FormDeactivate(); // nothing left to touch
    Idle();
    EXPECT_TRUE(t.isNull());
}

// Columns chosen anew show on the next refresh.
TEST_F(BrowserTest, RefreshTakesNewColumns)
{
    Object({{{1, 2}}});
    auto *t = new TBrowser(nullptr);
    ASSERT_EQ(t->Model()->columnCount(), 6);
    Choose({11, 10});
    t->RefreshBrowser();
    ASSERT_EQ(t->Model()->columnCount(), 2);
    EXPECT_EQ(t->GetEditText(1, 0), "2.00"); // Y
}

// Keys typed into the cell editor reach the table once.
TEST_F(BrowserTest, KeysThroughTheCellEditor)
{
    Choose({10, 11});
    TGeoObj *o = Object({{{1, 1}}});
    auto *t = new TBrowser(nullptr);
    t->show();
    t->MoveTo(0, 0);
    t->EditorOn();
    QLineEdit *editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText("5\t6\r\n");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(o->Point(0)->X, 5);
    EXPECT_EQ(o->Point(0)->Y, 6);
    EXPECT_EQ(o->Count(), 1);

    editor = t->Grid()->Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down); // on the last row: one empty row appended
    EXPECT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Point(1), nullptr);
}

// Pasted fields are stored whole, letters after digits included, and every
// line's field count is checked before anything is stored.
TEST_F(BrowserTest, PasteKeepsWholeFieldsAndChecksEveryLineFirst)
{
    Choose({0, 10, 11});
    TGeoObj *o = Object({{{1, 1}}});
    auto *t = new TBrowser(nullptr);
    t->show();
    t->MoveTo(0, 0);
    t->EditorOn();
    auto paste = [&](const QString &text) {
        QLineEdit *editor = t->Grid()->Editor();
        ASSERT_NE(editor, nullptr);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    };

    paste("12A\t5\t6\r\nпк3 бис.\t7,5\t8\r\n1\t2\t3\r\n4\t5\r\n");
    EXPECT_EQ(errors, QStringList{"Количество полей в таблице отлично от количества полей в буфере."});
    ASSERT_EQ(o->Count(), 1) << "the short fourth line stops the paste before anything is stored";
    EXPECT_EQ(o->Point(0)->X, 1);
    EXPECT_EQ(o->Point(0)->Nomer.utf8(), "");

    errors.clear();
    t->MoveTo(0, 0);
    t->EditorOn();
    paste("12A\t5\t6\r\nпк3 бис.\t7,5\t8\r\n");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(o->Count(), 2);
    EXPECT_EQ(o->Point(0)->Nomer.utf8(), "12A");
    EXPECT_EQ(o->Point(0)->X, 5);
    EXPECT_EQ(o->Point(1)->Nomer.utf8(), "пк3 бис.");
    EXPECT_EQ(o->Point(1)->X, 7.5);
    EXPECT_EQ(o->Point(1)->Y, 8);
}

// A dialog opened over the table takes the activation away and gives it back
// without the table dropping rows or restoring the selection in between.
TEST_F(BrowserTest, ModalDialogLeavesTheTableAlone)
{
    TGeoObj *o = Object({{{1, 1}}, std::nullopt});
    auto *t = new TBrowser(nullptr);
    t->FormActivate();
    t->MoveTo(0, 1);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QEvent away(QEvent::WindowDeactivate);
    QApplication::sendEvent(t, &away);
    EXPECT_EQ(o->Count(), 2);
    EXPECT_EQ(o->State, stPoints);
    dialog.hide();
    QEvent back(QEvent::WindowActivate);
    QApplication::sendEvent(t, &back);
    QEvent leave(QEvent::WindowDeactivate);
    QApplication::sendEvent(t, &leave);
    EXPECT_EQ(o->Count(), 1); // a real deactivation drops the empty row
    EXPECT_EQ(o->State, stPassive);
}

// Only the rows in view are formatted, however long the object.
TEST_F(BrowserTest, LargeObjectFormatsOnlyVisibleRows)
{
    std::vector<std::optional<std::pair<double, double>>> pts;
    for (int i = 0; i < 100000; ++i)
        pts.push_back(std::pair<double, double>{i, i});
    Object(pts);
    auto *t = new TBrowser(nullptr);
    t->resize(500, 400);
    t->Grid()->viewport()->grab();
    t->Grid()->verticalScrollBar()->setValue(t->Grid()->verticalScrollBar()->maximum() / 2);
    t->Grid()->viewport()->grab();
    EXPECT_LT(t->Model()->Formatted(), 2000);
    EXPECT_GT(t->Model()->Formatted(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
