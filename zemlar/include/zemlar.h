/* libzemlar.so: the construction window as the GIS's program drives it.
 * OpenZemlar opens the window; the other eleven calls act on that window
 * and do nothing (returning 0) while none is open. Strings are zero-
 * terminated Windows-1251; folders end with "/". X is the northing
 * (latitude) and Y the easting (longitude) of every pair; pointed-to reals
 * are read and written in place, and null pointers are ignored. */
#ifndef ZEMLAR_H
#define ZEMLAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the construction window: 1 when it is open, 0 when the GIS link did
 * not come up or there is no display. ParentWnd is the GIS window that owns
 * it.
 *
 * What the host must run: every call comes from the thread that calls
 * OpenZemlar, and that thread runs an event loop between calls. A Qt host
 * with widgets runs its own QApplication. Any other host gets a QApplication
 * made by the first OpenZemlar on the calling thread and kept until the
 * process ends; its events run from the thread's default GLib main context,
 * so the host runs a GLib main loop there (QT_NO_GLIB unset). The window
 * needs a display: DISPLAY (X), WAYLAND_DISPLAY (Wayland), or a
 * QT_QPA_PLATFORM that draws into memory ("offscreen", "minimal"); without
 * one OpenZemlar returns 0 and the host goes on. */
int16_t OpenZemlar(int32_t ParentWnd, const char *MapInfoDir, const char *AppDir);
/* One node or click of the GIS: Mode 1 fills the next node of the current
 * object, 0 ends the transfer, 2 is a digitising click, 3 and 4 recalculate
 * a table point. */
void ApplayGeo(int32_t Mode, double *X, double *Y, int32_t Section, int32_t PointNo);
/* Scale of the current key (1.0 without a key). */
double GetMK(void);
/* Directional angle, degrees, of dX = B, dY = A; for A = B = 0 minus the
 * rotation of the current key. */
double GetAngle(double A, double B);
/* Point name of node Index (from 0) into Buf, which holds 13 characters. */
void GetNomer(int32_t Index, char *Buf);
/* Closes the current polygon and sends it to the GIS. */
void CyrcleObj(void);
/* Starts a new object. */
void TerminateObj(void);
/* Averages the control points that neighbouring raster tables of folder Dir
 * share, rewriting the tables (only when the raster handling asks for it). */
void CheckRaster(const char *Dir);
/* Re-registers one raster table into its copy (an "_" before the extension)
 * with the window's last recalculation: 0 when the table cannot be read or
 * has no CoordSys line, otherwise the raster handling + 1 (1: no copy is
 * kept). Mode 0 reconciles the folder FileName instead and gives 0. */
int32_t Raster(const char *FileName, int32_t Mode);
/* Takes the GIS's coordinate system, as the GIS writes it. */
void SetCoordSys(const char *CoordSys);
/* Intersection with a picked segment; the result is 0, 1 or 2. */
int32_t Peresec(double *X, double *Y, double *NX, double *NY, double *AX, double *AY, double *BX, double *BY,
                int32_t Kind);
/* Next node of a transfer to the GIS; Flag is set at a section break. */
void ApplayMap(double *X, double *Y, int32_t *Flag);

#ifdef __cplusplus
}
#endif

#endif
