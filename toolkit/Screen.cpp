/*
 * Reports the display depth: a nonzero override wins, otherwise the environment's value, read once
 * and kept for the process.
 */
#include "toolkit/Screen.h"

#include <atomic>
#include <cstdlib>

namespace pixolo {

namespace {

std::atomic<int> g_override{0};

int FromEnvironment() {
  if (const char* value = std::getenv("PIXOLO_SCREEN_BPP")) {
    const int bits = std::atoi(value);
    // Text without a leading number parses to 0 and, like an unlisted depth such as 15, falls
    // through to 32.
    if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) return bits;
  }
  return 32;
}

}  // namespace

int ScreenBitsPerPixel() {
  const int forced = g_override.load(std::memory_order_relaxed);
  if (forced != 0) return forced;
  static const int fromEnvironment = FromEnvironment();
  return fromEnvironment;
}

int ScreenPlanes() {
  return 1;
}

void SetScreenBitsPerPixel(int bitsPerPixel) {
  g_override.store(bitsPerPixel, std::memory_order_relaxed);
}

}  // namespace pixolo
