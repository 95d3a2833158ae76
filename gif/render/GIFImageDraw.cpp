// TGIFImage's side of showing a GIF.
#include "gif/model/GIFImage.h"

namespace pixolo {

void TGIFImage::Draw(TCanvas&, const TRect&) {
  if (drawBusy_ || GetEmpty()) return;
  // Frames are drawn through their bitmaps, which come with the frame bitmap
  // builder; until then a picture draws nothing.
}

}  // namespace pixolo
