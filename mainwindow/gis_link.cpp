#include "gis_link.h"

std::unique_ptr<GisLink> MakeDefaultGisLink()
{
    return std::make_unique<NoGisLink>();
}
