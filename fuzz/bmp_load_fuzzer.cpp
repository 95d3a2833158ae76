// Loads arbitrary bytes as a BMP picture. A failed load leaves the bitmap
// empty; a picture that loads is written back and read again, and must come
// back in the same format and size with the same colour table and pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Streams.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 22;

bool SamePicture(const pixolo::TBitmap& a, const pixolo::TBitmap& b) {
  const auto tableA = a.ColorTable();
  const auto tableB = b.ColorTable();
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         std::ranges::equal(tableA, tableB) && std::ranges::equal(a.Bits(), b.Bits());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TBitmap bitmap;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    bitmap.LoadFromStream(stream);
  } catch (const Exception&) {
    if (!bitmap.Empty()) __builtin_trap();
    return 0;
  }
  TMemoryStream written;
  bitmap.SaveToStream(written);
  written.SetPosition(0);
  TBitmap again;
  again.LoadFromStream(written);
  if (!SamePicture(bitmap, again)) __builtin_trap();
  return 0;
}
