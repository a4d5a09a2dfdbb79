#pragma once
// A main window over a scripted GIS, with a recording message presenter.
#include "platform/testing/recording_presenter.h"
#include "fake_gis_link.h"
#include "form_controls.h"
#include "sample_geo_file.h"
#include "mainwindow/browser.h"
#include "mainwindow/geo_form.h"
#include "survey/fields.h"
#include "survey/geo_file.h"
#include "survey/params.h"

#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace geodesy;

using Recorder = plat::RecordingPresenter;

class FormTest : public ::testing::Test {
protected:
    FakeGisLink::Shared gis;
    QStringList messages;
    QPointer<TGeoForm> form;

    void SetUp() override { plat::SetMessagePresenter(std::make_unique<Recorder>(&messages)); }
    void TearDown() override
    {
        delete form.data();
        plat::SetMessagePresenter(nullptr);
    }
    // Replies of a GIS that accepts the link.
    void LinkReplies(const QString &wnd = QStringLiteral("4711"))
    {
        gis.replies.insert(QStringLiteral("SetLink"), QStringLiteral("SetLinkOk"));
        gis.replies.insert(QStringLiteral("GetAppDir"), QStringLiteral("/opt/gis"));
        gis.replies.insert(QStringLiteral("GetWnd"), wnd);
    }
    void Open(const QString &topic)
    {
        form = new TGeoForm(topic, std::make_unique<FakeGisLink>(gis));
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    bool Visible(const char *name) const { return form->Action(QString::fromLatin1(name))->isVisible(); }
};

// The main window over an empty drawing with the default settings and
// catalogue columns; the drawing and any open point table go with the test.
class DrawingFormTest : public FormTest {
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
            delete form->BrowserForm();
        FormTest::TearDown();
        Drawing() = DrawingState{};
        Settle();
    }
};
