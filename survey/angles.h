#pragma once
// Angles: degrees in doubles, directional angles clockwise from north (the X
// axis) in [0, 360). Texts are degrees, minutes and seconds separated by points
// in the form the settings choose.
#include <string>
#include <string_view>

// The three text forms (ShowSeconds, ShowFractions):
//   DmsWhole      DDD.MM.SS      seconds rounded to whole seconds   (on, off)
//   DmsFraction   DDD.MM.SS.ss   seconds rounded to hundredths      (on, on) and (off, off)
//   DmFraction    DDD.MM.mmmm    minutes rounded to ten-thousandths (off, on)
//   DmsIntegers   D.M.S          the construction program's reading: the
//                                parts split at the points, each an integer
//                                (StrToDmsAngle); written as DmsWhole
enum class AngleForm { DmsWhole, DmsFraction, DmFraction, DmsIntegers };

// The forms of the geometry routines: the main program's, and the
// construction program's older one, which works on 6-byte reals.
enum class GeometryForm { Main, Program };

// The form the current settings give.
AngleForm CurrentAngleForm();

inline constexpr double RadToDeg = 57.29577951308232;
inline constexpr double DegToRad = 1.0 / 57.29577951308232;

// Directional angle of the increments dX (north), dY (east), radians in [0, 2 pi).
// Both increments 0 give pi/2.
double DirAngleRad(double dX, double dY);
// The same in degrees, [0, 360).
double DirAngle(double dX, double dY);
// DirAngle in the given form. The construction program's form takes dX and
// dY as 6-byte reals and counts |v| < 0.000001 as zero: with dX in that band
// it starts from 90 degrees (dX >= 0) or 180 degrees (dX < 0) instead of the
// arctangent; the quadrant rules then test the signs with the same band
// (both increments 0 give 270 there, 90 in the main form).
double DirAngle(double dX, double dY, GeometryForm form);

// Brings an angle into [0, 360): a negative angle gets 360 added once, then
// whole turns are taken off. Angles below -360 stay negative, as callers
// never pass them.
void NormAngle(double &angle);

long double Tan(long double radians);

// Text to degrees in the current form (or the given one). Never raises: parts
// that do not read give 0. Whole turns are taken off before the sign is applied.
double StrToAngle(std::string_view text);
double StrToAngle(std::string_view text, AngleForm form);

// Degrees to text in the current form (or the given one). Exactly 0 gives the
// empty text unless FillEmpty is on. Carries can give "360.00.00"; the text is
// not reduced.
std::string AngleToStr(double degrees);
std::string AngleToStr(double degrees, AngleForm form, bool fillEmpty);
// AngleToStr written over `out`; returns the number StrToAngle(out, form)
// reads from it, worked out from the parts written where it can be.
double AngleToStrRead(double degrees, AngleForm form, bool fillEmpty, std::string &out);

// Instrument notation DDD.MMSS (digits after the fourth behind the point are
// cut); 0 when the text holds no point.
double DotAngleToDeg(std::string_view text);

// Packed integer DDDMMSS, sign kept: 1234556 is 123 degrees 45 minutes 56 seconds.
double PackedDmsToDeg(int value);
