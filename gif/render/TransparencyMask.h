// The transparency mask of a frame: a monochrome bitmap of the frame's size,
// bit 1 where the pixel's index is the transparent one. Within a row the
// leftmost pixel is the highest bit (0x80) of the first byte; bits past the
// width are 0.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "toolkit/Bitmap.h"

namespace pixolo {

// Bytes of one row of the buffer a mask bitmap is made from: word-aligned, as
// a monochrome device-dependent bitmap stores its rows.
constexpr int MaskRowBytes(int width) {
  return (width + 15) / 16 * 2;
}

// Packs one row: writes (pixels.size() + 7) / 8 bytes to out. Answers a
// non-zero value when any pixel is transparent.
std::uint8_t PackMaskRow(std::span<const std::uint8_t> pixels, std::uint8_t transparent, std::uint8_t* out);

// Collects a frame's mask row by row, straight into the monochrome bitmap.
class TMaskBuilder {
 public:
  // The mask's memory counts against budget (none: not counted).
  TMaskBuilder(int width, int height, std::uint8_t transparent, TMemoryBudgetHandle budget = nullptr);

  // Row y of the frame's indexes, FrameWidth bytes.
  void AddRow(int y, const std::uint8_t* pixels) {
    any_ |= PackMaskRow({pixels, static_cast<std::size_t>(width_)}, transparent_, mask_->ScanLine(y));
  }
  bool AnyTransparent() const { return any_ != 0; }
  // The mask, or none when no pixel was transparent (such a frame gets no mask).
  std::unique_ptr<TBitmap> Finish();

 private:
  std::unique_ptr<TBitmap> mask_;
  int width_;
  std::uint8_t transparent_;
  std::uint8_t any_ = 0;
};

}  // namespace pixolo
