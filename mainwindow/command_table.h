#pragma once
// The one table of the main window's commands: which menu item or speed
// button (by its control name) runs which handler, with an optional shortcut.
//
// To connect a command, write the handler as a free function taking the main
// window, declare it in a header of your own, and add one line to the table
// in command_table.cpp:
//
//     {"MNReadGeo", MNReadGeoClick},
//     {"MNPrint", MNPrintClick, "Ctrl+P"},
//
// The window enables every control that has an entry; controls without one
// stay visible but disabled. Each handler runs through plat::RunCommand, so a
// GeoError it throws ends the command with the error box, and closes asked
// for meanwhile wait until it has returned.
#include <vector>

class TGeoForm;

using FormCommand = void (*)(TGeoForm &form);

struct CommandBinding {
    const char *control;            // object name: "MNReadGeo", "SBView", "PNInfoOk"
    FormCommand handler;
    const char *shortcut = nullptr; // portable key text ("Ctrl+O"); none when null
};

const std::vector<CommandBinding> &CommandTable();
