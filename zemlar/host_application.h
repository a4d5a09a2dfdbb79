#pragma once
// The application object of a host that is no Qt program: the GIS's program
// loads libzemlar.so into a process that has none, and the window needs one.

namespace zemlar {

// True when the process has a widget application object to show the window
// with. When it has no application object at all and a display answers, one
// is made on the calling thread and kept until the process ends; its events
// then run wherever that thread's default GLib main context is run. False
// without a display (starting Qt's platform there would end the process), and
// when the process has an application object without widgets.
bool EnsureApplication();

} // namespace zemlar
