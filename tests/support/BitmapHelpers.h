// Small helpers the toolkit tests share: bitmaps from lists of colours and
// back, and a scoped screen depth.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Screen.h"

namespace pixolo::test {

// A bitmap of the format whose pixels, row by row, are the given colours
// (palette formats take the nearest colour of their table).
inline std::unique_ptr<TBitmap> MakeBitmap(TPixelFormat format, int width, int height,
                                           std::initializer_list<TColor> colors) {
  auto bitmap = std::make_unique<TBitmap>(width, height, format);
  int i = 0;
  for (const TColor c : colors) {
    bitmap->Canvas().SetPixel(i % width, i / width, c);
    ++i;
  }
  return bitmap;
}

inline std::vector<TColor> Colors(const TBitmap& bitmap) {
  std::vector<TColor> out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.PixelColor(x, y));
  return out;
}

inline std::vector<TColor> Row(const TBitmap& bitmap, int y) {
  std::vector<TColor> out;
  for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.PixelColor(x, y));
  return out;
}

class ScopedScreenDepth {
 public:
  explicit ScopedScreenDepth(int bits) { SetScreenBitsPerPixel(bits); }
  ~ScopedScreenDepth() { SetScreenBitsPerPixel(0); }
  ScopedScreenDepth(const ScopedScreenDepth&) = delete;
  ScopedScreenDepth& operator=(const ScopedScreenDepth&) = delete;
};

class ScopedPixelBudget {
 public:
  explicit ScopedPixelBudget(std::int64_t bytes) : saved_(TBitmap::MaxPixelBytes()) {
    TBitmap::SetMaxPixelBytes(bytes);
  }
  ~ScopedPixelBudget() { TBitmap::SetMaxPixelBytes(saved_); }
  ScopedPixelBudget(const ScopedPixelBudget&) = delete;
  ScopedPixelBudget& operator=(const ScopedPixelBudget&) = delete;

 private:
  std::int64_t saved_;
};

// The message of the E that f raises, or "<no error>".
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no error>";
}

// The kind of the failure f raises, or none.
template <class F>
std::optional<FailureKind> KindOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Kind();
  }
  return std::nullopt;
}

inline constexpr TColor kRed = 0x0000FF;
inline constexpr TColor kGreen = 0x00FF00;
inline constexpr TColor kBlue = 0xFF0000;

}  // namespace pixolo::test
