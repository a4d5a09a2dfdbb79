#pragma once
// Where services of the link listen, and the checks that keep another user
// from planting or reading a socket there. Qt-free.
#include <string>

namespace plat::dde {

// $XDG_RUNTIME_DIR/dde, or /tmp/dde-<uid> without a runtime folder.
std::string SocketDir();

// The socket of a service, or "" when the name cannot be a file name
// (empty, ".", "..", holds "/" or NUL) or the path would reach the
// 108-byte limit of a Unix socket address.
std::string SocketPath(const std::string &dir, const std::string &service);

enum class DirCheck { Ok, Missing, Unsafe };

// Ok when `dir` is a real folder (not a symlink) owned by us with mode 0700.
// `why` receives a short explanation for Unsafe.
DirCheck CheckSocketDir(const std::string &dir, std::string *why = nullptr);

// Creates the folder with mode 0700 when missing, then checks it.
bool PrepareSocketDir(const std::string &dir, std::string *why = nullptr);

enum class Probe { Listening, Refused, Missing, Other };

// Tries a connection to a socket file without speaking to it.
Probe ProbeSocket(const std::string &path);

// True when the file at `path` is a Unix socket (not following symlinks).
bool IsSocketFile(const std::string &path);

} // namespace plat::dde
