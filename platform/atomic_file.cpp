#include "atomic_file.h"

#include "geo_error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr size_t kBlock = size_t(1) << 20;
// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, const uint8_t *data, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(fd, data, n);
        if (k < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += k;
        n -= size_t(k);
    }
    return true;
}

// Makes a rename in `folder` durable. A file system that cannot flush a
// folder (EINVAL) has nothing more to do for it.
bool SyncFolder(const char *folder)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// The length of the longest start of `name` of at most `size` bytes that
// ends before a character of several bytes (UTF-8), not inside one.
size_t CutName(const std::string &name, size_t size)
{
    if (size >= name.size())
        return name.size();
    while (size > 0 && (uint8_t(name[size]) & 0xC0) == 0x80)
        --size;
    return size;
}

} // namespace

AtomicFile::AtomicFile(const std::string &path) : path_(path), target_(path)
{
    // The file at the end of a chain of links, even one that does not exist
    // yet: a dangling link gets the file it names created, and stays a link.
    // A loop fails as the system's own path lookup does (ELOOP).
    namespace fs = std::filesystem;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(target_, ec))
            break;
        const fs::path next = fs::read_symlink(target_, ec);
        if (ec || hops == kMaxLinks)
            Fail();
        target_ = (next.is_absolute() ? next : fs::path(target_).parent_path() / next).string();
    }

    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        Fail();
    // rename() needs only the folder's permission: without this check a file
    // the user may not write, or made read-only, would be replaced all the same.
    if (exists && (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 ||
                   (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        Fail();
    if (exists && S_ISDIR(st.st_mode))
        Fail();

    // The temporary file's name is the target's with a random suffix. A name
    // near the file system's limit is cut (at a character's start) so that
    // the suffix still fits, and cut further when the system still finds the
    // path too long (a target deep in folders, near the limit of a whole path).
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = target_.substr(folder.size());
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const size_t nameMax = limit > 0 ? size_t(limit) : size_t(NAME_MAX);
    size_t kept = name.size();
    std::random_device rd;
    std::mt19937_64 rng((uint64_t(rd()) << 32) ^ rd());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[32];
        const int suffixSize =
            std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
        kept = CutName(name, std::min(kept, nameMax > size_t(suffixSize) ? nameMax - size_t(suffixSize) : 0));
        temp_ = folder + name.substr(0, kept) + suffix;
        // 0666 under the process umask, like any new file of the user.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno == EEXIST)
            continue;
        if (errno != ENAMETOOLONG || kept == 0)
            break;
        kept /= 2;
    }
    if (fd_ < 0) {
        temp_.clear();
        Fail();
    }
    // An overwritten file keeps its permissions.
    if (exists && ::fchmod(fd_, st.st_mode & 07777) != 0)
        Fail();
    buffer_.reserve(kBlock);
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

void AtomicFile::Fail() const
{
    ThrowInOut(path_);
}

void AtomicFile::Flush()
{
    if (!WriteAll(fd_, buffer_.data(), buffer_.size()))
        Fail();
    buffer_.clear();
}

void AtomicFile::Write(const void *data, size_t size)
{
    if (fd_ < 0)
        Fail();
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (size >= kBlock) {
        Flush();
        if (!WriteAll(fd_, bytes, size))
            Fail();
        return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    if (buffer_.size() >= kBlock)
        Flush();
}

void AtomicFile::Commit()
{
    if (fd_ < 0)
        Fail();
    Flush();
    // The data reaches the disk before the name does: otherwise a power
    // failure after the rename can leave an empty file in place of the old one.
    if (::fsync(fd_) != 0)
        Fail();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail();
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail();
    committed_ = true;
    const std::string folder = std::filesystem::path(target_).parent_path().string();
    if (!SyncFolder(folder.empty() ? "." : folder.c_str()))
        Fail();
}

void WriteFileAtomically(const std::string &path, std::string_view bytes)
{
    AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace plat
