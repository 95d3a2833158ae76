#include "viewer/DisplayCheck.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

#include "viewer/Texts.h"

namespace pixolo {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

// Qt's lines while the guard holds; one guard at a time, on the main thread
// before any other exists.
std::vector<std::string>& StartLines() {
  static std::vector<std::string> lines;
  return lines;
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

std::string NamedDisplay(std::string_view display, std::string_view wayland) {
  std::string named;
  if (!display.empty()) named += "DISPLAY=" + std::string(display);
  if (!wayland.empty()) named += (named.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + std::string(wayland));
  return named;
}

TDisplayStart::TDisplayStart() {
  StartLines().clear();
  previous_ = qInstallMessageHandler(&TDisplayStart::Handle);
}

TDisplayStart::~TDisplayStart() {
  qInstallMessageHandler(previous_);
  for (const std::string& line : StartLines()) std::fprintf(stderr, "%s\n", line.c_str());
  StartLines().clear();
}

void TDisplayStart::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    StartLines().push_back(qFormatLogMessage(type, context, message).toStdString());
    return;
  }
  // Qt cannot go on without a platform; what it found out is said above in
  // its own words, which the user does not need.
  const std::string named = NamedDisplay(Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"));
  std::fprintf(stderr, txt::SDisplayUnreachable, named.empty() ? "?" : named.c_str());
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace pixolo
