#pragma once

class QWidget;

namespace geodesy {

// Where the windows that the main window opens start.

// Moves `window` (not shown yet, or shown for the first time) into the main
// window's client area, under the tool bar and clear of the main menu: a
// little right of and below the area's corner, or of the last window placed
// there that is still open, so that several windows do not hide each other.
// The window keeps its size where the area has room for it and is made
// smaller where it has not, never below `minHeight`. Nothing happens without
// a main window.
void PlaceInClientArea(QWidget *window, int minHeight = 0);

} // namespace geodesy
