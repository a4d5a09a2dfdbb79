/*
 * Converts between Qt strings and Windows-1251 bytes: each byte becomes one UTF-16 unit, and the
 * way back passes through UTF-8.
 */
#include "qt_text.h"

#include "cp1251.h"

namespace plat {

QString FromCp1251(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += QChar(char16_t(Cp1251ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

QByteArray ToCp1251(const QString &text)
{
    std::string b = Utf8ToCp1251(text.toStdString());
    return QByteArray(b.data(), qsizetype(b.size()));
}

} // namespace plat
