#include "command_table.h"

#include "construction_commands.h"
#include "entry_bar.h"
#include "geo_files.h"
#include "geo_form.h"
#include "gis_exchange.h"
#include "import_commands.h"
#include "katalog.h"
#include "network_form.h"
#include "object_list.h"
#include "traverse_commands.h"
#include "settings_commands.h"
#include "share_form.h"
#include "slope_form.h"

#include "survey/ui/trap_form.h"

const std::vector<CommandBinding> &CommandTable()
{
    static const std::vector<CommandBinding> table = {
        // Start-up and main window
        {"MNQuitGeo", [](TGeoForm &f) { f.MNQuitGeoClick(); }},
        {"SBSelect", [](TGeoForm &f) { f.SBSelectButtonClick(); }},
        {"SBView", [](TGeoForm &f) { f.SBViewClick(); }},
        // Editing tools of the plan
        {"SBDigit", [](TGeoForm &f) { f.SBDigitClick(); }},
        {"SBCircle", [](TGeoForm &f) { f.SBCircleClick(); }},
        {"SBInsert", [](TGeoForm &f) { f.SBInsertClick(); }},
        {"SBLine", [](TGeoForm &f) { f.SBLineClick(); }},
        {"SBMove", [](TGeoForm &f) { f.SBMoveClick(); }},
        {"SBClone", [](TGeoForm &f) { f.SBCloneClick(); }},
        {"PNCloneOk", [](TGeoForm &f) { f.PNCloneOkClick(); }},
        {"PNInfoOk", [](TGeoForm &f) { f.Entry().PNInfoOkClick(); }},
        {"MNFind", [](TGeoForm &f) { f.MNFindClick(); }},
        {"MNLayers", [](TGeoForm &f) { f.MNLayersClick(); }},
        {"MNObjects", MNObjectsClick},
        {"MNReadGeo", MNReadGeoClick},
        {"MNWriteGeo", MNWriteGeoClick},
        {"MNKatalog", MNKatalogClick},
        // Imports
        {"MNTC600", MNTC600Click},
        {"MNTa3M", MNTa3MClick},
        {"MN3Ta5", MN3Ta5Click},
        {"MN2Ta5Old", MN2Ta5OldClick},
        {"MN2Ta5New", MN2Ta5NewClick},
        {"MN2Ta5", MN2Ta5Click},
        {"MNSersel", MNSerselClick},
        {"MNCredo", MNCredoClick},
        {"TrimbleRec500", TrimbleRec500Click},
        {"TopconUser", TopconUserClick},
        {"MNText", MNTextClick},
        // Exchange with the GIS
        {"MNFromMapInfo", MNFromMapInfoClick},
        {"MNToMapInfo", MNToMapInfoClick},
        {"MNChange", MNChangeClick},
        // Point table, traverse computations, shift, print
        {"SBBrowser", SBBrowserClick},
        {"MNPoligon", MNPoligonClick},
        {"MNHod", MNHodClick},
        {"MNIns", MNInsClick},
        {"MNKoor", MNKoorClick},
        {"MNVis", MNVisClick},
        {"MNAzimut", MNAzimutClick},
        {"MNOgz", MNOgzClick},
        {"MNZas", MNZasClick},
        {"MNSystem", MNSystemClick},
        // Inaccessible distance, resection and constructions
        {"N1", N1Click},
        {"N2", N2Click},
        {"MNPotenot", MNPotenotClick},
        {"MNPolyTriangle", MNPolyTriangleClick},
        {"MNProject", MNProjectClick},
        {"MNRectangle", MNRectangleClick},
        {"MNBuild", MNBuildClick},
        {"MNOtvod", MNOtvodClick},
        {"MNChangeXY", MNChangeXYClick},
        {"MNPrint", MNPrintClick},
        // Division into shares and slopes
        {"MNDoli", MNDoliClick},
        {"MNOtkos", MNOtkosClick},
        // Settings
        {"MNParamCalc", MNParamCalcClick},
        {"MNParamFields", MNParamFieldsClick},
        {"MNCyrcle", MNCyrcleClick},
        // Map sheets: the window asks the GIS over the main window's conversation.
        {"MNTrap", [](TGeoForm &) {
             OpenTrapForm([](const QString &item) {
                 TGeoForm *form = GeoForm();
                 return form ? form->Link().Request(item) : QString();
             });
         }},
    };
    return table;
}
