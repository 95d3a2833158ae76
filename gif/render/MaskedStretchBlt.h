// Copying a frame through its transparency mask: the source pixels whose mask
// bit is 1 are left out, the destination keeps its pixels there.
#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace pixolo {

// Source rectangle (sx, sy, sw, sh) of source onto (dx, dy, dw, dh) of the
// destination; the mask is read from (mx, my) with the source's size. Equal
// sizes take one masked copy; a stretch goes the two-pass way of palette-era
// drivers: the destination ANDed with the mask, then ORed with the source
// whose transparent pixels were made black (both stretched alike).
void MaskedStretchBlt(TCanvas& dest, int dx, int dy, int dw, int dh, const TBitmap& source, int sx, int sy,
                      int sw, int sh, const TBitmap& mask, int mx, int my);

}  // namespace pixolo
