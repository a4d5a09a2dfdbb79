#pragma once
// The help library: one current help file with its topic, and the window the
// help belongs to. A window that brings its own documentation swaps its file
// in while it is active and puts the previous one back when it is left.
// Paths use "/".
#include <cstdint>
#include <string>

namespace plat::help {

// Fills the two buffers (each `size` bytes, at least 1) with the current help
// file and topic, cut to size - 1 bytes and zero-terminated.
void GetHelpFile(char *file, char *topic, int size);
void SetHelpFile(const std::string &file, const std::string &topic);
std::string HelpFile();
std::string HelpTopic();

// The help's parent window, an opaque handle (0: none).
intptr_t GetHelpParent();
void SetHelpParent(intptr_t window);

} // namespace plat::help
