/*
 * Keeps the current help file, topic and parent window in one function-local static, read and
 * replaced through the getters and setters; the buffer form copies out C strings.
 */
#include "platform/help.h"

#include <algorithm>
#include <cstring>

namespace plat::help {
namespace {

struct HelpState {
    std::string file;
    std::string topic;
    intptr_t parent = 0;
};

HelpState &State()
{
    static HelpState state;
    return state;
}

void CopyOut(char *dst, const std::string &src, int size)
{
    // A null buffer or nonpositive size leaves the buffer untouched.
    if (!dst || size <= 0)
        return;
    // Keeps room for the terminator: size 4 and "manual" give "man".
    const size_t n = std::min(src.size(), size_t(size - 1));
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

} // namespace

void GetHelpFile(char *file, char *topic, int size)
{
    CopyOut(file, State().file, size);
    CopyOut(topic, State().topic, size);
}

void SetHelpFile(const std::string &file, const std::string &topic)
{
    State().file = file;
    State().topic = topic;
}

std::string HelpFile()
{
    return State().file;
}

std::string HelpTopic()
{
    return State().topic;
}

intptr_t GetHelpParent()
{
    return State().parent;
}

void SetHelpParent(intptr_t window)
{
    State().parent = window;
}

} // namespace plat::help
