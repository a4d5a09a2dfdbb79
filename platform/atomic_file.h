#pragma once
// Replacing a file so that a crash or a power failure at any moment leaves
// either the old file whole or the new one complete, never an empty or a
// half-written file in its place: the bytes go to a temporary file in the
// target's folder, which is flushed to disk (fsync), renamed over the target,
// and the folder is flushed so that the rename itself survives.
//
// A symbolic link is followed, a dangling one too: the file it names is
// replaced or created, and the link stays.
// The replaced file keeps its permission bits; a new file gets 0666 under the
// process umask. A target the user may not write, or one without any write
// permission bit (a file made read-only, even for root), is refused as a
// plain overwrite would be. Every failure raises the input/output error
// (plat::GeoError) naming the path the caller gave; the temporary file is
// then removed and the old file is left as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class AtomicFile {
public:
    // Checks the target and creates the temporary file beside it.
    explicit AtomicFile(const std::string &path);
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Appends bytes; they are written out in large blocks.
    void Write(const void *data, size_t size);
    // Flushes the file to disk, renames it over the target and flushes the
    // folder. Nothing may be written after it.
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail() const;

    std::string path_;   // as the caller named it, for the message
    std::string target_; // the file replaced (a link resolved)
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::vector<uint8_t> buffer_;
};

// The whole new content at once.
void WriteFileAtomically(const std::string &path, std::string_view bytes);

} // namespace plat
