// The viewer's texts, kept as UTF-8, as Qt strings.
#pragma once

#include <QString>
#include <string>

namespace pixolo {

inline QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}
inline QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.c_str());
}

}  // namespace pixolo
