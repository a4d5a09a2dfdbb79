#include "command_table.h"

#include "geo_files.h"
#include "geo_form.h"
#include "gis_exchange.h"
#include "traverse_commands.h"
#include "settings_commands.h"

const std::vector<CommandBinding> &CommandTable()
{
    static const std::vector<CommandBinding> table = {
        // Start-up and main window
        {"MNQuitGeo", [](TGeoForm &f) { f.MNQuitGeoClick(); }},
        {"SBSelect", [](TGeoForm &f) { f.SBSelectButtonClick(); }},
        {"SBView", [](TGeoForm &f) { f.SBViewClick(); }},
        {"MNReadGeo", MNReadGeoClick},
        {"MNWriteGeo", MNWriteGeoClick},
        // Exchange with the GIS
        {"MNFromMapInfo", MNFromMapInfoClick},
        {"MNToMapInfo", MNToMapInfoClick},
        {"MNChange", MNChangeClick},
        // Point table, traverse computations, shift, print
        {"SBBrowser", SBBrowserClick},
        {"MNPoligon", MNPoligonClick},
        {"MNHod", MNHodClick},
        {"MNChangeXY", MNChangeXYClick},
        {"MNPrint", MNPrintClick},
        // Settings
        {"MNParamCalc", MNParamCalcClick},
        {"MNParamFields", MNParamFieldsClick},
        {"MNCyrcle", MNCyrcleClick},
    };
    return table;
}
