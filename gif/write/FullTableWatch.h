// When an LZW encoder that keeps its full string table clears it after all.
//
// A table fills after some 4000 strings. Clearing it at once, as the plain
// encoder does, throws away strings the rest of the frame would use again
// (rows of a pattern, a scrolling band); keeping it codes everything after it
// with those strings and no new ones. That pays while the picture goes on as
// it began, and costs once it changes: the watch compares the pixels each
// window of codes covers with the best window since the table filled, and
// asks for a clear when a window falls well behind. Every decoder reads the
// result: a clear may come at any time, and a full table simply stops growing.
#pragma once

#include <cstdint>

namespace pixolo {

class TFullTableWatch {
 public:
  // A code was written for a string of pixels; the table is full or not.
  // True when a clear should follow now.
  bool ClearAfter(std::int64_t pixels, bool tableFull) {
    if (!tableFull) {
      Reset();
      return false;
    }
    ++codes_;
    pixels_ += pixels;
    if (codes_ < kWindow) return false;
    const bool worse = best_ > 0 && pixels_ * kWorseOf < best_ * kWorseIn;
    if (pixels_ > best_) best_ = pixels_;
    codes_ = 0;
    pixels_ = 0;
    return worse;
  }
  void Reset() {
    codes_ = 0;
    pixels_ = 0;
    best_ = 0;
  }

 private:
  static constexpr int kWindow = 256;
  // A window covering less than 95 % of the best one's pixels (measured on
  // photographs, screenshots and animations: a photograph's strings stop
  // serving soon, a pattern's go on).
  static constexpr std::int64_t kWorseIn = 19;
  static constexpr std::int64_t kWorseOf = 20;

  int codes_ = 0;
  std::int64_t pixels_ = 0;
  std::int64_t best_ = 0;
};

}  // namespace pixolo
