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
    if (runtime && *runtime)
        return std::string(runtime) + "/dde";
    return "/tmp/dde-" + std::to_string(getuid());
}

std::string SocketPath(const std::string &dir, const std::string &service)
{
    if (service.empty() || service == "." || service == ".." ||
        service.find('/') != std::string::npos || service.find('\0') != std::string::npos)
        return {};
    std::string path = dir + "/" + service;
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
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
    if (lstat(dir.c_str(), &st) != 0)
        return errno == ENOENT ? DirCheck::Missing : unsafe("cannot stat");
    if (S_ISLNK(st.st_mode))
        return unsafe("is a symlink");
    if (!S_ISDIR(st.st_mode))
        return unsafe("is not a folder");
    if (st.st_uid != getuid())
        return unsafe("belongs to another user");
    if ((st.st_mode & 07777) != 0700)
        return unsafe("mode is not 0700");
    return DirCheck::Ok;
}

bool PrepareSocketDir(const std::string &dir, std::string *why)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    return CheckSocketDir(dir, why) == DirCheck::Ok;
}

Probe ProbeSocket(const std::string &path)
{
    sockaddr_un addr {};
    if (path.size() >= sizeof(addr.sun_path))
        return Probe::Other;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Probe::Other;
    Probe result = Probe::Listening;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        if (errno == ECONNREFUSED)
            result = Probe::Refused;
        else if (errno == ENOENT)
            result = Probe::Missing;
        else
            result = Probe::Other;
    }
    close(fd);
    return result;
}

bool IsSocketFile(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace plat::dde
