#pragma once
// Where services of the link listen, and the checks that keep another user
// from planting or reading a socket there. Qt-free.
#include <cstddef>
#include <string>

namespace plat::dde {

// $XDG_RUNTIME_DIR/dde, or /tmp/dde-<uid> without a runtime folder.
std::string SocketDir();

// The longest socket path: the path and its terminating zero byte fill the
// 108 bytes of a Unix socket address.
constexpr std::size_t kMaxSocketPath = 107;

// The socket of a service, or "" when the name cannot be a file name
// (empty, ".", "..", holds "/" or NUL) or the path is longer than
// kMaxSocketPath.
std::string SocketPath(const std::string &dir, const std::string &service);

enum class DirCheck { Ok, Missing, Unsafe };

// Ok when `dir` is a real folder (not a symlink) owned by us with mode 0700.
// `why` receives a short explanation for Unsafe.
DirCheck CheckSocketDir(const std::string &dir, std::string *why = nullptr);

// Creates the folder with mode 0700 when missing, then checks it.
bool PrepareSocketDir(const std::string &dir, std::string *why = nullptr);

enum class Probe {
    Listening, // something accepted the connection
    Refused,   // a socket file nobody listens on (or not a socket at all)
    Missing,   // no file
    Busy,      // a listener whose queue of connections is full (ConnectSocket only)
    Other,     // any other failure
};

// Connects to the socket file at `path`. Listening: `fd` holds the connected
// descriptor (non-blocking, close-on-exec), which the caller now owns;
// otherwise `fd` is -1. Never blocks.
Probe ConnectSocket(const std::string &path, int &fd);

// Tries a connection to a socket file and closes it without speaking: Busy
// counts as Listening.
Probe ProbeSocket(const std::string &path);

// Binds a new socket file at `path` and listens on it: the listening
// descriptor (non-blocking, close-on-exec), or -1 with errno set.
int ListenSocket(const std::string &path, int backlog);

// Device and inode of the file at `path` (not following symlinks); {0, 0}
// when there is none. Tells whether a socket file is still the one we made.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId &) const = default;
};
FileId FileIdOf(const std::string &path);

// True when the file at `path` is a Unix socket (not following symlinks).
bool IsSocketFile(const std::string &path);

} // namespace plat::dde
