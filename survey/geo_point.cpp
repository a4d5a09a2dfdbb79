#include "geo_point.h"

#include "platform/cp1251.h"

template <int N>
std::string ShortString<N>::utf8() const
{
    return plat::Cp1251ToUtf8(bytes());
}

template <int N>
void ShortString<N>::setUtf8(std::string_view text)
{
    setBytes(plat::Utf8ToCp1251(text));
}

template struct ShortString<12>;
template struct ShortString<3>;
