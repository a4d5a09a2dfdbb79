/*
 * Helpers behind the command tables: they add menu items and separators, give controls object
 * names, find a window's child by name, and connect a QAction's trigger or a button's click to a
 * handler. Wired handlers run through RunCommand with the window as the parent of the error box. A
 * missing control or handler stops the program at wiring time.
 */
#include "action_table.h"

#include "command.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QtGlobal>

namespace plat {

QAction *AddMenuItem(QMenu &menu, const char *name, const char *caption)
{
    // A caption of exactly "-" gives a separator, so a table row can place separators; either kind
    // carries the row's name.
    QAction *item = qstrcmp(caption, "-") == 0 ? menu.addSeparator() : menu.addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

void KeepTick(QAction *item)
{
    // Inverts the tick Qt has just set, returning the item to its state before the click.
    item->setChecked(!item->isChecked());
}

void SetName(QObject *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
}

QObject *ChildNamed(const QObject &window, const char *name)
{
    return window.findChild<QObject *>(QString::fromLatin1(name));
}

void WireControl(QObject *control, const char *name, const char *caption, const char *hint, const char *shortcut,
                 std::function<void()> handler, QWidget *window)
{
    // qFatal ends the program here, so a mistyped row name shows up at start-up.
    if (!control)
        qFatal("command %s: the window has no control of that name", name);
    if (!handler)
        qFatal("command %s: no handler", name);
    const QString text = QString::fromUtf8(caption);
    const QString tip = QString::fromUtf8(hint);
    // The lambda owns the handler from here on; the window pointer is only passed on to RunCommand
    // for the error box.
    auto run = [handler = std::move(handler), window] { RunCommand(handler, window); };
    if (auto *a = qobject_cast<QAction *>(control)) {
        if (!text.isEmpty())
            a->setText(text);
        if (!tip.isEmpty()) {
            a->setStatusTip(tip);
            a->setToolTip(tip);
        }
        // A null shortcut leaves any existing shortcut untouched; empty caption and hint likewise
        // keep the control's own.
        if (shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut), QKeySequence::PortableText));
        a->setEnabled(true);
        // The control is the connection's context object, so the connection goes when the control
        // is destroyed.
        QObject::connect(a, &QAction::triggered, control, run);
    } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        if (!text.isEmpty())
            b->setText(text);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        if (shortcut)
            b->setShortcut(QKeySequence(QString::fromLatin1(shortcut), QKeySequence::PortableText));
        b->setEnabled(true);
        QObject::connect(b, &QAbstractButton::clicked, control, run);
    } else {
        qFatal("command %s: the control is neither a menu item nor a button", name);
    }
}

} // namespace plat
