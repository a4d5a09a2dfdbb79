// The main window over the real link when the GIS breaks the conversation
// instead of ending it: the program stays, unlinked from the GIS, with the
// drawing as it was.
#include "mainwindow/geo_form.h"
#include "platform/dde/tests/scripted_peer.h"
#include "platform/messages.h"
#include "platform/testing/recording_presenter.h"
#include "survey/params.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <gtest/gtest.h>

using namespace geodesy;

using plat::dde::testing::ScriptedPeer;

TEST(GisLinkBroken, ABrokenFrameKeepsTheWindowAndTheDrawingAndSaysSo)
{
    QStringList messages;
    plat::SetMessagePresenter(std::make_unique<plat::RecordingPresenter>(&messages));
    Params() = CalcParams{};
    ScriptedPeer gis;
    gis.answers["SetLink"].reply = "SetLinkOk/opt/gis/";
    gis.answers["GetWnd"].reply = "4711";
    ASSERT_TRUE(gis.Listen("MapInfo"));

    QPointer<TGeoForm> form = new TGeoForm("ZEM1");
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(form->Linked());
    TGeoObj *traverse = Drawing().NewObject(true);
    traverse->State = 1;
    for (double x : {6000100.25, 6000110.25}) {
        TGeoPoint *p = traverse->AddPoint();
        p->X = x;
        p->Y = 7400200.5;
    }

    // "Переслать в MapInfo": the GIS answers its "SetLink" with a frame whose
    // length cannot be.
    gis.answers["SetLink"].raw = QByteArray("\3\0\0\0abc", 7);
    form->Action("MNToMapInfo")->trigger();
    QElapsedTimer t;
    t.start();
    while (messages.isEmpty() && t.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i) // a close, were one coming, would run now
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages, QStringList{"E:Связь с MapInfo прервана."});
    ASSERT_EQ(Drawing().ObjList.size(), 1u);
    EXPECT_EQ(Drawing().ObjList[0].get(), traverse);
    EXPECT_EQ(traverse->Count(), 2);
    EXPECT_EQ(gis.requests, (QStringList{"SetLink", "GetAppDir", "GetWnd", "SetLink"}));
    EXPECT_EQ(gis.Open(), 0);

    // Unlinked from now on: the export asks nothing and says so, and closing
    // the window sends no "CloseGeo".
    EXPECT_FALSE(form->Linked());
    messages.clear();
    form->Action("MNToMapInfo")->trigger();
    EXPECT_EQ(messages, QStringList{"I:Нет объектов для импорта"});
    EXPECT_EQ(gis.requests.size(), 4);

    delete form.data();
    plat::SetMessagePresenter(nullptr);
}
