#pragma once
// For tests: the message a command ends with, or the empty text when it
// finishes without an error.
#include "platform/geo_error.h"

#include <functional>
#include <string>

namespace plat {

inline std::string ErrorText(const std::function<void()> &command)
{
    try {
        command();
    } catch (const GeoError &e) {
        return e.what();
    }
    return {};
}

} // namespace plat
