#include "command_table.h"

#include "geo_form.h"

const std::vector<CommandBinding> &CommandTable()
{
    static const std::vector<CommandBinding> table = {
        // Start-up and main window
        {"MNQuitGeo", [](TGeoForm &f) { f.MNQuitGeoClick(); }},
        {"SBSelect", [](TGeoForm &f) { f.SBSelectButtonClick(); }},
        {"SBView", [](TGeoForm &f) { f.SBViewClick(); }},
    };
    return table;
}
