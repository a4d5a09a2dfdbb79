/*
 * Tests the main form's construction, menus, tool panels, command wrapper and closing. The tests
 * use the FormTest fixture: Open, the fake GIS link (gis, with its replies and request log), and
 * the message recorder (messages). With an empty topic, Open sends no requests. With a topic, it
 * connects and sends SetLink, and sends GetAppDir and GetWnd only when the SetLink reply passes.
 * The form counts as linked only when the GetWnd reply is a whole nonzero number, and a linked
 * form does not start maximized. A close waits until any running bound command returns and then
 * frees the global drawing state. CloseGeo is expected once from a linked quit, and never from an
 * unlinked close or a hang-up.
 */
#include "form_fixture.h"
#include "mainwindow/entry_bar.h"
#include "mainwindow/geo_form.h"
#include "mainwindow/plan_canvas.h"
#include "survey/params.h"

#include "platform/command.h"
#include "platform/geo_error.h"
#include "platform/messages.h"
#include "survey/ui/geo_file_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QTemporaryDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace geodesy;


TEST_F(FormTest, StartsUnlinkedWithoutTopic)
{
    // These are preset to values that opening the form must reset: ShowFractions goes to false and
    // ObjCounter to 0.
    Params().ShowFractions = true;
    Drawing().ObjCounter = 42;
    Open(QString());
    EXPECT_EQ(form->windowTitle(), "Zurazudu");
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(form->Linked());
    // With no topic there is nobody to connect to, so the fake link logs nothing.
    EXPECT_TRUE(gis.log.isEmpty()) << "no topic: nobody to ask";
    EXPECT_FALSE(Visible("MNFromMapInfo"));
    EXPECT_FALSE(Visible("MNToMapInfo"));
    EXPECT_FALSE(Visible("Blank1"));
    // Blank2 stays visible; Blank1 is hidden along with the GIS exchange items.
    EXPECT_TRUE(Visible("Blank2"));

    const DrawingState &d = Drawing();
    EXPECT_EQ(d.View, form.data());
    EXPECT_EQ(d.ToolMode, tmSelect);
    EXPECT_EQ(d.ObjCounter, 0);
    EXPECT_EQ(d.ViewScale, 1.0);
    // The empty view starts with ViewTop at the info panel height and a scale of 1.
    EXPECT_EQ(d.ViewTop, form->InfoPanelHeight() * 1.0) << "the empty view keeps the tool bar clear";
    EXPECT_FALSE(Params().ShowFractions);
    EXPECT_TRUE(Params().ShowSeconds);
    EXPECT_EQ(form->CurrentToolButton(), FormControl<QToolButton>(form, "SBSelect"));
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBSelect")->isChecked());
    EXPECT_EQ(form->CanvasFont.family(), "Arial");
    EXPECT_EQ(form->CanvasFont.pointSize(), 7);
}

TEST_F(FormTest, StartupRequestsAndLinkedOnlyForNonZeroWholeWindowNumber)
{
    struct Case {
        const char *setLink;
        const char *wnd;
        bool itemsShown;
        bool linked;
    };
    // For GetWnd, "4711" and "-12" link. Zero, an empty reply, trailing letters, a fraction, a
    // leading blank and the eleven-digit value do not link.
    const Case cases[] = {
        {"SetLinkOk", "4711", true, true},  {"SetLinkO", "-12", true, true}, // 8 characters are enough
        {"SetLink", "4711", false, false},                                   // 7 are not
        {"SetLinkOk", "0", true, false},    {"SetLinkOk", "", true, false},
        {"SetLinkOk", "12a", true, false},  {"SetLinkOk", "1.5", true, false},
        {"SetLinkOk", " 12", true, false},  {"SetLinkOk", "99999999999", true, false},
    };
    for (const Case &c : cases) {
        // The fake link is reset so each case starts with an empty log and its own replies.
        gis = {};
        gis.replies.insert("SetLink", c.setLink);
        gis.replies.insert("GetWnd", c.wnd);
        Open("ZEM1");
        const std::string what = std::string(c.setLink) + " / " + c.wnd;
        EXPECT_EQ(form->Linked(), c.linked) << what;
        EXPECT_EQ(Visible("MNFromMapInfo"), c.itemsShown) << what;
        EXPECT_EQ(Visible("MNToMapInfo"), c.itemsShown) << what;
        EXPECT_EQ(Visible("Blank1"), c.itemsShown) << what;
        // Only a linked form starts unmaximized.
        EXPECT_EQ(bool(form->windowState() & Qt::WindowMaximized), !c.linked) << what;
        // The requests must come in this order; when SetLink fails, nothing follows it.
        const QStringList expected = c.itemsShown ? QStringList{"<connect MapInfo ZEM1>", "SetLink", "GetAppDir", "GetWnd"}
                                                  : QStringList{"<connect MapInfo ZEM1>", "SetLink"};
        EXPECT_EQ(gis.log, expected) << what;
        // Deleting the form nulls the fixture's pointer, so the next Open builds a fresh form.
        delete form.data();
    }
}

