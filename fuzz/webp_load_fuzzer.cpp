// Loads arbitrary bytes as a WebP picture and reads every frame of an
// animation (at most a few), as convert does; each frame must be the
// picture's size.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "toolkit/Bitmap.h"
#include "toolkit/Streams.h"
#include "toolkit/WebPImage.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;
constexpr int kMostFrames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TBitmap::SetMaxPixelBytes(kFuzzPixelBudget);
  TWebPImage webp;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    webp.LoadFromStream(stream);
    for (int i = 0; i < std::min(webp.FrameCount(), kMostFrames); ++i) {
      const TWebPFrame frame = webp.Frame(i);
      if (frame.Bitmap->Width() != webp.Width() || frame.Bitmap->Height() != webp.Height()) __builtin_trap();
    }
  } catch (const Exception&) {
  }
  return 0;
}
