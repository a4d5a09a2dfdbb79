/*
 * Tests ShowPanelModal, which places a hidden panel in a modal dialog over its owner and returns
 * whether the user accepted. Each test builds a Fixture and registers a WhenModal callback that
 * inspects and answers the dialog while it runs. Afterwards the test checks the values the
 * callback captured. It also checks that the panel is back under its owner, hidden, at its own
 * size.
 */
#include "survey/ui/panel_modal.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown 400 by 300 owner at (100, 80) holding a hidden 200 by 50 panel; the hidden edit comes
// first, so the focus check shows that it is skipped.
struct Fixture {
    QWidget owner;
    QWidget *panel;
    QLineEdit *hiddenEdit;
    QLineEdit *edit;
    Fixture()
    {
        owner.resize(400, 300);
        owner.move(100, 80);
        owner.show();
        panel = new QWidget(&owner);
        panel->resize(200, 50);
        hiddenEdit = new QLineEdit(panel);
        hiddenEdit->hide();
        edit = new QLineEdit(panel);
        edit->setObjectName("edit");
        edit->move(10, 10);
        panel->hide();
    }
};

TEST(PanelModal, GlyphButtonsBelowThePanelCentredOverTheOwner)
{
    Fixture f;
    QSize size;
    // Owner centre (200, 150) less half of the 200 by 75 dialog gives the corner (100, 125) in
    // owner coordinates, mapped to global.
    QPoint corner, expected = f.owner.mapToGlobal(QPoint(200 - 100, 150 - 25));
    QWidget *focus = nullptr;
    Qt::WindowFlags flags;
    WhenModal([&](QWidget *dlg) {
        size = dlg->size();
        corner = dlg->pos();
        flags = dlg->windowFlags();
        focus = dlg->focusWidget();
        EXPECT_EQ(dlg->windowTitle(), "Ширина");
        EXPECT_EQ(f.panel->parentWidget(), dlg);
        auto *ok = dlg->findChild<QPushButton *>("OkButton");
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->size(), QSize(30, 22));
        // Bottom 74 is the last row of the 75-high dialog: 50 of panel plus 25 below it for the
        // 22-high buttons.
        EXPECT_EQ(ok->geometry().bottom(), 74);
        EXPECT_EQ(ok->geometry().left(), 200 / 4 - 15); // centred in the left half
        ok->click();
    });
    EXPECT_TRUE(ShowPanelModal(f.panel, &f.owner, "Ширина", true)); // a caption narrower than the panel
    // Width stays at the panel's 200 because the caption is narrower.
    EXPECT_EQ(size, QSize(200, 75));
    EXPECT_EQ(corner, expected);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(focus, f.edit) << "the first visible edit field has the focus";
    EXPECT_EQ(f.panel->parentWidget(), &f.owner);
    // After the dialog closes the panel is given back to the owner and hidden again.
    EXPECT_FALSE(f.panel->isVisible());
}

TEST(PanelModal, ALongCaptionWidensTheDialogAroundTheCentredPanel)
{
    Fixture f;
    const QString caption = QStringLiteral("Обмен с MapInfo: экспорт объектов");
    // The test needs a caption wider than the panel's 200 to see the dialog widen.
    const int cw = CaptionWidth(caption);
    ASSERT_GT(cw, 200);
    QSize size;
    QRect panelRect, okRect;
    WhenModal([&](QWidget *dlg) {
        size = dlg->size();
        panelRect = f.panel->geometry();
        okRect = dlg->findChild<QPushButton *>("OkButton")->geometry();
        dlg->findChild<QPushButton *>("OkButton")->click();
    });
    EXPECT_TRUE(ShowPanelModal(f.panel, &f.owner, caption, true));
    EXPECT_EQ(size, QSize(cw, 75));
    // The panel is centred horizontally; with cw of 300 it would sit at x 50.
    EXPECT_EQ(panelRect, QRect((cw - 200) / 2, 0, 200, 50));
    // OK stays centred in the left half of the widened dialog: cw / 4 less half its 30-pixel
    // width.
    EXPECT_EQ(okRect.left(), cw / 4 - 15);
    EXPECT_EQ(f.panel->size(), QSize(200, 50)); // the panel goes home at its own size
}

TEST(PanelModal, CancelAndTheOtherForms)
{
    Fixture f;
    WhenModal([](QWidget *dlg) { dlg->findChild<QPushButton *>("CancelButton")->click(); });
    // The Cancel button makes ShowPanelModal return false.
    EXPECT_FALSE(ShowPanelModal(f.panel, &f.owner, "x", true));

    // Without buttons the panel fills the dialog; Escape cancels.
    QSize size, panelSize;
    WhenModal([&](QWidget *dlg) {
        size = dlg->size();
        panelSize = f.panel->size();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowPanelModal(f.panel, &f.owner, "x", false));
    // Without buttons the dialog is exactly the panel's 200 by 50, and the panel is not resized.
    EXPECT_EQ(size, QSize(200, 50));
    EXPECT_EQ(panelSize, QSize(200, 50));

    // The construction program's form: plain "Ok" by Enter, with a close box.
    QString okText;
    Qt::WindowFlags flags;
    WhenModal([&](QWidget *dlg) {
        auto *ok = dlg->findChild<QPushButton *>("OkButton");
        okText = ok->text();
        flags = dlg->windowFlags();
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
    });
    // The Plain form is accepted by Enter on the focus widget.
    EXPECT_TRUE(ShowPanelModal(f.panel, &f.owner, "x", PanelButtons::Plain));
    EXPECT_EQ(okText, "Ok");
    EXPECT_FALSE(flags & Qt::CustomizeWindowHint);
    EXPECT_EQ(f.panel->size(), QSize(200, 50));
}

} // namespace
