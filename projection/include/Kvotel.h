/* libKvotel.so: the local plane projection QXD on the Krassovsky ellipsoid.
 * Latitude B and absolute longitude L are radians; X is the northing and Y
 * the easting, metres. No argument is checked; a null result pointer is
 * skipped. */
#ifndef KVOTEL_H
#define KVOTEL_H

#ifdef __cplusplus
#define KVOTEL_NOTHROW noexcept
extern "C" {
#else
#define KVOTEL_NOTHROW
#endif

/* Latitude and longitude to the QXD plane. */
void cBL_XYre(double B, double L, double *X, double *Y) KVOTEL_NOTHROW;
/* The QXD plane to latitude and longitude. */
void cXYre_BL(double Xre, double Yre, double *B, double *L) KVOTEL_NOTHROW;

#ifdef __cplusplus
}
#endif

#endif
