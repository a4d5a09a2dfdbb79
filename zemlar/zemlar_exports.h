#pragma once
// The twelve functions libzemlar.so exports to the GIS's program. Strings are
// Windows-1251 and zero-terminated; folders end with "/". X is the northing
// (latitude) and Y the easting (longitude) of every pair. No exception leaves
// them; null pointers are ignored; without an open window they do nothing and
// return 0.
#include <cstdint>

#define ZEMLAR_EXPORT extern "C" __attribute__((visibility("default")))

ZEMLAR_EXPORT void ApplayGeo(int32_t Mode, double *X, double *Y, int32_t Section, int32_t PointNo);
ZEMLAR_EXPORT double GetMK(void);
ZEMLAR_EXPORT double GetAngle(double A, double B);
ZEMLAR_EXPORT void GetNomer(int32_t Index, char *Buf);
ZEMLAR_EXPORT void CyrcleObj(void);
ZEMLAR_EXPORT void TerminateObj(void);
ZEMLAR_EXPORT void CheckRaster(const char *Dir);
ZEMLAR_EXPORT int32_t Raster(const char *FileName, int32_t Mode);
ZEMLAR_EXPORT void SetCoordSys(const char *CoordSys);
ZEMLAR_EXPORT int32_t Peresec(double *X, double *Y, double *NX, double *NY, double *AX, double *AY, double *BX,
                              double *BY, int32_t Kind);
ZEMLAR_EXPORT void ApplayMap(double *X, double *Y, int32_t *Flag);
ZEMLAR_EXPORT int16_t OpenZemlar(int32_t ParentWnd, const char *MapInfoDir, const char *AppDir);

namespace construction {
class TBuilder;
// The open construction window, or nullptr.
TBuilder *BuilderWindow();
} // namespace construction
