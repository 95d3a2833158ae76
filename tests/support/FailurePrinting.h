// Failures as the GIF tests keep them: the kind of the failure a load or a
// decode ended with, or none. Printed with the kind's fixed text, so a wrong
// outcome reads as the message a user would have seen.
#pragma once

#include <optional>
#include <ostream>

#include "gif/model/GIFException.h"

namespace pixolo {

inline void PrintTo(FailureKind kind, std::ostream* out) {
  const char* message = GIFFailureMessage(kind);
  if (message != nullptr) {
    *out << '"' << message << '"';
  } else {
    *out << "kind " << static_cast<int>(kind);
  }
}

namespace test {
inline constexpr std::nullopt_t NoFailure = std::nullopt;
}  // namespace test

}  // namespace pixolo
