// One line of progress on a terminal: what is being done and how far it is.
// It appears only when stderr is a terminal and the work has taken longer
// than a second, so quick runs and scripts see nothing; each update rewrites
// the line, and Finish clears it.
#pragma once

#include <chrono>
#include <string>

namespace pixolo::tool {

class TProgressLine {
 public:
  TProgressLine();
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // percent < 0: no figure.
  void Show(const std::string& what, int percent = -1);
  void Finish();

 private:
  bool enabled_;
  bool shown_ = false;
  std::string last_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pixolo::tool
