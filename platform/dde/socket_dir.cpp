/*
 * Finds the per-user folder where services put their sockets, turns a service name into a socket
 * path, and checks that the folder is a real directory owned by us with mode 0700. It also wraps
 * socket, connect, bind and listen for non-blocking Unix stream sockets, and reads what sits at a
 * path without following symlinks. A server builds its path with SocketPath, makes the folder with
 * PrepareSocketDir and calls ListenSocket. A client connects with ConnectSocket, and ProbeSocket
 * only tests whether something listens. FileIdOf and IsSocketFile let an owner tell its own socket
 * file from one another process left or planted.
 */
#include "socket_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::dde {

std::string SocketDir()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty XDG_RUNTIME_DIR counts as unset; the fallback folder under /tmp is then named after
    // the real user id.
    if (runtime && *runtime)
        return std::string(runtime) + "/dde";
    return "/tmp/dde-" + std::to_string(getuid());
}

std::string SocketPath(const std::string &dir, const std::string &service)
{
    // Refusing "/", "." and ".." keeps the socket a direct child of dir. A NUL inside the name
    // would cut the path short once it is passed on as a C string.
    if (service.empty() || service == "." || service == ".." ||
        service.find('/') != std::string::npos || service.find('\0') != std::string::npos)
        return {};
    std::string path = dir + "/" + service;
    // The limit is checked on the joined path, so a long folder leaves less room for the name.
    if (path.size() > kMaxSocketPath)
        return {};
    return path;
}

DirCheck CheckSocketDir(const std::string &dir, std::string *why)
{
    auto unsafe = [&](const char *reason) {
        if (why)
            *why = reason;
        return DirCheck::Unsafe;
    };
    struct stat st {};
    // lstat, not stat, so that a symlink is seen and refused instead of followed. Only ENOENT
    // counts as Missing; every other stat failure is Unsafe.
    if (lstat(dir.c_str(), &st) != 0)
        return errno == ENOENT ? DirCheck::Missing : unsafe("cannot stat");
    if (S_ISLNK(st.st_mode))
        return unsafe("is a symlink");
    if (!S_ISDIR(st.st_mode))
        return unsafe("is not a folder");
    if (st.st_uid != getuid())
        return unsafe("belongs to another user");
    // The mask keeps the setuid, setgid and sticky bits, so a mode such as 01700 is refused as
    // well.
    if ((st.st_mode & 07777) != 0700)
        return unsafe("mode is not 0700");
    return DirCheck::Ok;
}

bool PrepareSocketDir(const std::string &dir, std::string *why)
{
    // EEXIST falls through to the check: an existing folder with the wrong owner or mode is
    // reported, never repaired.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    return CheckSocketDir(dir, why) == DirCheck::Ok;
}

namespace {

// Ties kMaxSocketPath to the platform's sun_path, so copying the path with its zero byte always
// fits.
static_assert(kMaxSocketPath + 1 == sizeof(sockaddr_un{}.sun_path));

bool Address(const std::string &path, sockaddr_un &addr)
{
    addr = {};
    if (path.empty() || path.size() > kMaxSocketPath)
        return false;
    addr.sun_family = AF_UNIX;
    // Copies size()+1 bytes so the terminating zero is included; the zeroed addr covers the rest.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

Probe ConnectSocket(const std::string &path, int &fd)
{
    fd = -1;
    sockaddr_un addr {};
    if (!Address(path, addr))
        return Probe::Other;
    // Non-blocking, so connect never waits; on a Unix socket a full backlog then fails with
    // EAGAIN, which becomes Busy.
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return Probe::Other;
    int r;
    do
        r = connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    while (r != 0 && errno == EINTR);
    if (r == 0) {
        fd = s;
        return Probe::Listening;
    }
    // errno is saved before close, which may change it.
    const int error = errno;
    close(s);
    switch (error) {
    case ECONNREFUSED: return Probe::Refused;
    case ENOENT: return Probe::Missing;
    case EAGAIN: return Probe::Busy;
    default: return Probe::Other;
    }
}

Probe ProbeSocket(const std::string &path)
{
    int fd = -1;
    const Probe result = ConnectSocket(path, fd);
    if (fd >= 0)
        close(fd);
    // Busy means a listener exists but its queue is full, so a probe counts it as live.
    return result == Probe::Busy ? Probe::Listening : result;
}

int ListenSocket(const std::string &path, int backlog)
{
    sockaddr_un addr {};
    if (!Address(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    if (bound && listen(fd, backlog) == 0)
        return fd;
    const int error = errno;
    // The file is unlinked only when this bind created it, so a failed listen leaves no stale file
    // behind. A failed bind, such as one on an existing path, never removes another's file. errno
    // is put back after close and unlink.
    if (bound)
        unlink(path.c_str());
    close(fd);
    errno = error;
    return -1;
}

FileId FileIdOf(const std::string &path)
{
    struct stat st {};
    // A missing file gives {0, 0}, which never equals the id of a real file.
    if (lstat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool IsSocketFile(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace plat::dde
