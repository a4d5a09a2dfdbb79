/*
 * Opens a path without blocking and keeps the descriptor only when fstat shows a regular file,
 * then switches reads back to blocking. ReadPrefix appends blocks until the end of the file or one
 * byte past its bound. ReadAll first refuses a file whose opening size is over the limit, then
 * succeeds only when the prefix reaches the end. ReadRegularFile clears the buffer and reads one
 * file whole.
 */
#include "regular_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

RegularFile::RegularFile(const std::string &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        error_ = errno;
    else if (!S_ISREG(st.st_mode))
        error_ = EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error_ = errno;
    // Any failure after the open closes the descriptor here, so fd_ stays -1 and IsOpen is false.
    if (error_ != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = uint64_t(st.st_size);
}

RegularFile::~RegularFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ssize_t RegularFile::Read(void *data, size_t size)
{
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(fd_, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool RegularFile::ReadAll(std::string &bytes, uint64_t limit)
{
    // A file that grows past the limit while it is read leaves whole false, so it fails here too.
    if (fd_ < 0 || size_ > limit)
        return false;
    bool whole = false;
    return ReadPrefix(bytes, limit, whole) && whole;
}

bool RegularFile::ReadPrefix(std::string &bytes, uint64_t most, bool &whole)
{
    whole = false;
    if (fd_ < 0)
        return false;
    const size_t start = bytes.size();
    // The size is a hint only: a file may grow or shrink while it is read.
    bytes.reserve(start + size_t(std::min(size_, most)));
    char block[65536];
    for (;;) {
        const uint64_t held = bytes.size() - start;
        // One byte beyond `most` tells whether the file goes on.
        const uint64_t room = most - held;
        // With most 10 and 4 bytes held, room is 6 and 7 bytes are asked for; a seventh byte
        // arriving means the file goes on.
        const size_t want = room >= sizeof block ? sizeof block : size_t(room) + 1;
        const ssize_t n = Read(block, want);
        if (n < 0)
            return false;
        if (n == 0) {
            whole = true;
            return true;
        }
        if (held + uint64_t(n) > most) {
            bytes.append(block, size_t(most - held));
            return true;
        }
        bytes.append(block, size_t(n));
    }
}

bool ReadRegularFile(const std::string &path, std::string &bytes, uint64_t limit)
{
    RegularFile file(path);
    bytes.clear();
    return file.ReadAll(bytes, limit);
}

} // namespace plat
