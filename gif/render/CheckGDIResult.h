// The check that every drawing object the render side asks for exists.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"

namespace pixolo {

// Raises the toolkit's out-of-resources error: with the system's text for the
// thread's last error when there is one, else "Systemressourcen erschöpft.".
[[noreturn]] inline void RaiseLastResourceError() {
  const int error = errno;
  if (error != 0) {
    const char* text = std::strerror(error);
    if (text != nullptr && *text != '\0') throw EOutOfResources(std::string(text).substr(0, 256));
  }
  throw EOutOfResources(msg::SOutOfResources);
}

// A handle (anything that tests false when missing) passes unchanged.
template <class Handle>
Handle CheckGDIResult(Handle value) {
  if (!value) RaiseLastResourceError();
  return value;
}

}  // namespace pixolo
