// The one boundary between the UTF-8 texts of the plain modules and QString.
#pragma once

#include <QString>
#include <string_view>

inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
