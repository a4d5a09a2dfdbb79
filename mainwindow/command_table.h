#pragma once
// The one table of the main window's commands (command_table.cpp): a row per
// menu, menu item, command button and check box with its object name, caption, hint,
// shortcut and handler. The window builds its menu and tool bar from it and
// wires every command row; a command without a handler, or a row whose
// control the window lacks, stops the program at start-up.
//
// To add a command, write the handler as a free function taking the main
// window, declare it in a header of your own, and add its row:
//
//     {"MNReadGeo", "&Чтение", "чтение ранее сохраненных геоданных", nullptr, MNReadGeoClick, kMenu},
//
// Each handler runs through plat::RunCommand, so a GeoError it throws ends
// the command with the error box, and closes asked for meanwhile wait until
// it has returned.
#include "platform/action_table.h"

#include <span>

namespace geodesy {

class TGeoForm;

using FormCommand = plat::ActionRow<TGeoForm>;

// Where a row's control stands (FormCommand::place).
enum CommandPlace : int {
    kMenuBar = 0, // a menu of the menu bar
    kMenu = 1,    // an item (or a submenu) of such a menu
    kSubmenu = 2, // an item of a submenu
    kToolBar = 3, // a speed button of the tool bar
    kPanel = 4,   // a button or check box the window places in a panel of its own
};

// How it is shown (FormCommand::flags).
enum CommandFlag : unsigned {
    kHidden = 1, // hidden until the window shows it (the GIS's items)
    kTool = 2,   // a checkable button of the exclusive group of plan tools
};

std::span<const FormCommand> CommandTable();

} // namespace geodesy
