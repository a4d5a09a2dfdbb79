#include "geo_files.h"

#include "geo_form.h"

#include "survey/geo_edit.h"
#include "survey/ui/geo_file_dialogs.h"

namespace geodesy {

void MNReadGeoClick(TGeoForm &form)
{
    ReadGeoFilesCommand(*form.OpenDialog1(), [&form] {
        if (!Drawing().ActiveObj)
            ZoomToActive();
        form.InvalidatePoint(nullptr, nullptr);
    });
}

void MNWriteGeoClick(TGeoForm &form)
{
    WriteGeoFileCommand(*form.SaveDialog1());
}

} // namespace geodesy
