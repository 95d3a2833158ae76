// Loads arbitrary bytes as a Windows icon and draws what was read, through
// its mask, onto a canvas of another size.
#include <cstddef>
#include <cstdint>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Icon.h"
#include "toolkit/Streams.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TIcon icon;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    icon.LoadFromStream(stream);
  } catch (const Exception&) {
    return 0;
  }
  TIconInfo info;
  if (!GetIconInfo(icon, info) || info.Mask->Width() != icon.Width() || info.Mask->Height() != icon.Height())
    __builtin_trap();
  TBitmap screen(17, 13, TPixelFormat::pf32bit);
  screen.Canvas().StretchDraw(Rect(0, 0, 17, 13), icon);
  return 0;
}
