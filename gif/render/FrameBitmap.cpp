// Dropping a frame's cached bitmap and mask. Building them (RenderedBitmap,
// MaskAvailable) and drawing frames come with the frame bitmaps.
#include "gif/model/GIFSubImage.h"

namespace pixolo {

void TGIFSubImage::DropBitmap() {
  frameBitmap_.reset();
}

void TGIFSubImage::DropMask() {
  maskHandle_.reset();
  maskOutdated_ = true;
}

}  // namespace pixolo
