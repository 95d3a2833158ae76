/*
 * Decides whether a picture's pixels hold at most 256 distinct colours. HasFewColours finds the
 * bitmap in the picture, BitmapHasFewColours walks its rows, and a TColourSet that lives for one
 * call gathers the colours until there is one too many.
 */
#include "tools/ColourCount.h"

#include <array>
#include <cstdint>

#include "toolkit/Bitmap.h"
#include "toolkit/Icon.h"
#include "toolkit/JPEGImage.h"

namespace pixolo::tool {

namespace {

constexpr int kMostColours = 256;

// The distinct colours seen so far, in an open-addressing table four times
// the size of what it may hold.
class TColourSet {
 public:
  // False once the set would pass kMostColours.
  bool Add(std::uint32_t colour) {
    // A colour fills 24 bits at most, so adding 1 cannot wrap round to 0.
    const std::uint32_t key = colour + 1;  // 0 marks a free slot
    // The product wraps at 32 bits and its top ten bits pick the slot: colour 0 has key 1 and
    // starts at slot 632. At most 256 of the 1024 slots fill, so the probing below ends.
    std::size_t slot = (key * 2654435761u) >> (32 - kBits);
    while (slots_[slot] != 0) {
      if (slots_[slot] == key) return true;
      slot = (slot + 1) & (kSlots - 1);
    }
    if (++count_ > kMostColours) return false;
    slots_[slot] = key;
    return true;
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;
  std::array<std::uint32_t, kSlots> slots_{};
  int count_ = 0;
};

bool BitmapHasFewColours(const TBitmap& bitmap) {
  const int bytes = bitmap.BitCount() / 8;
  if (bytes != 3 && bytes != 4) return false;
  TColourSet colours;
  std::uint32_t last = 0xFFFFFFFFu;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* pixel = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, pixel += bytes) {
      // The fourth byte of a 32-bit pixel is left out: pixels that differ only there count as one
      // colour.
      const std::uint32_t colour = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
      if (colour == last) continue;
      if (!colours.Add(colour)) return false;
      last = colour;
    }
  }
  return true;
}

}  // namespace

bool HasFewColours(TGraphic& picture) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) return BitmapHasFewColours(*bitmap);
  if (const auto* icon = dynamic_cast<const TIcon*>(&picture)) return BitmapHasFewColours(icon->Bitmap());
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture))
    return BitmapHasFewColours(jpeg->Bitmap());
  return false;
}

}  // namespace pixolo::tool
