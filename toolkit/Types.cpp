#include "toolkit/Types.h"

#include <chrono>
#include <cstdlib>
#include <limits>
#include <thread>

namespace pixolo {

namespace {

// The handful of system colours the viewer and the GIF painter ask for; the
// values are the classic Windows defaults.
TColor SystemColor(int index) {
  switch (index) {
    case 5:  // COLOR_WINDOW
      return clWhite;
    case 8:  // COLOR_WINDOWTEXT
      return clBlack;
    case 15:  // COLOR_BTNFACE
      return RGB(0xF0, 0xF0, 0xF0);
    default:
      return clBlack;
  }
}

}  // namespace

TColor ColorToRGB(TColor color) {
  if (color < 0) return SystemColor(color & 0xFF);
  return color;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t divisor = c;
  std::int64_t quotient = product / divisor;
  const std::int64_t remainder = product % divisor;
  // Round half away from zero: compare twice the remainder with the divisor.
  if (std::llabs(remainder) * 2 >= std::llabs(divisor)) quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(quotient);
}

std::uint32_t timeGetTime() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(std::uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace pixolo