TEST_F(FormTest, MenuItemsCaptionsAndVisibility)
{
    Open(QString());
    struct Item {
        const char *name;
        const char *caption;
        bool visible;
        bool enabled;
        const char *parent; // object name of the menu holding it
    };
    const Item items[] = {
        {"MNFile", "&Файл", true, true, nullptr},
        {"MNReadGeo", "&Чтение", true, true, "MNFileMenu"},
        {"MNWriteGeo", "&Запись", true, true, "MNFileMenu"},
        {"MNKatalog", "Каталог базовых точек", true, true, "MNFileMenu"},
        {"MNImport", "&Импорт", true, true, "MNFileMenu"},
        {"MNTC600", "Из &ТС600", true, true, "MNImportMenu"},
        {"TopconUser", "Topcon - формат пользователя (ВУ,ГУ,расстояние)", true, true, "MNImportMenu"},
        {"MNText", "Из текстового &файла", true, true, "MNImportMenu"},
        {"MNRecalc", "Пе&ревычисление", true, true, "MNFileMenu"},
        {"MNReset", "Привязать объект", true, true, "MNRecalcMenu"},
        {"MNOtvod", "Полоса отвода", true, true, "MNCalcMenu"},
        {"MNTrap", "Трапеция", true, true, "MNFileMenu"},
        {"MNPrint", "&Печать", true, true, "MNFileMenu"},
        {"MNFromMapInfo", "Взять &из MapInfo", false, false, "MNFileMenu"},
        {"MNToMapInfo", "Переслать в &MapInfo", false, false, "MNFileMenu"},
        {"MNQuitGeo", "&Выход", true, true, "MNFileMenu"},
        {"MNCalc", "&Расчитать как ...", true, true, nullptr},
        {"MNOgz", "Обратную задачу", true, true, "MNCalcMenu"},
        {"MNTiangl", "Неприступка", true, true, "MNCalcMenu"},
        {"MNPotenot", "Обратная засечка", true, true, "MNTianglMenu"},
        {"MNParam", "&Установки", true, true, nullptr},
        {"MNParamCalc", "&Параметры рассчета", true, true, "MNParamMenu"},
        {"MNParamFields", "Поля &каталога", true, true, "MNParamMenu"},
        {"MNChange", "&Обмен", true, true, "MNParamMenu"},
        {"MNLayers", "&Слои", true, true, "MNParamMenu"},
    };
    for (const Item &it : items) {
        QAction *a = form->Action(it.name);
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text().toStdString(), it.caption) << it.name;
        EXPECT_EQ(a->isVisible(), it.visible) << it.name;
        EXPECT_EQ(a->isEnabled(), it.enabled) << it.name;
        // None of the listed items may carry a keyboard shortcut.
        EXPECT_TRUE(a->shortcut().isEmpty()) << it.name;
        if (it.parent) {
            auto *menu = form->findChild<QMenu *>(it.parent);
            ASSERT_NE(menu, nullptr) << it.parent;
            EXPECT_TRUE(menu->actions().contains(a)) << it.name << " in " << it.parent;
        }
    }
    EXPECT_EQ(form->Action("MNReadGeo")->statusTip(), "чтение ранее сохраненных геоданных");
    // These counts cover every action in each menu, not only the items listed above.
    EXPECT_EQ(FormControl<QMenuBar>(form, "MNGeo")->actions().size(), 3);
    EXPECT_EQ(form->findChild<QMenu *>("MNFileMenu")->actions().size(), 14);
    EXPECT_EQ(form->findChild<QMenu *>("MNCalcMenu")->actions().size(), 16);
    EXPECT_EQ(form->findChild<QMenu *>("MNParamMenu")->actions().size(), 7);

    // Tool bar: hints, the pressed select tool; every tool and item is bound.
    EXPECT_EQ(form->Entry().Edit1->toolTip(), "геодезическа кордината X");
    EXPECT_EQ(form->Entry().Edit4->text(), "0");
    EXPECT_EQ(FormControl<QToolButton>(form, "SBLine")->toolTip(), "линейка");
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBLine")->isEnabled());
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBBrowser")->isEnabled());
    EXPECT_TRUE(FormControl<QToolButton>(form, "SBView")->isEnabled());
    EXPECT_TRUE(FormControl<QCheckBox>(form, "CBInsert")->isChecked());
    // All six tool panels start hidden; there are also two dialog panels.
    for (QFrame *p : form->Panels(tagToolPanel))
        EXPECT_FALSE(p->isVisibleTo(form)) << p->objectName().toStdString();
    EXPECT_EQ(form->Panels(tagToolPanel).size(), 6);
    EXPECT_EQ(form->Panels(tagDialogPanel).size(), 2);
}

