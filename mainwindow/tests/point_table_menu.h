#pragma once
// The point table's pop-up menu, opened as the user opens it: a right click
// on the table's current cell (on its cell editor when that is open).
#include "mainwindow/browser.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// The right click; `inMenu` acts on the menu it opens, which is closed
// afterwards unless that already happened.
inline void RightClickTable(geodesy::TBrowser &t, const std::function<void(QMenu &)> &inMenu)
{
    QWidget *vp = t.Grid()->viewport();
    QPoint at = t.Grid()->visualRect(t.Grid()->currentIndex()).center();
    if (QWidget *child = vp->childAt(at)) {
        at = child->mapFrom(vp, at);
        vp = child;
    }
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        opened = true;
        inMenu(*menu);
        if (menu->isVisible())
            menu->close();
    });
    QPointer<QWidget> target(vp);
    const QPoint global = vp->mapToGlobal(at);
    QTest::mousePress(vp, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(vp, &event);
    // The command may have replaced the cell editor that took the press.
    if (target)
        QTest::mouseRelease(target, Qt::RightButton, {}, at);
    EXPECT_TRUE(opened);
}

// The menu item clicked.
inline void ChooseInTable(geodesy::TBrowser &t, QAction *item)
{
    RightClickTable(t, [item](QMenu &menu) {
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    });
}
