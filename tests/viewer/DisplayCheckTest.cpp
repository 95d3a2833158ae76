// Whether the viewer finds a screen, for every way the environment may say so.
#include <gtest/gtest.h>

#include "viewer/DisplayCheck.h"

namespace pixolo {
namespace {

TEST(DisplayCheck, ADesktopPlatformNeedsADisplayOthersDoNot) {
  const struct {
    const char* Platform;
    const char* Display;
    const char* Wayland;
    bool Has;
  } cases[] = {
      {"", "", "", false},
      {"", ":0", "", true},
      {"", "", "wayland-0", true},
      {"xcb", "", "", false},
      {"xcb", ":99", "", true},
      {"wayland", "", "", false},
      {"wayland", "", "wayland-1", true},
      {"wayland;xcb", "", "", false},
      {"offscreen", "", "", true},
      {"vnc", "", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HasDisplay(c.Platform, c.Display, c.Wayland), c.Has)
        << "'" << c.Platform << "' '" << c.Display << "' '" << c.Wayland << "'";
}

}  // namespace
}  // namespace pixolo
