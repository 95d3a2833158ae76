// Loads arbitrary bytes as a TIFF picture and walks every pixel and its mask.
#include <cstddef>
#include <cstdint>

#include "toolkit/Bitmap.h"
#include "toolkit/Streams.h"
#include "toolkit/TiffImage.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;
// What PixelColor answers outside a bitmap.
constexpr pixolo::TColor kNoColour = static_cast<pixolo::TColor>(-1);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TTiffImage tiff;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    tiff.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  // Inside the picture every pixel, and every bit of its mask, has a colour.
  const TBitmap* mask = tiff.Transparent() ? tiff.TransparencyMask() : nullptr;
  for (int y = 0; y < tiff.Height(); ++y)
    for (int x = 0; x < tiff.Width(); ++x)
      if (tiff.PixelColor(x, y) == kNoColour || (mask != nullptr && mask->PixelColor(x, y) == kNoColour))
        __builtin_trap();
  return 0;
}
