#pragma once
// A file read whole into memory, as the imports read their files.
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
