#include "gif/model/RenderHooks.h"

#include "toolkit/Bitmap.h"

namespace pixolo {

void TBitmapDeleter::operator()(TBitmap* bitmap) const {
  delete bitmap;
}

HPALETTE BitmapPalette(TBitmap& bitmap) {
  return bitmap.GetPalette();
}

// CreateColorCubePalette lives with the colour lookups (ColorCube.cpp).

}  // namespace pixolo
