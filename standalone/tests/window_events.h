#pragma once
// The construction program's window driven as a user drives it: the pop-up
// menu opened by a right click on the grid.
#include "standalone/builder_form.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace zemlar_program::testing {

// Right click on the grid, then a click on the menu item; afterwards the
// window is active again, as the window manager leaves it once the menu
// (and any dialog the item opened) has closed.
inline void ChooseMenuItem(TBuilder &w, QAction *item)
{
    QWidget *cells = w.SGxy->viewport();
    const QPoint at = cells->rect().center();
    QTest::mousePress(cells, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
    QApplication::sendEvent(cells, &event);
    QTest::mouseRelease(cells, Qt::RightButton, {}, at);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QApplication::processEvents();
    if (!QApplication::activeModalWidget())
        QApplication::setActiveWindow(&w);
}

} // namespace zemlar_program::testing
