#pragma once
// A file read whole into memory, or a piece at a time, as the imports read
// their files.
#include "platform/regular_file.h"
#include "survey/text_lines.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// The whole file in `data`; false when it is not a regular file, cannot be
// opened or read to its end, or holds more than `limit` bytes (a file whose
// size shows it is refused before it is read).
inline bool ReadWholeFile(const QString &name, std::string &data, uint64_t limit)
{
    return plat::ReadRegularFile(QFile::encodeName(name).toStdString(), data, limit);
}

// The bytes of a regular file a piece at a time; a read error ends them and
// sets `failed`.
inline ByteSource FileSource(plat::RegularFile &file, bool &failed)
{
    return [&file, &failed](char *buf, size_t max) -> size_t {
        const ssize_t got = file.Read(buf, max);
        if (got < 0)
            failed = true;
        return got > 0 ? size_t(got) : 0;
    };
}
