#include "gif/write/ColorTablePadding.h"

#include <algorithm>
#include <bit>

#include "gif/model/GIFColorMap.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"

namespace pixolo {

namespace {

bool PadTo(TGIFColorMap& colors, int needed) {
  if (needed <= colors.EntryCount()) return false;
  const int padded = static_cast<int>(std::bit_ceil(static_cast<unsigned>(needed)));
  while (colors.EntryCount() < padded) colors.AppendColor(clBlack);
  return true;
}

}  // namespace

bool PadColorTableToPixels(TGIFImage& gif, TGIFSubImage& frame) {
  if (frame.IsEmpty()) return false;
  const auto pixels = frame.PixelSpan();
  const int needed = *std::max_element(pixels.begin(), pixels.end()) + 1;
  if (frame.LocalColors().EntryCount() > 0) return PadTo(frame.LocalColors(), needed);
  // Frames of the global table are coded with the widest table of the
  // picture, so only indexes past that need more entries.
  if (gif.GlobalColors().EntryCount() == 0 || needed <= (1 << gif.MaxIndexBits())) return false;
  return PadTo(gif.GlobalColors(), needed);
}

void PadColorTablesToPixels(TGIFImage& gif) {
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i)
    PadColorTableToPixels(gif, *gif.FrameList().FrameAt(i));
}

}  // namespace pixolo
