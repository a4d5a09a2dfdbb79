/* libKvotel.so as a C program uses it: its installed header compiled as C,
 * the library linked by name. The central meridian maps to the easting
 * 500000 m, which tells the two results apart, and the inverse undoes the
 * forward conversion. */
#include "Kvotel.h"

#include <math.h>
#include <stdio.h>

int main(void)
{
    const double B = 1.0;                  /* about 57.3 degrees north */
    const double L = 1.3962634015954636;   /* 80 degrees east, radians */
    double x = 0, y = 0, b = 0, l = 0;
    cBL_XYre(B, L, &x, &y);
    cXYre_BL(x, y, &b, &l);
    cBL_XYre(B, L, NULL, NULL);
    if (fabs(y - 500000.0) > 1e-6 || !(x > 6e6 && x < 7e6) || fabs(b - B) > 1e-10 || fabs(l - L) > 1e-10) {
        fprintf(stderr, "X %.6f Y %.6f B %.12f L %.12f\n", x, y, b, l);
        return 1;
    }
    return 0;
}
