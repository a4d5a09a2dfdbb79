#include "command_table.h"

#include "geo_form.h"
#include "gis_exchange.h"

const std::vector<CommandBinding> &CommandTable()
{
    static const std::vector<CommandBinding> table = {
        // Start-up and main window
        {"MNQuitGeo", [](TGeoForm &f) { f.MNQuitGeoClick(); }},
        {"SBSelect", [](TGeoForm &f) { f.SBSelectButtonClick(); }},
        {"SBView", [](TGeoForm &f) { f.SBViewClick(); }},
        // Exchange with the GIS
        {"MNFromMapInfo", MNFromMapInfoClick},
        {"MNToMapInfo", MNToMapInfoClick},
        {"MNChange", MNChangeClick},
    };
    return table;
}
