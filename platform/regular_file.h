#pragma once
// Reading a file the user or the GIS names. Only a regular file is read (a
// symbolic link is followed): a FIFO, a device such as /dev/zero, a socket or
// a folder is refused before a byte is read. The open itself never blocks
// (it is made non-blocking, the descriptor checked with fstat, and only then
// switched back to blocking reads), so a FIFO without a writer cannot hang
// the reader and a device without an end cannot fill memory.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <sys/types.h>

namespace plat {

class RegularFile {
public:
    // Opens `path` for reading; IsOpen() tells whether it succeeded.
    explicit RegularFile(const std::string &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Why the open failed (an errno value, EINVAL for what is not a regular
    // file); 0 when it is open.
    int OpenError() const { return error_; }
    // The size the file had when it was opened.
    uint64_t Size() const { return size_; }

    // Up to `size` bytes; 0 at the end of the file, -1 on a read error.
    ssize_t Read(void *data, size_t size);
    // Appends the rest of the file to `bytes`; false on a read error or when
    // the file holds more than `limit` bytes. A file whose size is above the
    // limit is refused before a byte is read; one that grows beyond it while
    // it is read, once it has. Either way `bytes` never holds more than
    // `limit` bytes of it, so a reader that states the largest file its form
    // can hold holds at most that.
    bool ReadAll(std::string &bytes, uint64_t limit = std::numeric_limits<uint64_t>::max());
    // Appends at most `most` bytes of the rest of the file to `bytes`;
    // `whole` tells whether they reach the file's end. False on a read error.
    bool ReadPrefix(std::string &bytes, uint64_t most, bool &whole);

private:
    int fd_ = -1;
    int error_ = 0;
    uint64_t size_ = 0;
};

// The whole file in `bytes`; false when it is not a regular file, cannot be
// opened or read to its end, or holds more than `limit` bytes.
bool ReadRegularFile(const std::string &path, std::string &bytes,
                     uint64_t limit = std::numeric_limits<uint64_t>::max());

} // namespace plat
