// What the model holds of the render side (gif/render).
//
// Frames and the picture own bitmaps (a frame's bitmap and mask, the picture's
// screen bitmap) that only the render side makes and reads; the model keeps
// them as plain owned toolkit bitmaps and drops them when they may be stale.
#pragma once

#include <memory>

#include "toolkit/Bitmap.h"
#include "toolkit/Palette.h"

namespace pixolo {

using TBitmapHandle = std::unique_ptr<TBitmap>;

// A new, empty bitmap whose pixel memory counts against budget (none: only
// the toolkit's limit for one bitmap applies).
inline TBitmapHandle NewBitmap(TMemoryBudgetHandle budget) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetMemoryBudget(std::move(budget));
  return bitmap;
}

// The palette a bitmap carries, or none.
inline HPALETTE BitmapPalette(TBitmap& bitmap) {
  return bitmap.GetPalette();
}

// The 216-colour cube: entry 36r + 6g + b is (51r, 51g, 51b), red slowest.
// Defined once, with the palette displays' colour lookups (gif/render).
HPALETTE CreateColorCubePalette();

}  // namespace pixolo