TEST_F(FormTest, BoundHandlerRunsAsCommandAndShowsItsError)
{
    Open(QString());
    // Binding again replaces the handler behind the same item.
    QAction *item = form->Action("MNOtvod");
    int depth = -1;
    // Binding an existing name again swaps the handler; the same QAction stays enabled and now
    // runs the new one.
    form->Bind("MNOtvod", [&] {
        depth = plat::CommandDepth();
        throw plat::GeoError("Нет объектов");
    });
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // A bound handler runs inside one command level.
    EXPECT_EQ(depth, 1);
    // A GeoError thrown by the handler is shown as an error, with a period added: "Нет объектов"
    // becomes "E:Нет объектов.".
    EXPECT_EQ(messages, QStringList{"E:Нет объектов."});
}

TEST_F(FormTest, ToolPanelsDockUnderToolBarAtRightEdge)
{
    Open(QString());
    form->setWindowState(Qt::WindowNoState);
    form->show();
    form->resize(900, 600);
    Settle();
    for (QFrame *p : form->Panels(tagToolPanel)) {
        // The panels dock 8 pixels in from the right edge, directly under the PNInfo panel.
        EXPECT_EQ(p->x(), form->width() - p->width() - 8) << p->objectName().toStdString();
        EXPECT_EQ(p->y(), FormControl<QFrame>(form, "PNInfo")->height());
    }
    form->resize(700, 500);
    Settle();
    for (QFrame *p : form->Panels(tagToolPanel))
        EXPECT_EQ(p->x() + p->width(), 700 - 8);

    // Once a panel was dragged, the common position is kept inside the plan.
    form->RBMoveAfterDrag(QRect(-50, 0, 40, 40));
    EXPECT_EQ(FormControl<QFrame>(form, "PNClone")->x(), form->width() - FormControl<QFrame>(form, "PNClone")->width() - 8) << "no drag yet: nothing moves";
    // A click on PNDigit drags it by nothing; it is the panel dragged last.
    QFrame *digit = FormControl<QFrame>(form, "PNDigit");
    digit->show();
    // A press and release at the same point count as a drag of zero, which makes PNDigit the panel
    // dragged last.
    QTest::mousePress(digit, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(digit, Qt::LeftButton, {}, QPoint(5, 5));
    const QSize s = FormControl<QFrame>(form, "PNDigit")->size();
    // The rect at x = -50 is clamped to x = 1, and y is raised to the bottom of PNInfo, for every
    // panel at once.
    form->RBMoveAfterDrag(QRect(QPoint(-50, 0), s));
    for (QFrame *p : form->Panels(tagToolPanel))
        EXPECT_EQ(p->pos(), QPoint(1, FormControl<QFrame>(form, "PNInfo")->height())) << p->objectName().toStdString();
    const int w = form->ClientWidth(), h = form->ClientHeight();
    form->RBMoveAfterDrag(QRect(QPoint(w - 10, h - 10), s));
    // A rect past the bottom-right corner is clamped 1 pixel inside: (w - width - 1, h - height -
    // 1).
    EXPECT_EQ(FormControl<QFrame>(form, "PNMove")->pos(), QPoint(w - s.width() - 1, h - s.height() - 1));
}

TEST_F(FormTest, QuitWhileLinkedSendsCloseGeoOnceAndFreesEverything)
{
    LinkReplies();
    Open("ZEM1");
    ASSERT_TRUE(form->Linked());
    form->show();
    DrawingState &d = Drawing();
    // The drawing is changed: one object with a point, one empty object, and detached copy and
    // undo objects. This makes the quit ask about saving.
    d.NewObject(true)->AddPoint();
    d.NewObject(false);
    d.ActiveObj = d.ObjList[0].get();
    d.CopyObj = d.NewDetached();
    d.UndoObj = d.NewDetached();
    QPointer<QFrame> panel = FormControl<QFrame>(form, "PNDigit");
    // Asked to save the changed drawing, the user cancels the save dialog;
    // asked again, answers "Нет".
    int dialogs = 0;
    // The fixture's presenter answers the first question and leads to the save chooser. The
    // chooser cancels and installs a recorder built with false, so the repeated question leads to
    // quitting without a save.
    SetGeoFileChoosers(nullptr, [&] {
        ++dialogs;
        plat::SetMessagePresenter(std::make_unique<Recorder>(&messages, "E:", "I:", "Q:", false));
        return QString();
    });

    form->Action("MNQuitGeo")->trigger();
    Settle();
    SetGeoFileChoosers(nullptr, nullptr);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages, QStringList(2, "Q:Сохранить изменения?"));
    // The panel is deleted along with the form.
    EXPECT_TRUE(panel.isNull());
    // CloseGeo is sent exactly once, as the last request.
    EXPECT_EQ(gis.log.count("CloseGeo"), 1);
    EXPECT_EQ(gis.log.last(), "CloseGeo");
    EXPECT_TRUE(gis.closed);
    // The quit empties the global drawing and clears every object pointer and the view.
    EXPECT_TRUE(d.ObjList.empty());
    EXPECT_EQ(d.ActiveObj, nullptr);
    EXPECT_EQ(d.CopyObj, nullptr);
    EXPECT_EQ(d.UndoObj, nullptr);
    EXPECT_EQ(d.View, nullptr);
}

