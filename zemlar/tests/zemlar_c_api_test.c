/* libzemlar.so as the GIS's side sees it from C: the installed header
 * compiled as C, every declared function resolved against the library's
 * exports at link time, and the calls harmless while no window is open. */
#include "zemlar.h"

#include <stdio.h>

typedef void (*Function)(void);

int main(void)
{
    const Function all[] = {
        (Function)ApplayGeo, (Function)GetMK,       (Function)GetAngle, (Function)GetNomer,
        (Function)CyrcleObj, (Function)TerminateObj, (Function)CheckRaster, (Function)Raster,
        (Function)SetCoordSys, (Function)Peresec,  (Function)ApplayMap, (Function)OpenZemlar,
    };
    for (unsigned i = 0; i < sizeof all / sizeof all[0]; ++i)
        if (!all[i])
            return 1;

    char name[13] = "x";
    double x = 1, y = 2;
    int32_t flag = 7;
    GetNomer(0, name);
    ApplayMap(&x, &y, &flag);
    if (GetMK() != 0.0 || name[0] != 0 || x != 1 || y != 2 || flag != 7) {
        fprintf(stderr, "a call acted without a window\n");
        return 1;
    }
    return 0;
}
