// The picture's screen bitmap and the painters that animate it. Painters are
// created only by the animation painter's code; until that exists the painter
// list stays empty, so stopping them leaves only the screen bitmap to drop.
#include "gif/model/GIFImage.h"

namespace pixolo {

void TGIFImage::DropScreenBitmap() {
  screenBitmap_.reset();
}

void TGIFImage::StopPainters() {
  DropScreenBitmap();
}

}  // namespace pixolo