TEST_F(FormTest, QuitUnlinkedSendsNothing)
{
    // GetWnd has no reply here, so the form stays unlinked, and its close must not send CloseGeo.
    gis.replies.insert("SetLink", "SetLinkOk"); // alive, but "GetWnd" gives nothing
    Open("ZEM1");
    form->show();
    form->close(); // the close box
    Settle();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(gis.log.count("CloseGeo"), 0);
}

TEST_F(FormTest, GisHangUpClosesWithoutCloseGeo)
{
    LinkReplies();
    FakeGisLink *link = nullptr;
    // The link is captured on the first request so the test can hang it up later.
    gis.onRequest = [&](FakeGisLink &l, const QString &) { link = &l; };
    Open("ZEM1");
    form->show();
    ASSERT_TRUE(link);
    link->HangUp();
    // A hang-up drops the link at once; the form closes only after events are processed.
    EXPECT_FALSE(form->Linked());
    Settle();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(gis.log.count("CloseGeo"), 0);
}

TEST_F(FormTest, HangUpDuringRequestClosesOnlyAfterTheCommand)
{
    LinkReplies();
    Open("ZEM1");
    form->show();
    // The link hangs up while it is answering ApplayGeo.
    gis.onRequest = [](FakeGisLink &l, const QString &item) {
        if (item == "ApplayGeo")
            l.HangUp();
    };
    QString reply = "x";
    bool aliveAfterWait = false;
    form->Bind("MNPrint", [&] {
        // After the hang-up, the request returns an empty reply.
        reply = form->Link().Request("ApplayGeo");
        QCoreApplication::processEvents(); // whatever the wait let through
        // Even after processEvents, the form must still exist and be shown while the command runs.
        aliveAfterWait = !form.isNull() && form->isVisible();
    });
    form->Action("MNPrint")->trigger();
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(aliveAfterWait);
    Settle();
    // Once the command returns and events run, the close happens, with no CloseGeo.
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(gis.log.count("CloseGeo"), 0);
}

TEST_F(FormTest, CloseBoxDuringCommandWaitsForIt)
{
    Open(QString());
    form->show();
    bool stillThere = false;
    form->Bind("MNPrint", [&] {
        // The close box pressed inside a command is held back until the command returns.
        form->close();
        QCoreApplication::processEvents();
        stillThere = !form.isNull() && form->isVisible();
    });
    form->Action("MNPrint")->trigger();
    EXPECT_TRUE(stillThere);
    Settle();
    EXPECT_TRUE(form.isNull());
}

