// Whether the viewer finds a screen, for every way the environment may say so.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolRunner.h"
#include "viewer/DisplayCheck.h"

namespace pixolo {
namespace {

// Checks how the viewer decides that a screen is there and how it names one it could not reach.
// The first two tests pass platform, DISPLAY and WAYLAND_DISPLAY values as plain arguments. The
// last starts the real viewer as a child process with a prepared environment, then reads its exit
// status and what it wrote to stderr.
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

TEST(DisplayCheck, TheMessageNamesTheDisplayThatWasNotReached) {
  EXPECT_EQ(NamedDisplay(":55", ""), "DISPLAY=:55");
  EXPECT_EQ(NamedDisplay("", "wayland-1"), "WAYLAND_DISPLAY=wayland-1");
  EXPECT_EQ(NamedDisplay(":0", "wayland-0"), "DISPLAY=:0, WAYLAND_DISPLAY=wayland-0");
  EXPECT_EQ(NamedDisplay("", ""), "");
}

class UnreachableDisplay : public test::ScratchTest {};

// A DISPLAY whose server is gone: German words and status 1, not Qt's abort.
TEST_F(UnreachableDisplay, EndsTheViewerWithItsOwnMessage) {
  // The inherited environment is copied without the three variables that steer the choice of
  // display: a leftover WAYLAND_DISPLAY or QT_QPA_PLATFORM could lead the viewer elsewhere, and a
  // leftover DISPLAY would stand beside the one added below.
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view entry(*v);
    if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
        !entry.starts_with("QT_QPA_PLATFORM="))
      variables.emplace_back(entry);
  }
  // No X server answers on a display number this high.
  variables.emplace_back("DISPLAY=:59999");
  std::vector<char*> envp;
  // These pointers reach into the strings of variables, so that vector must not change until the
  // spawn is done.
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string errPath = Path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string viewer = PIXOLO_VIEWER;
  char* argv[] = {viewer.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, 0 for success; it does not report through errno.
  ASSERT_EQ(posix_spawn(&pid, viewer.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status means something only after a normal exit, so a death by signal has to stop the
  // test here.
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(
      test::ReadText(errPath),
      "Pixolo kann die grafische Oberfläche nicht erreichen (DISPLAY=:59999). Starten Sie Pixolo in einer "
      "Desktop-Sitzung.\n");
}

}  // namespace
}  // namespace pixolo
