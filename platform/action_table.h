#pragma once
// A window's commands are declared once, in one table: a row per command
// names the control (a menu item or a button), gives the caption and hint the
// user sees, an optional shortcut, and the handler. WireTable connects every
// row to its control; a command without a handler or without its control
// stops the program at start-up instead of leaving a dead item.
#include <functional>
#include <span>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace plat {

template <class Window>
struct ActionRow {
    const char *name;               // object name: "MNReadGeo", "SBView", "btnPrint"
    const char *caption;            // "" keeps the control's own text
    const char *hint;               // status tip and tool tip; "" for none
    const char *shortcut;           // portable key text ("Ctrl+P"); nullptr for none
    void (*handler)(Window &);      // nullptr only for rows that are no command (menus, separators)
    int place = 0;                  // where the window shows the control, in its own terms
    unsigned flags = 0;             // how it shows it, in its own terms
};

// A row's handler that calls a method of the window:
// {"BitBtn1", "OK", "", nullptr, plat::Call<&TForm::BitBtn1Click>}.
template <auto Method, class Window>
void Call(Window &window)
{
    (window.*Method)();
}

// Adds the item a menu row names to the end of `menu`: a separator for the
// caption "-", otherwise an item with the caption; either carries the row's
// name as its object name.
QAction *AddMenuItem(QMenu &menu, const char *name, const char *caption);

// A click on a checkable menu item ticks or unticks it before its handler
// runs; a handler that sets the tick itself first undoes Qt's with this.
void KeepTick(QAction *item);

// Gives `control` its object name, the name table rows and tests find it by.
void SetName(QObject *control, const char *name);
template <class Control>
Control *Named(Control *control, const char *name)
{
    SetName(control, name);
    return control;
}

// The window's child of that object name (a button, or an item of a menu the
// window owns); nullptr when there is none.
QObject *ChildNamed(const QObject &window, const char *name);

// Gives `control` (a QAction or a button) its caption, hint and shortcut,
// enables it and makes its trigger or click run `handler` through RunCommand
// with `window` as the parent of the error box. An empty handler or a null
// control is a fault of the table and ends the program with a message naming
// the row.
void WireControl(QObject *control, const char *name, const char *caption, const char *hint, const char *shortcut,
                 std::function<void()> handler, QWidget *window);

// Wires every command row of `rows` to the control `controlOf` gives for it.
// Rows without a handler are skipped when `controlOf` gives no control (a
// menu or a separator the window made itself) and are a fault otherwise.
// `run`, when given, makes the function a row's control runs (a window that
// lets its handlers be replaced); otherwise the control calls the handler.
template <class Window>
void WireTable(Window &window, std::span<const ActionRow<Window>> rows,
               const std::function<QObject *(const ActionRow<Window> &)> &controlOf,
               const std::function<std::function<void()>(const ActionRow<Window> &)> &run = {})
{
    for (const ActionRow<Window> &row : rows) {
        QObject *control = controlOf(row);
        if (!row.handler && !control)
            continue;
        std::function<void()> handler;
        if (row.handler)
            handler = run ? run(row) : std::function<void()>([&window, h = row.handler] { h(window); });
        WireControl(control, row.name, row.caption, row.hint, row.shortcut, std::move(handler), &window);
    }
}

// Wires every command row of `rows` to the window's child of the row's name.
// Rows without a handler (separators, items that only hold a check mark) are
// left as the window made them.
template <class Window>
void WireTable(Window &window, std::span<const ActionRow<Window>> rows)
{
    WireTable<Window>(window, rows,
                      [&window](const ActionRow<Window> &row) { return row.handler ? ChildNamed(window, row.name) : nullptr; });
}

} // namespace plat
