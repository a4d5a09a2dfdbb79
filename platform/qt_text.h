#pragma once
// Bridges between Qt strings and the programs' Windows-1251 and C-locale texts.
#include <QByteArray>
#include <QString>
#include <string>

namespace plat {

QString FromCp1251(const QByteArray &bytes);
QByteArray ToCp1251(const QString &text); // throws GeoError for characters the code page lacks
inline QString Q(const std::string &utf8) { return QString::fromStdString(utf8); }
inline std::string S(const QString &text) { return text.toStdString(); }

} // namespace plat
