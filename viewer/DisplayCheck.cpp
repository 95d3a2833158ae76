#include "viewer/DisplayCheck.h"

#include <cstdlib>

namespace pixolo {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

bool HasDisplay(std::string_view platform, std::string_view display, std::string_view wayland) {
  // "xcb", "wayland" or a list of them; an unset platform tries both.
  const bool desktop = platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
  return !desktop || !display.empty() || !wayland.empty();
}

bool HasDisplay() {
  return HasDisplay(Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"));
}

}  // namespace pixolo
