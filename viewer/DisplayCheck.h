// Whether the viewer has a screen to open its window on. Without one Qt ends
// the process from inside with its own English lines about platform plugins;
// the viewer says in German what is missing first and ends with status 1.
#pragma once

#include <string_view>

namespace pixolo {

// platform, display and wayland are the values of QT_QPA_PLATFORM, DISPLAY
// and WAYLAND_DISPLAY (empty when unset). A platform named outright other
// than X11 or Wayland (offscreen, vnc, ...) needs neither variable.
bool HasDisplay(std::string_view platform, std::string_view display, std::string_view wayland);

// The same for this process's environment.
bool HasDisplay();

}  // namespace pixolo
