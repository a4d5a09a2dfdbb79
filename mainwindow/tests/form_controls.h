#pragma once
// A control of the main window found by its object name: every control
// carries its member name. A name used again in another window (a panel
// shown as a dialog keeps its name) is told apart by the window it is in.
#include <QWidget>
#include <gtest/gtest.h>

template <class T = QWidget>
T *FormControl(const QWidget *form, const char *name)
{
    QList<T *> found = form->findChildren<T *>(QString::fromLatin1(name));
    if (found.size() > 1)
        found.removeIf([form](T *c) {
            const auto *w = qobject_cast<const QWidget *>(c);
            return w && w->window() != form;
        });
    EXPECT_EQ(found.size(), 1) << "controls named " << name;
    return found.isEmpty() ? nullptr : found.front();
}
