#include "geo_files.h"

#include "geo_form.h"

#include "survey/geo_edit.h"
#include "survey/ui/geo_file_dialogs.h"

namespace geodesy {

void MNReadGeoClick(TGeoForm &form)
{
    // Without an active object the view is fitted to all objects, whose
    // extent the read has taken.
    ReadGeoFilesCommand(*form.OpenDialog1(), [&form](const PointExtent &all) {
        if (!Drawing().ActiveObj)
            ZoomToAll(all);
        form.InvalidatePoint(nullptr, nullptr);
    });
}

void MNWriteGeoClick(TGeoForm &form)
{
    WriteGeoFileCommand(*form.SaveDialog1());
}

} // namespace geodesy
