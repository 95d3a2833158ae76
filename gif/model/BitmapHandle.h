// The bitmaps the model owns for the render side: a frame's bitmap and mask
// and the picture's screen bitmap are made and read only by gif/render; the
// model keeps them as plain owned toolkit bitmaps and drops them when they may
// be stale.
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

}  // namespace pixolo
