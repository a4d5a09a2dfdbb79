// The two C entry points of libKvotel.so. Everything else in the library is
// hidden (visibility and the version script kvotel.map). Nothing is checked,
// as callers expect; a null result pointer is skipped.
#include "Kvotel.h"
#include "projection/kvotel.h"

#define KVOTEL_EXPORT extern "C" __attribute__((visibility("default")))

KVOTEL_EXPORT void cBL_XYre(double B, double L, double *X, double *Y) noexcept
{
    try {
        double x = 0, y = 0;
        kvotel::cBL_XYre(B, L, x, y);
        if (X)
            *X = x;
        if (Y)
            *Y = y;
    } catch (...) {
    }
}

KVOTEL_EXPORT void cXYre_BL(double Xre, double Yre, double *B, double *L) noexcept
{
    try {
        double b = 0, l = 0;
        kvotel::cXYre_BL(Xre, Yre, b, l);
        if (B)
            *B = b;
        if (L)
            *L = l;
    } catch (...) {
    }
}
