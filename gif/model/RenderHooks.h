// What the model asks of the render side (gif/render).
//
// Frames and the picture own bitmaps (a frame's bitmap and mask, the picture's
// screen bitmap) that only the render side makes and reads. The model holds
// them through an opaque handle whose deleter lives with the render code, so
// the model needs nothing of the toolkit's bitmap but its name.
#pragma once

#include <memory>

#include "toolkit/Palette.h"

namespace pixolo {

class TBitmap;

struct TBitmapDeleter {
  void operator()(TBitmap* bitmap) const;
};
using TBitmapHandle = std::unique_ptr<TBitmap, TBitmapDeleter>;

// The palette a bitmap carries, or none.
HPALETTE BitmapPalette(TBitmap& bitmap);

// The 216-colour cube: entry 36r + 6g + b is (51r, 51g, 51b), red slowest.
HPALETTE CreateColorCubePalette();

}  // namespace pixolo
