// Loads arbitrary bytes as a PNG and walks what was read: every pixel's
// colour and the mask. A picture that loads is written as PNG and read again,
// and must come back with the same colours and the same mask.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/PngImage.h"
#include "toolkit/Streams.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;

// Colours, then mask bits, of every pixel.
std::vector<std::uint32_t> Pixels(const pixolo::TBitmap& bitmap) {
  std::vector<std::uint32_t> all;
  const pixolo::TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      all.push_back(static_cast<std::uint32_t>(bitmap.PixelColor(x, y)) |
                    (mask != nullptr && mask->PixelColor(x, y) != 0 ? 1u << 31 : 0));
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TPngImage png;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    png.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  TMemoryStream written;
  png.SaveToStream(written);
  written.SetPosition(0);
  TPngImage again;
  again.LoadFromStream(written);
  if (Pixels(again) != Pixels(png)) __builtin_trap();
  return 0;
}
