// Whether the viewer has a screen to open its window on. Without one Qt ends
// the process from inside with its own English lines about platform plugins;
// the viewer says in German what is missing first and ends with status 1.
#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace pixolo {

// platform, display and wayland are the values of QT_QPA_PLATFORM, DISPLAY
// and WAYLAND_DISPLAY (empty when unset). A platform named outright other
// than X11 or Wayland (offscreen, vnc, ...) needs neither variable.
bool HasDisplay(std::string_view platform, std::string_view display, std::string_view wayland);

// The same for this process's environment.
bool HasDisplay();

// The display a start could not reach, in the words of the German message:
// "DISPLAY=:55", "WAYLAND_DISPLAY=wayland-1", both, or empty.
std::string NamedDisplay(std::string_view display, std::string_view wayland);

// Held while the application object starts. A display that is named but
// cannot be reached (its server gone, a stale DISPLAY over ssh) ends the
// process inside Qt with its English lines and an abort; under this guard it
// ends with the German message and status 1 instead. Qt's lines of a start
// that succeeds are passed on when the guard ends.
class TDisplayStart {
 public:
  TDisplayStart();
  ~TDisplayStart();
  TDisplayStart(const TDisplayStart&) = delete;
  TDisplayStart& operator=(const TDisplayStart&) = delete;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QtMessageHandler previous_ = nullptr;
};

}  // namespace pixolo
