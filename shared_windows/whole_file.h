#pragma once
// A file read whole into memory, or a piece at a time, as the imports read
// their files.
#include "platform/regular_file.h"
#include "survey/text_lines.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

// False when the file is not a regular file, cannot be opened or cannot be
// read to its end.
inline bool ReadWholeFile(const QString &name, QByteArray &data)
{
    std::string bytes;
    if (!plat::ReadRegularFile(QFile::encodeName(name).toStdString(), bytes))
        return false;
    data = QByteArray(bytes.data(), qsizetype(bytes.size()));
    return true;
}

inline std::string_view Bytes(const QByteArray &data)
{
    return std::string_view(data.constData(), size_t(data.size()));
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