TEST_F(FormTest, SelectToolHidesPanelsAndRestoresDefaultButton)
{
    Open(QString());
    form->show();
    DrawingState &d = Drawing();
    d.ToolMode = tmInput;
    FormControl<QFrame>(form, "PNDigit")->show();
    FormControl<QFrame>(form, "PNClone")->show();
    form->SetDefaultButton(FormControl<QPushButton>(form, "PNCloneOk"));
    TGeoObj *held = d.NewObject(true);
    d.HeldObj = held;
    // Going back to select mode hides the tool panels, makes PNInfoOk the Enter button again and
    // drops the held object.
    FormControl<QToolButton>(form, "SBSelect")->click();
    EXPECT_EQ(d.ToolMode, tmSelect);
    EXPECT_FALSE(FormControl<QFrame>(form, "PNDigit")->isVisible());
    EXPECT_FALSE(FormControl<QFrame>(form, "PNClone")->isVisible());
    EXPECT_EQ(form->EnterButton(), FormControl<QPushButton>(form, "PNInfoOk"));
    EXPECT_FALSE(FormControl<QPushButton>(form, "PNCloneOk")->isDefault());
    EXPECT_EQ(d.HeldObj, nullptr);
    EXPECT_EQ(form->CurrentToolButton(), FormControl<QToolButton>(form, "SBSelect"));
}

TEST_F(FormTest, RubberLineRepaintsLeaveThePlanImageAlone)
{
    Open(QString());
    form->setWindowState(Qt::WindowNoState);
    form->show();
    form->resize(600, 400);
    Settle();
    TPlanCanvas *canvas = form->Canvas();
    canvas->repaint();
    // This is the baseline build count for the empty view.
    const int built = form->PlanBuilds();

    DrawingState &d = Drawing();
    TGeoObj *o = d.NewObject(true);
    o->State = stEdited;
    d.ActiveObj = o;
    d.ToolMode = tmInput;
    TGeoPoint *p = o->AddPoint();
    // The point sits 100 screen units inside the view from its top-left corner, in plan units
    // scaled by ViewScale.
    p->X = d.ViewTop - 100 * d.ViewScale;
    p->Y = d.ViewLeft + 100 * d.ViewScale;
    // The null invalidation causes one rebuild, after which the edited object is left out of the
    // plan image.
    form->InvalidatePoint(nullptr, nullptr); // the edited object is now left out of the plan
    canvas->repaint();
    const int afterEdit = form->PlanBuilds();
    EXPECT_EQ(afterEdit, built + 1);

    // Fifteen cursor moves, from x = 150 to x = 290, each followed by a repaint.
    for (int x = 150; x < 300; x += 10) {
        form->DrawRubberLine();
        form->CursorPos = {x, 200};
        form->DrawRubberLine();
        canvas->repaint();
    }
    // A change to a point of the edited object only redraws the overlay.
    form->InvalidatePoint(o, p); // a point of the edited object changed
    canvas->repaint();
    EXPECT_EQ(form->PlanBuilds(), afterEdit);

    const QImage shot = canvas->grab().toImage();
    // The rubber line is drawn in yellow; an untouched spot shows the black background.
    EXPECT_EQ(shot.pixelColor(195, 150), QColor(255, 255, 0)) << "rubber line in the input tool's colour";
    EXPECT_EQ(shot.pixelColor(500, 350), QColor(Qt::black));

    // Another null invalidation rebuilds the plan image once more.
    form->InvalidatePoint(nullptr, nullptr);
    canvas->repaint();
    EXPECT_EQ(form->PlanBuilds(), afterEdit + 1);
}

TEST_F(FormTest, FileDialogsOfTheWindow)
{
    Open(QString());
    QFileDialog *open = form->OpenDialog1();
    // The dialog is created once and returned again on each call.
    EXPECT_EQ(open, form->OpenDialog1()) << "kept between uses";
    EXPECT_EQ(open->windowTitle(), "Открыть файл");
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(open->defaultSuffix(), "geo");
    EXPECT_EQ(open->nameFilters().size(), 5);
    EXPECT_EQ(open->nameFilters().first().toStdString(), "геоданные (*.GEO)"); // Qt folds the double blank

    // Files from Windows carry their extension in any case.
    QTemporaryDir dir;
    for (const char *name : {"a.geo", "b.GEO", "c.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    open->setDirectory(dir.path());
    auto *model = open->findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // The file model fills in the background, so the test waits up to 60 s for rows to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 60000));
    QStringList shown;
    // Only enabled entries count as shown; files the name filter rejects are left out.
    for (int i = 0; i < model->rowCount(root); ++i)
        if (model->flags(model->index(i, 0, root)).testFlag(Qt::ItemIsEnabled))
            shown << model->index(i, 0, root).data().toString();
    shown.sort();
    // Both spellings of the extension pass the filter, and the .txt file does not.
    EXPECT_EQ(shown, (QStringList{"a.geo", "b.GEO"}));

    QFileDialog *save = form->SaveDialog1();
    EXPECT_EQ(save->windowTitle(), "Сохранить файл");
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // The save dialog asks before it overwrites an existing file.
    EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
}
