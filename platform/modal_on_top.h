#pragma once
// Modal dialogs open above every window of the program and take the keyboard.
//
// Some of the program's windows stay on top of the others (the point tables,
// the map sheet). A window manager keeps such windows in a layer above the
// ordinary ones, so a modal dialog without the same hint opens behind them
// while it holds the keyboard, and the user is stuck. Every modal dialog
// therefore joins that layer as it is shown; within one layer the window
// shown last lies on top.
namespace plat {

// Installs, once for the application, the filter that gives every modal
// dialog the stays-on-top hint as it is shown (message boxes, file dialogs
// and the program's own dialogs alike). Needs the application object.
void KeepModalDialogsOnTop();

} // namespace plat
