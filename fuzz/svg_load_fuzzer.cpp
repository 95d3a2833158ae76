// Sends arbitrary bytes as an SVG document through the fence: the toolkit
// measures it in the drawing helper and, when it is a picture, has it drawn
// into a small canvas (any size of document scaled into it). Whatever the
// helper does, the toolkit must come back with the picture or a failure of
// the toolkit's family, within the fence's limits.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Metafile.h"
#include "toolkit/Streams.h"
#include "toolkit/SvgFence.h"

namespace {

constexpr int kCanvasSide = 48;
// A run of the helper may take this long; libFuzzer's own -timeout must
// allow two of them (measuring and drawing).
constexpr pixolo::TSvgFenceLimits kFuzzLimits{1, std::chrono::milliseconds(2000), std::int64_t{256} << 20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  TSvgFence::SetLimits(kFuzzLimits);
  TMetafile metafile;
  TCustomMemoryStream stream(std::span<const std::uint8_t>(data, size));
  try {
    metafile.LoadFromStream(stream);
    TBitmap canvas(kCanvasSide, kCanvasSide, TPixelFormat::pf32bit);
    metafile.Draw(canvas.Canvas(), Rect(0, 0, kCanvasSide, kCanvasSide));
  } catch (const Exception&) {
  }
  return 0;
}
