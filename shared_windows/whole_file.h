#pragma once
// A file read whole into memory, or a piece at a time, as the imports read
// their files.
#include "survey/text_lines.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string_view>

// False when the file cannot be opened or read to its end.
inline bool ReadWholeFile(const QString &name, QByteArray &data)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

inline std::string_view Bytes(const QByteArray &data)
{
    return std::string_view(data.constData(), size_t(data.size()));
}

// The bytes of an open file a piece at a time; a read error ends them, and
// the file's error() tells it afterwards.
inline ByteSource FileSource(QFile &file)
{
    return [&file](char *buf, size_t max) -> size_t {
        const qint64 got = file.read(buf, qint64(max));
        return got > 0 ? size_t(got) : 0;
    };
}
