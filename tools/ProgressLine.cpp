/*
 * Keeps one status text on stderr: Show draws it and remembers it, and Finish, which the
 * destructor also runs, wipes it.
 */
#include "tools/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace pixolo::tool {

namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
// Carriage return, then erase to the end of the line.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

TProgressLine::TProgressLine()
    : enabled_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

TProgressLine::~TProgressLine() {
  Finish();
}

void TProgressLine::Show(const std::string& what, int percent) {
  // The clock starts in the constructor and is not reset, so after Finish a new text appears
  // without another quiet second.
  if (!enabled_ || std::chrono::steady_clock::now() - start_ < kQuietTime) return;
  const std::string text = percent < 0 ? what : what + " " + std::to_string(percent) + "%";
  if (text == last_) return;
  last_ = text;
  std::fprintf(stderr, "%s%s", kClearLine, text.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void TProgressLine::Finish() {
  // A second Finish, or one after a quiet run, writes nothing.
  if (!shown_) return;
  std::fprintf(stderr, "%s", kClearLine);
  std::fflush(stderr);
  shown_ = false;
  last_.clear();
}

}  // namespace pixolo::tool
