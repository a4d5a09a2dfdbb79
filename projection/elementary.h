#pragma once
// Elementary functions for the projection routines that compute in extended
// reals. The x87 extended library functions cost 60-100 ns a call, several
// times their double counterparts, and a conversion needs a dozen of them; so
// sin, cos, atan, atan2, exp and atanh are evaluated in double precision
// (within an ulp, a relative 1e-16: below a nanometre on the ground). The
// routines keep extended reals where it pays: the sums that make their
// results. With R = double (the construction program's form) these are the
// plain functions.
#include <cmath>

namespace geomath {

template <class R>
inline void SinCos(R x, R &s, R &c)
{
    double sd, cd;
    ::sincos(static_cast<double>(x), &sd, &cd);
    s = static_cast<R>(sd);
    c = static_cast<R>(cd);
}

template <class R>
inline R Atan(R x)
{
    return static_cast<R>(std::atan(static_cast<double>(x)));
}

template <class R>
inline R Atan2(R y, R x)
{
    return static_cast<R>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

template <class R>
inline R Exp(R x)
{
    return static_cast<R>(std::exp(static_cast<double>(x)));
}

template <class R>
inline R Atanh(R x)
{
    return static_cast<R>(std::atanh(static_cast<double>(x)));
}

} // namespace geomath
