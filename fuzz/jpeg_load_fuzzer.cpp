// Loads arbitrary bytes as a JPEG picture twice: in colour, and as a palette
// display gets it (libjpeg's two-pass quantising). A picture that loads keeps
// the bytes it was read from and writes them back unchanged; when both loads
// succeed they agree on the size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Palette.h"
#include "toolkit/Screen.h"
#include "toolkit/Streams.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory;
// with this budget a file of the most scans allowed still decodes quickly.
constexpr std::int64_t kFuzzPixelBudget = 1 << 22;

struct Size {
  int Width;
  int Height;
};

std::optional<Size> Load(std::span<const std::uint8_t> data, bool paletteDisplay) {
  using namespace pixolo;
  SetScreenBitsPerPixel(paletteDisplay ? 8 : 0);
  TJPEGImage jpeg;
  TCustomMemoryStream stream(data);
  try {
    jpeg.LoadFromStream(stream);
  } catch (const Exception&) {
    if (!jpeg.Empty() || !jpeg.Data().empty()) __builtin_trap();
    return std::nullopt;
  }
  const TBitmap& bitmap = jpeg.Bitmap();
  if (bitmap.PixelFormat() != (paletteDisplay ? TPixelFormat::pf8bit : TPixelFormat::pf24bit))
    __builtin_trap();
  if (paletteDisplay && (jpeg.GetPalette() == nullptr || jpeg.GetPalette()->Count() > 256)) __builtin_trap();
  TMemoryStream saved;
  jpeg.SaveToStream(saved);
  if (!std::ranges::equal(saved.Bytes(), data)) __builtin_trap();
  return Size{jpeg.Width(), jpeg.Height()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pixolo::TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  const std::span<const std::uint8_t> bytes(data, size);
  const auto colour = Load(bytes, false);
  const auto palette = Load(bytes, true);
  if (colour && palette && (colour->Width != palette->Width || colour->Height != palette->Height))
    __builtin_trap();
  return 0;
}
