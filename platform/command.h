#pragma once
// Every user command (menu item, button, key, mouse action, export) runs
// through RunCommand: a GeoError ends the command with the error box, and
// closes that something asks for while a command runs wait until the
// outermost command has returned.
#include <QPointer>
#include <functional>

class QObject;
class QWidget;

namespace plat {

// Runs one command. Returns false when it ended with an error (already shown).
bool RunCommand(const std::function<void()> &command, QWidget *parent = nullptr);

// Like RunCommand, but a failure is silent (the exchange with the GIS).
bool RunSilently(const std::function<void()> &command);

// How many commands are running (nested waits can start inner ones).
int CommandDepth();

// Runs `action` from the event loop once no command runs: at once from the
// next event-loop turn when idle, otherwise after the outermost command returns.
void WhenIdle(std::function<void()> action);

// Closes and deletes a window through WhenIdle: never inside its own handlers.
void CloseWhenIdle(QWidget *window);

// Runs whatever is pending (for tests and for the end of a command).
void RunPendingIdleActions();

// Runs `action` each time the outermost command has returned, however it
// ended, for as long as `context` lives: what shows the state of the
// drawing (the main window's caption) follows every command in one place.
// The action must not fail; it runs outside any command.
void AfterEachCommand(QObject *context, std::function<void()> action);

} // namespace plat
